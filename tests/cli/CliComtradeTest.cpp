// export --comtrade and the record parameters by name, as a script runs them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "cli/CliError.h"
#include "cli/CliFixture.h"
#include "cli/CliOptions.h"
#include "files/MeasurementFile.h"
#include "model/MeasurementModel.h"
#include "platform/IniFile.h"
#include "record/RecordParameters.h"
#include "support/ComtradeReader.h"

namespace {

// The tool with the test's own settings folder, for the print information.
class CliComtrade : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    extraEnvironment["RXM5620_CONFIG_DIR"] = dir.path();
  }
  QStringList Files() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
};

TEST_F(CliComtrade, AReadingExportsInBothFormatsWithTheMeasuredPeaks) {
  IniFile(dir.filePath("EnterInfo.ini")).WriteString("PrintInfo", "ProjectName", "Bay 12");
  MeasurementRecord record{};
  ReadMeasurementFile(kKnownReading, record);
  const struct {
    QStringList extra;
    const char* format;
  } cases[] = {{{}, "BINARY"}, {{"--ascii"}, "ASCII"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // A name given with the .cfg ending names the pair as well.
    const Outcome run =
        RunCli(QStringList{"export", kKnownReading, "--comtrade", dir.filePath("w.cfg")} + c.extra);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "");
    const ComtradeRead r = ReadComtrade(dir.filePath("w"));
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Format, c.format);
    EXPECT_EQ(r.Station, "Bay 12");
    EXPECT_EQ(r.Device, "RXM5620");
    for (int channel = 0; channel < 3; ++channel) {
      const ChannelBlock& block = record.Set.Channel[channel];
      int largest = 0;
      for (int n = 0; n < 512; ++n)
        largest = std::max(largest, std::abs(int{block.VoltageWave[n]}));
      for (int n = 0; n < 512; n += 37)
        EXPECT_NEAR(r.Value(2 * channel, n), block.VoltageWave[n] * block.VoltagePeak / largest,
                    block.VoltagePeak * 1e-6);
    }
  }
  EXPECT_EQ(Files(), QStringList({"EnterInfo.ini", "w.cfg", "w.dat"}));
}

TEST_F(CliComtrade, WhatCannotBeExportedFailsAndWritesNothing) {
  MeasurementRecord record{};
  ReadMeasurementFile(kKnownReading, record);
  record.Set.Channel[0].Frequency = 0;
  const QString noFrequency = dir.filePath("nofreq.qvm");
  WriteMeasurementFile(noFrequency, record);
  const struct {
    QStringList arguments;
    int code;
    const char* says;
  } cases[] = {
      {{"export", kKnownReading, "--ascii", "--csv", "x.csv"}, 2, "--ascii goes with --comtrade"},
      {{"export", kKnownReading, "--comtrade", "x", "--csv", "x.csv"}, 2, "give one of"},
      {{"export", noFrequency, "--comtrade", dir.filePath("x")}, 1, "channel 1's frequency is 0"},
      {{"export", RXM_FIXTURES_DIR "/known-record.qvr", "--comtrade", dir.filePath("x")},
       1,
       "a record file, not a measurement file"},
      {{"export", kKnownReading, "--comtrade", dir.filePath("no/such/x")}, 1, "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Outcome run = RunCli(c.arguments);
    EXPECT_EQ(run.code, c.code);
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    EXPECT_EQ(Files(), QStringList{"nofreq.qvm"});
  }
}

TEST_F(CliComtrade, ListParamsPrintsEveryIndexWithItsName) {
  const Outcome run = RunCli({"record", "--list-params"});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kParameterCount);
  EXPECT_EQ(lines.front(), "0\tCH1 Voltage trms");
  EXPECT_EQ(lines[99], "99\tLine Uab");
  for (int k = 0; k < kParameterCount; ++k)
    EXPECT_EQ(lines[k], QString("%1\t%2").arg(k).arg(ParameterDisplayName(k)));
}

TEST(RecordParameters, NamesAndIndicesMixInAnyCase) {
  const struct {
    const char* text;
    std::array<int, 6> indices;
  } cases[] = {
      {"CH1 Voltage trms,CH1 Current trms,CH1 Power,CH2 Frequency,Line Uab,114",
       {0, 15, 29, 36, 99, 114}},
      {"ch1 voltage TRMS, CH1 voltage peak ,2,3,4,5", {0, 1, 2, 3, 4, 5}},
      {"0,0,0,0,0,0", {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRecordParameters(c.text), c.indices) << c.text;
  for (const char* bad : {"CH1 Voltage,1,2,3,4,5", "CH4 Voltage trms,1,2,3,4,5", "0,1,2,3,4",
                          "0,1,2,3,4,115", "0,1,2,3,4,-1", "CH1 Voltage trms"}) {
    try {
      ParseRecordParameters(bad);
      ADD_FAILURE() << bad;
    } catch (const CliError& error) {
      EXPECT_EQ(error.Code(), kExitUsage);
      EXPECT_TRUE(error.Text().contains("--list-params")) << error.Text().toStdString();
    }
  }
}

}  // namespace
