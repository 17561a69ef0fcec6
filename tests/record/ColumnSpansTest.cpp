// Pixels gathered column by column and painted row by row, and the chart's curves painted
// that way: the same pixels as the lines the raster engine draws.
#include "record/ColumnSpans.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <random>

#include "record/RecordChart.h"
#include "record/ShownRecording.h"

namespace {

QImage Blank(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// The union of runs painted as rectangles equals the runs painted one by one.
TEST(ColumnSpans, RectanglesCoverExactlyTheRuns) {
  std::mt19937 random(5);
  const struct {
    const char* name;
    int columns, maxHeight, perColumn;
  } cases[] = {
      {"sparse short runs", 60, 3, 1},
      {"tall overlapping runs", 40, 70, 3},
      {"gaps between columns", 200, 20, 1},
      {"many runs a column", 30, 10, 8},
  };
  for (const auto& c : cases) {
    ColumnSpans spans;
    QImage expected = Blank(220, 100), actual = Blank(220, 100);
    {
      QPainter painter(&expected);
      for (int x = 0; x < c.columns; ++x) {
        if (c.columns == 200 && x % 3 == 1) continue;  // columns without runs
        for (int k = 0; k < c.perColumn; ++k) {
          const int top = static_cast<int>(random() % 90);
          const int bottom = std::min(99, top + static_cast<int>(random() % c.maxHeight));
          spans.Add(x + 5, top, bottom);
          painter.fillRect(x + 5, top, 1, bottom - top + 1, Qt::white);
        }
      }
    }
    {
      QPainter painter(&actual);
      spans.Fill(painter, Qt::white);
    }
    EXPECT_EQ(actual, expected) << c.name;
    EXPECT_TRUE(spans.Empty()) << c.name;
  }
}

// Rows with the same span are one rectangle: a block of full columns is one.
TEST(ColumnSpans, EqualSpansOfConsecutiveRowsAreOneRectangle) {
  ColumnSpans spans;
  for (int x = 0; x < 800; ++x) spans.Add(x, 10, 460);
  const std::vector<QRect>& rects = spans.Rectangles();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], QRect(0, 10, 800, 451));
}

// A line's shape, moved anywhere inside an image, paints what the line paints there.
TEST(ColumnSpans, ALineShapeIsTheLineItDrawsFrom) {
  for (const int dy : {0, 1, -1, 2, -3, 7, -12, 57, -200, 449, -449}) {
    // `at` is the lower end, so that every line stays inside the image.
    for (const QPoint at : {QPoint(10, 460), QPoint(31, 466), QPoint(500, 455)}) {
      const QPoint a(at.x(), dy < 0 ? at.y() : at.y() - dy);
      QImage expected = Blank(600, 480), actual = Blank(600, 480);
      {
        QPainter painter(&expected);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine));
        const QLine line(a, a + QPoint(1, dy));
        painter.drawLines(&line, 1);
      }
      {
        QPainter painter(&actual);
        ColumnSpans spans;
        spans.Add(LineShape(dy, 2), a.x(), a.y());
        spans.Fill(painter, Qt::white);
      }
      EXPECT_EQ(actual, expected) << "dy " << dy << " at " << a.x() << "," << a.y();
    }
  }
}

// Recordings whose curves are drawn with every kind of segment: a zigzag across the chart,
// noise on a drift, values beyond the chart, NaN and infinities.
RecordState& Recordings() {
  static RecordState state;
  if (!state.Allocated()) {
    state.Allocate();
    std::mt19937 random(11);
    for (int i = 0; i < kRecordCapacity; ++i) {
      state.Live.Values[0][i] = (i / 7) % 2 ? 160 : 0;
      state.Live.Values[1][i] = static_cast<float>(100 + 60 * std::sin(i / 4000.0)) +
                                static_cast<float>(random() % 100) / 20.0f;
      state.Live.Values[2][i] = static_cast<float>(random() % 400) - 120;
      state.Live.Values[3][i] = i % 997 == 0 ? 1e9f : 50.0f - static_cast<float>(i % 13);
      state.Live.Values[4][i] = i % 5 == 0    ? std::numeric_limits<float>::quiet_NaN()
                                : i % 11 == 0 ? -std::numeric_limits<float>::infinity()
                                              : 80.0f;
      state.Live.Values[5][i] = (i / 3) % 2 ? -300 : 300;
      state.Live.Times[i] = 46366 + i / 86400.0;
    }
    state.SampleCount = kRecordCapacity;
    state.RecordFileReady = true;
    RebuildSummary(state.LiveSummary, state.Live, kRecordCapacity);
  }
  return state;
}

// The chart with its curves painted from line shapes equals the chart whose lines the raster
// engine draws one by one (a clip over the whole image keeps the chart to plain lines).
TEST(ColumnSpans, TheChartsCurvesAreThePixelsOfTheirLines) {
  for (const int zoom : {1, 2, 7, 560}) {
    for (const int range : {0, 1, 2}) {
      for (const bool envelope : {false, true}) {
        RecordChartState chart;
        chart.Live.Zoom = zoom;
        chart.RangeMode = range;
        chart.Envelope = envelope;
        const ChartData data = ShownRecording(Recordings(), 0);
        QImage fast(800, 500, QImage::Format_RGB32), plain(800, 500, QImage::Format_RGB32);
        {
          QPainter painter(&fast);
          ASSERT_TRUE(PaintsPixelsOnAnImage(painter));
          DrawRecordChart(painter, 800, 500, chart, data, Qt::black, QColor(0, 128, 128),
                          QLocale::c());
        }
        {
          QPainter painter(&plain);
          painter.setClipRect(plain.rect());
          ASSERT_FALSE(PaintsPixelsOnAnImage(painter));
          DrawRecordChart(painter, 800, 500, chart, data, Qt::black, QColor(0, 128, 128),
                          QLocale::c());
        }
        EXPECT_EQ(fast, plain) << "zoom " << zoom << " range " << range << " envelope " << envelope;
      }
    }
  }
}

// Where no curve, triangle or text is, a pixel is the tint of the last visible channel whose
// bar covers it, whatever was left out of the earlier bars; elsewhere the chart is as
// without the envelope.
TEST(ColumnSpans, EachPixelOfTheEnvelopeIsTheLastBarCoveringIt) {
  const QColor back(Qt::black), grid(0, 128, 128);
  for (const int zoom : {3, 560}) {
    for (const int range : {0, 1}) {
      for (const bool f : {true, false}) {  // F's bars reach over the whole chart
        RecordChartState chart;
        chart.Live.Zoom = zoom;
        chart.RangeMode = range;
        chart.ChannelVisible[4] = false;
        chart.ChannelVisible[5] = f;
        const ChartData data = ShownRecording(Recordings(), 0);
        QImage with(800, 500, QImage::Format_RGB32), without(800, 500, QImage::Format_RGB32);
        {
          QPainter painter(&with);
          DrawRecordChart(painter, 800, 500, chart, data, back, grid, QLocale::c());
        }
        RecordChartState off = chart;
        off.Envelope = false;
        {
          QPainter painter(&without);
          DrawRecordChart(painter, 800, 500, off, data, back, grid, QLocale::c());
        }
        const int points = std::min(800, (data.Last - chart.Live.Offset) / zoom);
        std::vector<int> tops[kRecordChannels], bottoms[kRecordChannels];
        for (int c = 0; c < kRecordChannels; ++c) {
          tops[c].resize(static_cast<size_t>(points));
          bottoms[c].resize(static_cast<size_t>(points));
          bool high = false, low = false;
          EnvelopeBars(data.Buffers->Values[c], data.Summary, c, data.Last, zoom,
                       chart.ChannelScale[c], (500 - 32) / 500.0, range, {16, 250, 484, 0, 500},
                       tops[c], bottoms[c], high, low);
        }
        int wrong = 0;
        // Above the texts of the bottom line.
        for (int y = 0; y < 500 - 16; ++y) {
          for (int x = 0; x < points; ++x) {
            const QRgb plain = without.pixel(x, y);
            QRgb expected = plain;
            if (plain == back.rgb() || plain == grid.rgb()) {
              for (int c = 0; c < kRecordChannels; ++c) {
                const size_t k = static_cast<size_t>(x);
                if (chart.ChannelVisible[c] && tops[c][k] <= y && y <= bottoms[c][k])
                  expected = EnvelopeColour(kRecordChannelColours[c], back).rgb();
              }
            }
            if (with.pixel(x, y) != expected) ++wrong;
          }
        }
        EXPECT_EQ(wrong, 0) << "zoom " << zoom << " range " << range << " F " << f;
      }
    }
  }
}

}  // namespace
