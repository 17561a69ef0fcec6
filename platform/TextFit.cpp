#include "platform/TextFit.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int kSkinButtonMargin = 2 * (10 + 1);

}  // namespace

QFont NarrowFont(const QFont& font) {
  QFont narrow = font;
  narrow.setFamilies({"Liberation Sans Narrow", "DejaVu Sans Condensed", "Liberation Sans"});
  return narrow;
}

int ButtonWidth(const QPushButton& button, int design) {
  QString text = button.text();
  text.remove(QRegularExpression("&(?=.)"));
  const int textWidth = QFontMetrics(button.font()).horizontalAdvance(text);
  const int icon = button.icon().isNull() ? 0 : button.iconSize().width() + 4;
  return std::max(design, textWidth + icon + kSkinButtonMargin);
}

void UseGlyphPadding(QPushButton* button) {
  button->setStyleSheet("QPushButton { padding: 0px 1px; }");
}
