#pragma once
// Keeping captions whole where this platform's fonts are wider than the ones the windows
// were laid out for: a narrow family of the same sans-serif look, the width a push button
// needs under the skins, and a tight padding for buttons that hold a glyph or two.

#include <QFont>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// The narrow sans-serif family at the size and weight of `font`.
QFont NarrowFont(const QFont& font);

// The width that shows the whole text of `button` under every look (the skins pad a push
// button widest: 10 pixels and a 1-pixel border on either side), and at least `design`.
int ButtonWidth(const QPushButton& button, int design);

// How a window's push button keeps its caption whole: at its designed width, in the
// narrow face, widened to its caption (ButtonWidth), or with a glyph's padding.
enum class ButtonFit { Designed, Narrow, Widened, Glyph };

// A push button of `parent` named `name` with `text` at `geometry`, fitted as `fit` says.
QPushButton* MakeButton(QWidget* parent, const QString& text, const QString& name, QRect geometry,
                        ButtonFit fit = ButtonFit::Designed);

// Keeps a pixel around the text of a small button ("+", "±", "写"): the skins' padding is
// meant for wide buttons and would hide it.
void UseGlyphPadding(QPushButton* button);
