#include "print/RecordReport.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <vector>

#include "model/ValueFormat.h"
#include "print/ReportFrame.h"

namespace {

const QColor kLightGray(221, 221, 221);
const QColor kTeal(0, 128, 128);

void Triangle(QPainter& painter, QPoint a, QPoint b, QPoint c) {
  painter.drawPolygon(QPolygon({a, b, c}));
}

}  // namespace

int RecordReportColumns(int W, int H, int p) {
  const PageFrame page = MakePageFrame(W, H);
  return TruncToInt((page.R - page.L) * 0.92) / std::max(1, p);
}

void FillRecordPanels(RecordReportData& report, RecordChartState& state, int columns) {
  QImage scratch(std::max(1, columns), 64, QImage::Format_RGB32);
  QPainter painter(&scratch);
  // The chart's overflow flags are the window's; the page sets its own when drawn.
  RecordChartState copy = state;
  const ChartTexts texts = DrawRecordChart(painter, scratch.width(), scratch.height(), copy,
                                           report.Data, Qt::white, Qt::gray);
  report.Panels[0] = texts.Step;
  report.Panels[1] = texts.Points >= 1 ? texts.Start : "Start:";
  report.Panels[2] = texts.Points >= 1 ? texts.End : "End:";
  report.Panels[3] = texts.Length;
}

namespace {

// The page's measures; p is the width of one sample column.
struct RecordPage {
  int W, H, p, L, T, R, B;
  int CW, CH, Yg, Yc;
};

RecordPage MakeRecordPage(int W, int H, int p) {
  const PageFrame page = MakePageFrame(W, H);
  RecordPage g{W, H, std::max(1, p), page.L, page.T, page.R, page.B, 0, 0, 0, 0};
  g.CW = TruncToInt((g.R - g.L) * 0.92);
  g.CH = H - 2 * g.T - RoundHalfEven(H * 0.3);
  g.Yg = RoundHalfEven(g.T * 2.3);
  g.Yc = RoundHalfEven(g.T * 2.2);
  return g;
}

// Title, page number, header rule, the grid and the percentage scale.
void DrawRecordGrid(QPainter& painter, const RecordPage& g, int rangeMode) {
  const int L = g.L, T = g.T, R = g.R, B = g.B, CW = g.CW, CH = g.CH, Yg = g.Yg;
  SetReportPen(painter, report::kBlack, 1);
  SetReportFont(painter, "Arial", 16);
  DrawReportText(painter, L, T, "Record Report");
  SetReportPen(painter, report::kGray, 1);
  SetReportFont(painter, "Arial", 7);
  DrawReportText(painter, TruncToInt((R - L) * 0.985), TruncToInt((B - T) * 0.01 + T), "Page 5");
  SetReportPen(painter, report::kGray, TruncToInt((B - T) * 0.0015));
  const int rule = T + TruncToInt(g.H * 0.038);
  painter.drawLine(L, rule, R, rule);
  SetReportFont(painter, "Arial", 8);

  SetReportPen(painter, kLightGray, 1, Qt::DotLine);
  for (int k = 0; k <= 10; ++k) {
    const int y = RoundHalfEven(CH * k / 10.0) + Yg;
    painter.drawLine(L, y, L + CW, y);
  }
  const int step = 20 * g.p;
  for (int k = 0; k <= CW / step; ++k) painter.drawLine(L + k * step, Yg, L + k * step, Yg + CH);

  SetReportPen(painter, report::kBlack, TruncToInt((B - T) * 0.001));
  for (int i = 0; i <= 50; ++i) {
    const int y = RoundHalfEven(CH * i / 50.0) + Yg;
    if (i % 5 == 0) {
      painter.drawLine(L + CW, y, L + RoundHalfEven((R - L) * 0.95), y);
      const QPen line = painter.pen();
      SetReportPen(painter, report::kGray, 1);
      DrawReportText(painter, L + RoundHalfEven((R - L) * 0.96), y - RoundHalfEven(g.H * 0.01),
                     PercentLabel(i, rangeMode));
      painter.setPen(line);
    } else {
      painter.drawLine(L + RoundHalfEven((R - L) * 0.93), y, L + RoundHalfEven((R - L) * 0.95), y);
    }
  }
  SetReportPen(painter, report::kBlack, TruncToInt((B - T) * 0.0015));
  const int scaleX = L + RoundHalfEven((R - L) * 0.95);
  painter.drawLine(scaleX, Yg, scaleX, Yg + CH);
}

// One channel's curve: a curve that leaves the area runs along the edge to where it left
// and goes on from the edge where it comes back, without a line along the edge between.
void DrawClippedCurve(QPainter& painter, const RecordPage& g, std::vector<int>& y) {
  const int top = g.Yc, bottom = g.Yc + g.CH;
  QPoint at(g.L, y.empty() ? 0 : y[0]);
  for (size_t i = 0; i < y.size(); ++i) {
    const int x = g.L + static_cast<int>(i) * g.p;
    if (y[i] < top) {
      if (i == 0) {
        at = QPoint(x, y[i]);
      } else {
        const bool wasBelow = y[i - 1] > top;
        y[i] = top;
        if (wasBelow) painter.drawLine(at, QPoint(x, top));
        at = QPoint(x, top);
      }
    } else if (y[i] > bottom) {
      if (i == 0) {
        at = QPoint(x, y[i]);
      } else {
        const bool wasAbove = y[i - 1] < bottom;
        y[i] = bottom;
        if (wasAbove) painter.drawLine(at, QPoint(x, bottom));
        at = QPoint(x, bottom);
      }
    } else {
      painter.drawLine(at, QPoint(x, y[i]));
      at = QPoint(x, y[i]);
    }
  }
}

// The curves and overflow marks of the view shown; nothing without a record file.
void DrawRecordCurves(QPainter& painter, const RecordPage& g, RecordChartState& state,
                      const ChartData& data) {
  bool buffers = data.Buffers != nullptr;
  for (int c = 0; c < kRecordChannels && buffers; ++c) buffers = data.Buffers->Values[c] != nullptr;
  if (!data.FileReady || !buffers) return;
  const ChartView& view = CurrentView(state, data.ViewMode);
  const int zoom = std::max(1, view.Zoom);
  const int P = std::max(0, std::min((data.Last - view.Offset) / zoom, g.CW / g.p));
  const float unit = static_cast<float>(g.CH) / 500.0f;
  const CurveArea area{g.Yc, g.Yc + g.CH / 2, g.Yc + g.CH, g.Yc, g.Yc + g.CH};
  std::vector<int> ys[kRecordChannels];
  for (int c = 0; c < kRecordChannels; ++c) {
    state.OverflowHigh[c] = false;
    state.OverflowLow[c] = false;
    ys[c].resize(static_cast<size_t>(P));
    CurvePoints(data.Buffers->Values[c], data.Last - view.Offset, zoom, state.ChannelScale[c], unit,
                state.RangeMode, area, ys[c], state.OverflowHigh[c], state.OverflowLow[c]);
  }
  if (state.Envelope && zoom > 1 && P > 0) {
    // All bars first, behind every curve; p pixels wide, held inside the curve area.
    std::vector<int> tops(static_cast<size_t>(P)), bottoms(static_cast<size_t>(P));
    for (int c = 0; c < kRecordChannels; ++c) {
      EnvelopeBars(data.Buffers->Values[c], data.Summary, c, data.Last - view.Offset, zoom,
                   state.ChannelScale[c], unit, state.RangeMode, area, tops, bottoms,
                   state.OverflowHigh[c], state.OverflowLow[c]);
      if (!state.ChannelVisible[c]) continue;
      const QColor tint = EnvelopeColour(kRecordChannelColours[c], report::kWhite);
      for (int j = 0; j < P; ++j) {
        const int top = std::max(tops[static_cast<size_t>(j)], g.Yc);
        const int bottom = std::min(bottoms[static_cast<size_t>(j)], g.Yc + g.CH);
        if (top <= bottom) painter.fillRect(g.L + j * g.p, top, g.p, bottom - top + 1, tint);
      }
    }
  }
  const int a = RoundHalfEven(g.W * 0.01), b = RoundHalfEven(g.W * 0.005);
  const int top = RoundHalfEven(g.T * 2.25), bottom = g.Yg + g.CH;
  for (int c = 0; c < kRecordChannels; ++c) {
    const QColor colour = kRecordChannelColours[c];
    if (state.ChannelVisible[c] && P > 0) {
      SetReportPen(painter, colour, TruncToInt((g.B - g.T) * 0.0015));
      DrawClippedCurve(painter, g, ys[c]);
    }
    const int xk = g.R - (142 - 10 * c) * g.p;
    QPen outline = painter.pen();
    outline.setWidth(1);
    painter.setPen(outline);
    painter.setBrush(colour);
    if (state.OverflowHigh[c]) Triangle(painter, {xk, top}, {xk + a, top}, {xk + b, top - b});
    if (state.OverflowLow[c])
      Triangle(painter, {xk, bottom}, {xk + a, bottom}, {xk + b, bottom + b});
    painter.setBrush(report::kWhite);
  }
}

// The division texts, the channel names, the span shown and the note on the marks.
void DrawRecordTexts(QPainter& painter, const RecordPage& g, const RecordChartState& state,
                     const RecordReportData& report) {
  const int L = g.L, T = g.T, R = g.R, W = g.W, H = g.H, CH = g.CH;
  const int zoom = std::max(1, CurrentView(state, report.Data.ViewMode).Zoom);
  painter.setBackgroundMode(Qt::TransparentMode);
  SetReportFont(painter, "Arial", 8);
  SetReportPen(painter, kTeal, 1);
  DrawReportText(painter, L, g.Yg + CH,
                 "Time/DIV=" + GeneralText(RoundHalfEven(zoom * 20.0)) + "S");
  const char letters[] = "abcdef";
  for (int k = 1; k <= kRecordChannels; ++k) {
    SetReportPen(painter, kRecordChannelColours[k - 1], 1);
    DrawReportText(painter, L + k * ((R - L) / 9), g.Yg + CH,
                   QString("CH%1/DIV=").arg(letters[k - 1]) +
                       GeneralText(DivisionValue(state.ChannelScale[k - 1], state.RangeMode)));
  }

  const int q = (R - L) / 8;
  const int y1 = CH + T + RoundHalfEven(H * 0.1), y2 = CH + T + RoundHalfEven(H * 0.13);
  SetReportPen(painter, report::kBlack, 1);
  DrawReportText(painter, L, y1, "Signal Description:");
  const int nameX[kRecordChannels] = {L + q, L + 3 * q, L + 5 * q, L + q, L + 3 * q, L + 5 * q};
  for (int c = 0; c < kRecordChannels; ++c) {
    SetReportPen(painter, kRecordChannelColours[c], 1);
    DrawReportText(painter, nameX[c], c < 3 ? y1 : y2,
                   QString("CH%1: ").arg(letters[c]) + report.Names[c]);
  }

  SetReportPen(painter, report::kGray, 1);
  const int y3 = CH + T + RoundHalfEven(H * 0.17);
  DrawReportText(painter, L, y3, report.Panels[0]);
  DrawReportText(painter, L + q, y3, report.Panels[1]);
  DrawReportText(painter, L + 3 * q, y3, report.Panels[2]);
  DrawReportText(painter, L + 5 * q, y3, report.Panels[3] + QString::fromUtf8("点"));

  const int y4 = CH + T + RoundHalfEven(H * 0.21);
  DrawReportText(painter, L, y4, "Note:");
  painter.setBrush(report::kGray);
  const int up = L + RoundHalfEven(W * 0.055), y5 = CH + T + RoundHalfEven(H * 0.217);
  Triangle(painter, {up, y5}, {up + RoundHalfEven(W * 0.01), y5},
           {up + RoundHalfEven(W * 0.005), y5 - RoundHalfEven(W * 0.005)});
  const int down = L + RoundHalfEven(W * 0.075), y6 = CH + T + RoundHalfEven(H * 0.213);
  Triangle(painter, {down, y6}, {down + RoundHalfEven(W * 0.01), y6},
           {down + RoundHalfEven(W * 0.005), y6 + RoundHalfEven(W * 0.005)});
  painter.setBrush(report::kWhite);
  painter.setBackgroundMode(Qt::TransparentMode);
  DrawReportText(painter, L + RoundHalfEven(W * 0.11), y4,
                 "Icons for the overflow and negative overflow flag when a channel overflow,");
  // The second line follows at the font's line spacing on this device, which a fraction of
  // the page height would not give at every resolution.
  const int lineSpacing = QFontMetrics(painter.font(), painter.device()).lineSpacing();
  DrawReportText(painter, L + RoundHalfEven(W * 0.11), y4 + lineSpacing,
                 "the corresponding color of the icon in the upper right corner and bottom right.");
}

void DrawRecordInfo(QPainter& painter, const RecordPage& g, const PrintInfo& info) {
  const int L = g.L, T = g.T, R = g.R, B = g.B;
  painter.setBackgroundMode(Qt::TransparentMode);
  SetReportPen(painter, report::kGray, TruncToInt((B - T) * 0.0015));
  const int infoRule = T + TruncToInt((B - T) * 0.94);
  painter.drawLine(L, infoRule, R, infoRule);
  SetReportPen(painter, report::kBlack, 1);
  SetReportFont(painter, "Arial", 8);
  const int r1 = T + TruncToInt((B - T) * 0.948), r2 = T + TruncToInt((B - T) * 0.975);
  const int x1 = L, x2 = L + TruncToInt((R - L) * 0.37), x3 = L + TruncToInt((R - L) * 0.74);
  DrawReportText(painter, x1, r1, "Project Name: " + info.ProjectName);
  DrawReportText(painter, x2, r1, "Test organizations: " + info.Company);
  DrawReportText(painter, x3, r1, "Tester: " + info.Tester);
  DrawReportText(painter, x1, r2, "Date: " + info.Date);
  DrawReportText(painter, x2, r2, "Instruments: Quvex RXM5620");
  DrawReportText(painter, x3, r2, "Temperature: " + info.Temperature + info.UnitText);
}

}  // namespace

void DrawRecordReport(QPainter& painter, int W, int H, int p, RecordChartState& state,
                      const RecordReportData& report, const PrintInfo& info) {
  const RecordPage page = MakeRecordPage(W, H, p);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(report::kWhite);
  painter.setBackgroundMode(Qt::TransparentMode);
  DrawRecordGrid(painter, page, state.RangeMode);
  DrawRecordCurves(painter, page, state, report.Data);
  DrawRecordTexts(painter, page, state, report);
  DrawRecordInfo(painter, page, info);
  painter.restore();
}
