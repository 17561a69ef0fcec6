#pragma once
// The record chart's view state and its navigation rules: zoom, paging, the scroll and
// track bars, the channel scales and the mouse read-out, as plain functions of that state.
// No widget here; the record window enables its buttons from what these return.

#include <QLocale>
#include <QString>
#include <optional>

#include "record/MinMaxSummary.h"
#include "record/RecordFile.h"

inline constexpr int kScaleCount = 17;
extern const double ScaleTable[kScaleCount];

// The scroll bar reaches 0 to 450, the zoom track bar 0 to 150 (zoom 151 − position).
inline constexpr int kScrollRange = 450;
inline constexpr int kTrackBarTop = 150;

// Zoom (samples per pixel column, 1 or more) and offset (newest samples skipped) of one view.
struct ChartView {
  int Zoom = 1;
  int Offset = 0;
};

struct RecordChartState {
  ChartView Live;
  ChartView Opened;
  int RangeMode = 0;  // 0 positive values only, 1 both signs, 2 negative only
  bool ChannelVisible[kRecordChannels] = {true, true, true, true, true, true};
  int ChannelScaleIndex[kRecordChannels] = {3, 3, 3, 3, 3, 3};
  double ChannelScale[kRecordChannels] = {3, 3, 3, 3, 3, 3};
  bool OverflowHigh[kRecordChannels] = {};
  bool OverflowLow[kRecordChannels] = {};
  int GridPhase = 0;  // 0 to 19
  // Behind each curve, when a column covers several samples, a bar from their smallest to
  // their largest value.
  bool Envelope = true;
};

// The recording the chart shows and how much of it.
struct ChartData {
  const SampleBuffers* Buffers = nullptr;
  int Count = 0;  // SampleCount (view 0) or OpenedLastIndex (view 1)
  int Last = -1;  // SampleCount − 1 or OpenedLastIndex
  bool FileReady = false;
  int ViewMode = 0;
  const MinMaxSummary* Summary = nullptr;  // of Buffers; without it the samples are read
};

// The view the chart shows.
ChartView& CurrentView(RecordChartState& state, int viewMode);
const ChartView& CurrentView(const RecordChartState& state, int viewMode);

// Forward Expansion: one sample per column less. False when the zoom is already 1, and
// the control is spent.
bool ZoomIn(ChartView& view);
// Backward Compression: one sample per column more while the view would still fill more
// than 95 % of a chart `width` columns wide with `count` samples; false (spent) otherwise.
bool ZoomOut(ChartView& view, int count, int width);
// The track bar at `position`: its zoom is taken when it still fills more than half the
// chart. Returns whether the zoom changed.
bool ZoomFromTrackBar(ChartView& view, int position, int count, int width);
int TrackBarPosition(const ChartView& view);

// Move Right: 500 samples towards older ones while there is room; false (spent) otherwise.
// In the live view the room is what lies beyond the offset taken twice.
bool PageOlder(ChartView& view, int viewMode, int count);
// Move Left: 300 samples towards newer ones, down to the newest; false (spent) at 0.
bool PageNewer(ChartView& view);

// The scroll bar's position for the view's offset; none for an empty recording.
std::optional<int> ScrollPosition(const ChartView& view, int count);
// The scroll bar moved to `position`: the offset it names is taken when the view still
// fills more than 95 % of the chart, and only for recordings longer than the bar.
bool OffsetFromScrollBar(ChartView& view, int position, int count, int width);

// Enlarge and reduce a channel's scale by one step of ScaleTable; each returns whether
// it can go on in its direction.
bool EnlargeScale(RecordChartState& state, int channel);
bool ReduceScale(RecordChartState& state, int channel);
// The next display range: positive, both signs, negative.
int NextRangeMode(int rangeMode);

// The sample under column `x`, or none: sample 0 and columns beyond the recording have no
// read-out, nor has a chart without a record file.
std::optional<int> ReadoutSample(const ChartData& data, const ChartView& view, int x);

// The texts of the time panel and the six value labels for sample `s`.
struct ChartReadout {
  QString Date;                     // "Date:…"
  QString Time;                     // "Time:…"
  QString Values[kRecordChannels];  // "Value:…", rounded to 3 decimals
};
ChartReadout ReadoutAt(const SampleBuffers& buffers, int s, const QLocale& locale);
