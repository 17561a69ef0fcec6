#include "record/ColumnSpans.h"

#include <QImage>
#include <QPaintEngine>
#include <QPen>
#include <algorithm>
#include <cstdlib>

namespace {

// Calls out(from, to) for each range of rows of `a` not in `b` (both sorted, disjoint).
template <typename Out>
void Difference(const ColumnRun* a, const ColumnRun* aEnd, const ColumnRun* b,
                const ColumnRun* bEnd, Out out) {
  for (; a != aEnd; ++a) {
    int row = a->Top;
    while (b != bEnd && b->Bottom < row) ++b;
    for (const ColumnRun* o = b; o != bEnd && o->Top <= a->Bottom; ++o) {
      if (row < o->Top) out(row, o->Top - 1);
      row = std::max(row, o->Bottom + 1);
    }
    if (row <= a->Bottom) out(row, a->Bottom);
  }
}

// A row's span starts in a column whose left neighbour lacks that row and ends in one whose
// right neighbour lacks it: calls out(x, from, to) for the rows where spans start in column
// x, then for those where spans end there, column by column.
template <typename Out>
void SpanEnds(const std::vector<ColumnRun>& merged, Out out) {
  const ColumnRun* all = merged.data();
  const ColumnRun* allEnd = all + merged.size();
  const ColumnRun* previous = all;
  const ColumnRun* previousEnd = all;
  for (const ColumnRun* column = all; column != allEnd;) {
    const int x = column->X;
    const ColumnRun* columnEnd = column;
    while (columnEnd != allEnd && columnEnd->X == x) ++columnEnd;
    const bool left = previous != previousEnd && previous->X == x - 1;
    const bool right = columnEnd != allEnd && columnEnd->X == x + 1;
    const ColumnRun* nextEnd = columnEnd;
    while (right && nextEnd != allEnd && nextEnd->X == x + 1) ++nextEnd;
    auto at = [&](int from, int to) { out(x, from, to); };
    Difference(column, columnEnd, left ? previous : column, left ? previousEnd : column, at);
    Difference(column, columnEnd, right ? columnEnd : column, right ? nextEnd : column, at);
    previous = column;
    previousEnd = columnEnd;
    column = columnEnd;
  }
}

}  // namespace

void ColumnSpans::Merge() {
  merged_.clear();
  if (runs_.empty()) return;
  // One run a column, in order (an envelope's bars), is merged already.
  bool single = true;
  for (size_t i = 1; i < runs_.size() && single; ++i) single = runs_[i].X > runs_[i - 1].X;
  if (single) {
    merged_ = runs_;
    return;
  }
  // The runs column by column (a counting sort: the columns are few and dense).
  int minX = runs_.front().X, maxX = minX;
  for (const ColumnRun& r : runs_) {
    minX = std::min(minX, r.X);
    maxX = std::max(maxX, r.X);
  }
  count_.assign(static_cast<size_t>(maxX - minX + 2), 0);
  for (const ColumnRun& r : runs_) ++count_[static_cast<size_t>(r.X - minX + 1)];
  for (size_t i = 1; i < count_.size(); ++i) count_[i] += count_[i - 1];
  sorted_.resize(runs_.size());
  for (const ColumnRun& r : runs_) sorted_[static_cast<size_t>(count_[r.X - minX]++)] = r;

  // Each column's runs in row order, overlapping and touching ones joined.
  for (size_t i = 0; i < sorted_.size();) {
    size_t end = i;
    while (end < sorted_.size() && sorted_[end].X == sorted_[i].X) ++end;
    std::sort(sorted_.begin() + static_cast<std::ptrdiff_t>(i),
              sorted_.begin() + static_cast<std::ptrdiff_t>(end),
              [](const ColumnRun& p, const ColumnRun& q) { return p.Top < q.Top; });
    const size_t first = merged_.size();
    for (; i < end; ++i) {
      if (merged_.size() > first && sorted_[i].Top <= merged_.back().Bottom + 1) {
        merged_.back().Bottom = std::max(merged_.back().Bottom, sorted_[i].Bottom);
      } else {
        merged_.push_back(sorted_[i]);
      }
    }
  }
}

const std::vector<QRect>& ColumnSpans::Rectangles() {
  Merge();
  return RowRectangles();
}

const std::vector<QRect>& ColumnSpans::RowRectangles() {
  rects_.clear();
  if (merged_.empty()) return rects_;
  events_.clear();
  SpanEnds(merged_, [this](int x, int from, int to) {
    for (int row = from; row <= to; ++row) events_.insert(events_.end(), {row, x});
  });

  // The events row by row (a stable counting sort keeps their x order).
  int minY = events_[0], maxY = minY;
  for (size_t i = 0; i < events_.size(); i += 2) {
    minY = std::min(minY, events_[i]);
    maxY = std::max(maxY, events_[i]);
  }
  count_.assign(static_cast<size_t>(maxY - minY + 2), 0);
  for (size_t i = 0; i < events_.size(); i += 2)
    ++count_[static_cast<size_t>(events_[i] - minY + 1)];
  for (size_t i = 1; i < count_.size(); ++i) count_[i] += count_[i - 1];
  xs_.resize(events_.size() / 2);
  place_.assign(count_.begin(), count_.end());
  for (size_t i = 0; i < events_.size(); i += 2)
    xs_[static_cast<size_t>(place_[static_cast<size_t>(events_[i] - minY)]++)] = events_[i + 1];

  // Spans row by row; a span equal to one of the row above extends its rectangle.
  open_.clear();
  for (int y = minY; y <= maxY + 1; ++y) {
    next_.clear();
    size_t o = 0;
    if (y <= maxY) {
      const int from = count_[static_cast<size_t>(y - minY)];
      const int to = count_[static_cast<size_t>(y - minY + 1)];
      for (int e = from; e + 1 < to; e += 2) {
        const int left = xs_[static_cast<size_t>(e)], right = xs_[static_cast<size_t>(e + 1)];
        while (o < open_.size() && open_[o].left() < left) rects_.push_back(open_[o++]);
        if (o < open_.size() && open_[o].left() == left && open_[o].right() == right) {
          QRect r = open_[o++];
          r.setBottom(y);
          next_.push_back(r);
        } else {
          next_.emplace_back(left, y, right - left + 1, 1);
        }
      }
    }
    while (o < open_.size()) rects_.push_back(open_[o++]);
    std::swap(open_, next_);
  }
  return rects_;
}

void ColumnSpans::Fill(QPainter& painter, QColor colour) {
  Merge();
  runs_.clear();
  if (merged_.empty()) return;
  // An opaque colour on an image of 32-bit pixels is stored as it is: the pixels are set in
  // place, without the painter's work for each rectangle.
  QImage* image = PaintsPixelsOnAnImage(painter) && colour.alpha() == 255
                      ? static_cast<QImage*>(painter.device())
                      : nullptr;
  if (image != nullptr && image->format() != QImage::Format_RGB32 &&
      image->format() != QImage::Format_ARGB32 &&
      image->format() != QImage::Format_ARGB32_Premultiplied)
    image = nullptr;
  if (image != nullptr) {
    const QRgb pixel = colour.rgba();
    const QRect bounds = image->rect();
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    // Rows cost a few steps for each end of a span, columns one for each pixel: columns
    // of a curve that wanders, rows of one that fills whole heights.
    qint64 pixels = 0, ends = 0;
    for (const ColumnRun& run : merged_) pixels += run.Bottom - run.Top + 1;
    SpanEnds(merged_, [&ends](int, int from, int to) { ends += to - from + 1; });
    if (ends * 8 > pixels) {
      for (const ColumnRun& run : merged_) {
        if (run.X < bounds.left() || run.X > bounds.right()) continue;
        const int top = std::max(run.Top, bounds.top());
        const int bottom = std::min(run.Bottom, bounds.bottom());
        uchar* at = bits + top * stride + run.X * static_cast<qsizetype>(sizeof(QRgb));
        for (int y = top; y <= bottom; ++y, at += stride) *reinterpret_cast<QRgb*>(at) = pixel;
      }
      return;
    }
    for (const QRect& rect : RowRectangles()) {
      const QRect r = rect & bounds;
      for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill_n(line + r.left(), r.width(), pixel);
      }
    }
    return;
  }
  const std::vector<QRect>& rects = RowRectangles();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRects(rects.data(), static_cast<int>(rects.size()));
}

namespace {

// The shapes of one pen width, by dy ≥ 0 and by −dy − 1.
struct LineShapes {
  int Width = 0;
  std::vector<std::vector<ColumnRun>> Down, Up;
};

std::vector<ColumnRun> DrawLineShape(int dy, int width) {
  const int margin = width + 3;
  const int y0 = margin + std::max(0, -dy);
  QImage scratch(2 * margin + 2, std::abs(dy) + 2 * margin + 1, QImage::Format_RGB32);
  scratch.fill(Qt::black);
  {
    QPainter painter(&scratch);
    painter.setPen(QPen(Qt::white, width, Qt::SolidLine));
    const QLine line(margin, y0, margin + 1, y0 + dy);
    painter.drawLines(&line, 1);
  }
  std::vector<ColumnRun> shape;
  for (int x = 0; x < scratch.width(); ++x) {
    int top = -1;
    for (int y = 0; y <= scratch.height(); ++y) {
      const bool lit = y < scratch.height() && scratch.pixel(x, y) != QColor(Qt::black).rgb();
      if (lit && top < 0) top = y;
      if (!lit && top >= 0) {
        shape.push_back({x - margin, top - y0, y - 1 - y0});
        top = -1;
      }
    }
  }
  return shape;
}

}  // namespace

const std::vector<ColumnRun>& LineShape(int dy, int width) {
  thread_local std::vector<LineShapes> cache;
  auto shapes = std::find_if(cache.begin(), cache.end(),
                             [width](const LineShapes& s) { return s.Width == width; });
  if (shapes == cache.end()) {
    cache.push_back({width, {}, {}});
    shapes = cache.end() - 1;
  }
  std::vector<std::vector<ColumnRun>>& side = dy >= 0 ? shapes->Down : shapes->Up;
  const size_t index = static_cast<size_t>(dy >= 0 ? dy : -dy - 1);
  if (index >= side.size()) side.resize(index + 1);
  if (side[index].empty()) side[index] = DrawLineShape(dy, width);
  return side[index];
}

bool PaintsPixelsOnAnImage(const QPainter& painter) {
  return painter.isActive() && painter.paintEngine() != nullptr &&
         painter.paintEngine()->type() == QPaintEngine::Raster &&
         painter.device()->devType() == QInternal::Image && !painter.hasClipping() &&
         painter.deviceTransform().isIdentity() &&
         !painter.testRenderHint(QPainter::Antialiasing) &&
         painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}
