#pragma once
// The report page of one channel: waveforms, the two harmonic charts, the value and power
// panels, the table of the 51 harmonic orders, the header and the information block.

#include <QString>

#include "model/MeasurementModel.h"
#include "print/PrintInfo.h"

class QPainter;

// Draws on `painter` a page of W × H device pixels for `block` of `channel` (1 to 3).
void DrawChannelReport(QPainter& painter, int W, int H, const ChannelBlock& block, int channel,
                       const PrintInfo& info);

// The texts of row k (1 to 15) of the value panel: its label and its voltage and current
// cells, the current cell empty where the row has none. Fractions print in percent, as the
// channel page shows them.
struct ReportPanelRow {
  QString label, voltage, current;
};
ReportPanelRow ChannelReportPanelRow(const ChannelBlock& block, int k);

// The rms cell of the harmonic table for a stored RMS value: two decimals, ".00" for a
// whole number.
QString HarmonicRmsText(float rms);
