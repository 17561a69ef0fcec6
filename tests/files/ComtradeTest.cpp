#include "files/Comtrade.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "files/MeasurementFile.h"
#include "platform/Errors.h"
#include "support/ComtradeReader.h"

namespace {

MeasurementRecord KnownReading() {
  MeasurementRecord record{};
  ReadMeasurementFile(RXM_FIXTURES_DIR "/known-reading.qvm", record);
  return record;
}

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Checks the files of `base` against `record` through the independent reader.
void ExpectReading(const QString& base, const MeasurementRecord& record, ComtradeFormat format) {
  const ComtradeRead r = ReadComtrade(base);
  ASSERT_EQ(r.Error, "");
  const bool binary = format == ComtradeFormat::Binary;
  EXPECT_EQ(r.CfgLines.size(), 2 + 6 + 1 + 1 + 1 + 2 + 1 + 1);
  EXPECT_EQ(r.Station, "Sub  7 North");
  EXPECT_EQ(r.Device, "RXM5620");
  EXPECT_EQ(r.Revision, 1999);
  ASSERT_EQ(r.Analog.size(), 6u);
  EXPECT_EQ(r.Digital, 0);
  EXPECT_EQ(r.LineFrequency, 50);
  const double f = record.Set.Channel[0].Frequency;
  EXPECT_NEAR(r.Rate, 128 * f, 1e-6);
  EXPECT_EQ(r.Samples, 512);
  EXPECT_EQ(r.Start, "10/12/2026,09:30:15.000000");
  EXPECT_EQ(r.Trigger, r.Start);
  EXPECT_EQ(r.Format, binary ? "BINARY" : "ASCII");
  EXPECT_EQ(r.TimeMult, 1);
  const char* ids[] = {"Ua", "Ia", "Ub", "Ib", "Uc", "Ic"};
  for (int c = 0; c < 6; ++c) {
    SCOPED_TRACE(ids[c]);
    const ComtradeAnalog& a = r.Analog[c];
    EXPECT_EQ(a.Id, ids[c]);
    EXPECT_EQ(a.Phase, QString(QChar('A' + c / 2)));
    EXPECT_EQ(a.Unit, c % 2 ? "A" : "V");
    EXPECT_EQ(a.B, 0);
    EXPECT_EQ(a.Skew, 0);
    EXPECT_EQ(a.Primary, 1);
    EXPECT_EQ(a.Secondary, 1);
    EXPECT_EQ(a.Ps, "P");
    const ChannelBlock& block = record.Set.Channel[c / 2];
    const int16_t* wave = c % 2 ? block.CurrentWave : block.VoltageWave;
    const double peak = c % 2 ? block.CurrentPeak : block.VoltagePeak;
    int largest = 0;
    for (int n = 0; n < 512; ++n) largest = std::max(largest, std::abs(int{wave[n]}));
    double largestValue = 0;
    for (int n = 0; n < 512; ++n) {
      const int raw = wave[n];
      if (binary && raw == -32768) {
        // The binary format keeps -32768 for a missing sample.
        EXPECT_EQ(r.Raw[c][n], -32767);
        continue;
      }
      ASSERT_EQ(r.Raw[c][n], raw) << "sample " << n;
      const double expected = raw * peak / largest;
      ASSERT_NEAR(r.Value(c, n), expected, peak * 1e-6) << "sample " << n;
      largestValue = std::max(largestValue, std::fabs(r.Value(c, n)));
      EXPECT_GE(r.Raw[c][n], a.Min);
      EXPECT_LE(r.Raw[c][n], a.Max);
    }
    if (largest < 32768) {
      EXPECT_NEAR(largestValue, peak, peak * 1e-6);
    }
  }
  for (int n = 0; n < 512; ++n) {
    ASSERT_EQ(r.Numbers[n], n + 1);
    ASSERT_NEAR(static_cast<double>(r.Times[n]), n * 1e6 / (128 * f), 0.5);
  }
}

class ComtradeFormats : public ::testing::TestWithParam<ComtradeFormat> {};

TEST_P(ComtradeFormats, TheKnownReadingReadsBackWithItsMeasuredPeaks) {
  QTemporaryDir dir;
  const MeasurementRecord record = KnownReading();
  ComtradeOptions options;
  options.StationName = "Sub, 7 North";
  options.Format = GetParam();
  WriteComtrade(dir.filePath("wave.cfg"), record, options);
  EXPECT_EQ(FilesIn(dir.path()), QStringList({"wave.cfg", "wave.dat"}));
  ExpectReading(dir.filePath("wave"), record, GetParam());
}

TEST_P(ComtradeFormats, AVoltageThatNeverClipsReachesItsPeakExactly) {
  QTemporaryDir dir;
  MeasurementRecord record = KnownReading();
  ChannelBlock& block = record.Set.Channel[1];
  for (int n = 0; n < 512; ++n) block.VoltageWave[n] = static_cast<int16_t>((n % 64) * 100 - 3000);
  block.VoltagePeak = 325.27f;
  ComtradeOptions options;
  options.Format = GetParam();
  WriteComtrade(dir.filePath("w"), record, options);
  const ComtradeRead r = ReadComtrade(dir.filePath("w"));
  ASSERT_EQ(r.Error, "");
  EXPECT_EQ(r.Raw[2][0], -3000);
  EXPECT_FLOAT_EQ(static_cast<float>(r.Value(2, 63)), 325.27f);  // the largest, 3300
  EXPECT_FLOAT_EQ(static_cast<float>(r.Value(2, 0)), -325.27f * 3000 / 3300);
}

INSTANTIATE_TEST_SUITE_P(BinaryAndAscii, ComtradeFormats,
                         ::testing::Values(ComtradeFormat::Binary, ComtradeFormat::Ascii));

struct RefusalCase {
  const char* name;
  void (*spoil)(MeasurementRecord&);
  const char* says;
};
const RefusalCase kRefusals[] = {
    {"zero voltage peak", [](MeasurementRecord& r) { r.Set.Channel[0].VoltagePeak = 0; },
     "channel 1's voltage peak is 0"},
    {"NaN current peak", [](MeasurementRecord& r) { r.Set.Channel[2].CurrentPeak = NAN; },
     "channel 3's current peak is nan"},
    {"infinite peak", [](MeasurementRecord& r) { r.Set.Channel[1].VoltagePeak = INFINITY; },
     "channel 2's voltage peak is inf"},
    {"zero frequency", [](MeasurementRecord& r) { r.Set.Channel[0].Frequency = 0; },
     "channel 1's frequency is 0"},
    {"NaN frequency", [](MeasurementRecord& r) { r.Set.Channel[0].Frequency = NAN; },
     "channel 1's frequency is nan"},
    {"flat wave", [](MeasurementRecord& r) { std::memset(r.Set.Channel[1].CurrentWave, 0, 1024); },
     "channel 2's current waveform is flat"},
    {"no time", [](MeasurementRecord& r) { std::memset(r.DateTimeText, 0, 19); },
     "its time \"\" is not a date and time"},
};

TEST(Comtrade, AReadingThatCannotBeScaledIsRefusedAndNothingIsWritten) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    MeasurementRecord record = KnownReading();
    c.spoil(record);
    try {
      WriteComtrade(dir.filePath("out"), record, {});
      ADD_FAILURE() << "written";
    } catch (const AppError& error) {
      EXPECT_TRUE(error.Text().contains(c.says, Qt::CaseInsensitive)) << error.Text().toStdString();
    }
    EXPECT_EQ(FilesIn(dir.path()), QStringList());
  }
}

TEST(Comtrade, AFailingTargetLeavesBothOldFilesAndNoTemporaryFile) {
  QTemporaryDir dir;
  QFile old(dir.filePath("out.dat"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  ASSERT_EQ(old.write("old"), 3);
  old.close();
  ASSERT_TRUE(QDir(dir.path()).mkdir("out.cfg"));
  EXPECT_THROW(WriteComtrade(dir.filePath("out"), KnownReading(), {}), AppError);
  EXPECT_EQ(FilesIn(dir.path()), QStringList({"out.cfg", "out.dat"}));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
}

TEST(Comtrade, ExistingFilesAreReplacedTogether) {
  QTemporaryDir dir;
  for (const char* name : {"out.cfg", "out.dat"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("old"), 3);
  }
  ComtradeOptions options;
  options.Format = ComtradeFormat::Ascii;
  WriteComtrade(dir.filePath("out"), KnownReading(), options);
  EXPECT_EQ(FilesIn(dir.path()), QStringList({"out.cfg", "out.dat"}));
  EXPECT_EQ(ReadComtrade(dir.filePath("out")).Error, "");
}

struct TimeCase {
  const char* locale;
  const char* text;
  const char* expected;  // yyyy-MM-dd HH:mm:ss, or "" for none
};
const TimeCase kTimes[] = {
    {"C", "2026-12-10 09:30:15", "2026-12-10 09:30:15"},
    {"en_US", "12/10/26 9:30:15 PM", "2026-12-10 21:30:15"},
    {"en_US", "12/10/2026 10:00:00", "2026-12-10 10:00:00"},  // cut before the AM/PM mark
    {"en_US", "12/10/26 12:05:00 A", "2026-12-10 00:05:00"},
    {"de_DE", "10.12.26 09:30:15", "2026-12-10 09:30:15"},
    {"en_GB", "10/12/2026 09:30:15", "2026-12-10 09:30:15"},
    {"C", "", ""},
    {"C", "2026-13-40 09:30:15", ""},
};

TEST(Comtrade, TheReadingsTimeIsReadInItsLocale) {
  for (const TimeCase& c : kTimes) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.text);
    MeasurementRecord record{};
    std::memcpy(record.DateTimeText, c.text, std::min<size_t>(std::strlen(c.text), 19));
    const QDateTime when = ReadingTime(record, QLocale(c.locale));
    EXPECT_EQ(when.isValid() ? when.toString("yyyy-MM-dd HH:mm:ss") : QString(), c.expected);
  }
}

}  // namespace
