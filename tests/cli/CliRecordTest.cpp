// The batch tool's recordings: a real process against the simulated instrument, with the
// output checked before the port, the readings stopping and coming back, an unplug and
// SIGTERM.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "cli/CliFixture.h"
#include "record/RecordFile.h"

namespace {

TEST_F(Cli, RecordTakesSamplesForTheDurationAndSavesThem) {
  StartSimulator(6);
  const Outcome run =
      RunCli({"record", "--port", "COM6", "--baud", "115200", "--params", "0,15,29,36,99,114",
              "--step", "0", "--save", "0", "--duration", "4s", "--out", Path("trend.qvr")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("samples,")) << run.err.toStdString();

  const auto read = ReadBack(Path("trend.qvr"));
  const OpenedRecording& opened = read->opened;
  const auto& values = read->values;
  const auto& times = read->times;
  EXPECT_EQ(opened.Records, 1);
  EXPECT_GE(opened.Count, 1);
  EXPECT_LE(opened.Count, 5);
  const uint8_t expected[kRecordChannels] = {0, 15, 29, 36, 99, 114};
  EXPECT_EQ(std::memcmp(opened.Parameters, expected, sizeof expected), 0);
  EXPECT_NEAR(values[0][0], 230.0f, 10.0f);  // CH1 voltage
  EXPECT_GT(times[0], 40000.0);
}

struct OutputCase {
  const char* out;  // in the temporary folder
  QString why;      // after "rxm5620-cli: <out>: cannot create the file: "
  bool asRoot;      // whether root, who writes anywhere, is refused too
};

// The output is checked before the port: COM9 has no device, so a check after opening the
// port would fail with the port's line instead.
TEST_F(Cli, RecordRefusesAnOutputItCannotCreateBeforeOpeningThePort) {
  WriteBytes(Path("plain"), "a file, not a folder");
  ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("locked"));
  ASSERT_EQ(::chmod(QFile::encodeName(Path("locked")).constData(), 0555), 0);
  WriteBytes(Path("kept.qvr"), "old");
  ASSERT_EQ(::chmod(QFile::encodeName(Path("kept.qvr")).constData(), 0444), 0);
  const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
  const QStringList made = Entries(dir.path());

  const OutputCase cases[] = {
      {"missing/r.qvr", "the folder " + Path("missing") + " does not exist", true},
      {"plain/r.qvr", Path("plain") + " is not a folder", true},
      {"sub", "it is a folder", true},
      {"locked/r.qvr", "the folder " + Path("locked") + " is not writable: " + denied, false},
      {"kept.qvr", "the file may not be replaced: " + denied, false},
  };
  for (const OutputCase& c : cases) {
    if (!c.asRoot && ::geteuid() == 0) continue;
    const Outcome run =
        RunCli({"record", "--port", "COM9", "--params", "0,1,2,3,4,5", "--step", "0", "--save", "0",
                "--duration", "5", "--timeout", "60", "--out", Path(c.out)});
    EXPECT_EQ(run.code, 1) << c.out;
    EXPECT_EQ(run.err.toStdString(), QString("rxm5620-cli: %1: cannot create the file: %2\n")
                                         .arg(Path(c.out), c.why)
                                         .toStdString());
  }
  EXPECT_EQ(Entries(dir.path()), made);
  EXPECT_TRUE(Entries(Path("sub")).isEmpty());
  EXPECT_TRUE(Entries(Path("locked")).isEmpty());
  EXPECT_EQ(Contents(Path("kept.qvr")), "old");
  ::chmod(QFile::encodeName(Path("locked")).constData(), 0755);  // so that the folder goes
}

// With --rotate the later files' names are checked before the port too: a file there would
// end the recording when its turn came, or be taken for one of its parts.
TEST_F(Cli, RecordRotateRefusesLaterFilesThatAreThereBeforeOpeningThePort) {
  WriteBytes(Path("bench-2.qvr"), "an earlier recording");
  WriteBytes(Path("bench-4.qvr"), "another");
  const QStringList made = Entries(dir.path());
  const Outcome run =
      RunCli({"record", "--port", "COM9", "--params", "0,1,2,3,4,5", "--step", "0", "--save", "0",
              "--duration", "5", "--timeout", "60", "--rotate", "--out", Path("bench.qvr")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.toStdString(),
            QString("rxm5620-cli: %1, %2 is there already; --rotate would go on in it. Move it "
                    "away or record under another name\n")
                .arg(Path("bench-2.qvr"), Path("bench-4.qvr"))
                .toStdString());
  EXPECT_EQ(Entries(dir.path()), made);
  EXPECT_EQ(Contents(Path("bench-2.qvr")), "an earlier recording");
}

TEST_F(Cli, ARecordingSaysWhenTheReadingsStop) {
  StartSimulator(9);
  QProcess process;
  Start(process, {"record", "--port", "COM9", "--baud", "115200", "--params", "0,1,2,3,4,5",
                  "--step", "0", "--save", "0", "--duration", "1h", "--out", Path("gap.qvr")});
  QByteArray err;
  auto waitFor = [&](const char* text) { return WaitForError(process, err, text); };
  ASSERT_TRUE(waitFor(" samples, ")) << err.toStdString();  // the first save, 10 s in
  ::kill(static_cast<pid_t>(sim.processId()), SIGSTOP);     // the instrument goes quiet
  ASSERT_TRUE(waitFor("COM9: no reading since the last save")) << err.toStdString();
  ::kill(static_cast<pid_t>(sim.processId()), SIGCONT);
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0);
}

// An unplugged and replugged instrument: the recording goes on, says when the port went
// away and came back, and keeps saving readings from after it.
TEST_F(Cli, ARecordingComesBackAfterTheInstrumentIsUnpluggedAndPluggedIn) {
  // Unplugged for longer than two save periods, so that one whole period has no reading.
  StartSimulator(7, {"--faults", "vanish=45s:21s"});
  QProcess process;
  Start(process, {"record", "--port", "COM7", "--baud", "115200", "--params", "0,1,2,3,4,5",
                  "--step", "0", "--save", "0", "--duration", "1h", "--out", Path("replug.qvr")});
  QByteArray err;
  auto waitFor = [&](const QByteArray& text, qsizetype from = 0) {
    return WaitForError(process, err, text, from);
  };
  ASSERT_TRUE(waitFor("COM7: the port went away")) << err.toStdString();
  ASSERT_TRUE(waitFor("COM7: the port is back")) << err.toStdString();
  ASSERT_TRUE(waitFor("COM7: readings come again", err.indexOf("COM7: the port is back")))
      << err.toStdString();
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
}

TEST_F(Cli, RecordEndsOnSigtermWithAFinalSave) {
  StartSimulator(8);
  QProcess process;
  Start(process, {"record", "--port", "COM8", "--baud", "115200", "--params", "0,1,2,3,4,5",
                  "--step", "0", "--save", "0", "--duration", "1h", "--out", Path("long.qvr")});
  // The first save, 10 s in, tells how many samples it wrote.
  QByteArray err;
  ASSERT_TRUE(WaitForError(process, err, " samples, ")) << err.toStdString();
  ASSERT_TRUE(QFile::exists(Path("long.qvr")));
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(30000));
  err += process.readAllStandardError();
  EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
  EXPECT_TRUE(err.contains("stopped by a signal")) << err.toStdString();
  QFile file(Path("long.qvr"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_EQ(bytes.size(), kRecordBlockSize);
  int32_t count = 0;
  std::memcpy(&count, bytes.constData() + offsetof(RecordBlockData, Count), sizeof count);
  EXPECT_GE(count, 1);
}

}  // namespace
