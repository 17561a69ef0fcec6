#include "record/RecordChart.h"

#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <vector>

#include "display/PlotDrawing.h"
#include "model/DateTimeText.h"
#include "model/ValueFormat.h"
#include "record/ColumnSpans.h"

const QColor kRecordChannelColours[kRecordChannels] = {QColor(0, 128, 0),   QColor(255, 0, 0),
                                                       QColor(0, 0, 255),   QColor(128, 0, 0),
                                                       QColor(255, 255, 0), QColor(255, 0, 255)};

namespace {

constexpr double kHeightLimit = 1e6;

// 8 points, narrow, so that the six per-division texts fit their 85-pixel steps.
QFont ChartFont() {
  QFont font;
  font.setFamilies({"Liberation Sans Narrow", "DejaVu Sans Condensed", "Liberation Sans"});
  font.setPointSize(8);
  return font;
}

}  // namespace

int CurveHeight(float value, double scale, double unit) {
  const double v = static_cast<double>(value) * scale * unit;
  if (std::isnan(v)) return 0;
  return RoundHalfEven(std::clamp(v, -kHeightLimit, kHeightLimit));
}

int ChartHeight(float value, double scale, int H) {
  return CurveHeight(value, scale, (H - 32) / 500.0);
}

namespace {

int CurveY(int v, int rangeMode, const CurveArea& area) {
  switch (rangeMode) {
    case 1:
      return area.Middle - RoundHalfEven(v / 2.0);
    case 2:
      return area.Top - v;
    default:
      return area.Bottom - v;
  }
}

}  // namespace

void CurvePoints(const float* values, int newest, int zoom, double scale, double unit,
                 int rangeMode, const CurveArea& area, std::vector<int>& ys, bool& high,
                 bool& low) {
  for (size_t j = 0; j < ys.size(); ++j) {
    const int v = CurveHeight(values[newest - zoom * static_cast<int>(j)], scale, unit);
    const int y = CurveY(v, rangeMode, area);
    if (y < area.HighLimit) high = true;
    if (y > area.LowLimit) low = true;
    ys[j] = y;
  }
}

void EnvelopeBars(const float* values, const MinMaxSummary* summary, int channel, int newest,
                  int zoom, double scale, double unit, int rangeMode, const CurveArea& area,
                  std::vector<int>& tops, std::vector<int>& bottoms, bool& high, bool& low) {
  for (size_t j = 0; j < tops.size(); ++j) {
    const int shown = newest - zoom * static_cast<int>(j);
    const MinMax m = RangeMinMax(summary, channel, values, std::max(1, shown - zoom + 1), shown);
    if (m.Empty()) {
      tops[j] = 1;
      bottoms[j] = 0;
      continue;
    }
    // Every range mode draws larger values higher up.
    const int top = CurveY(CurveHeight(m.Max, scale, unit), rangeMode, area);
    const int bottom = CurveY(CurveHeight(m.Min, scale, unit), rangeMode, area);
    if (top < area.HighLimit) high = true;
    if (bottom > area.LowLimit) low = true;
    tops[j] = top;
    bottoms[j] = bottom;
  }
}

QColor EnvelopeColour(QColor channel, QColor background) {
  auto mix = [](int a, int b) { return (a * 2 + b * 3 + 2) / 5; };
  return QColor(mix(channel.red(), background.red()), mix(channel.green(), background.green()),
                mix(channel.blue(), background.blue()));
}

QString PercentLabel(int i, int rangeMode) {
  return rangeMode == 1   ? QString("%1%").arg(100 - 4 * i)
         : rangeMode == 2 ? QString("-%1%").arg(2 * i)
                          : QString("%1%").arg(100 - 2 * i);
}

double DivisionValue(double scale, int rangeMode) {
  return rangeMode == 1 ? RoundHalfEven(250000 / scale) / 10000.0
                        : RoundHalfEven(50000 / scale) / 1000.0;
}

QString DivisionText(int channel, double scale, int rangeMode) {
  return QString("CH%1/DIV=").arg(channel + 1) + GeneralText(DivisionValue(scale, rangeMode));
}

ChartTexts DrawRecordChart(QPainter& painter, int W, int H, RecordChartState& state,
                           const ChartData& data, QColor background, QColor grid,
                           const QLocale& locale) {
  ChartTexts texts;
  painter.save();
  painter.fillRect(0, 0, W, H, background);
  painter.setFont(ChartFont());
  painter.setPen(QPen(grid, 1, Qt::DotLine));
  for (int b = 0; b <= 10; ++b) {
    const int y = RoundHalfEven((H - 32) * b / 10.0) + 16;
    painter.drawLine(0, y, W, y);
  }
  const int phase = data.ViewMode == 0 ? state.GridPhase : 0;
  for (int i = 0; i <= W / 20; ++i) {
    const int x = 20 * i + phase;
    painter.drawLine(x, 16, x, H - 16);
  }

  const ChartView& view = CurrentView(state, data.ViewMode);
  const int zoom = std::max(1, view.Zoom);
  texts.Step = QString("Setp: %1S").arg(zoom);
  std::fill(std::begin(state.OverflowHigh), std::end(state.OverflowHigh), false);
  std::fill(std::begin(state.OverflowLow), std::end(state.OverflowLow), false);
  if (data.FileReady && data.Buffers != nullptr) {
    // Never read outside the buffers, whatever the counts say.
    const int last = std::min(data.Last, kRecordCapacity - 1);
    const int points = std::clamp((last - view.Offset) / zoom, 0, std::max(W, 0));
    texts.Points = points;
    texts.Length = QString("Length: %1").arg(points);
    if (points >= 1) {
      const int newest = last - view.Offset;
      const int oldest = newest - zoom * (points - 1);
      texts.Start = "Start: " + DaysText(locale, data.Buffers->Times[oldest]);
      texts.End =
          (data.ViewMode == 0 ? "End: " : "End:") + DaysText(locale, data.Buffers->Times[newest]);
      QPolygon line(points);
      QVector<QLine> segments(points);
      std::vector<int> ys(static_cast<size_t>(points));
      const CurveArea area{16, H / 2, H - 16, 0, H};
      ColumnSpans spans;
      if (state.Envelope && zoom > 1) {
        // All bars first, so that no channel's envelope covers another's curve. Each bar is
        // clamped to the chart and empty (top > bottom) where it has no number.
        std::vector<int> tops[kRecordChannels], bottoms[kRecordChannels];
        for (int c = 0; c < kRecordChannels; ++c) {
          tops[c].resize(static_cast<size_t>(points));
          bottoms[c].resize(static_cast<size_t>(points));
          EnvelopeBars(data.Buffers->Values[c], data.Summary, c, newest, zoom,
                       state.ChannelScale[c], (H - 32) / 500.0, state.RangeMode, area, tops[c],
                       bottoms[c], state.OverflowHigh[c], state.OverflowLow[c]);
          for (int j = 0; j < points; ++j) {
            int& top = tops[c][static_cast<size_t>(j)];
            int& bottom = bottoms[c][static_cast<size_t>(j)];
            if (!state.ChannelVisible[c] || bottom < 0 || top > H) top = 1, bottom = 0;
            top = std::max(top, 0);
            bottom = std::min(bottom, H);
          }
        }
        for (int c = 0; c < kRecordChannels; ++c) {
          if (!state.ChannelVisible[c]) continue;
          for (int j = 0; j < points; ++j) {
            const size_t k = static_cast<size_t>(j);
            int top = tops[c][k], bottom = bottoms[c][k];
            // What a later channel's bar paints over is left out: its ends, or all of it.
            for (int d = c + 1; d < kRecordChannels && top <= bottom; ++d) {
              const int over = tops[d][k], under = bottoms[d][k];
              if (over > under || under < top || over > bottom) continue;
              if (over <= top) top = under + 1;
              if (under >= bottom) bottom = over - 1;
            }
            spans.Add(j, top, bottom);
          }
          spans.Fill(painter, EnvelopeColour(kRecordChannelColours[c], background));
        }
      }
      // On an image, segments well inside it are painted as the exact pixels their lines
      // would paint, joined row by row: a tall segment is then no longer one span per row.
      constexpr int kCurvePen = 2;
      constexpr int kMargin = kCurvePen + 3;
      const QRect inner = PaintsPixelsOnAnImage(painter)
                              ? QRect(0, 0, painter.device()->width(), painter.device()->height())
                                    .adjusted(kMargin, kMargin, -kMargin, -kMargin)
                              : QRect();
      for (int c = 0; c < kRecordChannels; ++c) {
        CurvePoints(data.Buffers->Values[c], newest, zoom, state.ChannelScale[c], (H - 32) / 500.0,
                    state.RangeMode, area, ys, state.OverflowHigh[c], state.OverflowLow[c]);
        // Far-off points are drawn at the edge of reach; QPainter needs sane numbers.
        for (int j = 0; j < points; ++j)
          line.setPoint(j, j, std::clamp(ys[static_cast<size_t>(j)], -2 * H - 16, 3 * H + 16));
        const QColor colour = kRecordChannelColours[c];
        if (state.ChannelVisible[c]) {
          texts.MarkerTop[c] = line.point(0).y() - 7;
          // The polyline as separate segments: a wide pen strokes a long zigzag polyline as
          // one self-overlapping outline, hundreds of times slower than its segments.
          int lines = 0;
          for (int j = 1; j < points; ++j) {
            const QPoint a = line.point(j - 1), b = line.point(j);
            if (inner.contains(a) && inner.contains(b)) {
              spans.Add(LineShape(b.y() - a.y(), kCurvePen), a.x(), a.y());
            } else {
              segments[lines++] = QLine(a, b);
            }
          }
          painter.setPen(QPen(colour, kCurvePen, Qt::SolidLine));
          painter.setBrush(Qt::NoBrush);
          painter.drawLines(segments.constData(), lines);
          spans.Fill(painter, colour);
        }
        painter.setPen(QPen(colour, 1, Qt::SolidLine));
        painter.setBrush(colour);
        if (state.OverflowHigh[c]) {
          const QPoint top[3] = {{W - 72 + 12 * c, 5}, {W - 62 + 12 * c, 5}, {W - 67 + 12 * c, 0}};
          painter.drawPolygon(top, 3);
        }
        if (state.OverflowLow[c]) {
          const QPoint bottom[3] = {
              {W - 72 + 12 * c, H - 6}, {W - 62 + 12 * c, H - 6}, {W - 67 + 12 * c, H - 1}};
          painter.drawPolygon(bottom, 3);
        }
      }
    }
  } else {
    texts.Length = "Length: 0";
  }

  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(background);
  painter.setBrush(Qt::NoBrush);
  const QFontMetrics metrics(painter.font());
  auto text = [&](int x, const QString& s, QColor colour) {
    painter.setPen(colour);
    painter.drawText(x, H - 12 + metrics.ascent(), s);
  };
  text(5, QString("Time/DIV=%1S").arg(zoom * 20),
       data.ViewMode == 0 ? QColor(0, 128, 128) : QColor(0, 128, 0));
  for (int c = 0; c < kRecordChannels; ++c) {
    text(100 + 85 * c, DivisionText(c, state.ChannelScale[c], state.RangeMode),
         kRecordChannelColours[c]);
  }
  painter.restore();
  return texts;
}

void DrawScaleStrip(QPainter& painter, int H, int rangeMode) {
  painter.save();
  painter.fillRect(0, 0, 50, H, Qt::white);
  const QFont font = ChartFont();
  painter.setFont(font);
  const QFontMetrics metrics(font);
  painter.setPen(QPen(Qt::black, 1));
  for (int i = 0; i <= 50; ++i) {
    const int y = RoundHalfEven((H - 32) * i / 50.0) + 16;
    if (i % 5 == 0) {
      painter.drawLine(3, y, 13, y);
      painter.drawText(20, y - 6 + metrics.ascent(), PercentLabel(i, rangeMode));
    } else {
      painter.drawLine(7, y, 13, y);
    }
  }
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(13, 16, 13, H - 16);
  painter.restore();
}
