// The batch tool as a script runs it: a real process, real files, and the simulated
// instrument over a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "cli/CliFixture.h"
#include "files/MeasurementFile.h"
#include "model/MeasurementModel.h"
#include "record/RecordFile.h"
#include "record/RecordParameters.h"
#include "support/PtyPair.h"

namespace {

QStringList DataLines(const QString& text) {
  return text.split('\n', Qt::SkipEmptyParts);
}

// The expected caption of every channel-page value of the known reading, per channel, in
// the fixture's order of fields.
std::vector<QStringList> KnownCaptions() {
  // Reads the fixture TSV, skipping empty lines and lines that start with '#', and keeps only rows
  // of exactly four tab-separated cells. Cell 1 is the 1-based channel number and cell 3 the
  // caption, so a row "x\t2\ty\tcap" appends "cap" to captions[1].
  QFile file(QStringLiteral(RXM_FIXTURES_DIR "/known-reading.labels.tsv"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  // One list per channel, filled in the file's order, because the test compares the captions in
  // order and not as sets.
  std::vector<QStringList> captions(3);
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList cells = QString::fromUtf8(line).split('\t');
    if (cells.size() == 4) captions[cells[1].toInt() - 1] << cells[3];
  }
  return captions;
}

// Checks every line of the show output: each channel's captions must match the fixture's, in the
// fixture's order.
TEST_F(Cli, ShowPrintsEveryCaptionOfTheKnownReading) {
  const Outcome run = RunCli({"show", kKnownReading});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
  const QStringList lines = DataLines(run.out);
  const std::vector<QStringList> known = KnownCaptions();
  int compared = 0;
  // For each channel this collects column 4 of every "Channel N" line in output order. Lines from
  // other pages are still checked to have four cells.
  for (int c = 0; c < 3; ++c) {
    QStringList shown;
    for (const QString& line : lines) {
      const QStringList cells = line.split('\t');
      ASSERT_EQ(cells.size(), 4) << line.toStdString();
      if (cells[0] == QString("Channel %1").arg(c + 1)) shown << cells[3];
    }
    EXPECT_EQ(shown, known[c]) << "channel " << c + 1;
    compared += static_cast<int>(known[c].size());
  }
  // The three lists must total 114 (3 × 38). Without this, an empty or cut TSV together with
  // output that has no channel lines would give equal empty lists, and the comparisons above would
  // pass.
  EXPECT_EQ(compared, 114);
  EXPECT_TRUE(lines.contains("Channel 1\tVoltage\tTRMS\t230.45 V"));
  // These expected values come from the fixture at zero-based positions 28 and 35, so each check
  // ties a field's place in the list to the printed line.
  EXPECT_TRUE(lines.contains("Channel 2\tCurrent\tK-Factor\t" + known[1][28]));
  EXPECT_TRUE(lines.contains("Channel 3\tComprehensive\tKWH\t" + known[2][35]));
  // The three-phase page in four-wire mode: every box, the unbalance values included.
  EXPECT_EQ(lines.filter(QRegularExpression("^Three-phase Analysis\t")).size(), 42);
  EXPECT_TRUE(lines.contains("Three-phase Analysis\tComprehensive\tU1\t230.45 V"));
  EXPECT_TRUE(lines.filter(QRegularExpression("^Three-phase Analysis\tUnbalance\t"))
                  .filter("NSF")
                  .isEmpty());
}

TEST_F(Cli, ShowJsonHoldsTheRawNumbersAndNullForNaN) {
  MeasurementRecord record{};
  ReadMeasurementFile(kKnownReading, record);
  // A NaN float and an infinite double are written into a copy of the known reading. JSON has no
  // text for either, so both must come out as null.
  record.Set.Channel[1].Impedance = std::numeric_limits<float>::quiet_NaN();
  record.Set.ThreePhase.EnergyKvah = std::numeric_limits<double>::infinity();
  const QString copy = Path("nan.qvm");
  WriteMeasurementFile(copy, record);

  const Outcome run = RunCli({"show", "--json", copy});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8()).object();
  EXPECT_EQ(root["date"].toString(), "2026-12-10 09:30:15");
  EXPECT_EQ(root["wiring"].toInt(), 3);
  const QJsonArray channels = root["channels"].toArray();
  ASSERT_EQ(channels.size(), 3);
  // This is an exact comparison. A float widened straight to double would carry extra digits, so
  // the JSON must hold the shortest decimal that reads back as the same float.
  EXPECT_EQ(channels[0].toObject()["VoltageTrms"].toDouble(), 230.4567);  // no float noise
  // Channel 3 is compared after narrowing back to float, so any text that round-trips to the
  // stored float passes.
  EXPECT_EQ(static_cast<float>(channels[2].toObject()["VoltageTrms"].toDouble()),
            record.Set.Channel[2].VoltageTrms);
  const double kwh = record.Set.Channel[0].EnergyKwh;
  EXPECT_EQ(channels[0].toObject()["EnergyKwh"].toDouble(), kwh);
  EXPECT_TRUE(channels[1].toObject()["Impedance"].isNull());
  // Each channel object has 38 fields, the same count as the 38 table lines per channel checked at
  // the read test.
  EXPECT_EQ(channels[0].toObject().size(), 38);
  const QJsonObject threePhase = root["three_phase"].toObject();
  EXPECT_EQ(static_cast<float>(threePhase["LineVoltageAB"].toDouble()),
            record.Set.ThreePhase.LineVoltageAB);
  EXPECT_TRUE(threePhase["EnergyKvah"].isNull());
  // The three-phase object holds its own fields only. A per-channel key such as VoltageTrms must
  // not appear in it.
  EXPECT_FALSE(threePhase.contains("VoltageTrms"));
}

struct UsageCase {
  QStringList arguments;
  const char* mention;  // a part of the one line on stderr
};

TEST_F(Cli, BadUsageExitsWithTwoAndSaysWhatIsWrong) {
  // Every case must exit with 2, print nothing on stdout and name the fault on stderr. For
  // --params, five values are refused, and so is a list of six that includes 115.
  const UsageCase cases[] = {
      {{}, "Usage: rxm5620-cli COMMAND"},
      {{"fetch"}, "unknown command \"fetch\""},
      {{"show", "--colour", kKnownReading}, "Unknown option 'colour'"},
      {{"show"}, "FILE.qvm is missing"},
      {{"read"}, "--port is required"},
      {{"read", "--port", "LPT1"}, "--port: \"LPT1\""},
      {{"read", "--port", "COM256"}, "--port: \"COM256\""},
      {{"read", "--port", "COM3", "--baud", "12345"}, "--baud: \"12345\""},
      {{"read", "--port", "COM3", "--address", "0"}, "--address: \"0\""},
      {{"read", "--port", "COM3", "--timeout", "soon"}, "--timeout: \"soon\""},
      {{"read", "--port"}, "Missing value after '--port'"},
      {{"export", kKnownRecord}, "give one of --xlsx"},
      {{"export", kKnownRecord, "--csv", "a.csv", "--xlsx", "a.xlsx"}, "give one of --xlsx"},
      {{"record", "--port", "COM3", "--params", "0,1,2,3,4", "--step", "0", "--save", "0",
        "--duration", "5", "--out", "r.qvr"},
       "--params: \"0,1,2,3,4\""},
      {{"record", "--port", "COM3", "--params", "0,1,2,3,4,115", "--step", "0", "--save", "0",
        "--duration", "5", "--out", "r.qvr"},
       "--params"},
      {{"record", "--port", "COM3", "--params", "0,1,2,3,4,5", "--step", "12", "--save", "0",
        "--duration", "5", "--out", "r.qvr"},
       "--step: \"12\""},
      {{"record", "--port", "COM3", "--params", "0,1,2,3,4,5", "--step", "0", "--save", "6",
        "--duration", "5", "--out", "r.qvr"},
       "--save: \"6\""},
      {{"record", "--port", "COM3", "--params", "0,1,2,3,4,5", "--step", "0", "--save", "0",
        "--duration", "10x", "--out", "r.qvr"},
       "--duration: \"10x\""},
      {{"record", "--port", "COM3", "--params", "0,1,2,3,4,5", "--step", "0", "--save", "0",
        "--duration", "5"},
       "--out is required"},
  };
  for (const UsageCase& c : cases) {
    const Outcome run = RunCli(c.arguments);
    EXPECT_EQ(run.code, 2) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.mention))
        << c.arguments.join(' ').toStdString() << ": " << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
  // No record output may be created by any of the refused record commands.
  EXPECT_FALSE(QFile::exists("r.qvr"));
}

TEST_F(Cli, HelpOfTheToolAndOfEachCommand) {
  const Outcome tool = RunCli({"--help"});
  EXPECT_EQ(tool.code, 0);
  for (const char* command : {"read", "show", "report", "export", "record"}) {
    // The tool's help lists each command indented by two spaces. Each command's own --help must
    // begin with its usage line.
    EXPECT_TRUE(tool.out.contains(QString("  ") + command)) << command;
    const Outcome help = RunCli({command, "--help"});
    EXPECT_EQ(help.code, 0) << command;
    EXPECT_TRUE(help.out.startsWith(QString("Usage: rxm5620-cli ") + command))
        << help.out.toStdString();
  }
}

TEST_F(Cli, MalformedInputFilesFailWithOneAndLeaveNoOutput) {
  QFile shortFile(Path("short.qvm"));
  ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
  // A 100-byte .qvm and a 1000-byte .qvr of filler bytes serve as malformed inputs.
  shortFile.write(QByteArray(100, '\x01'));
  shortFile.close();
  QFile noRecord(Path("empty.qvr"));
  ASSERT_TRUE(noRecord.open(QIODevice::WriteOnly));
  noRecord.write(QByteArray(1000, '\x02'));
  noRecord.close();

  const Outcome show = RunCli({"show", Path("short.qvm")});
  EXPECT_EQ(show.code, 1);
  EXPECT_TRUE(show.err.startsWith("rxm5620-cli: " + Path("short.qvm") + ": "))
      << show.err.toStdString();
  // The failure is one line on stderr, prefixed by the tool's name and the input path.
  EXPECT_EQ(show.err.count('\n'), 1);
  EXPECT_TRUE(show.out.isEmpty());

  const Outcome missing = RunCli({"show", Path("absent.qvm")});
  EXPECT_EQ(missing.code, 1);

  const Outcome exported = RunCli({"export", Path("empty.qvr"), "--csv", Path("out.csv")});
  EXPECT_EQ(exported.code, 1);
  EXPECT_TRUE(exported.err.contains("not a record file")) << exported.err.toStdString();
  // The directory must hold only the two inputs: neither the failed export nor any partial CSV may
  // remain.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"empty.qvr", "short.qvm"}));
}

struct BadInputCase {
  QStringList arguments;  // "IN" stands for the input's path, "OUT" for an output's
  const char* input;      // a file made below
  const char* why;        // after "rxm5620-cli: <input>: "
};

// A reading is exactly 8386 bytes, and a recording is never taken for one, whatever its name.
TEST_F(Cli, AFileThatIsNoReadingIsRefusedWithOneLine) {
  const QByteArray reading = Contents(kKnownReading);
  const QByteArray recording = Contents(kKnownRecord);
  // The reading must be exactly 8386 bytes and the recording larger than 32016. This keeps both
  // size-based cases and the content-based recording cases meaningful.
  ASSERT_EQ(reading.size(), 8386);
  ASSERT_GT(recording.size(), 32016);
  WriteBytes(Path("empty.qvm"), {});
  WriteBytes(Path("short.qvm"), reading.left(8385));
  WriteBytes(Path("long.qvm"), reading + '\0');
  WriteBytes(Path("trend.qvr"), recording);
  WriteBytes(Path("trend.qvm"), recording);           // a recording by its content
  WriteBytes(Path("cut.QVR"), recording.left(8386));  // a recording by its name
  // The listing is taken before any run and compared at the end, so no case may leave out.pdf or
  // any other file behind.
  const QStringList made = Entries(dir.path());

  const char* const kRecording =
      "a record file, not a measurement file: use export, or report with a .qvr name, for a "
      "recording";
  // Wrong sizes are reported with their byte count: 0, 8385, 8387. cut.QVR is exactly a reading's
  // size, yet it is refused as a recording by its upper-case extension, so the name decides over
  // the size.
  const BadInputCase cases[] = {
      {{"show", "IN"},
       "empty.qvm",
       "not a measurement file: 0 bytes, where a measurement file has exactly 8386"},
      {{"show", "IN"},
       "short.qvm",
       "not a measurement file: 8385 bytes, where a measurement file has exactly 8386"},
      {{"show", "--json", "IN"},
       "long.qvm",
       "not a measurement file: 8387 bytes, where a measurement file has exactly 8386"},
      {{"show", "IN"}, "trend.qvr", kRecording},
      {{"show", "--json", "IN"}, "trend.qvm", kRecording},
      {{"show", "IN"}, "cut.QVR", kRecording},
      {{"report", "IN", "--pdf", "OUT"}, "trend.qvm", kRecording},
      {{"report", "IN", "--pdf", "OUT", "--pages", "1"},
       "long.qvm",
       "not a measurement file: 8387 bytes, where a measurement file has exactly 8386"},
  };
  for (const BadInputCase& c : cases) {
    QStringList arguments = c.arguments;
    // The regex is anchored, so only an argument that is wholly "IN" or "OUT" is replaced with a
    // path.
    arguments.replaceInStrings(QRegularExpression("^IN$"), Path(c.input));
    arguments.replaceInStrings(QRegularExpression("^OUT$"), Path("out.pdf"));
    const Outcome run = RunCli(arguments);
    const std::string what = arguments.join(' ').toStdString();
    EXPECT_EQ(run.code, 1) << what;
    // The whole of stderr is compared, trailing newline included, so it must be one line and
    // nothing else.
    EXPECT_EQ(run.err.toStdString(),
              QString("rxm5620-cli: %1: %2\n").arg(Path(c.input), c.why).toStdString())
        << what;
    EXPECT_TRUE(run.out.isEmpty()) << what;
  }
  EXPECT_EQ(Entries(dir.path()), made);
}

TEST_F(Cli, ExportCsvOfTheKnownRecordingRoundTripsToItsBuffers) {
  const Outcome run = RunCli({"export", kKnownRecord, "--csv", Path("known.csv")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();

  // What opening the file gives, read by the record file module itself.
  const auto read = ReadBack(kKnownRecord);
  // Reading the record back through the record file module gives the reference values, independent
  // of the tool's CSV code.
  const OpenedRecording& opened = read->opened;
  const auto& values = read->values;
  ASSERT_EQ(opened.Count, 1500);

  QFile csv(Path("known.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
  // The CSV has one header row plus one row per sample; the input is trimmed first, so a final
  // newline does not add an empty row.
  ASSERT_EQ(lines.size(), 1 + 1500);
  EXPECT_TRUE(lines[0].startsWith("Time,CH1:CH1 Voltage trms,")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].trimmed().endsWith("CH6:PCUR")) << lines[0].toStdString();
  // The samples checked are the two ends and both sides of sample 1000.
  for (int i : {0, 1, 999, 1000, 1499}) {
    const QList<QByteArray> cells = lines[1 + i].trimmed().split(',');
    ASSERT_EQ(cells.size(), 1 + kRecordChannels) << lines[1 + i].toStdString();
    for (int c = 0; c < kRecordChannels; ++c)
      EXPECT_EQ(cells[1 + c].toFloat(), values[c][i]) << "sample " << i << " channel " << c;
  }
}

QString PdfText(const QString& pdf) {
  QProcess process;
  // "-layout" keeps the page positions and "-" sends the text to stdout. The wait is an EXPECT, so
  // on a timeout whatever was read is still returned.
  process.start("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(process.waitForFinished(60000));
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(Cli, ReportDrawsTheChosenPagesOfAReadingOrTheRecordPage) {
  QFile info(Path("info.ini"));
  ASSERT_TRUE(info.open(QIODevice::WriteOnly));
  info.write("[PrintInfo]\nProjectName=Bench 17\ntemperature=21\nunits=1\n");
  info.close();
  const Outcome run = RunCli({"report", kKnownReading, "--pdf", Path("r.pdf"), "--pages", "4,2",
                              "--info", Path("info.ini")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QString text = PdfText(Path("r.pdf"));
  EXPECT_TRUE(text.contains("Power Analysis Report"));
  // Pages are given as "4,2" and must be drawn in that order: page 4's heading comes before page
  // 2's, and page 1 is absent.
  EXPECT_TRUE(text.indexOf("Three-phase analysis /Page 4") < text.indexOf("Channel 2 /Page 2"));
  EXPECT_FALSE(text.contains("Channel 1 /Page 1"));
  EXPECT_TRUE(text.contains("253.5 V")) << text.toStdString();  // channel 2's TRMS, 2 decimals
  // The label and value are joined by a full-width colon, written in UTF-8 here.
  EXPECT_TRUE(text.contains(QString::fromUtf8("Project Name：Bench 17")));
  EXPECT_TRUE(text.contains(QString::fromUtf8("Temperature：21℃")));

  const Outcome record = RunCli({"report", kKnownRecord, "--pdf", Path("record.pdf")});
  ASSERT_EQ(record.code, 0) << record.err.toStdString();
  const QString page = PdfText(Path("record.pdf"));
  EXPECT_TRUE(page.contains("Record Report"));
  EXPECT_TRUE(page.contains("CHa: CH1 Voltage trms"));
  EXPECT_TRUE(page.contains("CHf: PCUR"));

  // A file that is not a reading, or information that is not sound: exit 1, no PDF.
  QFile bad(Path("bad.qvm"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("short");
  bad.close();
  EXPECT_EQ(RunCli({"report", Path("bad.qvm"), "--pdf", Path("bad.pdf")}).code, 1);
  ASSERT_TRUE(info.open(QIODevice::WriteOnly));
  // A non-integer units value makes the information file unsound. The run must fail with 1, name
  // the value, and write no PDF.
  info.write("[PrintInfo]\nunits=warm\n");
  info.close();
  const Outcome units =
      RunCli({"report", kKnownReading, "--pdf", Path("bad.pdf"), "--info", Path("info.ini")});
  EXPECT_EQ(units.code, 1);
  EXPECT_TRUE(units.err.contains("'warm' is not a valid integer value")) << units.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("bad.pdf")));
  // Page 5 is refused as bad usage (exit 2), unlike the unreadable inputs above, which exit with
  // 1.
  EXPECT_EQ(RunCli({"report", kKnownReading, "--pdf", Path("x.pdf"), "--pages", "5"}).code, 2);
}

TEST_F(Cli, ReadSavesWhatTheSimulatorSentAndShowAgrees) {
  StartSimulator(5);
  const Outcome read =
      RunCli({"read", "--port", "COM5", "--baud", "115200", "--out", Path("r.qvm"), "--json"});
  ASSERT_EQ(read.code, 0) << read.err.toStdString();
  // The saved file must have exactly a reading's size of 8386 bytes.
  ASSERT_EQ(QFileInfo(Path("r.qvm")).size(), 8386);
  MeasurementRecord saved{};
  ReadMeasurementFile(Path("r.qvm"), saved);
  // Only loose bounds are checked against the simulator: 230 V within 10 V and 50 Hz within 0.5
  // Hz.
  EXPECT_NEAR(saved.Set.Channel[0].VoltageTrms, 230.0f, 10.0f);
  EXPECT_NEAR(saved.Set.Channel[0].Frequency, 50.0f, 0.5f);
  EXPECT_NE(saved.DateTimeText[0], '\0');

  const Outcome show = RunCli({"show", "--json", Path("r.qvm")});
  ASSERT_EQ(show.code, 0);
  // The JSON printed by read must equal show's JSON of the saved file, so what was printed is what
  // was stored.
  EXPECT_EQ(QJsonDocument::fromJson(show.out.toUtf8()), QJsonDocument::fromJson(read.out.toUtf8()));
  const QJsonObject root = QJsonDocument::fromJson(read.out.toUtf8()).object();
  EXPECT_EQ(static_cast<float>(root["channels"][0]["VoltageTrms"].toDouble()),
            saved.Set.Channel[0].VoltageTrms);

  // Without --out or --json: the table; --trace shows the frames.
  const Outcome table = RunCli({"read", "--port", "COM5", "--baud", "115200", "--trace"});
  ASSERT_EQ(table.code, 0) << table.err.toStdString();
  // The table has 38 lines for each of the three channels plus the 42 three-phase lines, as in the
  // show test.
  EXPECT_EQ(DataLines(table.out).size(), 3 * 38 + 42);
  EXPECT_TRUE(table.err.contains("TX 02 03 00 29 00 02")) << table.err.toStdString();
  EXPECT_TRUE(table.err.contains("register 41")) << table.err.toStdString();
}

TEST_F(Cli, AnAbsentPortFailsAtOnceAndASilentOneAfterTheTimeout) {
  QElapsedTimer clock;
  clock.start();
  const Outcome absent =
      RunCli({"read", "--port", "COM9", "--timeout", "30", "--out", Path("r.qvm")});
  EXPECT_EQ(absent.code, 1);
  EXPECT_TRUE(absent.err.startsWith("rxm5620-cli: COM9: cannot open the port: no such port"))
      << absent.err.toStdString();
  // The timeout is 30 s, yet the run must end within 25 s, so a missing port fails without waiting
  // out the timeout.
  EXPECT_LT(clock.elapsed(), 25000);  // no retries against a port that is not there

  PtyPair silent;  // a line with nobody at the other end
  const Outcome quiet = RunCli({"read", "--port", QString::fromStdString(silent.SlavePath()),
                                "--baud", "115200", "--timeout", "3", "--out", Path("r.qvm")});
  EXPECT_EQ(quiet.code, 1);
  // The message names the timeout given (3 s) and that no reply arrived. No output file may be
  // left.
  EXPECT_TRUE(quiet.err.contains("no reading within 3 s")) << quiet.err.toStdString();
  EXPECT_TRUE(quiet.err.contains("nothing came back")) << quiet.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("r.qvm")));
}

// A line that keeps chattering: the stale input dropped at the start counts against the
// timeout, so the tool gives up after it, not after the 20 s the drop could last.
TEST_F(Cli, AChatteringLineEndsWithTheTimeout) {
  PtyPair chatter;
  QProcess process;
  Start(process, {"read", "--port", QString::fromStdString(chatter.SlavePath()), "--baud", "115200",
                  "--timeout", "3"});
  // Each poll writes 64 bytes of 0x55 and then waits up to 20 ms for the tool to exit, so the line
  // never falls quiet.
  const std::vector<uint8_t> noise(64, 0x55);
  ASSERT_TRUE(WaitWithoutEvents(
      [&] {
        chatter.WriteAll(noise);
        return process.waitForFinished(20);
      },
      15000))
      << "still running after 15 s";
  // The tool must give up within 15 s, below the 20 s the drop of stale input could last, and must
  // exit with 1 and the timeout message.
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().contains("no reading within 3 s"));
}

struct PortCase {
  QString port;
  QString cause;  // after "rxm5620-cli: <port>: cannot open the port: "
};

// The window's box text is for the window; the tool's line names the port and the cause.
TEST_F(Cli, APortThatDoesNotOpenIsNamedWithTheCause) {
  WriteBytes(Path("plain"), "not a tty");
  // COM4 in the port folder is a link to a path that does not exist, so opening it fails the same
  // way as a missing path.
  ASSERT_TRUE(QFile::link(Path("gone"), portDir.filePath("COM4")));  // its device is unplugged
  PtyPair held;                                                      // another program has it
  // The pty slave is opened non-blocking, and an exclusive lock is taken without waiting. The
  // slave is then already held when the tool tries to open it.
  const int holder = ::open(held.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  const QString slave = QString::fromStdString(held.SlavePath());
  // The expected cause is the C library's own text for ENOENT, so the test does not fix its
  // wording.
  const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));

  const PortCase cases[] = {
      {Path("no-such-tty"), missing},
      {"COM4", missing},
      {Path("plain"), "not a serial device"},
      {slave, slave + " is in use by another program."},
  };
  for (const PortCase& c : cases) {
    const Outcome run = RunCli({"read", "--port", c.port, "--out", Path("r.qvm")});
    EXPECT_EQ(run.code, 1) << c.port.toStdString();
    // The whole stderr line must name the port as given and the cause after the fixed prefix, with
    // nothing more.
    EXPECT_EQ(
        run.err.toStdString(),
        QString("rxm5620-cli: %1: cannot open the port: %2\n").arg(c.port, c.cause).toStdString());
  }
  ::close(holder);
  // No case may create the output file.
  EXPECT_FALSE(QFile::exists(Path("r.qvm")));
}

}  // namespace
