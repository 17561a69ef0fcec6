#include "platform/ui/TextFit.h"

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

QPushButton* MakeButton(QWidget* parent, const QString& text, const QString& name, QRect geometry,
                        ButtonFit fit) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  if (fit == ButtonFit::Narrow) button->setFont(NarrowFont(button->font()));
  if (fit == ButtonFit::Widened) geometry.setWidth(ButtonWidth(*button, geometry.width()));
  if (fit == ButtonFit::Glyph) UseGlyphPadding(button);
  button->setGeometry(geometry);
  return button;
}

void UseGlyphPadding(QPushButton* button) {
  button->setStyleSheet("QPushButton { padding: 0px 1px; }");
}
