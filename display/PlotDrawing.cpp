#include "display/PlotDrawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Far outside any image, yet small enough that the line arithmetic below cannot overflow.
constexpr double kCoordinateLimit = 1 << 28;

bool Drawable(const QImage& image) {
  return image.depth() == 32 && !image.isNull();
}

// Direct pixel access, fetched once per line rather than once per pixel.
struct Pixels {
  explicit Pixels(QImage& image)
      : bits(image.bits()),
        bytesPerLine(image.bytesPerLine()),
        width(image.width()),
        height(image.height()) {}
  uchar* bits;
  qsizetype bytesPerLine;
  int width, height;
};

// One line of DrawPlotLine on pixels already fetched.
void WalkLine(const Pixels& pixels, QPoint a, QPoint b, QRgb colour, PlotPen pen, int width) {
  const int64_t dx = int64_t{b.x()} - a.x();
  const int64_t dy = int64_t{b.y()} - a.y();
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major0 = xMajor ? a.x() : a.y();
  const int64_t minor0 = xMajor ? a.y() : a.x();
  const int64_t majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int64_t minorDelta = xMajor ? dy : dx;
  const int64_t majorLimit = xMajor ? pixels.width : pixels.height;

  // Only the steps whose main coordinate lies inside the image are walked.
  int64_t first = 0;
  int64_t last = steps - 1;
  if (majorStep > 0) {
    first = std::max<int64_t>(first, -major0);
    last = std::min<int64_t>(last, majorLimit - 1 - major0);
  } else {
    first = std::max<int64_t>(first, major0 - (majorLimit - 1));
    last = std::min<int64_t>(last, major0);
  }
  const int thickness = std::max(width, 1);
  const int offset0 = -(thickness / 2);
  // The nearest minor coordinate, halves towards the start: the classic stepping line,
  // (2 k |minorDelta| + steps - 1) / (2 steps) minor steps at step k. The quotient and its
  // remainder are carried from step to step, since each step adds 2 |minorDelta| <= 2 steps.
  const int64_t minorSign = minorDelta >= 0 ? 1 : -1;
  const int64_t twiceDelta = 2 * std::llabs(minorDelta);
  const int64_t twiceSteps = 2 * steps;
  int64_t quotient = 0, remainder = 0;
  if (first <= last) {
    const int64_t numerator = first * twiceDelta + steps - 1;
    quotient = numerator / twiceSteps;
    remainder = numerator % twiceSteps;
  }
  // The steps keep the main coordinate inside the image; only the cross one is checked.
  const int64_t minorLimit = xMajor ? pixels.height : pixels.width;
  auto put = [&](int64_t major, int64_t across) {
    if (across < 0 || across >= minorLimit) return;
    const int64_t x = xMajor ? major : across;
    const int64_t y = xMajor ? across : major;
    reinterpret_cast<QRgb*>(pixels.bits + y * pixels.bytesPerLine)[x] = colour;
  };
  const int64_t stride = pen == PlotPen::kDotted ? 2 : 1;
  if (minorDelta == 0) {
    // A level or upright line: the same cross coordinate at every step.
    const int64_t start = pen == PlotPen::kDotted && first % 2 != 0 ? first + 1 : first;
    for (int o = 0; o < thickness; ++o) {
      for (int64_t k = start; k <= last; k += stride)
        put(major0 + majorStep * k, minor0 + offset0 + o);
    }
    return;
  }
  for (int64_t k = first; k <= last; ++k) {
    const int64_t minor = minor0 + minorSign * quotient;
    remainder += twiceDelta;
    if (remainder >= twiceSteps) {
      remainder -= twiceSteps;
      ++quotient;
    }
    if (pen == PlotPen::kDotted && (k % 2) != 0) continue;
    const int64_t major = major0 + majorStep * k;
    for (int o = 0; o < thickness; ++o) put(major, minor + offset0 + o);
  }
}

}  // namespace

void DrawPlotLine(QImage& image, QPoint a, QPoint b, QRgb colour, PlotPen pen, int width) {
  if (!Drawable(image)) return;
  WalkLine(Pixels(image), a, b, colour, pen, width);
}

void DrawPlotPolyline(QImage& image, const QPoint* points, int count, QRgb colour, PlotPen pen,
                      int width) {
  if (!Drawable(image)) return;
  const Pixels pixels(image);
  for (int i = 1; i < count; ++i) WalkLine(pixels, points[i - 1], points[i], colour, pen, width);
}

void FillPlotRect(QImage& image, const QRect& rect, QRgb colour) {
  if (!Drawable(image)) return;
  const QRect r = rect.intersected(image.rect());
  if (r.isEmpty()) return;
  // A wide rectangle fills its first row and copies it into the others.
  const Pixels pixels(image);
  auto row = [&](int y) {
    return reinterpret_cast<QRgb*>(pixels.bits + y * pixels.bytesPerLine) + r.left();
  };
  const bool wide = r.width() >= 16;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    if (wide && y > r.top()) {
      std::memcpy(row(y), row(r.top()), static_cast<size_t>(r.width()) * sizeof(QRgb));
    } else {
      std::fill(row(y), row(y) + r.width(), colour);
    }
  }
}

void DrawPlotRectangle(QImage& image, QPoint c1, QPoint c2, QRgb pen, QRgb brush) {
  const int left = std::min(c1.x(), c2.x());
  const int right = std::max(c1.x(), c2.x());  // not covered
  const int top = std::min(c1.y(), c2.y());
  const int bottom = std::max(c1.y(), c2.y());  // not covered
  if (right <= left || bottom <= top) return;
  FillPlotRect(image, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), pen);
  if (right - left > 2 && bottom - top > 2) {
    FillPlotRect(image, QRect(QPoint(left + 1, top + 1), QPoint(right - 2, bottom - 2)), brush);
  }
}

int RoundHalfEven(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(x, -kCoordinateLimit, kCoordinateLimit)));
}

int TruncToInt(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<int>(std::clamp(x, -kCoordinateLimit, kCoordinateLimit));
}

void DrawPlotText(QPainter& painter, QPoint topLeft, const QString& text) {
  const int ascent = painter.fontMetrics().ascent();
  painter.drawText(QPoint(topLeft.x(), topLeft.y() + ascent), text);
}

namespace {

// A label's ink: the pixels drawing it changes over its background colour, and where they
// lie from the text's top-left corner. Drawing the text changes no other pixel.
struct LabelStamp {
  QString text;
  QRgb pen, back;
  QImage ink;
  QPoint offset;
};

constexpr size_t kMaxStamps = 64;

const LabelStamp& StampOf(const QString& text, QRgb pen, QRgb back) {
  static std::vector<LabelStamp> stamps;
  for (const LabelStamp& s : stamps) {
    if (s.pen == pen && s.back == back && s.text == text) return s;
  }
  if (stamps.size() >= kMaxStamps) stamps.erase(stamps.begin());
  const QFont font = PlotTextFont();
  const QFontMetrics metrics(font);
  const int margin = metrics.height();  // room for any overhang of the glyphs
  QImage pixels(metrics.horizontalAdvance(text) + 2 * margin, 3 * metrics.height(),
                QImage::Format_RGB32);
  pixels.fill(back);
  QPainter painter(&pixels);
  painter.setFont(font);
  painter.setPen(QColor::fromRgb(pen));
  DrawPlotText(painter, QPoint(margin, margin), text);
  painter.end();
  QRect ink;
  for (int y = 0; y < pixels.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      if (row[x] != back) ink |= QRect(x, y, 1, 1);
    }
  }
  stamps.push_back({text, pen, back, pixels.copy(ink), ink.topLeft() - QPoint(margin, margin)});
  return stamps.back();
}

// Lays the ink down for the text's top-left corner at `topLeft` if the image beneath its
// part inside the image is all `back`; false (and nothing written) otherwise.
bool LayStamp(QImage& image, const LabelStamp& stamp, QPoint topLeft) {
  const QRect place(topLeft + stamp.offset, stamp.ink.size());
  const QRect inside = place.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (row[x] != stamp.back) return false;
    }
  }
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    std::memcpy(reinterpret_cast<QRgb*>(image.scanLine(y)) + inside.left(),
                stamp.ink.constScanLine(y - place.top()) + 4 * (inside.left() - place.left()),
                static_cast<size_t>(inside.width()) * 4);
  }
  return true;
}

}  // namespace

void DrawFixedPlotLabels(QImage& image, const PlotLabel* labels, int count, QRgb pen, QRgb back) {
  // Only opaque colours on an RGB32 image blend alike in the stamp and in the image.
  const bool stampable =
      image.format() == QImage::Format_RGB32 && qAlpha(pen) == 255 && qAlpha(back) == 255;
  int i = 0;
  while (stampable && i < count &&
         LayStamp(image, StampOf(labels[i].text, pen, back), labels[i].topLeft)) {
    ++i;
  }
  if (i == count) return;
  QPainter painter(&image);
  painter.setFont(PlotTextFont());
  painter.setPen(QColor::fromRgb(pen));
  for (; i < count; ++i) DrawPlotText(painter, labels[i].topLeft, labels[i].text);
}

QStringList PageFontFamilies() {
  return {"MS Sans Serif", "Liberation Sans", "DejaVu Sans", "Arial", "sans-serif"};
}

QFont PlotTextFont() {
  QFont font;
  font.setFamilies(PageFontFamilies());
  font.setPixelSize(11);
  return font;
}
