#include "record/ChartView.h"

#include <algorithm>
#include <cmath>

#include "display/PlotDrawing.h"
#include "model/DateTimeText.h"
#include "model/ValueFormat.h"

const double ScaleTable[kScaleCount] = {0.05, 0.1, 0.25, 0.5, 1,    2.5,  5,    10,   25,
                                        50,   100, 250,  500, 1000, 2500, 5000, 10000};

namespace {

constexpr int kPageOlder = 500;
constexpr int kPageNewer = 300;

// Whether `count` samples at `zoom` cover more than `share` of a chart `width` wide.
bool Fills(int count, int zoom, double share, int width) {
  return count / zoom > RoundHalfEven(share * width);
}

}  // namespace

ChartView& CurrentView(RecordChartState& state, int viewMode) {
  return viewMode == 1 ? state.Opened : state.Live;
}

const ChartView& CurrentView(const RecordChartState& state, int viewMode) {
  return viewMode == 1 ? state.Opened : state.Live;
}

bool ZoomIn(ChartView& view) {
  if (view.Zoom <= 1) return false;
  --view.Zoom;
  return true;
}

bool ZoomOut(ChartView& view, int count, int width) {
  if (!Fills(count, view.Zoom, 0.95, width)) return false;
  ++view.Zoom;
  return true;
}

bool ZoomFromTrackBar(ChartView& view, int position, int count, int width) {
  const int z = kTrackBarTop + 1 - position;
  if (z < 1 || !Fills(count, z, 0.5, width)) return false;
  view.Zoom = z;
  return true;
}

int TrackBarPosition(const ChartView& view) {
  return kTrackBarTop + 1 - view.Zoom;
}

bool PageOlder(ChartView& view, int viewMode, int count) {
  const int room = viewMode == 0 ? count - view.Offset : count;
  if (view.Offset + kPageOlder >= room) return false;
  view.Offset += kPageOlder;
  return true;
}

bool PageNewer(ChartView& view) {
  if (view.Offset <= 0) return false;
  view.Offset = std::max(0, view.Offset - kPageNewer);
  return true;
}

std::optional<int> ScrollPosition(const ChartView& view, int count) {
  if (count == 0) return std::nullopt;
  return RoundHalfEven(view.Offset * static_cast<double>(kScrollRange) / count);
}

bool OffsetFromScrollBar(ChartView& view, int position, int count, int width) {
  if (count <= kScrollRange) return false;
  const int a = static_cast<int>(static_cast<long long>(position) * count / kScrollRange);
  if (!(count - a > 0.95 * width)) return false;
  view.Offset = a;
  return true;
}

bool EnlargeScale(RecordChartState& state, int c) {
  state.ChannelScaleIndex[c] = std::min(state.ChannelScaleIndex[c] + 1, kScaleCount - 1);
  state.ChannelScale[c] = ScaleTable[state.ChannelScaleIndex[c]];
  return state.ChannelScaleIndex[c] != kScaleCount - 1;
}

bool ReduceScale(RecordChartState& state, int c) {
  state.ChannelScaleIndex[c] = std::max(state.ChannelScaleIndex[c] - 1, 0);
  state.ChannelScale[c] = ScaleTable[state.ChannelScaleIndex[c]];
  return state.ChannelScaleIndex[c] != 0;
}

int NextRangeMode(int rangeMode) {
  return (rangeMode + 1) % 3;
}

std::optional<int> ReadoutSample(const ChartData& data, const ChartView& view, int x) {
  if (!data.FileReady || data.Buffers == nullptr || x < 0) return std::nullopt;
  // Sample 0 is never read out: the live view ends one sample short of its count.
  const long long reach = static_cast<long long>(x) * view.Zoom + view.Offset;
  const bool inside = data.ViewMode == 0 ? reach + 1 < data.Count : reach < data.Count;
  if (!inside) return std::nullopt;
  const long long s = data.Last - reach;
  if (s < 1 || s >= kRecordCapacity) return std::nullopt;
  return static_cast<int>(s);
}

ChartReadout ReadoutAt(const SampleBuffers& buffers, int s, const QLocale& locale) {
  ChartReadout readout;
  readout.Date = "Date:" + DaysDateText(locale, buffers.Times[s]);
  readout.Time = "Time:" + DaysTimeText(locale, buffers.Times[s]);
  for (int c = 0; c < kRecordChannels; ++c) {
    // Halves to even, in double: a value of any size keeps its digits.
    const double rounded = std::nearbyint(buffers.Values[c][s] * 1000.0) / 1000.0;
    readout.Values[c] = "Value:" + GeneralText(rounded);
  }
  return readout;
}
