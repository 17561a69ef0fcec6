#pragma once
// What a serving node tells the network about a reading: the MQTT reading message (JSON in
// SI units, under the field names of `show --json`), the Prometheus exposition text and
// the status page. Plain functions of the reading and the node's state, so a test and a
// benchmark call them as the node does.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "link/LinkLog.h"
#include "model/MeasurementModel.h"

// The node's state beside the reading.
struct NodeStatus {
  QString node;       // the bench's name
  QString port;       // as the user wrote it
  QString linkState;  // "reading", "no answer", "port gone", …
  QString mqttState;  // "connected", "reconnecting", "off"
  bool up = false;    // readings arrive
  bool haveReading = false;
  QDateTime readingTime;  // of the last reading
  uint64_t readings = 0;  // since the node started
  LinkCounters link;
  uint64_t mqttPublished = 0;
  uint64_t mqttDropped = 0;
};

struct ReadingMessageOptions {
  bool waveforms = false;  // the 512 samples of each signal
  bool harmonics = false;  // orders 0 to 50 of each signal
};

// {"node", "time", "wiring", "channels": [three objects], "three_phase": {…}}: every value
// of the pages by field name, energies in Wh (VAh, varh), NaN and infinities as null.
QByteArray ReadingMessage(const MeasurementRecord& record, const NodeStatus& status,
                          const ReadingMessageOptions& options = {});

// The Prometheus text exposition of the last reading and the node's counters; the
// measured families only once a reading has arrived.
QByteArray MetricsText(const MeasurementRecord& record, const NodeStatus& status);

// A small HTML page for a person: the node, the port, the link, the last reading's time
// and main values, the counters.
QByteArray StatusPage(const MeasurementRecord& record, const NodeStatus& status);

// A reading's time as ISO 8601 with the local offset: 2026-12-10T09:30:15.250+01:00.
QString IsoTimeWithOffset(const QDateTime& time);
