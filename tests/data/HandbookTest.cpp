// The handbook the build makes: A4 pages at a size that can be read, as many as it needs.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "platform/DataFolders.h"

namespace {

QString Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(Handbook, IsLaidOutOnSeveralA4PagesAtAReadableSize) {
  const QString pdf = DataFile("Handbook.pdf");
  ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();

  const QString info = Output("pdfinfo", {pdf});
  const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
  ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
  EXPECT_GT(pages.captured(1).toInt(), 1);
  EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+595(\.\d+)? x 842(\.\d+)? pts)")))
      << info.toStdString();

  // Most words are body text: the middle word box is a line of 10 to 13 points
  // (a font's box is about 1.17 times its size).
  const QString boxes = Output("pdftotext", {"-bbox", pdf, "-"});
  static const QRegularExpression word(
      R"re(<word xMin="[^"]+" yMin="([^"]+)" xMax="[^"]+" yMax="([^"]+)">)re");
  std::vector<double> heights;
  for (const QRegularExpressionMatch& m : word.globalMatch(boxes))
    heights.push_back(m.captured(2).toDouble() - m.captured(1).toDouble());
  ASSERT_GT(heights.size(), 500u);
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  const double middle = heights[heights.size() / 2];
  EXPECT_GT(middle, 10 * 1.17) << middle;
  EXPECT_LT(middle, 13 * 1.17) << middle;
}

}  // namespace
