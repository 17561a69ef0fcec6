#pragma once
// What the link tells whoever listens: a whole reading has arrived. The link gives no
// orders to windows; the main window, sampling control, the recorder and the batch tool
// each connect to it and decide what to do.

#include <QObject>

#include "model/MeasurementModel.h"

class LinkEvents : public QObject {
  Q_OBJECT
 signals:
  // A complete all-channels reading, its invalid numbers repaired and its time stored.
  void ReadingArrived(const MeasurementRecord& record);
};

// The link's one event source.
LinkEvents& TheLinkEvents();
