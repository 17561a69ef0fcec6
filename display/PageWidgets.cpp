#include "display/PageWidgets.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "display/PlotDrawing.h"

QFont PageFont(int pixels, bool bold) {
  QFont font;
  font.setFamilies(PageFontFamilies());
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

namespace {

// The page colours are a style sheet of the widget's own: an application style sheet (the
// skin) overrides palettes, but never a widget's own sheet. The rule is tied to the widget
// by a property, so that it does not spread to its children; text-bearing children
// without colours of their own show the background through, in the widget's text colour.
void ApplyPageSheet(QWidget* widget, const QString& more = QString()) {
  const QColor background = widget->property("pageBackground").value<QColor>();
  const QColor text = widget->property("pageText").value<QColor>();
  QString own = "background-color: " + (background.isValid() ? background.name() : "transparent");
  if (text.isValid()) own += "; color: " + text.name();
  QString sheet = "[pageColours=\"true\"] { " + own + " }";
  if (background.isValid()) {
    sheet += " QLabel, QRadioButton, QCheckBox { background-color: transparent; color: " +
             (text.isValid() ? text : QColor(Qt::black)).name() + " }";
  }
  widget->setProperty("pageColours", true);
  widget->setStyleSheet(sheet + more);
}

// The colours of the captions and values of a value row, given by the row's sheet: the
// labels, hundreds on the pages, have no sheet of their own to polish.
QString ValueRowLabelSheet() {
  return QString(
             " QLabel[pageRole=\"caption\"] { color: %1 }"
             " QLabel[pageRole=\"value\"] { color: %2 }"
             " QLabel[pageRole=\"value\"]:disabled { color: %1 }")
      .arg(kCaptionGrey.name(), kValueBlue.name());
}

// The label colours for a label not (yet) polished by its row's sheet.
void SetLabelPalette(QLabel* label, QColor text, QColor disabledText) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::Active, QPalette::WindowText, text);
  palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
  label->setPalette(palette);
}

}  // namespace

void SetColours(QWidget* widget, QColor background, QColor text) {
  QPalette palette = widget->palette();
  if (background.isValid()) {
    palette.setColor(QPalette::Window, background);
    widget->setAutoFillBackground(true);
    widget->setProperty("pageBackground", background);
  }
  if (text.isValid()) {
    palette.setColor(QPalette::WindowText, text);
    widget->setProperty("pageText", text);
  }
  widget->setPalette(palette);
  ApplyPageSheet(widget);
}

QFrame* PlotPanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);
  panel->setMidLineWidth(0);
  return panel;
}

QFrame* ValueBoxFrame(QWidget* page, const char* name) {
  auto* box = new QFrame(page);
  box->setObjectName(name);
  SetColours(box, kSkyBlue);
  return box;
}

QFrame* ValueRowPanel(QWidget* box, const char* name, int row, const QPalette& colours) {
  auto* panel = new QFrame(box);
  panel->setObjectName(name);
  const QColor background = colours.color(row % 2 == 0 ? QPalette::Midlight : QPalette::Base);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, background);
  panel->setPalette(palette);
  panel->setAutoFillBackground(true);
  panel->setProperty("pageBackground", background);
  ApplyPageSheet(panel, ValueRowLabelSheet());
  return panel;
}

QLabel* CaptionLabel(const QString& text, QWidget* parent, const QFont& font, int room) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setProperty("pageRole", "caption");
  SetLabelPalette(label, kCaptionGrey, kCaptionGrey);
  label->setProperty("fullText", text);
  if (room > 0) FitLabelText(label, text, room);
  label->adjustSize();
  return label;
}

void FitCaption(QLabel* caption, int room) {
  FitLabelText(caption, caption->property("fullText").toString(), room);
  caption->adjustSize();
}

void FitLabelText(QLabel* label, const QString& text, int room) {
  QFont font = label->font();
  font.setStretch(QFont::Unstretched);
  int width = QFontMetrics(font).horizontalAdvance(text);
  if (width > room) {
    font.setStretch(std::max(kNarrowestStretch, room * 100 / width));
    width = QFontMetrics(font).horizontalAdvance(text);
  }
  QString shown = text;
  label->setToolTip(QString());
  if (width > room) {
    shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
    label->setToolTip(text);
  }
  label->setFont(font);
  label->setText(shown);
}

QSize ValueLabelSize(const QFont& font) {
  const QFontMetrics metrics(font);
  return QSize(metrics.horizontalAdvance("-8888.88 K VAR"), metrics.height());
}

QLabel* ValueLabel(QWidget* parent, const char* name, const QFont& font, QSize size) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFont(font);
  label->setProperty("pageRole", "value");
  SetLabelPalette(label, kValueBlue, kCaptionGrey);
  // A label of fixed size asks nobody for a new layout when its text changes.
  label->setFixedSize(size);
  return label;
}
