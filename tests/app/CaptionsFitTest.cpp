// Every caption of every window shows its whole text with the fonts the package depends
// on: the windows are created as at start-up, shown, and each label, button, radio item,
// check box and group-box title is measured against the room its widget gives it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "app/StartUp.h"
#include "app/TLogoForm.h"
#include "app/TMainForm.h"
#include "app/TVForm.h"
#include "app/Tskin.h"
#include "config/TAlarmForm.h"
#include "config/TCalibrateForm.h"
#include "config/TInputNetSet.h"
#include "link/ui/TCommForm.h"
#include "link/ui/TLinkMonitorForm.h"
#include "platform/CommandLine.h"
#include "platform/ui/MessageBox.h"
#include "print/TEnterInfoForm.h"
#include "print/TPrinterForm.h"
#include "record/TRecSetForm.h"
#include "record/TRecordForm.h"

namespace {

// The text as drawn: "&&" shows one ampersand, a single '&' marks the mnemonic.
QString WithoutMnemonics(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The widest line of `text` in `font`.
int TextWidth(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const QString& line : text.split('\n')) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest;
}

// The text as far as it shows: blanks at its end take no room that anybody sees.
QString Visible(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

// The width `label` needs for its whole text, and the width its contents leave for it.
std::pair<int, int> LabelNeed(const QLabel& label) {
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
  int need = 0;
  if (rich) {
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    document.setHtml(label.text());
    need = static_cast<int>(std::ceil(document.idealWidth()));
  } else {
    const QString text = label.buddy() ? WithoutMnemonics(label.text()) : label.text();
    need = TextWidth(label.font(), Visible(text));
  }
  int indent = label.indent();
  if (indent < 0) {
    indent = label.frameWidth() > 0 ? QFontMetrics(label.font()).horizontalAdvance('x') / 2 : 0;
  }
  const int room = label.contentsRect().width() - 2 * label.margin() - indent;
  return {need, room};
}

// A push or tool button needs its text and icon plus what the style adds around its
// contents; the style's own minimum sizes (a push button of 80 pixels) are left out.
int ButtonNeed(const QAbstractButton& button) {
  const QString text = Visible(WithoutMnemonics(button.text()));
  const QFontMetrics metrics(button.font());
  int content = metrics.horizontalAdvance(text);
  const int height = metrics.height();
  const QStyle* style = button.style();
  constexpr int kWide = 1000;
  if (const auto* tool = qobject_cast<const QToolButton*>(&button)) {
    QStyleOptionToolButton option;
    option.initFrom(tool);
    option.text = tool->text();
    option.font = tool->font();
    option.toolButtonStyle = tool->toolButtonStyle();
    if (!tool->icon().isNull() && tool->toolButtonStyle() != Qt::ToolButtonTextOnly) {
      option.icon = tool->icon();
      option.iconSize = tool->iconSize();
      if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) content = 0;
      if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        content += tool->iconSize().width() + 4;
    }
    const int extra =
        style->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(kWide, height), tool)
            .width() -
        kWide;
    return content + extra;
  }
  const auto* push = qobject_cast<const QPushButton*>(&button);
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  if (!button.icon().isNull()) {
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    content += button.iconSize().width() + 4;
  }
  if (push && push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
  if (push && push->isFlat()) option.features |= QStyleOptionButton::Flat;
  const int extra =
      style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(kWide, height), &button)
          .width() -
      kWide;
  return content + extra;
}

// Where the title of `box` ends; a title that ends beyond the box is cut off by it.
std::pair<int, int> GroupTitleNeed(const QGroupBox& box) {
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.lineWidth = 1;
  option.midLineWidth = 0;
  option.textAlignment = box.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (box.isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
  option.features = box.isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
  const QRect label =
      box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
  const int need = label.left() + TextWidth(box.font(), WithoutMnemonics(box.title()));
  return {need, box.width()};
}

QString Describe(const QWidget* window, const QWidget* widget) {
  QString path = widget->objectName();
  for (const QWidget* w = widget->parentWidget(); path.isEmpty() && w && w != window;
       w = w->parentWidget()) {
    if (!w->objectName().isEmpty()) path = w->objectName() + "/(unnamed)";
  }
  if (path.isEmpty()) path = "(unnamed)";
  return window->objectName() + " " + path + " " + widget->metaObject()->className();
}

// The part of its parent that the text of `widget` covers when it is `need` pixels wide.
QRect TextArea(const QWidget& widget, int need) {
  const QRect own = widget.geometry();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    const QRect contents = label->contentsRect().translated(own.topLeft());
    const QRect text = QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                           QSize(need, contents.height()), contents);
    return QRect(text.left(), own.top(), need, own.height());
  }
  return QRect(own.left(), own.top(), std::max(need, own.width()), own.height());
}

// Every control of `window` whose text does not fit, or runs into a control beside it; one
// line each.
QStringList CutCaptions(QWidget* window) {
  QStringList cut;
  auto check = [&](QWidget* widget, const QString& text, int need, int room) {
    if (need > room) {
      cut << QString("%1 \"%2\": needs %3, has %4")
                 .arg(Describe(window, widget), text)
                 .arg(need)
                 .arg(room);
    }
    QWidget* parent = widget->parentWidget();
    if (!parent || widget == window) return;
    const QRect area = TextArea(*widget, need);
    // The parent cuts off whatever lies beyond its edges.
    if (area.left() < 0 || area.right() >= parent->width()) {
      cut << QString("%1 \"%2\" runs out of %3")
                 .arg(Describe(window, widget), text, Describe(window, parent));
    }
    for (QObject* object : parent->children()) {
      auto* sibling = qobject_cast<QWidget*>(object);
      if (!sibling || sibling == widget || sibling->isHidden() || sibling->isWindow()) continue;
      // A panel or picture behind the control holds it; that is not running into it.
      if (sibling->geometry().contains(widget->geometry())) continue;
      // Beside a label only its text counts; a label without text keeps its first column.
      QRect other = sibling->geometry();
      if (const auto* label = qobject_cast<const QLabel*>(sibling);
          label && label->pixmap().isNull() && !label->wordWrap()) {
        other = TextArea(*label, std::max(1, LabelNeed(*label).first));
      }
      if (other.intersects(area)) {
        cut << QString("%1 \"%2\" runs into %3 \"%4\"")
                   .arg(Describe(window, widget), text, Describe(window, sibling),
                        sibling->property("text").toString());
      }
    }
  };
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* widget : widgets) {
    if (widget->window() != window) continue;  // another window, or one of its controls
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->text().isEmpty() || label->wordWrap()) continue;
      const auto [need, room] = LabelNeed(*label);
      check(label, label->text(), need, room);
      // A text cut short with an ellipsis keeps its whole text as the tooltip.
      if (!label->toolTip().isEmpty() && label->text().endsWith(QChar(0x2026)) &&
          label->toolTip().startsWith(label->text().chopped(1))) {
        cut << QString("%1 \"%2\": cut short").arg(Describe(window, label), label->toolTip());
      }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (button->text().isEmpty()) continue;
      const bool indicator =
          qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
      // A check box or radio item needs its indicator too, which its size hint counts.
      check(button, button->text(), indicator ? button->sizeHint().width() : ButtonNeed(*button),
            button->width());
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
      if (!box->title().isEmpty()) {
        const auto [need, room] = GroupTitleNeed(*box);
        if (need > room) {
          cut << QString("%1 \"%2\": needs %3, has %4")
                     .arg(Describe(window, box), box->title())
                     .arg(need)
                     .arg(room);
        }
      }
    }
  }
  return cut;
}

class CaptionsFit : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMessageBoxHandler([](const MessageBoxRequest&) { return QMessageBox::Ok; });
    qputenv("RXM5620_CONFIG_DIR", configDir.path().toLocal8Bit());
    qputenv("RXM5620_PORT_DIR", configDir.path().toLocal8Bit());
    ResetCommandLineState();
  }
  void TearDown() override {
    SetMessageBoxHandler(previous_);
    qunsetenv("RXM5620_CONFIG_DIR");
    qunsetenv("RXM5620_PORT_DIR");
  }

  QTemporaryDir configDir;

 private:
  MessageBoxHandler previous_;
};

// Under every look the style window offers: the system's own (0) and the six skins, whose
// buttons have wider padding.
TEST_F(CaptionsFit, EveryCaptionOfEveryWindowShowsItsWholeText) {
  ApplicationWindows windows = CreateApplicationWindows({"/opt/rxm5620/rxm5620"});
  TLogoForm splash;
  const TMainForm::Windows& w = windows.others;
  QWidget* all[] = {windows.main.get(), &splash,  w.skin,   w.version,   w.comm,  w.printer,
                    w.enterInfo,        w.record, w.recSet, w.calibrate, w.alarm, w.inputNetSet,
                    w.linkMonitor};
  for (int skin = 0; skin <= 6; ++skin) {
    SCOPED_TRACE(QString("skin %1").arg(skin).toStdString());
    windows.main->ApplySkin(skin);
    QStringList cut;
    for (QWidget* window : all) {
      ASSERT_NE(window, nullptr);
      window->show();
      QApplication::processEvents();
      if (window == windows.main.get()) {
        // Each page laid out and shown in turn.
        QTabWidget* pages = windows.main->PageControl1;
        for (int i = 0; i < pages->count(); ++i) {
          pages->setCurrentIndex(i);
          QApplication::processEvents();
          cut << CutCaptions(pages->widget(i));
        }
        cut << CutCaptions(windows.main->statusBar());
      } else {
        cut << CutCaptions(window);
      }
      window->hide();
    }
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut off:\n" << cut.join('\n').toStdString();
  }
}

}  // namespace
