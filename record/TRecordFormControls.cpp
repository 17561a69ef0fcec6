// The record window's controls: menus, tool bar, chart panel and the point panel, and
// where the chart's parts go when the window is resized.
#include <QFrame>
#include <QMenuBar>
#include <QPainter>

#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/SettingsKeys.h"
#include "platform/ui/TextFit.h"
#include "record/TRecordForm.h"

namespace {

// Short channel tags shown at the left of each channel's point panel; CreatePointPanel colours
// each one with the matching entry of kRecordChannelColours, so the order of both arrays must stay
// A to F.
const char* const kTagTexts[kRecordChannels] = {"ReA", "ReB", "ReC", "ReD", "ReE", "ReF"};
// Starting text of the Names labels (Label7 to Label12), one per channel in the same order as
// kTagTexts; the trailing spaces are kept as they stand.
const char* const kDesignNames[kRecordChannels] = {"电压 ",   "电流  ",  "功率  ",
                                                   "温度1  ", "温度2  ", "温度3  "};
// Enlarge, reduce and show/hide buttons of channels A to F.
const char* const kScaleButtonNames[kRecordChannels][3] = {
    {"SeSkinButton3", "SeSkinButton2", "SeSkinButton1"},
    {"SeSkinButton4", "SeSkinButton5", "SeSkinButton6"},
    {"SeSkinButton7", "SeSkinButton8", "SeSkinButton9"},
    {"SeSkinButton10", "SeSkinButton11", "SeSkinButton12"},
    {"SeSkinButton13", "SeSkinButton14", "SeSkinButton15"},
    {"SeSkinButton16", "SeSkinButton17", "SeSkinButton18"}};

// A paint box that shows an image and reports the mouse to the window.
class ImageBox : public QWidget {
 public:
  // The box keeps a reference to the image, not a copy, so the image must live at least as long as
  // the widget; here both images are members of the form.
  ImageBox(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Copies only a widget-sized rectangle from the image's top left corner, so the larger bitmap
    // is cropped to the visible area rather than scaled.
    painter.drawImage(QPoint(0, 0), image_, QRect(0, 0, width(), height()));
  }

 private:
  // Because this is a reference, drawing into the form's image changes what the box shows at its
  // next paint; nothing here asks for a repaint.
  const QImage& image_;
};

// The small fixed aqua arrow over the chart's top left corner, pointing down; it has no
// behaviour, so the mouse passes through it to the chart.
class ArrowMark : public QWidget {
 public:
  explicit ArrowMark(QWidget* parent) : QWidget(parent) {
    // Mouse events go through the arrow to the chart box underneath, so the readout also works
    // under the arrow's pixels.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No skin paints a background behind the arrow.
    setStyleSheet("background: transparent;");
    // At 9 × 6 the triangle below runs from (0,0) to (8,0) along the top, with its tip at (4,5).
    resize(9, 6);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor aqua(0, 255, 255);
    painter.setPen(aqua);
    painter.setBrush(aqua);
    const QPoint arrow[3] = {{0, 0}, {width() - 1, 0}, {(width() - 1) / 2, height() - 1}};
    painter.drawPolygon(arrow, 3);
  }
};

// Places a 47 × 43 text button at x and moves x on by 47, so consecutive calls sit edge to edge;
// for example, x = 2 puts Open at 2 and New at 49 and leaves x at 96.
QToolButton* ToolButton(QWidget* bar, const char* name, const QString& text, int& x) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setText(text);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The words stand for the buttons' pictures; narrow, they fit the designed width.
  button->setFont(NarrowFont(button->font()));
  button->setGeometry(x, 2, 47, 43);
  x += 47;
  return button;
}

}  // namespace

// Builds the File, Options, View and Run menus and connects each item to its handler; Print,
// Starting and Stop start disabled, and Print gets no handler here.
void TRecordForm::CreateMenus(QMenuBar* bar) {
  QMenu* file = bar->addMenu("File(&F)");
  Open1 = file->addAction("Open");
  New1 = file->addAction("New");
  file->addSeparator();
  Print1 = file->addAction("Print");
  Print1->setEnabled(false);
  file->addSeparator();
  Export1 = file->addAction("Export EXCEL File");
  file->addSeparator();
  Exit1 = file->addAction("Exit");
  QMenu* options = bar->addMenu("Options (&O)");
  Setting1 = options->addAction("Setting");
  QMenu* view = bar->addMenu("View (&V)");
  ForwardExpansion1 = view->addAction("Forward Expansion");
  BackwardCompression1 = view->addAction("Backward Compression");
  MoveRight1 = view->addAction("Move Right");
  MoveLeft1 = view->addAction("Move Left ");
  view->addSeparator();
  MinMaxEnvelope1 = view->addAction("Min/Max Envelope");
  MinMaxEnvelope1->setCheckable(true);
  // The check mark reflects whatever chart_.Envelope holds when the menus are built.
  MinMaxEnvelope1->setChecked(chart_.Envelope);
  QMenu* run = bar->addMenu("Run (&R)");
  Starting1 = run->addAction("Starting");
  Starting1->setEnabled(false);
  Stop1 = run->addAction("Stop");
  Stop1->setEnabled(false);

  ConnectHandler(Open1, &QAction::triggered, this, [this] { OpenClick(); });
  ConnectHandler(New1, &QAction::triggered, this, [this] { NewClick(); });
  ConnectHandler(Export1, &QAction::triggered, this, [this] { ExportClick(); });
  // Exit only hides the dialog, so the window and its state remain for the next time it is shown.
  ConnectHandler(Exit1, &QAction::triggered, this, [this] { hide(); });
  ConnectHandler(Setting1, &QAction::triggered, this, [this] { SettingClick(); });
  ConnectHandler(ForwardExpansion1, &QAction::triggered, this, [this] { ForwardExpansion(); });
  ConnectHandler(BackwardCompression1, &QAction::triggered, this,
                 [this] { BackwardCompression(); });
  ConnectHandler(MoveRight1, &QAction::triggered, this, [this] { MoveRight(); });
  ConnectHandler(MoveLeft1, &QAction::triggered, this, [this] { MoveLeft(); });
  // The new envelope choice is written to SysSet.ini at once as 1 or 0, then the chart is redrawn
  // with it.
  ConnectHandler(MinMaxEnvelope1, &QAction::triggered, this, [this] {
    const bool on = MinMaxEnvelope1->isChecked();
    chart_.Envelope = on;
    SystemSettings().WriteInteger(settings::kRecordSet, kEnvelopeKey, on ? 1 : 0);
    RedrawChart();
  });
  ConnectHandler(Starting1, &QAction::triggered, this, [this] { StartClick(); });
  ConnectHandler(Stop1, &QAction::triggered, this, [this] { StopClick(); });
}

// Lays the buttons out left to right from x = 2; each extra 6 pixels makes a gap between groups,
// for example Print at 102 after Open and New.
void TRecordForm::CreateToolBar(QWidget* bar) {
  int x = 2;
  SeSkinSpeedButton1 = ToolButton(bar, "SeSkinSpeedButton1", "Open", x);
  SeSkinSpeedButton12 = ToolButton(bar, "SeSkinSpeedButton12", "New", x);
  x += 6;
  SeSkinSpeedButton3 = ToolButton(bar, "SeSkinSpeedButton3", "Print", x);
  x += 6;
  SeSkinSpeedButton4 = ToolButton(bar, "SeSkinSpeedButton4", "Setting", x);
  x += 6;
  SeSkinSpeedButton5 = ToolButton(bar, "SeSkinSpeedButton5", "Start", x);
  x += 6;
  SeSkinSpeedButton6 = ToolButton(bar, "SeSkinSpeedButton6", "Stop", x);
  x += 6;
  // This button has no text and only a 32 × 32 icon.
  SeSkinSpeedButton11 = ToolButton(bar, "SeSkinSpeedButton11", QString(), x);
  SeSkinSpeedButton11->setToolButtonStyle(Qt::ToolButtonIconOnly);
  SeSkinSpeedButton11->setIconSize(QSize(32, 32));
  x += 6;
  SeSkinSpeedButton9 = ToolButton(bar, "SeSkinSpeedButton9", "<<", x);
  SeSkinSpeedButton10 = ToolButton(bar, "SeSkinSpeedButton10", ">>", x);
  x += 6;
  SeSkinSpeedButton7 = ToolButton(bar, "SeSkinSpeedButton7", "-", x);
  SeSkinSpeedButton8 = ToolButton(bar, "SeSkinSpeedButton8", "+", x);
  SeSkinSpeedButton5->setEnabled(false);
  SeSkinSpeedButton6->setEnabled(false);

  ConnectHandler(SeSkinSpeedButton1, &QToolButton::clicked, this, [this] { OpenClick(); });
  ConnectHandler(SeSkinSpeedButton12, &QToolButton::clicked, this, [this] { NewClick(); });
  // An empty onPrint is skipped, so the button does nothing until the main window wires it.
  ConnectHandler(SeSkinSpeedButton3, &QToolButton::clicked, this, [this] {
    if (onPrint) onPrint();
  });
  ConnectHandler(SeSkinSpeedButton4, &QToolButton::clicked, this, [this] { SettingClick(); });
  ConnectHandler(SeSkinSpeedButton5, &QToolButton::clicked, this, [this] { StartClick(); });
  ConnectHandler(SeSkinSpeedButton6, &QToolButton::clicked, this, [this] { StopClick(); });
  ConnectHandler(SeSkinSpeedButton11, &QToolButton::clicked, this, [this] { ViewModeClick(); });
  // The << and >> buttons map to MoveLeft and MoveRight, and the - and + buttons to
  // BackwardCompression and ForwardExpansion, the same handlers as the View menu.
  ConnectHandler(SeSkinSpeedButton9, &QToolButton::clicked, this, [this] { MoveLeft(); });
  ConnectHandler(SeSkinSpeedButton10, &QToolButton::clicked, this, [this] { MoveRight(); });
  ConnectHandler(SeSkinSpeedButton7, &QToolButton::clicked, this,
                 [this] { BackwardCompression(); });
  ConnectHandler(SeSkinSpeedButton8, &QToolButton::clicked, this, [this] { ForwardExpansion(); });
}

// Only creates the chart's child widgets; their sizes and places come from PlaceChart, so it must
// run after this.
void TRecordForm::CreateChart() {
  Panel2 = new QWidget(WaveGroup);
  Panel2->setObjectName("Panel2");
  MarkerStrip = new QWidget(Panel2);
  MarkerStrip->setAutoFillBackground(true);
  MarkerStrip->setStyleSheet("background-color: #ffffff;");
  for (int c = 0; c < kRecordChannels; ++c) {
    Images[c] = new QLabel(MarkerStrip);
    Images[c]->setObjectName(QString("Image%1").arg(c + 1));
    // All six marker labels start at the same 25 × 14 spot in the white strip.
    Images[c]->setGeometry(0, 16, 25, 14);
  }
  // Pic4 shows chartImage_ and Pic5 shows stripImage_ through ImageBox references to these
  // members.
  Pic4 = new ImageBox(chartImage_, Panel2);
  Pic4->setObjectName("Pic4");
  Pic4->setMouseTracking(true);
  // Mouse tracking delivers moves without a button held, and the filter routes them to this form's
  // eventFilter.
  Pic4->installEventFilter(this);
  Pic5 = new ImageBox(stripImage_, Panel2);
  Pic5->setObjectName("Pic5");
  Arrow = new ArrowMark(Panel2);
  Arrow->setObjectName("Arrow");
  Arrow->move(32, 10);
  SeSkinScrollBar1 = new QScrollBar(Qt::Horizontal, Panel2);
  SeSkinScrollBar1->setObjectName("SeSkinScrollBar1");
  // The scroll bar's range is 0 to 450.
  SeSkinScrollBar1->setRange(0, 450);
  SeSkinButton19 = new QPushButton(Panel2);
  SeSkinButton19->setObjectName("SeSkinButton19");
  SeSkinButton19->setToolTip(QString::fromUtf8("单击选择数据显示范围"));
  SeSkinButton19->setText("±");
  UseGlyphPadding(SeSkinButton19);
  TrackBar1 = new QSlider(Qt::Horizontal, Panel2);
  TrackBar1->setObjectName("TrackBar1");
  // The track bar runs from 0 to 150, starts at the top value and stays hidden.
  TrackBar1->setRange(0, 150);
  TrackBar1->setValue(150);
  TrackBar1->hide();
  // Setting the bars from the program runs their change handling, as a user's move does.
  connect(SeSkinScrollBar1, &QScrollBar::valueChanged, this,
          [this](int q) { RunHandler([this, q] { ScrollBarChange(q); }); });
  connect(TrackBar1, &QSlider::valueChanged, this,
          [this](int p) { RunHandler([this, p] { TrackBarChange(p); }); });
  ConnectHandler(SeSkinButton19, &QPushButton::clicked, this, [this] { RangeButtonClick(); });
}

void TRecordForm::CreatePointPanel() {
  auto* timePanel = new QFrame(PointGroup);
  timePanel->setGeometry(8, 20, 150, kPointGroupHeight - 28);
  timePanel->setStyleSheet("QFrame { background-color: #c0c0c0; }");
  TimeCaption = new QLabel("Record time:", timePanel);
  TimeCaption->setGeometry(6, 10, 140, 20);
  DateLabel = new QLabel(QString::fromUtf8("Date：   "), timePanel);
  DateLabel->setGeometry(6, 40, 140, 20);
  TimeLabel = new QLabel(QString::fromUtf8("Time：  "), timePanel);
  TimeLabel->setGeometry(6, 70, 140, 20);
  for (int c = 0; c < kRecordChannels; ++c) {
    auto* panel = new QFrame(PointGroup);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Two columns of three panels: c / 3 picks the column, 322 pixels apart, and c % 3 picks the
    // row, 40 pixels apart; for example, c = 4 lands at (488, 60).
    panel->setGeometry(166 + (c / 3) * 322, 20 + (c % 3) * 40, 318, 36);
    Tags[c] = new QLabel(kTagTexts[c], panel);
    Tags[c]->setGeometry(4, 8, 30, 20);
    Tags[c]->setStyleSheet(
        QString("QLabel { color: %1; font-weight: bold; }").arg(kRecordChannelColours[c].name()));
    Names[c] = new QLabel(QString::fromUtf8(kDesignNames[c]), panel);
    Names[c]->setObjectName(QString("Label%1").arg(7 + c));
    Names[c]->setGeometry(36, 8, 130, 20);
    ValueLabels[c] = new QLabel(QString::fromUtf8("Value："), panel);
    ValueLabels[c]->setGeometry(168, 8, 84, 20);
    // The captions follow the column order of kScaleButtonNames: enlarge, reduce, show/hide.
    const char* captions[3] = {"+", "-", "o"};
    QPushButton** buttons[3] = {&EnlargeButtons[c], &ReduceButtons[c], &ShowButtons[c]};
    for (int b = 0; b < 3; ++b) {
      *buttons[b] = new QPushButton(captions[b], panel);
      (*buttons[b])->setObjectName(kScaleButtonNames[c][b]);
      (*buttons[b])->setGeometry(254 + 20 * b, 8, 19, 19);
      UseGlyphPadding(*buttons[b]);
    }
    // c is captured by value, so each button calls the handler with its own channel.
    ConnectHandler(EnlargeButtons[c], &QPushButton::clicked, this, [this, c] { EnlargeClick(c); });
    ConnectHandler(ReduceButtons[c], &QPushButton::clicked, this, [this, c] { ReduceClick(c); });
    ConnectHandler(ShowButtons[c], &QPushButton::clicked, this, [this, c] { ShowHideClick(c); });
  }
}

// Fits Panel2 inside WaveGroup, then splits it into marker strip, chart, scale strip and a scroll
// bar along the bottom; for example, an 800 × 400 group gives a 790 × 379 panel, a 362-high chart
// row, a 715-wide Pic4 and Pic5 at x = 740.
void TRecordForm::PlaceChart() {
  const QSize group = WaveGroup->size();
  // std::max keeps every width and height at zero or above when the group is smaller than the
  // margins.
  Panel2->setGeometry(5, 16, std::max(0, group.width() - 10), std::max(0, group.height() - 21));
  const int pw = Panel2->width();
  const int ph = Panel2->height();
  const int chartHeight = std::max(0, ph - kScrollBarHeight);
  MarkerStrip->setGeometry(0, 0, kMarkerStripWidth, chartHeight);
  Pic4->setGeometry(kMarkerStripWidth, 0, std::max(0, pw - kMarkerStripWidth - kScaleStripWidth),
                    chartHeight);
  Pic5->setGeometry(pw - kScaleStripWidth, 0, kScaleStripWidth, chartHeight);
  SeSkinScrollBar1->setGeometry(0, chartHeight, pw, kScrollBarHeight);
  // In the 800 × 400 example the button lands at (741, 343), so its 17 pixels end at 360, just
  // above the scroll bar at 362.
  SeSkinButton19->setGeometry(Pic5->x() + 1, ph - 36, 17, 17);
  // The hidden track bar spans the top of the panel from x = 29, 81 pixels narrower than the
  // panel.
  TrackBar1->setGeometry(29, 4, std::max(0, pw - 81), 20);
}
