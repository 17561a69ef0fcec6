#pragma once
// Keeping captions whole where this platform's fonts are wider than the ones the windows
// were laid out for: a narrow family of the same sans-serif look, the width a push button
// needs under the skins, and a tight padding for buttons that hold a glyph or two.

#include <QFont>

class QPushButton;

// The narrow sans-serif family at the size and weight of `font`.
QFont NarrowFont(const QFont& font);

// The width that shows the whole text of `button` under every look (the skins pad a push
// button widest: 10 pixels and a 1-pixel border on either side), and at least `design`.
int ButtonWidth(const QPushButton& button, int design);

// Keeps a pixel around the text of a small button ("+", "±", "写"): the skins' padding is
// meant for wide buttons and would hide it.
void UseGlyphPadding(QPushButton* button);
