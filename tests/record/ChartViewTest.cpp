#include "record/ChartView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class Zoom { In, Out, Track };

struct ZoomCase {
  Zoom op;
  int zoom, count, width, position;
  bool taken;
  int zoomAfter;
};

// A chart 600 columns wide: Backward Compression needs more than R(570) columns of
// samples, the track bar more than R(300).
const ZoomCase kZoomCases[] = {
    {Zoom::In, 3, 0, 600, 0, true, 2},
    {Zoom::In, 1, 5000, 600, 0, false, 1},
    {Zoom::Out, 1, 570, 600, 0, false, 1},
    {Zoom::Out, 1, 571, 600, 0, true, 2},
    {Zoom::Out, 2, 1141, 600, 0, false, 2},
    {Zoom::Out, 2, 1142, 600, 0, true, 3},
    {Zoom::Out, 1, 555, 585, 0, false, 1},  // R(555.75) = 556
    {Zoom::Out, 1, 557, 585, 0, true, 2},
    {Zoom::Track, 1, 601, 600, 149, false, 1},
    {Zoom::Track, 1, 602, 600, 149, true, 2},
    {Zoom::Track, 4, 100000, 600, 0, true, 151},
    {Zoom::Track, 4, 100000, 600, 151, false, 4},  // zoom 0 is no zoom
};

TEST(ChartView, ZoomRules) {
  for (const ZoomCase& c : kZoomCases) {
    ChartView view{c.zoom, 0};
    bool taken = false;
    switch (c.op) {
      case Zoom::In:
        taken = ZoomIn(view);
        break;
      case Zoom::Out:
        taken = ZoomOut(view, c.count, c.width);
        break;
      case Zoom::Track:
        taken = ZoomFromTrackBar(view, c.position, c.count, c.width);
        break;
    }
    EXPECT_EQ(taken, c.taken) << static_cast<int>(c.op) << " zoom " << c.zoom << " count "
                              << c.count;
    EXPECT_EQ(view.Zoom, c.zoomAfter) << static_cast<int>(c.op) << " zoom " << c.zoom;
    EXPECT_EQ(view.Offset, 0);
  }
  EXPECT_EQ(TrackBarPosition(ChartView{1, 0}), 150);
  EXPECT_EQ(TrackBarPosition(ChartView{2, 0}), 149);
}

struct PageCase {
  bool older;
  int viewMode, offset, count;
  bool moved;
  int offsetAfter;
};

const PageCase kPageCases[] = {
    {true, 0, 0, 1001, true, 500},
    {true, 0, 500, 1500, false, 500},  // live: the room beyond the offset counts twice
    {true, 0, 500, 1501, true, 1000},
    {true, 1, 500, 1001, true, 1000},  // opened: against its last index alone
    {true, 1, 500, 1000, false, 500},
    {false, 0, 100, 5000, true, 0},
    {false, 1, 700, 5000, true, 400},
    {false, 0, 0, 5000, false, 0},
};

TEST(ChartView, PagingRules) {
  for (const PageCase& c : kPageCases) {
    ChartView view{1, c.offset};
    const bool moved = c.older ? PageOlder(view, c.viewMode, c.count) : PageNewer(view);
    EXPECT_EQ(moved, c.moved) << c.older << " view " << c.viewMode << " offset " << c.offset
                              << " count " << c.count;
    EXPECT_EQ(view.Offset, c.offsetAfter) << c.older << " offset " << c.offset;
  }
}

TEST(ChartView, ScrollBarRules) {
  EXPECT_EQ(ScrollPosition(ChartView{1, 100}, 1000), 45);
  EXPECT_EQ(ScrollPosition(ChartView{1, 1}, 900), 0) << "half to even";
  EXPECT_EQ(ScrollPosition(ChartView{1, 3}, 900), 2);
  EXPECT_EQ(ScrollPosition(ChartView{1, 3}, 0), std::nullopt);

  struct Case {
    int position, count, width;
    bool taken;
    int offsetAfter;
  };
  const Case cases[] = {
      {200, 450, 100, false, 7},    // a recording no longer than the bar
      {45, 1000, 600, true, 100},   // 900 left > 570
      {193, 1000, 600, true, 428},  // 572 left
      {194, 1000, 600, false, 7},   // 569 left
      {450, 1000, 600, false, 7},
  };
  for (const Case& c : cases) {
    ChartView view{1, 7};
    EXPECT_EQ(OffsetFromScrollBar(view, c.position, c.count, c.width), c.taken) << c.position;
    EXPECT_EQ(view.Offset, c.offsetAfter) << c.position;
  }
}

TEST(ChartView, ScaleStepsStopAtTheEndsOfTheTable) {
  RecordChartState state;
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(EnlargeScale(state, 0)) << i;
  EXPECT_FALSE(EnlargeScale(state, 0)) << "the 13th step reaches 10000";
  EXPECT_EQ(state.ChannelScale[0], 10000);
  EXPECT_FALSE(EnlargeScale(state, 0));
  EXPECT_EQ(state.ChannelScaleIndex[0], kScaleCount - 1);
  EXPECT_EQ(state.ChannelScale[1], 3.0) << "other channels keep their scale";
  EXPECT_TRUE(ReduceScale(state, 1));
  EXPECT_EQ(state.ChannelScale[1], 0.25);
  EXPECT_TRUE(ReduceScale(state, 1));
  EXPECT_EQ(state.ChannelScale[1], 0.1);
  EXPECT_FALSE(ReduceScale(state, 1));
  EXPECT_EQ(state.ChannelScale[1], 0.05);
  EXPECT_FALSE(ReduceScale(state, 1));
  EXPECT_EQ(state.ChannelScaleIndex[1], 0);
  EXPECT_EQ(NextRangeMode(0), 1);
  EXPECT_EQ(NextRangeMode(2), 0);
}

struct ReadoutCase {
  int viewMode, count, zoom, offset, x;
  int sample;  // -1: no read-out
};

// Live views count SampleCount (last = count − 1), opened ones OpenedLastIndex (last = count).
const ReadoutCase kReadoutCases[] = {
    {0, 100, 1, 0, 0, 99}, {0, 100, 1, 0, 98, 1},  {0, 100, 1, 0, 99, -1},  {1, 99, 1, 0, 98, 1},
    {1, 99, 1, 0, 99, -1}, {0, 100, 2, 10, 44, 1}, {0, 100, 2, 10, 45, -1}, {0, 100, 1, 0, -1, -1},
};

TEST(ChartView, MouseReadoutFindsTheSampleUnderTheColumn) {
  SampleBuffers buffers;
  std::vector<float> values(200, 0.0f);
  std::vector<double> times(200, 0.0);
  for (float*& v : buffers.Values) v = values.data();
  buffers.Times = times.data();
  for (const ReadoutCase& c : kReadoutCases) {
    const ChartData data{&buffers, c.count, c.viewMode == 0 ? c.count - 1 : c.count, true,
                         c.viewMode};
    const auto s = ReadoutSample(data, ChartView{c.zoom, c.offset}, c.x);
    EXPECT_EQ(s.value_or(-1), c.sample) << "view " << c.viewMode << " x " << c.x;
  }
  const ChartData noFile{&buffers, 100, 99, false, 0};
  EXPECT_EQ(ReadoutSample(noFile, ChartView{}, 5), std::nullopt);
}

TEST(ChartView, ReadoutValuesAreRoundedToThreeDecimalsHalfToEven) {
  SampleBuffers buffers;
  float values[kRecordChannels][2] = {{0, 1234.5678f}, {0, 0.0625f}, {0, 0.0025f},
                                      {0, -2.5f},      {0, 7.0f},    {0, 1e9f}};
  double times[2] = {0, 46366.5};
  for (int c = 0; c < kRecordChannels; ++c) buffers.Values[c] = values[c];
  buffers.Times = times;
  const ChartReadout readout = ReadoutAt(buffers, 1, QLocale::c());
  EXPECT_EQ(readout.Values[0], "Value:1234.568");
  EXPECT_EQ(readout.Values[1], "Value:0.062");
  EXPECT_EQ(readout.Values[2], "Value:0.002");
  EXPECT_EQ(readout.Values[3], "Value:-2.5");
  EXPECT_EQ(readout.Values[4], "Value:7");
  EXPECT_EQ(readout.Values[5], "Value:1000000000");
  EXPECT_TRUE(readout.Date.startsWith("Date:")) << readout.Date.toStdString();
  EXPECT_TRUE(readout.Time.startsWith("Time:12:00:00")) << readout.Time.toStdString();
}

}  // namespace
