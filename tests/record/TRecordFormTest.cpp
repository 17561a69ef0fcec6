#include "record/TRecordForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "display/PlotImages.h"
#include "link/LinkState.h"
#include "platform/DataFolders.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "record/TRecSetForm.h"

namespace {

RecordState& SharedState() {
  static RecordState state;
  return state;
}

class RecordWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("RXM5620_CONFIG_DIR", configDir.path().toLocal8Bit());
    previousBox_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes << r.text;
      return answer;
    });
    previousDialog_ = FileDialog::SetHandler([this](const FileDialog&) { return chosen; });
    ResetLinkState();
    state.Allocate();
    ResetRecordState(state);
    std::memset(&MeasurementData, 0, sizeof MeasurementData);
  }
  void TearDown() override {
    FileDialog::SetHandler(previousDialog_);
    SetMessageBoxHandler(previousBox_);
    ResetLinkState();
    qunsetenv("RXM5620_CONFIG_DIR");
  }
  void Settings(const QByteArray& text) {
    QFile file(configDir.filePath("SysSet.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  std::unique_ptr<TRecordForm> Window() {
    auto form = std::make_unique<TRecordForm>(nullptr, state, MeasurementData);
    form->FormCreate();
    form->resize(823, 634);
    form->show();
    QApplication::processEvents();
    return form;
  }
  // The count field of the file's last record and its number of records.
  std::pair<int, int> FileCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {-1, 0};
    const QByteArray bytes = file.readAll();
    const int records = static_cast<int>(bytes.size() / kRecordBlockSize);
    int32_t count = -1;
    if (records > 0) {
      std::memcpy(&count, bytes.constData() + records * kRecordBlockSize - 8, 4);
    }
    return {count, records};
  }
  void Tick(TRecordForm& form, int steps) {
    for (int i = 0; i < steps; ++i) {
      MeasurementData.Set.Channel[0].VoltageTrms = 230.0f + static_cast<float>(state.SampleCount);
      form.Timer1Timer();
    }
  }

  QTemporaryDir configDir;
  QTemporaryDir dir;
  RecordState& state = SharedState();
  QStringList boxes;
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  QString chosen;

 private:
  MessageBoxHandler previousBox_;
  FileDialog::Handler previousDialog_;
};

TEST_F(RecordWindow, StartNeedsContinuousSamplingAndThenAFile) {
  auto form = Window();
  SamplingMode = kSamplingSingle;
  form->StartClick();
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  EXPECT_EQ(boxes, QStringList({"To start recording the main form must be continuous test "
                                "mode, Record does not start!",
                                "Create a new record file!"}));
  EXPECT_FALSE(form->Timer1->isActive());
}

TEST_F(RecordWindow, ARecordingIsSavedAtEverySaveAndStopKeepsTheLastSave) {
  Settings("[RecordSet]\nCh0=0\nCh1=36\nSampingSetp=0\nSaveSetp=0\n");
  {
    TRecordForm unshown(nullptr, state, MeasurementData);
    unshown.FormCreate();
    EXPECT_EQ(unshown.StatusText(0), "Step: 1S") << "until the chart's first drawing";
    EXPECT_EQ(unshown.StatusText(1), "Save time: 10S");
  }
  auto form = Window();
  EXPECT_EQ(form->StatusText(0), "Step: 1S") << "no file yet: the setting's text stays";
  EXPECT_EQ(form->Timer1->interval(), 1000);
  EXPECT_EQ(form->TimerSave->interval(), 10000);
  EXPECT_EQ(form->Names[1]->text(), "CH2 Frequency");
  chosen = dir.filePath("trend.qvr");
  form->NewClick();
  EXPECT_EQ(form->StatusText(0), "Setp: 1S") << "the chart's zoom, once a file is ready";
  EXPECT_TRUE(form->SeSkinSpeedButton5->isEnabled());
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_TRUE(form->TimerSave->isActive());
  EXPECT_FALSE(form->SeSkinSpeedButton4->isEnabled()) << "no settings while recording";
  Tick(*form, 5);
  form->TimerSaveTimer();
  EXPECT_EQ(FileCount(chosen), std::make_pair(5, 1));
  Tick(*form, 5);
  form->StopClick();
  EXPECT_EQ(FileCount(chosen), std::make_pair(5, 1)) << "Stop writes nothing";
  EXPECT_EQ(state.SampleCount, 10);
  EXPECT_EQ(state.Live.Values[0][9], 239.0f);
  EXPECT_EQ(form->StatusText(4), "Length: 9") << "sample 0 is never drawn";
  EXPECT_TRUE(form->SeSkinSpeedButton4->isEnabled());
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_FALSE(form->TimerSave->isActive());

  // Reopened, it has its values and the names chosen when it was created.
  Settings("[RecordSet]\nCh0=5\nCh1=6\n");
  form->OpenClick();
  EXPECT_EQ(state.OpenedLastIndex, 4);
  EXPECT_EQ(state.Opened.Values[0][4], 234.0f);
  EXPECT_EQ(form->Names[0]->text(), "CH1 Voltage trms");
  EXPECT_EQ(form->StatusText(5), "Mode:Open");
}

TEST_F(RecordWindow, LosingContinuousSamplingStopsTheSteps) {
  auto form = Window();
  chosen = dir.filePath("a.qvr");
  form->NewClick();
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  Tick(*form, 2);
  SamplingMode = kSamplingIdle;
  form->Timer1Timer();
  EXPECT_EQ(boxes.last(), " You have  stop  continuous sampling, record stop!");
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_TRUE(form->TimerSave->isActive()) << "the samples taken still reach the file";
  EXPECT_EQ(state.SampleCount, 2);
}

// A New during a recording: confirmed, the recording goes on into the new file from 0;
// cancelled or refused, it goes on as it was.
TEST_F(RecordWindow, NewDuringARecording) {
  auto form = Window();
  const QString first = dir.filePath("first.qvr");
  chosen = first;
  form->NewClick();
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  Tick(*form, 7);
  form->TimerSaveTimer();

  chosen.clear();  // cancelled
  form->NewClick();
  EXPECT_EQ(state.SampleCount, 7);
  EXPECT_EQ(state.RecordFileName, first);
  const QString second = dir.filePath("second.qvr");
  QFile(second).open(QIODevice::WriteOnly);
  chosen = second;
  answer = QMessageBox::No;  // "File exists": keep it
  form->NewClick();
  EXPECT_EQ(state.SampleCount, 7);
  EXPECT_EQ(QFile(second).size(), 0);

  answer = QMessageBox::Yes;
  form->NewClick();
  EXPECT_EQ(boxes.last(), "  file already exists, overwrite?  ");
  EXPECT_EQ(state.SampleCount, 0);
  EXPECT_TRUE(form->Timer1->isActive()) << "the recording goes on";
  Tick(*form, 3);
  form->TimerSaveTimer();
  EXPECT_EQ(FileCount(second), std::make_pair(3, 1));
  EXPECT_EQ(FileCount(first), std::make_pair(7, 1)) << "the old file keeps its last save";
}

TEST_F(RecordWindow, TheCapacityStopsTheRecordingWithEverySampleInTheFile) {
  auto form = Window();
  chosen = dir.filePath("full.qvr");
  form->NewClick();
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  state.SampleCount = kRecordCapacity - 1;
  form->TimerSaveTimer();  // the file reaches its last record
  Tick(*form, 1);
  EXPECT_EQ(boxes.last(),
            " Recorded data has exceeded  maximum file size limit, Please start again after New "
            "File.");
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_FALSE(form->TimerSave->isActive());
  EXPECT_FALSE(form->SeSkinSpeedButton6->isEnabled());
  EXPECT_EQ(FileCount(chosen), std::make_pair(kRecordCapacity, kMaxRecords));
}

TEST_F(RecordWindow, AFailingSaveIsReportedOnceAndRetried) {
  auto form = Window();
  chosen = dir.filePath("gone.qvr");
  form->NewClick();
  QFile::remove(chosen);
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  Tick(*form, 1);
  form->TimerSaveTimer();
  form->TimerSaveTimer();
  EXPECT_EQ(boxes.filter("gone.qvr").size(), 1) << boxes.join(" | ").toStdString();
  EXPECT_TRUE(form->Timer1->isActive());
}

TEST_F(RecordWindow, SettingsStepThirtyWithoutAChoice) {
  Settings("[RecordSet]\nSampingSetp=11\n");
  auto form = Window();
  TRecSetForm settings(form.get());
  settings.FormCreate();
  EXPECT_EQ(form->Timer1->interval(), 30000);
  EXPECT_EQ(settings.ComboBox2->currentIndex(), -1);
  EXPECT_EQ(settings.ChannelLists[0]->currentIndex(), 2) << "the default 2";
  settings.ChannelLists[0]->setCurrentIndex(36);
  settings.ComboBox1->setCurrentIndex(5);
  settings.EnterClick();
  const IniFile ini = SystemSettings();
  EXPECT_EQ(ini.ReadString("RecordSet", "SampingSetp"), "-1");
  EXPECT_EQ(ini.ReadString("RecordSet", "Ch0"), "36");
  EXPECT_EQ(ini.ReadString("RecordSet", "TInCommNO"), "-1");
  EXPECT_EQ(form->Timer1->interval(), 30000) << "no step chosen keeps 30 s";
  EXPECT_EQ(form->TimerSave->interval(), 60000);
  EXPECT_EQ(form->StatusText(1), QString::fromUtf8("存盘间隔时间：60秒"));
  EXPECT_EQ(state.RecordSelection[0], 36);
  EXPECT_EQ(form->Names[0]->text(), "CH2 Frequency");
}

TEST_F(RecordWindow, CancelAppliesNothing) {
  auto form = Window();
  TRecSetForm settings(form.get());
  settings.FormCreate();
  settings.ChannelLists[0]->setCurrentIndex(40);
  settings.CancelClick();
  EXPECT_EQ(state.RecordSelection[0], 2);
  EXPECT_FALSE(QFile::exists(configDir.filePath("SysSet.ini")));
}

TEST_F(RecordWindow, ANonIntegerChannelFallsBackToItsDefaultAndTheRestIsRead) {
  Settings("[RecordSet]\nCh0=volts\nSampingSetp=4\n");
  TRecordForm form(nullptr, state, MeasurementData);
  form.FormCreate();
  EXPECT_EQ(state.RecordSelection[0], 2);
  EXPECT_EQ(form.Timer1->interval(), 5000) << "the keys after the bad one are read";
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("Ch0") && boxes[0].contains("volts")) << boxes[0].toStdString();
}

TEST_F(RecordWindow, ScalesAndPaging) {
  auto form = Window();
  chosen = dir.filePath("p.qvr");
  form->NewClick();
  for (int i = 0; i < 13; ++i) form->EnlargeClick(0);
  EXPECT_EQ(form->Chart().ChannelScale[0], 10000);
  EXPECT_FALSE(form->EnlargeButtons[0]->isEnabled());
  EXPECT_EQ(DivisionText(0, form->Chart().ChannelScale[0], 0), "CH1/DIV=0.005");

  // Backward Compression needs more samples than 95 % of the width.
  const int W = form->Pic4->width();
  state.SampleCount = static_cast<int>(std::nearbyint(0.95 * W));
  form->BackwardCompression();
  EXPECT_EQ(form->Chart().Live.Zoom, 1);
  EXPECT_FALSE(form->SeSkinSpeedButton7->isEnabled());
  state.SampleCount = 3 * W;
  form->ForwardExpansion();
  form->BackwardCompression();
  EXPECT_EQ(form->Chart().Live.Zoom, 2);
  EXPECT_EQ(form->TrackBar1->value(), 149);

  form->Chart().Live.Offset = 100;
  form->MoveLeft();
  EXPECT_EQ(form->Chart().Live.Offset, 0);
  EXPECT_TRUE(form->SeSkinSpeedButton9->isEnabled());
  form->MoveLeft();
  EXPECT_FALSE(form->SeSkinSpeedButton9->isEnabled());
  EXPECT_FALSE(form->MoveLeft1->isEnabled());
}

// The export asks only once the file is written: Yes puts it in place, No leaves no file
// and a file of that name as it was. While recording it exports the samples taken so far.
TEST_F(RecordWindow, ExportAsksBeforeItKeepsTheFile) {
  Settings("[RecordSet]\nCh0=0\n");
  auto form = Window();
  chosen = dir.filePath("live.qvr");
  form->NewClick();
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  Tick(*form, 4);  // none of them saved yet

  const QString target = dir.filePath("export.csv");
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("keep me");
  old.close();
  chosen = target;
  answer = QMessageBox::No;
  boxes.clear();
  form->ExportClick();
  EXPECT_EQ(boxes, QStringList({"Data export is complete, make sure to save?"}));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "keep me");
  old.close();

  answer = QMessageBox::Yes;
  form->ExportClick();
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = old.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 5) << "the header and the four samples taken";
  EXPECT_TRUE(lines[0].startsWith("Time,CH1:")) << lines[0].toStdString();
  EXPECT_TRUE(lines[4].trimmed().endsWith(",0,0,0,0,0")) << lines[4].toStdString();
  EXPECT_TRUE(lines[4].contains(",233,")) << lines[4].toStdString();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
      << "the record file and the export, nothing else";
}

// An export never replaces the record file it is made from: the one being recorded into
// (its saves would then go nowhere) or the one opened.
TEST_F(RecordWindow, ExportRefusesToReplaceItsOwnRecordFile) {
  Settings("[RecordSet]\nCh0=0\n");
  auto form = Window();
  const QString live = dir.filePath("live.qvr");
  chosen = live;
  form->NewClick();
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  Tick(*form, 3);
  form->TimerSaveTimer();
  const QByteArray recorded = [&] {
    QFile f(live);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_FALSE(recorded.isEmpty());
  const QString opened = dir.filePath("opened.qvr");
  ASSERT_TRUE(QFile::copy(live, opened));
  ASSERT_TRUE(QFile::link(live, dir.filePath("alias.qvr")));

  answer = QMessageBox::Yes;
  for (const QString& target : {live, dir.filePath("alias.qvr")}) {
    boxes.clear();
    chosen = target;
    form->ExportClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QString("Export to \"%1\" failed: ").arg(target)))
        << boxes[0].toStdString();
  }
  form->StopClick();
  chosen = opened;
  form->OpenClick();
  boxes.clear();
  form->ExportClick();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("Export to ")) << boxes[0].toStdString();

  for (const QString& path : {live, opened}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), recorded) << path.toStdString();
  }
}

// Until New or Open the chart draws no curves and leaves the status bar as the settings
// wrote it, whatever redraws it.
TEST_F(RecordWindow, BeforeAFileTheStatusBarKeepsItsTexts) {
  Settings("[RecordSet]\nSampingSetp=2\nSaveSetp=1\n");
  auto form = Window();
  // The chart's first drawing, shortly after the creation.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->ScrollBar1ChangeTimer->isActive(); }, 10000));
  form->resize(900, 700);
  QApplication::processEvents();
  form->MouseReadout(40);
  form->RangeButtonClick();
  form->ViewModeClick();
  const QStringList expected = {"Step: 3S", "Save time: 15S", "Start:", "End:", "Length:"};
  for (int panel = 0; panel < 5; ++panel) EXPECT_EQ(form->StatusText(panel), expected[panel]);

  form->ViewModeClick();
  chosen = dir.filePath("new.qvr");
  form->NewClick();
  EXPECT_EQ(form->StatusText(0), "Setp: 1S");
  EXPECT_EQ(form->StatusText(4), "Length: 0");
}

// The count rule: sample 0 is never drawn, so a file of 20 samples shows 19 points, and
// opening it again shows the same.
TEST_F(RecordWindow, AFileOfTwentySamplesShowsNineteenPoints) {
  auto form = Window();
  chosen = dir.filePath("twenty.qvr");
  form->NewClick();
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  Tick(*form, 20);
  form->TimerSaveTimer();
  form->StopClick();
  ASSERT_EQ(FileCount(chosen), std::make_pair(20, 1));
  EXPECT_EQ(form->StatusText(4), "Length: 19") << "the recording itself";
  for (int opening = 0; opening < 2; ++opening) {
    form->OpenClick();
    EXPECT_EQ(state.OpenedLastIndex, 19);
    EXPECT_EQ(form->StatusText(4), "Length: 19");
    EXPECT_TRUE(form->StatusText(2).startsWith("Start: "));
  }
}

// The dotted line follows the mouse over the chart and goes when the mouse leaves; later
// redraws do not bring it back.
TEST_F(RecordWindow, TheMouseLineGoesWhenTheMouseLeaves) {
  WaveBackground = Qt::black;
  ScaleColor = QColor(0, 128, 128);
  auto form = Window();
  chosen = dir.filePath("mouse.qvr");
  form->NewClick();
  const int x = 103;  // between two vertical grid lines
  auto linePixels = [&] {
    const QImage chart = form->Pic4->grab().toImage();
    int count = 0;
    for (int y = 0; y < chart.height(); ++y) {
      if (chart.pixelColor(x, y) == QColor(160, 160, 164)) ++count;
    }
    return count;
  };
  QMouseEvent move(QEvent::MouseMove, QPointF(x, 50), form->Pic4->mapToGlobal(QPointF(x, 50)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(form->Pic4, &move);
  EXPECT_GT(linePixels(), form->Pic4->height() / 4) << "a dotted line down the chart";

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form->Pic4, &leave);
  EXPECT_EQ(linePixels(), 0);
  SamplingMode = kSamplingContinuous;
  form->StartClick();
  Tick(*form, 2);
  form->GridTimerTimer();
  form->RedrawChart();
  EXPECT_EQ(linePixels(), 0) << "not drawn again by the ticks";
}

// The small aqua arrow at (32, 10) of the chart panel stands over the chart and lets the
// mouse through to it.
TEST_F(RecordWindow, TheArrowMarkStandsOverTheChart) {
  WaveBackground = Qt::black;
  auto form = Window();
  chosen = dir.filePath("arrow.qvr");
  form->NewClick();
  form->RedrawChart();
  EXPECT_EQ(form->Arrow->pos(), QPoint(32, 10));
  const QRect mark = form->Arrow->geometry();
  const QImage panel = form->Panel2->grab().toImage();
  EXPECT_EQ(panel.pixelColor(mark.center().x(), mark.top()), QColor(0, 255, 255));
  EXPECT_EQ(panel.pixelColor(mark.center().x(), mark.bottom()), QColor(0, 255, 255))
      << "the tip, pointing down";
  EXPECT_NE(panel.pixelColor(mark.left(), mark.bottom()), QColor(0, 255, 255));
  EXPECT_EQ(form->Panel2->childAt(mark.center()), form->Pic4);
  form->resize(700, 500);
  QApplication::processEvents();
  EXPECT_EQ(form->Arrow->pos(), QPoint(32, 10)) << "fixed, whatever the size";
}

// A missing marker picture stops the creation before the settings are read: the
// recording then samples parameter 0 at the designed step of one second.
TEST_F(RecordWindow, AMissingMarkerKeepsTheDesignedStep) {
  Settings("[RecordSet]\nCh0=36\nSampingSetp=4\nSaveSetp=0\n");
  QTemporaryDir penData;
  const QDir shipped(DataFile("PenData"));
  for (const QString& name : shipped.entryList({"*.dat"}, QDir::Files)) {
    if (name == "red.dat") continue;
    ASSERT_TRUE(QFile::copy(shipped.filePath(name), penData.filePath(name)));
  }
  TRecordForm form(nullptr, state, MeasurementData);
  form.PenData = penData.path();
  EXPECT_THROW(form.FormCreate(), AppError);
  EXPECT_EQ(form.Names[0]->text(), QString::fromUtf8("电压 ")) << "the designed caption";
  chosen = dir.filePath("missing.qvr");
  form.NewClick();
  SamplingMode = kSamplingContinuous;
  MeasurementData.Set.Channel[0].VoltageTrms = 231.0f;
  form.StartClick();
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 1000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.SampleCount >= 1; }, 20000));
  form.StopClick();
  EXPECT_EQ(state.Live.Values[0][0], 231.0f) << "parameter 0 on every channel";
}

TEST_F(RecordWindow, TheRangeButtonCyclesTheModes) {
  auto form = Window();
  const char* texts[3] = {"Display: positive and negative values show",
                          "Display: Show only negative", "Display: Show only positive"};
  for (int i = 0; i < 3; ++i) {
    form->RangeButtonClick();
    EXPECT_EQ(form->Chart().RangeMode, (i + 1) % 3);
    EXPECT_EQ(form->StatusText(6), texts[i]);
  }
}

}  // namespace
