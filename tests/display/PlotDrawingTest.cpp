/*
 * Checks the raster plotting helpers pixel by pixel on small RGB32 images filled with black.
 * Blank, Inked and Line set up an image, draw in red and collect the red pixels row by row, so
 * every expected point list is ordered by y, then x. Fixed cases pin down end points, dotting,
 * width, clipping, rectangles and number conversions. A seeded random test compares lines and
 * polylines with an inline reference formula, and a label test compares DrawFixedPlotLabels with
 * the same texts drawn through QPainter.
 */
#include "display/PlotDrawing.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr QRgb kBack = 0xff000000;
constexpr QRgb kInk = 0xffff0000;

// The clipping test relies on the 20 by 12 default: a full row is 20 pixels and a full column is
// 12.
QImage Blank(int w = 20, int h = 12) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(kBack);
  return image;
}

// Scans row by row, so (4, 4) comes before (2, 5), which is the order the width-two expectation
// lists them in.
std::vector<QPoint> Inked(const QImage& image) {
  std::vector<QPoint> points;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == kInk) points.emplace_back(x, y);
    }
  }
  return points;
}

std::vector<QPoint> Line(QPoint a, QPoint b, PlotPen pen = PlotPen::kSolid, int width = 1) {
  QImage image = Blank();
  DrawPlotLine(image, a, b, kInk, pen, width);
  return Inked(image);
}

using Points = std::vector<QPoint>;

TEST(PlotLine, CoversTheStartPointButNotTheEndPoint) {
  EXPECT_EQ(Line({2, 3}, {6, 3}), (Points{{2, 3}, {3, 3}, {4, 3}, {5, 3}}));
  // Drawn the other way, the start (6, 3) is inked and the end (2, 3) is left blank, so the
  // direction decides which end pixel is kept.
  EXPECT_EQ(Line({6, 3}, {2, 3}), (Points{{3, 3}, {4, 3}, {5, 3}, {6, 3}}));
  EXPECT_EQ(Line({4, 1}, {4, 4}), (Points{{4, 1}, {4, 2}, {4, 3}}));
  EXPECT_EQ(Line({1, 1}, {4, 4}), (Points{{1, 1}, {2, 2}, {3, 3}}));
  // A shallow line steps once, halfway; its end point (7, 2) stays blank.
  EXPECT_EQ(Line({1, 1}, {7, 2}), (Points{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}));
  // A zero-length line has no steps, so even its start pixel stays blank.
  EXPECT_TRUE(Line({5, 5}, {5, 5}).empty());
}

TEST(PlotLine, DottedStartsOnTheStartPointAndWidthTwoAddsThePixelsBefore) {
  EXPECT_EQ(Line({1, 2}, {7, 2}, PlotPen::kDotted), (Points{{1, 2}, {3, 2}, {5, 2}}));
  // Dotted lines ink steps 0, 2 and 4 from the start. From (3, 7) upwards that is y 7, 5 and 3,
  // and the end (3, 1) is never reached.
  EXPECT_EQ(Line({3, 7}, {3, 1}, PlotPen::kDotted), (Points{{3, 3}, {3, 5}, {3, 7}}));
  // Width two adds the row before the line's own row, giving rows 4 and 5.
  EXPECT_EQ(Line({2, 5}, {5, 5}, PlotPen::kSolid, 2),
            (Points{{2, 4}, {3, 4}, {4, 4}, {2, 5}, {3, 5}, {4, 5}}));
}

TEST(PlotLine, FarAwayPointsAreClippedToTheImage) {
  const int far = 2000000000;
  Points row;
  for (int x = 0; x < 20; ++x) row.emplace_back(x, 6);
  EXPECT_EQ(Line({-far, 6}, {far, 6}), row);
  EXPECT_EQ(Line({3, far}, {3, -far}).size(), 12u);
  EXPECT_TRUE(Line({-far, -far}, {-far + 5, far}).empty());
  EXPECT_TRUE(Line({30, 0}, {40, 11}).empty());
  // A steep line entering from far above passes the pixels of its own slope.
  const Points steep = Line({0, -1000}, {10, 1000});
  ASSERT_EQ(steep.size(), 12u);
  // From (0, -1000) to (10, 1000) the line is y-major with 2000 steps. Row 0 is step 1000, whose x
  // is (2·1000·10 + 1999) / 4000 = 5 in integer division, so clipping keeps the slope of the whole
  // line.
  EXPECT_EQ(steep.front(), QPoint(5, 0));
}

TEST(PlotRectangle, CoversLeftAndTopNotRightAndBottom) {
  QImage image = Blank();
  DrawPlotRectangle(image, {6, 8}, {2, 3}, kInk, 0xff00ff00);  // corners in any order
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The corner (6, 8) lies just outside, so x runs from 2 to 5 and y from 3 to 7. The
      // outermost covered pixels take the border colour and the rest take green.
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
      const bool border = inside && (x == 2 || x == 5 || y == 3 || y == 7);
      const QRgb expected = border ? kInk : inside ? 0xff00ff00 : kBack;
      ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
    }
  }
  QImage flat = Blank();
  DrawPlotRectangle(flat, {2, 5}, {4, 5}, kInk, kInk);
  EXPECT_TRUE(Inked(flat).empty());
}

TEST(PlotConversions, RoundHalvesToEvenTruncateTowardsZeroAndSaturate) {
  struct Case {
    double x;
    int rounded, truncated;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Halves go to the even neighbour (2.5 gives 2, -1.5 gives -2), truncation drops the fraction
  // towards zero, NaN gives 0 and huge values saturate at plus or minus 1 << 28.
  const Case cases[] = {{0.5, 0, 0},
                        {1.5, 2, 1},
                        {2.5, 2, 2},
                        {-0.5, 0, 0},
                        {-1.5, -2, -1},
                        {-2.5, -2, -2},
                        {98.5, 98, 98},
                        {-1.7, -2, -1},
                        {2.4999, 2, 2},
                        {nan, 0, 0},
                        {1e300, 1 << 28, 1 << 28},
                        {-1e300, -(1 << 28), -(1 << 28)}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.x), c.rounded) << c.x;
    EXPECT_EQ(TruncToInt(c.x), c.truncated) << c.x;
  }
}

// The line walked step by step gives the pixels of its defining formula, for lines of every
// direction, slope, pen and width, cut by the image's edges or not.
TEST(PlotLine, EveryPixelIsTheNearestStepOfTheLine) {
  // Each step inks one major-axis pixel, and there are as many steps as the larger of |dx| and
  // |dy|. The minor offset k·|d|/steps is rounded by (2k|d| + steps − 1) / (2·steps), so an exact
  // half goes back towards the start. For (1, 1) to (7, 2), k = 3 gives 11/12 = 0 and k = 4 gives
  // 13/12 = 1, matching the shallow-line case. Width adds pixels across from minor − thickness/2.
  auto reference = [](QImage& image, QPoint a, QPoint b, QRgb colour, PlotPen pen, int width) {
    const int64_t dx = b.x() - a.x(), dy = b.y() - a.y();
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int thickness = std::max(width, 1);
    for (int64_t k = 0; k < steps; ++k) {
      if (pen == PlotPen::kDotted && k % 2 != 0) continue;
      const int64_t d = xMajor ? dy : dx;
      const int64_t minor = (xMajor ? a.y() : a.x()) +
                            (d >= 0 ? 1 : -1) * ((2 * k * std::llabs(d) + steps - 1) / (2 * steps));
      const int64_t major = (xMajor ? a.x() : a.y()) + ((xMajor ? dx : dy) > 0 ? k : -k);
      for (int o = 0; o < thickness; ++o) {
        const int64_t across = minor - thickness / 2 + o;
        const int64_t x = xMajor ? major : across, y = xMajor ? across : major;
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
          image.setPixel(static_cast<int>(x), static_cast<int>(y), colour);
      }
    }
  };
  // The fixed seed repeats a failure with the same points. The range −30 to 90 on a 60 by 50 image
  // puts many ends outside it.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-30, 90);
  for (int i = 0; i < 3000; ++i) {
    const QPoint a(coordinate(random), coordinate(random)),
        b(coordinate(random), coordinate(random));
    const PlotPen pen = i % 3 == 0 ? PlotPen::kDotted : PlotPen::kSolid;
    const int width = 1 + i % 3;
    QImage expected = Blank(60, 50), actual = Blank(60, 50);
    reference(expected, a, b, kInk, pen, width);
    DrawPlotLine(actual, a, b, kInk, pen, width);
    ASSERT_TRUE(actual == expected) << "from " << a.x() << "," << a.y() << " to " << b.x() << ","
                                    << b.y() << " width " << width;
    // A polyline through a third point draws what the two lines draw one after the other.
    const QPoint points[3] = {a, b, QPoint(coordinate(random), coordinate(random))};
    reference(expected, b, points[2], kInk, pen, width);
    QImage polyline = Blank(60, 50);
    DrawPlotPolyline(polyline, points, 3, kInk, pen, width);
    ASSERT_TRUE(polyline == expected) << "polyline " << i;
  }
}

// Fixed labels give the very pixels that drawing their texts in order gives, whether their
// kept pixels can be laid down (plain background, a label cut by the image's edge) or not (a
// line or an earlier label beneath), and again when they are drawn a second time.
TEST(PlotLabels, FixedLabelsLookExactlyLikeTheirTexts) {
  const QRgb back = qRgb(0, 0, 0), pen = qRgb(0, 128, 128);
  struct Case {
    const char* name;
    std::vector<PlotLabel> labels;
    int lineY;  // a grid line across the image, -1 for none
  };
  const Case cases[] = {
      {"plain background",
       {{QPoint(10, 40), "0"}, {QPoint(50, 40), "25"}, {QPoint(1, 1), "100%"}},
       -1},
      {"cut by the edges", {{QPoint(-4, -3), "100%"}, {QPoint(112, 50), "50"}}, -1},
      {"a line beneath",
       {{QPoint(10, 40), "10"}, {QPoint(40, 10), "45"}, {QPoint(70, 40), "5"}},
       15},
      {"labels overlapping", {{QPoint(10, 40), "35"}, {QPoint(14, 42), "40"}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The grid line goes into expected before actual is copied, so both start from the same line
    // and only the texts differ.
    QImage expected(120, 60, QImage::Format_RGB32);
    expected.fill(back);
    if (c.lineY >= 0) DrawPlotLine(expected, QPoint(0, c.lineY), QPoint(120, c.lineY), pen);
    QImage actual = expected;
    {
      QPainter painter(&expected);
      painter.setFont(PlotTextFont());
      painter.setPen(QColor::fromRgb(pen));
      for (const PlotLabel& label : c.labels) DrawPlotText(painter, label.topLeft, label.text);
    }
    // Each round starts again from the copy without texts, so the second round checks that a
    // repeated call on the same labels gives the same pixels.
    for (int round = 0; round < 2; ++round) {
      QImage image = actual;
      DrawFixedPlotLabels(image, c.labels.data(), static_cast<int>(c.labels.size()), pen, back);
      EXPECT_TRUE(image == expected) << "round " << round;
    }
  }
}

}  // namespace
