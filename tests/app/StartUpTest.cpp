/*
 * Tests start-up through CreateApplicationWindows, and parsing of program options and of the file
 * named on the command line. The fixture records message box texts and answers Ok. It points the
 * config and port folders at an empty temporary folder, so the port scan finds no port. Before
 * each run it resets the command-line globals and fills MeasurementData with a byte pattern, so
 * any value checked afterwards must have been set by start-up. One test starts the built program
 * as a separate process to check its usage output.
 */
#include "app/StartUp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "app/TMainForm.h"
#include "config/TCalibrateForm.h"
#include "model/MeasurementModel.h"
#include "platform/CommandLine.h"
#include "platform/ui/MessageBox.h"

namespace {

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes << r.text;
      return QMessageBox::Ok;
    });
    qputenv("RXM5620_CONFIG_DIR", configDir.path().toLocal8Bit());
    // The port folder is the empty config folder, so no port at all is found.
    qputenv("RXM5620_PORT_DIR", configDir.path().toLocal8Bit());  // no ports at all
    ResetCommandLineState();
    // A fill pattern rather than zeros, so a field start-up leaves alone cannot pass a check by
    // chance.
    std::memset(&MeasurementData, 0xCC, sizeof MeasurementData);
  }
  void TearDown() override {
    SetMessageBoxHandler(previous_);
    qunsetenv("RXM5620_CONFIG_DIR");
    qunsetenv("RXM5620_PORT_DIR");
  }

  // Copies the known reading under the given name so the same content can be offered with
  // different endings; the copy's result is not checked.
  QString CopyFixture(const QString& name) {
    const QString path = dir.filePath(name);
    QFile::copy(RXM_FIXTURES_DIR "/known-reading.qvm", path);
    return path;
  }

  QTemporaryDir dir;
  QTemporaryDir configDir;
  QStringList boxes;

 private:
  MessageBoxHandler previous_;
};

TEST_F(StartUp, WithoutArgumentsTheReadingIsClearedAndNothingIsOpened) {
  ApplicationWindows windows = CreateApplicationWindows({"/opt/rxm5620/rxm5620"});
  // These fields hold these values only if start-up cleared the record, replacing the fill
  // pattern.
  EXPECT_EQ(MeasurementData.Set.Channel[0].Wiring, 3);
  EXPECT_EQ(MeasurementData.Set.Channel[2].WaveSampleCount, 512);
  EXPECT_EQ(MeasurementData.Set.Channel[0].VoltageTrms, 0.0f);
  EXPECT_EQ(StartedWithFile, 0);
  EXPECT_TRUE(CommandLineFile.isEmpty());
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("Did not find the default communication port!"));
  EXPECT_EQ(windows.main->StatusBar->PanelText(0), "Connection fails");
  EXPECT_FALSE(windows.main->SeSkinSpeedButton7->isEnabled());
  EXPECT_FALSE(windows.main->MOpenTimer->isActive());
  // Start-up creates the main window but leaves showing it to the caller.
  EXPECT_FALSE(windows.main->isVisible());
  EXPECT_NE(windows.others.inputNetSet, nullptr) << "every window exists after start-up";
}

TEST_F(StartUp, CommandLineEndingsDecideWhatIsOpened) {
  struct EndingCase {
    const char* name;
    bool opensReading;
    bool armsRecordTimer;
  };
  // Only all-lower, all-upper or capitalised endings match: "qVm" and "qvR" open nothing, so
  // matching is not fully case-insensitive.
  const EndingCase cases[] = {
      {"reading.qvm", true, false},  {"READING.QVM", true, false}, {"Reading.Qvm", true, false},
      {"reading.qVm", false, false}, {"trend.qvr", false, true},   {"TREND.QVR", false, true},
      {"trend.Qvr", false, true},    {"trend.qvR", false, false},  {"notes.txt", false, false},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(&MeasurementData, 0xCC, sizeof MeasurementData);
    ResetCommandLineState();
    const QString path = CopyFixture(c.name);
    ApplicationWindows windows = CreateApplicationWindows({"/opt/rxm5620/rxm5620", path});
    // StartedWithFile is 0 after start-up even when a file was given.
    EXPECT_EQ(StartedWithFile, 0) << "set by the argument, read and cleared by the port scan";
    EXPECT_EQ(CommandLineFile, path);
    // A reading counts as opened when the record's date-time text equals the one stored in the
    // known reading; the fill pattern never matches it.
    const bool opened = QByteArray(MeasurementData.DateTimeText, 19) == "2026-12-10 09:30:15";
    EXPECT_EQ(opened, c.opensReading);
    EXPECT_EQ(windows.main->MOpenTimer->isActive(), c.armsRecordTimer);
    // The timer's interval is 1000 ms in every case, whether it was armed or not.
    EXPECT_EQ(windows.main->MOpenTimer->interval(), 1000);
  }
  EXPECT_TRUE(boxes.isEmpty()) << "an argument suppresses the no-port message";
}

// A 100-byte file is reported once, the cleared record stays, and start-up still creates every
// window.
TEST_F(StartUp, AnUnreadableCommandLineFileIsReportedAndStartUpGoesOn) {
  QFile short_(dir.filePath("short.qvm"));
  ASSERT_TRUE(short_.open(QIODevice::WriteOnly));
  short_.write(QByteArray(100, 'x'));
  short_.close();
  ApplicationWindows windows =
      CreateApplicationWindows({"/opt/rxm5620/rxm5620", dir.filePath("short.qvm")});
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("Read beyond end of file"));
  EXPECT_EQ(MeasurementData.Set.Channel[0].Wiring, 3) << "the cleared reading stays";
  EXPECT_NE(windows.others.inputNetSet, nullptr);
}

// --service shows the hidden calibration entry and its separator; the file named beside it
// is opened as without it, and the option alone names no file.
TEST_F(StartUp, TheServiceOptionShowsTheCalibrationEntry) {
  const QString reading = CopyFixture("reading.qvm");
  struct ServiceCase {
    QStringList arguments;
    bool shown;
    bool opensReading;
  };
  // "--" ends option parsing, so the "--service" after it is taken as a file name: no entry shown,
  // nothing opened, and no port message because a file is named.
  const ServiceCase cases[] = {
      {{}, false, false},
      {{"--service"}, true, false},
      {{"--service", reading}, true, true},
      {{reading, "--service"}, true, true},
      {{reading}, false, true},
      {{"--", "--service"}, false, false},
  };
  for (const ServiceCase& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    std::memset(&MeasurementData, 0xCC, sizeof MeasurementData);
    ResetCommandLineState();
    boxes.clear();
    ApplicationWindows windows =
        CreateApplicationWindows(QStringList{"/opt/rxm5620/rxm5620"} + c.arguments);
    TMainForm& main = *windows.main;
    EXPECT_EQ(main.N10->isVisible(), c.shown);
    EXPECT_EQ(main.N9->isVisible(), c.shown);
    const bool opened = QByteArray(MeasurementData.DateTimeText, 19) == "2026-12-10 09:30:15";
    EXPECT_EQ(opened, c.opensReading);
    // Without a file named, a failed port scan says so.
    const bool namesNothing = c.arguments.isEmpty() || c.arguments == QStringList{"--service"};
    // Only runs that name no file expect the single no-port message.
    EXPECT_EQ(boxes.size(), namesNothing ? 1 : 0);
    if (c.shown) {
      // The entry must open the calibration window, which is hidden again so the next case begins
      // with it closed.
      main.N10->trigger();
      EXPECT_TRUE(windows.others.calibrate->isVisible());
      windows.others.calibrate->hide();
    }
  }
}

TEST(ProgramOptions, TakesOutOnlyItsOwnWords) {
  struct OptionCase {
    QStringList arguments;
    bool service;
    bool help;
    QStringList rest;
  };
  // Only the exact words "--service", "-h" and "--help" are removed; a word that merely begins
  // like an option stays, as does every word after "--". The program path stays first.
  const OptionCase cases[] = {
      {{"/p/rxm5620"}, false, false, {"/p/rxm5620"}},
      {{"/p/rxm5620", "--service"}, true, false, {"/p/rxm5620"}},
      {{"/p/rxm5620", "a.qvm", "--service"}, true, false, {"/p/rxm5620", "a.qvm"}},
      {{"/p/rxm5620", "-h"}, false, true, {"/p/rxm5620"}},
      {{"/p/rxm5620", "--help", "a.qvm"}, false, true, {"/p/rxm5620", "a.qvm"}},
      {{"/p/rxm5620", "--servicemen.qvm"}, false, false, {"/p/rxm5620", "--servicemen.qvm"}},
      {{"/p/rxm5620", "-x.qvr"}, false, false, {"/p/rxm5620", "-x.qvr"}},
      {{"/p/rxm5620", "--", "--service"}, false, false, {"/p/rxm5620", "--service"}},
      {{"/p/rxm5620", "my", "reading.qvm"}, false, false, {"/p/rxm5620", "my", "reading.qvm"}},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ProgramOptions options = ParseProgramOptions(c.arguments);
    EXPECT_EQ(options.Service, c.service);
    EXPECT_EQ(options.Help, c.help);
    EXPECT_EQ(options.Arguments, c.rest);
  }
}

// The program itself prints its usage, without a window, and ends.
TEST(ProgramOptions, HelpNamesTheServiceOption) {
  // The program is expected in the same folder as the test binary.
  QProcess program;
  program.setProgram(QCoreApplication::applicationDirPath() + "/rxm5620");
  program.setArguments({"--help"});
  program.start();
  // Waits up to 60 seconds; the output must then equal ProgramUsage exactly.
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
  EXPECT_EQ(out, ProgramUsage());
  EXPECT_TRUE(out.contains("--service")) << out.toStdString();
}

TEST(CommandLineFileFrom, JoinsTrimsAndUnquotes) {
  struct LineCase {
    QStringList arguments;
    QString file;
  };
  // Arguments after the program path are joined with single spaces, trimmed of surrounding
  // whitespace and stripped of enclosing double quotes; with only the program path the name is
  // empty.
  const LineCase cases[] = {
      {{"/p/rxm5620", "/data/a.qvm"}, "/data/a.qvm"},
      {{"/p/rxm5620", "/data/my", "reading.qvm"}, "/data/my reading.qvm"},
      {{"/p/rxm5620", "  /data/a.qvm\t"}, "/data/a.qvm"},
      {{"/p/rxm5620", "\"/data/a b.qvm\""}, "/data/a b.qvm"},
      {{"/p/rxm5620"}, ""},
  };
  for (const LineCase& c : cases) EXPECT_EQ(CommandLineFileFrom(c.arguments), c.file);
}

}  // namespace
