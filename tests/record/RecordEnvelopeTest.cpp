// The min/max envelope behind the record chart's curves.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "record/RecordChart.h"
#include "record/ShownRecording.h"

namespace {

const QColor kBack(0, 0, 0);
const QColor kGrid(0, 128, 128);
constexpr int kW = 800, kH = 500;
constexpr int kSpike = 200000;  // the one sample that leaves the flat lines

// Flat lines at scale 1 with, at sample kSpike, a spike on A, a dip on B and, on C, a value
// far beyond the chart. Summarised once, as an opened file is.
RecordState& SpikedRecording() {
  static RecordState state;
  if (!state.Allocated()) {
    state.Allocate();
    for (int i = 0; i < kRecordCapacity; ++i) {
      state.Live.Values[0][i] = 100;
      state.Live.Values[1][i] = 200;
      state.Live.Values[2][i] = 50;
    }
    state.Live.Values[0][kSpike] = 400;
    state.Live.Values[1][kSpike] = 20;
    state.Live.Values[2][kSpike] = 10000;
    state.SampleCount = kRecordCapacity;
    state.RecordFileReady = true;
    RebuildSummary(state.LiveSummary, state.Live, kRecordCapacity);
  }
  return state;
}

RecordChartState ChartAt(int zoom, bool envelope) {
  RecordChartState chart;
  for (double& scale : chart.ChannelScale) scale = 1;
  chart.Envelope = envelope;
  chart.ChannelVisible[2] = false;  // C's triangle is drawn all the same
  chart.Live.Zoom = zoom;
  // The spike is the oldest sample of column 300: a decimating chart never shows it.
  chart.Live.Offset = (kRecordCapacity - 1) - (kSpike + 301 * zoom - 1);
  return chart;
}

QImage Draw(RecordChartState& chart) {
  QImage image(kW, kH, QImage::Format_RGB32);
  QPainter painter(&image);
  DrawRecordChart(painter, kW, kH, chart, ShownRecording(SpikedRecording(), 0), kBack, kGrid,
                  QLocale::c());
  return image;
}

// y of a value at scale 1 in display range 0.
int Y(float value) {
  return (kH - 16) - ChartHeight(value, 1, kH);
}

bool IsChannel(QColor pixel, int c) {
  return pixel == kRecordChannelColours[c] ||
         pixel == EnvelopeColour(kRecordChannelColours[c], kBack);
}

// At every zoom a spike or dip of one sample reaches its height in its column, and the value
// beyond the chart sets C's top triangle although the decimated samples never show it.
TEST(RecordEnvelope, AOneSampleSpikeIsDrawnAtEveryZoom) {
  for (int zoom = 1; zoom <= 562; ++zoom) {
    SCOPED_TRACE(zoom);
    RecordChartState chart = ChartAt(zoom, true);
    const QImage image = Draw(chart);
    EXPECT_TRUE(IsChannel(image.pixelColor(300, Y(400)), 0));
    EXPECT_TRUE(IsChannel(image.pixelColor(300, Y(20)), 1));
    EXPECT_TRUE(chart.OverflowHigh[2]);
    EXPECT_EQ(image.pixelColor(kW - 67 + 24, 3), kRecordChannelColours[2]);
    if (zoom > 1) {
      // The bar ends at the spike's height, and a column without it has a flat bar.
      EXPECT_FALSE(IsChannel(image.pixelColor(300, Y(400) - 2), 0));
      EXPECT_FALSE(IsChannel(image.pixelColor(250, Y(400)), 0));
    }
  }
}

// Without the envelope the decimated curve misses the spike and sets no triangle.
TEST(RecordEnvelope, WithoutTheEnvelopeTheDecimatedCurveMissesTheSpike) {
  RecordChartState chart = ChartAt(100, false);
  const QImage image = Draw(chart);
  EXPECT_FALSE(IsChannel(image.pixelColor(300, Y(400)), 0));
  EXPECT_FALSE(chart.OverflowHigh[2]);
}

// The envelope lies behind the curves: every pixel a curve or triangle draws without it is
// the same with it, and at zoom 1 there is no envelope at all.
TEST(RecordEnvelope, TheCurvesPixelsAreTheSameWithAndWithoutTheEnvelope) {
  for (const int zoom : {1, 2, 15, 16, 17, 151, 255, 256, 257, 562}) {
    SCOPED_TRACE(zoom);
    RecordChartState off = ChartAt(zoom, false);
    RecordChartState on = ChartAt(zoom, true);
    const QImage without = Draw(off), with = Draw(on);
    if (zoom == 1) {
      EXPECT_EQ(with, without);
      continue;
    }
    int curvePixels = 0, differing = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const QColor pixel = without.pixelColor(x, y);
        bool curve = false;
        for (const QColor& colour : kRecordChannelColours) curve = curve || pixel == colour;
        if (!curve || y >= kH - 14) continue;  // the division texts are not the curves
        ++curvePixels;
        if (with.pixelColor(x, y) != pixel) ++differing;
      }
    }
    EXPECT_GT(curvePixels, 3 * kW);
    EXPECT_EQ(differing, 0);
  }
}

// NaN takes no part in a column's bar, an all-NaN column has none, an infinity reaches the
// top and sets the triangle.
TEST(RecordEnvelope, NonFiniteSamplesInAColumn) {
  static RecordState state;
  state.Allocate();
  ResetRecordState(state);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float* a = state.Live.Values[0];
  for (int i = 0; i < 1000; ++i) a[i] = 100;
  // Zoom 4, newest 999: column j covers samples 999 − 4j − 3 to 999 − 4j.
  for (int i = 956; i <= 959; ++i) a[i] = nan;  // column 10
  a[916] = nan;                                 // column 20, with 300 beside it
  a[917] = 300;
  a[877] = std::numeric_limits<float>::infinity();  // column 30
  state.SampleCount = 1000;
  state.RecordFileReady = true;
  RecordChartState chart;
  for (double& scale : chart.ChannelScale) scale = 1;
  chart.Live.Zoom = 4;
  QImage image(400, kH, QImage::Format_RGB32);
  QPainter painter(&image);
  DrawRecordChart(painter, 400, kH, chart, ShownRecording(state, 0), kBack, kGrid, QLocale::c());
  const QColor tint = EnvelopeColour(kRecordChannelColours[0], kBack);
  int tinted10 = 0;
  for (int y = 0; y < kH; ++y) tinted10 += image.pixelColor(10, y) == tint;
  EXPECT_EQ(tinted10, 0);
  EXPECT_TRUE(IsChannel(image.pixelColor(20, Y(300)), 0));
  EXPECT_FALSE(IsChannel(image.pixelColor(20, Y(300) - 2), 0));
  EXPECT_TRUE(IsChannel(image.pixelColor(30, 0), 0));
  EXPECT_TRUE(chart.OverflowHigh[0]);
}

}  // namespace
