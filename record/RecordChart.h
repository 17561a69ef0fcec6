#pragma once
// The record chart: six channels as curves over time, the newest sample at the left edge
// and older ones to the right, one sample per pixel column (every zoom-th), scaled per
// channel, with overflow triangles, a min/max the per-division texts and the percentage strip. The
// envelope of the samples between the columns behind each curve when zoomed out. The
// drawing is a free function of the view state, shared by the record window, the record
// report page and the batch tool; the zoom, paging and scale rules are in ChartView.h.

#include <QColor>
#include <QLocale>
#include <QPainter>
#include <QString>
#include <vector>

#include "record/ChartView.h"

// Curves, markers and scale texts, channels A to F.
extern const QColor kRecordChannelColours[kRecordChannels];

// What a drawing tells the record window's status bar and marker images.
struct ChartTexts {
  int Points = 0;
  QString Step;                         // "Setp: 1S"
  QString Length;                       // "Length: 0"
  QString Start;                        // "Start: …", empty when no point is drawn
  QString End;                          // "End: …" / "End:…", empty when no point is drawn
  int MarkerTop[kRecordChannels] = {};  // y of each channel's marker image top
};

// Draws the chart of W × H pixels onto `painter` and recomputes the overflow flags.
ChartTexts DrawRecordChart(QPainter& painter, int W, int H, RecordChartState& state,
                           const ChartData& data, QColor background, QColor grid,
                           const QLocale& locale = QLocale::system());

// The 50-pixel percentage strip at the chart's right, H high.
void DrawScaleStrip(QPainter& painter, int H, int rangeMode);

// The height in pixels of `value` at `scale` with `unit` pixels per unit: R(value · scale ·
// unit), halves to even; values beyond the reach of an int (and infinities) are held at
// ±10^6, NaN is drawn as 0.
int CurveHeight(float value, double scale, double unit);
// The same on a chart of height H, whose unit is (H − 32) / 500.
int ChartHeight(float value, double scale, int H);

// Where the curves of a chart or a report page lie: their zero is on the bottom line in
// display range 0, on the middle line in range 1 and on the top line in range 2; a point
// above `HighLimit` or below `LowLimit` sets its channel's overflow flag.
struct CurveArea {
  int Top = 0;
  int Middle = 0;
  int Bottom = 0;
  int HighLimit = 0;
  int LowLimit = 0;
};

// The y of each of `ys.size()` points of one channel, the newest sample `newest` first and
// every `zoom`-th older one after it; sets `high` and `low` when a point overflows.
void CurvePoints(const float* values, int newest, int zoom, double scale, double unit,
                 int rangeMode, const CurveArea& area, std::vector<int>& ys, bool& high, bool& low);

// The extremes of the samples each of `tops.size()` columns covers, as y of a bar: column j
// shows sample newest − zoom · j and covers it and the zoom − 1 older ones (never sample 0).
// A column with no number gets a top below its bottom (no bar). Sets `high` and `low` as the
// curve's points do.
void EnvelopeBars(const float* values, const MinMaxSummary* summary, int channel, int newest,
                  int zoom, double scale, double unit, int rangeMode, const CurveArea& area,
                  std::vector<int>& tops, std::vector<int>& bottoms, bool& high, bool& low);

// The envelope's light tint of a channel's colour over `background`.
QColor EnvelopeColour(QColor channel, QColor background);

// The percentage scale's label at tick `i` (0 at the top, 50 at the bottom).
QString PercentLabel(int i, int rangeMode);

// The value of one division of a channel at `scale`, and the texts "CH1/DIV=" … with it.
double DivisionValue(double scale, int rangeMode);
QString DivisionText(int channel, double scale, int rangeMode);
