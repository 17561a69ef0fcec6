#include "record/TRecordForm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "display/PlotDrawing.h"
#include "display/PlotImages.h"
#include "link/LinkEvents.h"
#include "link/LinkState.h"
#include "model/DateTimeText.h"
#include "model/ValueFormat.h"
#include "platform/CommandLine.h"
#include "platform/DataFolders.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/SafeFile.h"
#include "platform/SettingsKeys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextFit.h"
#include "record/RecordParameters.h"
#include "record/ShownRecording.h"
#include "record/SpreadsheetExport.h"
#include "record/TRecSetForm.h"

namespace {

// The sampling timer's interval until the record settings set it.
constexpr int kDesignStepInterval = 1000;

const char* const kMarkerFiles[kRecordChannels] = {"green",  "red",    "blue",
                                                   "maroon", "yellow", "red2"};

const char* const kRangeTexts[3] = {"Display: Show only positive",
                                    "Display: positive and negative values show",
                                    "Display: Show only negative"};

}  // namespace

TRecordForm::TRecordForm(QWidget* parent, RecordState& state, const MeasurementRecord& reading)
    : QDialog(parent),
      PenData(DataFile("PenData")),
      state_(state),
      recorder_(new Recorder(
          state, reading, [] { return SamplingMode == kSamplingContinuous; }, this)) {
  setObjectName("TRecordForm");
  setWindowTitle("Record");
  resize(823, 634);
  chartImage_ = QImage(kBitmapWidth, kBitmapHeight, QImage::Format_RGB32);
  stripImage_ = QImage(kScaleStripWidth, kBitmapHeight, QImage::Format_RGB32);
  chartImage_.fill(Qt::black);
  stripImage_.fill(Qt::white);

  auto* menuBar = new QMenuBar(this);
  CreateMenus(menuBar);
  auto* toolBar = new QWidget(this);
  toolBar->setObjectName("ToolBar");
  toolBar->setFixedHeight(47);
  CreateToolBar(toolBar);
  WaveGroup = new QGroupBox(" Recorded waveform ", this);
  CreateChart();
  PointGroup = new QGroupBox(" Record point parameters ", this);
  PointGroup->setFixedHeight(kPointGroupHeight);
  CreatePointPanel();
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  // The panels are at least as wide as their design and as the texts they show, in a
  // narrow font; the last takes the rest.
  QFont small;
  small.setFamilies({"Liberation Sans Narrow", "DejaVu Sans Condensed", "Liberation Sans"});
  small.setPixelSize(11);
  const QFontMetrics metrics(small);
  const QString sampleTime = DaysText(QLocale::system(), 46366.999988);
  const int widths[7] = {90, 120, 140, 140, 90, 70, 50};
  const QString widest[7] = {QString::fromUtf8("存盘间隔时间：60秒"),
                             QString::fromUtf8("存盘间隔时间：60秒"),
                             "Start: " + sampleTime,
                             "End: " + sampleTime,
                             "Length: 2400",
                             "Mode: Record",
                             QString()};
  const char* initial[7] = {"采样步长：",
                            "存盘间隔时间：",
                            "Start:",
                            "End:",
                            "Length:",
                            "Mode: Record",
                            "Display: Show only positive  "};
  for (int i = 0; i < 7; ++i) {
    Panels[i] = new QLabel(QString::fromUtf8(initial[i]));
    Panels[i]->setFont(small);
    Panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panels[i]->setMinimumWidth(std::max(widths[i], metrics.horizontalAdvance(widest[i]) + 8));
    if (i == 6) Panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusBar1->addWidget(Panels[i], i == 6 ? 1 : 0);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menuBar);
  layout->addWidget(toolBar);
  layout->addWidget(WaveGroup, 1);
  layout->addWidget(PointGroup);
  layout->addWidget(StatusBar1);

  Timer1 = recorder_->StepTimer();
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kDesignStepInterval);
  TimerSave = recorder_->SaveTimer();
  TimerSave->setObjectName("TimerSave");
  GridTimer = new QTimer(this);
  GridTimer->setObjectName("Timer2");
  GridTimer->setInterval(1000);
  ScrollBar1ChangeTimer = new QTimer(this);
  ScrollBar1ChangeTimer->setObjectName("ScrollBar1ChangeTimer");
  ScrollBar1ChangeTimer->setInterval(100);
  ScrollBar1ChangeTimer->setSingleShot(true);
  OpenTimer = new QTimer(this);
  OpenTimer->setObjectName("OpenTimer");
  OpenTimer->setInterval(1000);
  OpenTimer->setSingleShot(true);
  ConnectRecorder();
  ConnectHandler(GridTimer, &QTimer::timeout, this, [this] { GridTimerTimer(); });
  ConnectHandler(ScrollBar1ChangeTimer, &QTimer::timeout, this, [this] { RedrawChart(); });
  ConnectHandler(OpenTimer, &QTimer::timeout, this, [this] { OpenTimerTimer(); });

  SaveDialog1.FileName = "RecordFile.qvr";
  SaveDialog1.Filter = "Quvex record file(.qvr)|*.qvr";
  OpenDialog1.Filter = "Quvex record file(.qvr)|*.qvr";
  SaveDialog2.FileName = "RecordFile.xlsx";
  SaveDialog2.Filter = "EXCEL File(.xlsx)|*.xlsx|CSV File(.csv)|*.csv";
}

void TRecordForm::FormCreate() {
  state_.SampleCount = 0;
  state_.ViewMode = 0;
  // Settings that are not read (a missing picture or a bad value stops the creation) leave
  // the sampling timer at its designed interval.
  state_.StepInterval = kDesignStepInterval;
  state_.Allocate();
  for (int c = 0; c < kRecordChannels; ++c) {
    const QString path = QDir(PenData).filePath(QString("%1.dat").arg(kMarkerFiles[c]));
    const QImage marker(path);
    if (marker.isNull()) throw AppError(QString("Cannot open file \"%1\".").arg(path));
    Images[c]->setPixmap(QPixmap::fromImage(marker));
  }
  const IniFile settings = SystemSettings();
  int selection[kRecordChannels];
  for (int c = 0; c < kRecordChannels; ++c) {
    selection[c] = settings.ReadInteger(settings::kRecordSet, settings::kRecordChannel[c]);
    state_.RecordSelection[c] = selection[c];
  }
  const int step = settings.ReadInteger(settings::kRecordSet, settings::kSamplingStep);
  if (StepIntervalMs(step) > 0) SetStepInterval(StepIntervalMs(step), StepStatusText(step));
  // On unless the user switched it off; any other text leaves it on.
  chart_.Envelope = settings.ReadString(settings::kRecordSet, kEnvelopeKey, "1") != "0";
  MinMaxEnvelope1->setChecked(chart_.Envelope);
  const int save = settings.ReadInteger(settings::kRecordSet, settings::kSaveStep);
  if (SaveIntervalMs(save) > 0) SetSaveInterval(SaveIntervalMs(save), SaveStatusText(save));
  CaptionChannels(selection);
  SetViewModePicture(true);
  ScrollBar1ChangeTimer->start();
}

void TRecordForm::SetStepInterval(int ms, const QString& text) {
  recorder_->SetStepInterval(ms);
  SetStatus(0, text);
}

void TRecordForm::SetSaveInterval(int ms, const QString& text) {
  recorder_->SetSaveInterval(ms);
  SetStatus(1, text);
}

void TRecordForm::SetSelection(const int (&selection)[kRecordChannels]) {
  std::copy(std::begin(selection), std::end(selection), state_.RecordSelection);
}

void TRecordForm::CaptionChannels(const int (&parameters)[kRecordChannels]) {
  for (int c = 0; c < kRecordChannels; ++c) Names[c]->setText(ParameterDisplayName(parameters[c]));
}

QString TRecordForm::StatusText(int panel) const {
  return panel >= 0 && panel < 7 ? Panels[panel]->text() : QString();
}

void TRecordForm::SetViewModePicture(bool recordMode) {
  // A missing picture leaves the button without one.
  const QImage picture(QDir(PenData).filePath(recordMode ? "12.dat" : "13.dat"));
  SeSkinSpeedButton11->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

void TRecordForm::NewClick() {
  // The running recording and its file stay as they are until the new file exists.
  if (!SaveDialog1.Execute(this)) return;
  const QString path = SaveDialog1.FileName;
  if (QFileInfo::exists(path)) {
    const auto answer =
        AskQuestion({"File exists", "  file already exists, overwrite?  ", QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton});
    if (answer != QMessageBox::Yes) return;
  }
  recorder_->NewFile(path);
  SeSkinSpeedButton5->setEnabled(!Timer1->isActive());
  Starting1->setEnabled(!Timer1->isActive());
  if (!Timer1->isActive()) {
    SeSkinSpeedButton4->setEnabled(true);
    Setting1->setEnabled(true);
  }
  SetStatus(5, "Mode: Record");
  SetViewModePicture(true);
  RedrawChart();
}

void TRecordForm::StartClick() {
  if (SamplingMode != kSamplingContinuous) {
    ShowMessage(
        "To start recording the main form must be continuous test mode, Record does not start!");
    return;
  }
  if (!state_.RecordFileReady || state_.RecordFilePath.isEmpty()) {
    ShowMessage("Create a new record file!");
    return;
  }
  recorder_->Start();
  GridTimer->start();
  SeSkinSpeedButton4->setEnabled(false);
  Setting1->setEnabled(false);
  Starting1->setEnabled(false);
  Stop1->setEnabled(true);
  state_.ViewMode = 0;
  SeSkinSpeedButton5->setEnabled(false);
  SeSkinSpeedButton6->setEnabled(true);
  chart_.Live = ChartView{};
  SeSkinScrollBar1->setValue(0);
  TrackBar1->setValue(150);
}

void TRecordForm::ConnectRecorder() {
  // The recorder hears of every reading, to tell when they stop.
  connect(&TheLinkEvents(), &LinkEvents::ReadingArrived, recorder_, &Recorder::ReadingArrived);
  ConnectHandler(recorder_, &Recorder::full, this, [this] {
    SeSkinSpeedButton5->setEnabled(false);
    SeSkinSpeedButton6->setEnabled(false);
    ShowMessage(
        " Recorded data has exceeded  maximum file size limit, Please start again after New "
        "File.");
  });
  ConnectHandler(recorder_, &Recorder::samplingStopped, this, [this] {
    ShowMessage(" You have  stop  continuous sampling, record stop!");
    SeSkinSpeedButton6->setEnabled(false);
  });
  connect(recorder_, &Recorder::saveFailed, this, [this](const QString& problem) {
    RunHandler([&] {
      ShowMessage(QString("Cannot write file \"%1\". %2").arg(state_.RecordFileName, problem));
    });
  });
  ConnectHandler(recorder_, &Recorder::stepped, this, [this] { RedrawChart(); });
}

void TRecordForm::Timer1Timer() {
  recorder_->Step();
}

void TRecordForm::TimerSaveTimer() {
  recorder_->Save();
}

void TRecordForm::StopClick() {
  recorder_->Stop();
  GridTimer->stop();
  SeSkinSpeedButton6->setEnabled(false);
  Stop1->setEnabled(false);
  SeSkinSpeedButton4->setEnabled(true);
  Setting1->setEnabled(true);
}

void TRecordForm::SettingClick() {
  if (settings_) settings_->exec();
}

void TRecordForm::OpenClick() {
  if (!OpenDialog1.Execute(this)) {
    RedrawChart();
    return;
  }
  OpenRecordFile(OpenDialog1.FileName);
}

void TRecordForm::OpenRecordFile(const QString& path) {
  const OpenedRecording opened = ::OpenRecordFile(state_, path);
  openedFile_ = path;
  int parameters[kRecordChannels];
  for (int c = 0; c < kRecordChannels; ++c) parameters[c] = opened.Parameters[c];
  CaptionChannels(parameters);
  state_.ViewMode = 1;
  SetStatus(5, "Mode:Open");
  SetViewModePicture(false);
  SeSkinSpeedButton4->setEnabled(false);
  Setting1->setEnabled(false);
  RedrawChart();
  // A file that is not sound as a whole opens as far as it is; say how far.
  if (Damaged(opened)) {
    StatusBar1->showMessage(QString("The file is damaged: %1 samples of %2 records read")
                                .arg(opened.Count)
                                .arg(opened.Records),
                            10000);
  }
}

void TRecordForm::OpenTimerTimer() {
  OpenTimer->stop();
  show();
  OpenRecordFile(CommandLineFile);
}

ChartData TRecordForm::CurrentData() const {
  return ShownRecording(state_);
}

int TRecordForm::ChartWidth() const {
  return std::min(Pic4->width(), kBitmapWidth);
}

void TRecordForm::RedrawChart() {
  // A chart larger than its bitmap is drawn only within the bitmap.
  const int W = std::min(Pic4->width(), kBitmapWidth);
  const int H = std::min(Pic4->height(), kBitmapHeight);
  if (W <= 0 || H <= 0) return;
  {
    QPainter painter(&chartImage_);
    const ChartData data = CurrentData();
    const ChartTexts texts =
        DrawRecordChart(painter, W, H, chart_, data, WaveBackground, ScaleColor);
    if (mouseX_ >= 0 && mouseX_ < W) {
      painter.setPen(QPen(QColor(160, 160, 164), 1, Qt::DotLine));
      painter.drawLine(mouseX_, 0, mouseX_, H);
    }
    // Without a record file the status bar keeps the step and save texts of the settings.
    if (data.FileReady) {
      SetStatus(0, texts.Step);
      SetStatus(4, texts.Length);
      // With no point drawn the start and end show their captions alone.
      SetStatus(2, texts.Points >= 1 ? texts.Start : "Start:");
      SetStatus(3, texts.Points >= 1 ? texts.End : "End:");
    }
    for (int c = 0; c < kRecordChannels; ++c) {
      if (texts.Points >= 1 && chart_.ChannelVisible[c]) {
        Images[c]->move(0, std::clamp(texts.MarkerTop[c], -14, H));
      }
    }
  }
  {
    QPainter painter(&stripImage_);
    DrawScaleStrip(painter, std::min(Pic5->height(), kBitmapHeight), chart_.RangeMode);
  }
  Pic4->update();
  Pic5->update();
}

void TRecordForm::SetScrollFromOffset() {
  const int count = CurrentCount();
  if (const auto position = ScrollPosition(CurrentView(chart_, state_.ViewMode), count))
    SeSkinScrollBar1->setValue(*position);
}

void TRecordForm::ForwardExpansion() {
  ChartView& view = CurrentView(chart_, state_.ViewMode);
  if (!ZoomIn(view)) {
    SeSkinSpeedButton8->setEnabled(false);
    ForwardExpansion1->setEnabled(false);
  }
  SeSkinSpeedButton7->setEnabled(true);
  BackwardCompression1->setEnabled(true);
  TrackBar1->setValue(TrackBarPosition(view));
  if (state_.ViewMode == 0) GridTimer->setInterval(view.Zoom * 1000);
  SetScrollFromOffset();
  RedrawChart();
}

void TRecordForm::BackwardCompression() {
  ChartView& view = CurrentView(chart_, state_.ViewMode);
  if (ZoomOut(view, CurrentCount(), ChartWidth())) {
    TrackBar1->setValue(TrackBarPosition(view));
  } else {
    SeSkinSpeedButton7->setEnabled(false);
    BackwardCompression1->setEnabled(false);
  }
  SeSkinSpeedButton8->setEnabled(true);
  ForwardExpansion1->setEnabled(true);
  if (state_.ViewMode == 0) GridTimer->setInterval(view.Zoom * 1000);
  SetScrollFromOffset();
  RedrawChart();
}

void TRecordForm::TrackBarChange(int position) {
  ChartView& view = CurrentView(chart_, state_.ViewMode);
  ZoomFromTrackBar(view, position, CurrentCount(), ChartWidth());
  GridTimer->setInterval(view.Zoom * 1000);
  ScrollBar1ChangeTimer->start();
}

void TRecordForm::MoveRight() {
  SeSkinSpeedButton9->setEnabled(true);
  MoveLeft1->setEnabled(true);
  if (!PageOlder(CurrentView(chart_, state_.ViewMode), state_.ViewMode, CurrentCount())) {
    SeSkinSpeedButton10->setEnabled(false);
    MoveRight1->setEnabled(false);
  }
  SetScrollFromOffset();
  RedrawChart();
}

void TRecordForm::MoveLeft() {
  SeSkinSpeedButton10->setEnabled(true);
  MoveRight1->setEnabled(true);
  if (!PageNewer(CurrentView(chart_, state_.ViewMode))) {
    SeSkinSpeedButton9->setEnabled(false);
    MoveLeft1->setEnabled(false);
  }
  SetScrollFromOffset();
  RedrawChart();
}

void TRecordForm::ScrollBarChange(int position) {
  if (OffsetFromScrollBar(CurrentView(chart_, state_.ViewMode), position, CurrentCount(),
                          ChartWidth()))
    ScrollBar1ChangeTimer->start();
}

void TRecordForm::RangeButtonClick() {
  chart_.RangeMode = NextRangeMode(chart_.RangeMode);
  RedrawChart();
  SetStatus(6, kRangeTexts[chart_.RangeMode]);
}

void TRecordForm::ViewModeClick() {
  state_.ViewMode = state_.ViewMode == 0 ? 1 : 0;
  RedrawChart();
  const bool live = state_.ViewMode == 0;
  const ChartView& view = CurrentView(chart_, state_.ViewMode);
  SetStatus(5, live ? "Mode:Record" : "Mode:Open");
  TrackBar1->setValue(TrackBarPosition(view));
  SetScrollFromOffset();
  SetViewModePicture(live);
}

void TRecordForm::EnlargeClick(int c) {
  EnlargeButtons[c]->setEnabled(EnlargeScale(chart_, c));
  ReduceButtons[c]->setEnabled(true);
  RedrawChart();
}

void TRecordForm::ReduceClick(int c) {
  ReduceButtons[c]->setEnabled(ReduceScale(chart_, c));
  EnlargeButtons[c]->setEnabled(true);
  RedrawChart();
}

void TRecordForm::ShowHideClick(int c) {
  const bool visible = !chart_.ChannelVisible[c];
  chart_.ChannelVisible[c] = visible;
  for (QWidget* w :
       {static_cast<QWidget*>(Tags[c]), static_cast<QWidget*>(Names[c]),
        static_cast<QWidget*>(ValueLabels[c]), static_cast<QWidget*>(EnlargeButtons[c]),
        static_cast<QWidget*>(ReduceButtons[c])}) {
    w->setEnabled(visible);
  }
  Images[c]->setVisible(visible);
  if (visible) {
    EnlargeButtons[c]->setEnabled(chart_.ChannelScaleIndex[c] != kScaleCount - 1);
    ReduceButtons[c]->setEnabled(chart_.ChannelScaleIndex[c] != 0);
  }
  RedrawChart();
}

void TRecordForm::MouseReadout(int x) {
  mouseX_ = x;
  RedrawChart();
  const ChartData data = CurrentData();
  const auto s = ReadoutSample(data, CurrentView(chart_, state_.ViewMode), x);
  if (!s) return;
  const ChartReadout readout = ReadoutAt(*data.Buffers, *s, QLocale::system());
  DateLabel->setText(readout.Date);
  TimeLabel->setText(readout.Time);
  for (int c = 0; c < kRecordChannels; ++c) ValueLabels[c]->setText(readout.Values[c]);
}

void TRecordForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceChart();
  RunHandler([this] { RedrawChart(); });
}

bool TRecordForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Pic4) {
    if (event->type() == QEvent::MouseMove) {
      const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
      RunHandler([this, x] { MouseReadout(x); });
    } else if (event->type() == QEvent::Leave) {
      // The mouse line goes with the mouse.
      mouseX_ = -1;
      RunHandler([this] { RedrawChart(); });
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      TrackBar1->setVisible(!TrackBar1->isVisible());
    } else if (event->type() == QEvent::Resize) {
      RunHandler([this] { RedrawChart(); });
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TRecordForm::GridTimerTimer() {
  chart_.GridPhase = (chart_.GridPhase + 1) % 20;
}

void TRecordForm::ExportClick() {
  if (!SaveDialog2.Execute(this)) return;
  const QString target = SaveDialog2.FileName;
  // Neither the file being recorded into nor the opened one is replaced by its export.
  try {
    if (state_.RecordFileReady) CheckNotSameFile(target, state_.RecordFileName);
    if (!openedFile_.isEmpty()) CheckNotSameFile(target, openedFile_);
  } catch (const AppError& error) {
    ShowMessage(QString("Export to \"%1\" failed: %2").arg(target, error.Text()));
    return;
  }
  // The recording the chart shows, every sample of it.
  std::array<QString, kRecordChannels> names;
  for (int c = 0; c < kRecordChannels; ++c) names[c] = Names[c]->text();
  const ExportInput input = ExportInputOf(state_, state_.ViewMode, names);

  // Exports of more than about half a second show their progress and can be cancelled;
  // the dialog only repaints and takes the cancel.
  QProgressDialog progress("Exporting the recording...", "Cancel", 0, std::max(input.Count, 1),
                           this);
  progress.setWindowTitle("Export EXCEL File");
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  const ExportResult result = WriteExport(target, ExportFormatOf(target), input, QLocale::system(),
                                          [&progress](int written, int) {
                                            progress.setValue(written);
                                            return !progress.wasCanceled();
                                          });
  progress.reset();
  if (result.Cancelled) return;
  if (!result.Ok) {
    ShowMessage(QString("Export to \"%1\" failed: %2").arg(target, result.Error));
    return;
  }
  const auto answer = AskQuestion(
      {"Export is complete", "Data export is complete, make sure to save?", QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton});
  if (answer != QMessageBox::Yes) {
    DiscardExport(result);
    return;
  }
  const QString problem = CommitExport(result, target);
  if (!problem.isEmpty()) ShowMessage(QString("Cannot write file \"%1\". %2").arg(target, problem));
}
