// Recordings longer than one file: the rotated files of one recording exported and reported
// as one, files that do not belong together refused, and the record report's chart view.
#include <QColor>
#include <QFile>
#include <QImage>
#include <array>
#include <cstring>
#include <functional>

#include "cli/CliFixture.h"
#include "record/RecordState.h"
#include "record/Recorder.h"

namespace {

RecordState& Writer() {
  static RecordState state;
  state.Allocate();
  return state;
}

// Writes a record file of `count` samples recording `params`: channel A holds value(i), the
// others 0, the times a second apart from `start` (days).
void WriteRecord(const QString& path, const std::array<int, kRecordChannels>& params, int count,
                 double start, const std::function<float(int)>& value) {
  RecordState& state = Writer();
  ResetRecordState(state);
  for (int c = 0; c < kRecordChannels; ++c) state.RecordSelection[c] = params[c];
  NewRecordFile(state, path);
  for (int i = 0; i < count; ++i) {
    state.Live.Values[0][i] = value(i);
    state.Live.Times[i] = start + i / 86400.0;
  }
  state.SampleCount = count;
  ASSERT_TRUE(SaveTick(state).isEmpty());
  ResetRecordState(state);
}

constexpr std::array<int, kRecordChannels> kParams = {0, 15, 29, 36, 99, 114};

// The lines of a CSV file, without their ends.
QList<QByteArray> CsvRows(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> rows = file.readAll().split('\n');
  if (!rows.isEmpty() && rows.back().isEmpty()) rows.pop_back();
  return rows;
}

// A recording of 1000001 samples, driven through the recorder with rotation, is three files
// that export as one CSV of 1000001 rows in order.
TEST_F(Cli, ExportJoinsTheRotatedFilesOfARecordingIntoOneCsv) {
  RecordState& state = Writer();
  ResetRecordState(state);
  MeasurementRecord reading{};
  {
    Recorder recorder(state, reading, [] { return true; });
    recorder.NewFile(Path("bench.qvr"));
    recorder.SetRotation(true);
    for (int n = 0; n <= 1000000; ++n) {
      const float value = static_cast<float>(n);
      std::memcpy(reinterpret_cast<uint8_t*>(&reading.Set.Channel[0]), &value, sizeof value);
      recorder.Step();
      if ((n + 1) % 10000 == 0) recorder.Save();
    }
    recorder.Save();
  }
  ResetRecordState(state);
  const QStringList files = {Path("bench.qvr"), Path("bench-2.qvr"), Path("bench-3.qvr")};
  EXPECT_EQ(QFile(files[0]).size(), qint64{kMaxRecords} * kRecordBlockSize);
  EXPECT_EQ(QFile(files[1]).size(), qint64{kMaxRecords} * kRecordBlockSize);
  EXPECT_EQ(QFile(files[2]).size(), 101 * kRecordBlockSize);

  const Outcome run = RunCli(QStringList{"export"} + files + QStringList{"--csv", Path("all.csv")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QList<QByteArray> rows = CsvRows(Path("all.csv"));
  ASSERT_EQ(rows.size(), 1 + 1000001);
  // Channel A of row 1 + n holds sample n, across the files' seams.
  for (const int n : {0, 449999, 450000, 899999, 900000, 1000000}) {
    const QList<QByteArray> fields = rows[1 + n].trimmed().split(',');
    ASSERT_EQ(fields.size(), 7) << n;
    EXPECT_EQ(fields[1].toFloat(), static_cast<float>(n)) << "row of sample " << n;
  }
}

// Files that are not parts of one recording are refused with the reason, and nothing is
// written.
TEST_F(Cli, FilesOfDifferentRecordingsAreNotJoined) {
  const double day = 46366;
  WriteRecord(Path("a.qvr"), kParams, 3000, day, [](int i) { return static_cast<float>(i); });
  WriteRecord(Path("b.qvr"), kParams, 2000, day + 1, [](int i) { return static_cast<float>(i); });
  WriteRecord(Path("other.qvr"), {0, 15, 29, 36, 99, 113}, 2000, day + 1,
              [](int i) { return static_cast<float>(i); });
  WriteRecord(Path("early.qvr"), kParams, 2000, day - 1,
              [](int i) { return static_cast<float>(i); });
  const struct {
    const char* name;
    QStringList files;
    QString why;
  } cases[] = {
      {"other parameters", {Path("a.qvr"), Path("other.qvr")}, "not files of one recording"},
      {"out of order", {Path("b.qvr"), Path("a.qvr")}, "begins before " + Path("b.qvr") + " ends"},
      {"an earlier file", {Path("a.qvr"), Path("early.qvr")}, "begins before"},
      {"the same file twice", {Path("a.qvr"), Path("a.qvr")}, "begins before"},
  };
  for (const auto& c : cases) {
    const Outcome csv =
        RunCli(QStringList{"export"} + c.files + QStringList{"--csv", Path("x.csv")});
    EXPECT_EQ(csv.code, 1) << c.name;
    EXPECT_TRUE(csv.err.contains(c.why)) << c.name << ": " << csv.err.toStdString();
    const Outcome pdf =
        RunCli(QStringList{"report"} + c.files + QStringList{"--pdf", Path("x.pdf")});
    EXPECT_EQ(pdf.code, 1) << c.name;
    EXPECT_TRUE(pdf.err.contains(c.why)) << c.name << ": " << pdf.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(Path("x.csv")));
  EXPECT_FALSE(QFile::exists(Path("x.pdf")));

  // Files that belong together: one CSV of both, in order.
  const Outcome joined = RunCli({"export", Path("a.qvr"), Path("b.qvr"), "--csv", Path("ab.csv")});
  ASSERT_EQ(joined.code, 0) << joined.err.toStdString();
  const QList<QByteArray> rows = CsvRows(Path("ab.csv"));
  ASSERT_EQ(rows.size(), 1 + 5000);
  EXPECT_EQ(rows[3000].split(',').value(1), "2999");
  EXPECT_EQ(rows[3001].split(',').value(1), "0");
}

int PdfPages(const QString& pdf) {
  QProcess process;
  process.start("pdfinfo", {pdf});
  EXPECT_TRUE(process.waitForFinished(60000));
  const QString info = QString::fromUtf8(process.readAllStandardOutput());
  const qsizetype at = info.indexOf("Pages:");
  return at < 0 ? -1 : info.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
}

// The report of several files is the last file's page, or with --all a page for each.
TEST_F(Cli, TheReportOfSeveralFilesIsTheLastOrEachWithAll) {
  WriteRecord(Path("a.qvr"), kParams, 3000, 46366, [](int) { return 20.0f; });
  WriteRecord(Path("b.qvr"), kParams, 2000, 46367, [](int) { return 20.0f; });
  const Outcome last = RunCli({"report", Path("a.qvr"), Path("b.qvr"), "--pdf", Path("last.pdf")});
  ASSERT_EQ(last.code, 0) << last.err.toStdString();
  EXPECT_EQ(PdfPages(Path("last.pdf")), 1);
  const Outcome all =
      RunCli({"report", Path("a.qvr"), Path("b.qvr"), "--all", "--pdf", Path("all.pdf")});
  ASSERT_EQ(all.code, 0) << all.err.toStdString();
  EXPECT_EQ(PdfPages(Path("all.pdf")), 2);
  EXPECT_EQ(RunCli({"report", kKnownReading, "--all", "--pdf", Path("m.pdf")}).code, 2);
}

// Pixels of channel A's green or its envelope's tint on the first page, at 90 dpi.
int GreenPixels(const QString& pdf) {
  QProcess process;
  process.start("pdftoppm", {"-r", "90", "-png", "-singlefile", pdf, pdf + "-page"});
  EXPECT_TRUE(process.waitForFinished(60000));
  const QImage page = QImage(pdf + "-page.png").convertToFormat(QImage::Format_RGB32);
  EXPECT_FALSE(page.isNull()) << pdf.toStdString();
  int green = 0;
  for (int y = 0; y < page.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    for (int x = 0; x < page.width(); ++x) {
      if (qGreen(line[x]) > qRed(line[x]) + 40 && qGreen(line[x]) > qBlue(line[x]) + 40) ++green;
    }
  }
  return green;
}

// A one-sample spike on channel A is on the report's page where its view shows it: through
// the envelope when zoomed out, or as a drawn sample at zoom 1; not without the envelope when
// the columns' samples miss it, nor when the offset leaves it out. Each page is compared with
// the same view of the recording without the spike.
TEST_F(Cli, TheRecordReportShowsTheSpikeAsItsViewShowsIt) {
  constexpr int kCount = 60000;
  // Column 50 at zoom 100 shows sample 54999 and covers down to 54900: the spike, at 54962,
  // is between its samples.
  constexpr int kSpike = 54962;
  WriteRecord(Path("flat.qvr"), kParams, kCount, 46366, [](int) { return 20.0f; });
  WriteRecord(Path("spike.qvr"), kParams, kCount, 46366,
              [](int i) { return i == kSpike ? 120.0f : 20.0f; });
  const QString spikeAtColumn10 = QString::number(kCount - 1 - kSpike - 10);
  const struct {
    const char* name;
    QStringList options;
    bool shown;
  } cases[] = {
      {"zoomed out with the envelope", {"--zoom", "100"}, true},
      {"zoomed out without the envelope", {"--zoom", "100", "--no-envelope"}, false},
      {"offset beyond the spike", {"--zoom", "100", "--offset", "10000"}, false},
      {"zoom 1 at the spike", {"--zoom", "1", "--offset", spikeAtColumn10, "--no-envelope"}, true},
      {"the whole recording on the page", {"--zoom", "fit"}, true},
  };
  for (const auto& c : cases) {
    const Outcome flat =
        RunCli(QStringList{"report", Path("flat.qvr"), "--pdf", Path("flat.pdf")} + c.options);
    const Outcome spike =
        RunCli(QStringList{"report", Path("spike.qvr"), "--pdf", Path("spike.pdf")} + c.options);
    ASSERT_EQ(flat.code, 0) << c.name << ": " << flat.err.toStdString();
    ASSERT_EQ(spike.code, 0) << c.name << ": " << spike.err.toStdString();
    const int without = GreenPixels(Path("flat.pdf")), with = GreenPixels(Path("spike.pdf"));
    EXPECT_GT(without, 0) << c.name;
    if (c.shown) {
      EXPECT_GT(with, without + 3) << c.name;
    } else {
      EXPECT_EQ(with, without) << c.name;
    }
  }
}

}  // namespace
