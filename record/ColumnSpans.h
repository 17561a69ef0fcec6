#pragma once
// Pixels of one colour gathered as vertical runs, column by column, and painted as row spans.
// A chart zoomed out over a jumping signal covers most of its height in every column; painted
// column by column that is a span per pixel row per column, while its union painted row by row
// is a few rectangles. Also the pixels the raster engine paints for one segment of a curve, so
// that a curve's tall segments join the union with exactly the pixels a line would paint.

#include <QColor>
#include <QPainter>
#include <QRect>
#include <vector>

// Rows Top to Bottom (inclusive) of column X.
struct ColumnRun {
  int X = 0;
  int Top = 0;
  int Bottom = 0;
};

class ColumnSpans {
 public:
  void Clear() { runs_.clear(); }
  bool Empty() const { return runs_.empty(); }
  void Add(int x, int top, int bottom) {
    if (top <= bottom) runs_.push_back({x, top, bottom});
  }
  // Every run of `shape` moved by (x, y).
  void Add(const std::vector<ColumnRun>& shape, int x, int y) {
    for (const ColumnRun& r : shape) runs_.push_back({r.X + x, r.Top + y, r.Bottom + y});
  }
  // The union of the runs as rectangles: one per row span, rows with the same span joined.
  const std::vector<QRect>& Rectangles();
  // Paints the union in `colour`, without pen, and forgets the runs.
  void Fill(QPainter& painter, QColor colour);

 private:
  void Merge();                               // runs_ into merged_
  const std::vector<QRect>& RowRectangles();  // of merged_
  std::vector<ColumnRun> runs_;
  std::vector<ColumnRun> sorted_;
  std::vector<ColumnRun> merged_;
  std::vector<int> count_;
  std::vector<int> events_;  // row, x, row, x, …
  std::vector<int> xs_;
  std::vector<int> place_;
  std::vector<QRect> rects_;
  std::vector<QRect> open_;
  std::vector<QRect> next_;
};

// The pixels a solid pen `width` wide paints for the line (0, 0) to (1, dy) on an image without
// antialiasing, as runs relative to (0, 0). The raster engine's lines are the same at every
// whole-pixel position away from the image's edges, so each shape is drawn once and kept.
const std::vector<ColumnRun>& LineShape(int dy, int width);

// Whether `painter` paints onto an image pixel for pixel, so that LineShape stands for its lines
// wherever they keep `margin` pixels from the edges.
bool PaintsPixelsOnAnImage(const QPainter& painter);
