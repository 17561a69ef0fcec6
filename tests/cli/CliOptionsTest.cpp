#include "cli/CliOptions.h"

#include <gtest/gtest.h>

#include <functional>

#include "cli/CliError.h"

namespace {

// The message of the usage error `parse` throws; empty when it throws none.
QString UsageError(const std::function<void()>& parse) {
  try {
    parse();
  } catch (const CliError& error) {
    EXPECT_EQ(error.Code(), kExitUsage) << error.Text().toStdString();
    return error.Text();
  }
  return {};
}

TEST(CliOptions, PortsAreComNumbersDevicePathsOrTcpAddresses) {
  EXPECT_EQ(ParsePort("COM1").number, 1);
  EXPECT_EQ(ParsePort("tcp://10.0.0.9:4001").devicePath, "tcp://10.0.0.9:4001");
  EXPECT_EQ(ParsePort("tcp://10.0.0.9:4001").Name(), "tcp://10.0.0.9:4001");
  EXPECT_EQ(ParsePort("com255").number, 255);
  EXPECT_EQ(ParsePort("/dev/pts/4").devicePath, "/dev/pts/4");
  EXPECT_EQ(ParsePort("/dev/pts/4").Name(), "/dev/pts/4");
  EXPECT_EQ(ParsePort("COM07").Name(), "COM7");
  for (const char* bad : {"COM0", "COM256", "COM1000", "COM", "ttyUSB0", "", "COM-1", " COM1"}) {
    EXPECT_EQ(UsageError([&] { ParsePort(bad); }),
              QString("--port: \"%1\" is neither COM1 to COM255, a device path nor "
                      "tcp://HOST:PORT")
                  .arg(bad))
        << bad;
  }
  for (const char* bad : {"tcp://10.0.0.9", "tcp://10.0.0.9:0", "tcp://:4001"}) {
    EXPECT_EQ(UsageError([&] { ParsePort(bad); }),
              QString("--port: \"%1\" is not tcp://HOST:PORT (PORT 1 to 65535)").arg(bad))
        << bad;
  }
}

TEST(CliOptions, SpeedsAndAddresses) {
  const struct {
    const char* text;
    int index;
  } speeds[] = {{"4800", 0}, {"14400", 2}, {"76800", 6}, {"115200", 7}};
  for (const auto& s : speeds) EXPECT_EQ(ParseSpeedIndex(s.text), s.index) << s.text;
  for (const char* bad : {"0", "2400", "115201", "fast", "", "-9600"})
    EXPECT_TRUE(UsageError([&] { ParseSpeedIndex(bad); }).startsWith("--baud: ")) << bad;

  EXPECT_EQ(ParseAddress("1"), 1);
  EXPECT_EQ(ParseAddress("255"), 255);
  for (const char* bad : {"0", "256", "-1", "x", ""}) {
    EXPECT_EQ(UsageError([&] { ParseAddress(bad); }),
              QString("--address: \"%1\" is not an address from 1 to 255").arg(bad))
        << bad;
  }
}

TEST(CliOptions, SecondsAndDurations) {
  EXPECT_EQ(ParseSeconds("--timeout", "0.5"), 0.5);
  EXPECT_EQ(ParseSeconds("--timeout", "1000000"), 1e6);
  for (const char* bad : {"0", "-1", "1000001", "inf", "nan", "ten", ""}) {
    EXPECT_EQ(UsageError([&] { ParseSeconds("--timeout", bad); }),
              QString("--timeout: \"%1\" is not a number of seconds").arg(bad))
        << bad;
  }

  const struct {
    const char* text;
    qint64 ms;
  } durations[] = {{"90", 90000},    {"90s", 90000},          {"1.5s", 1500},
                   {"10m", 600000},  {"2h", 7200000},         {"8784h", 8784LL * 3600000},
                   {"1d", 86400000}, {"2w", 14LL * 86400000}, {"52w", 364LL * 86400000}};
  for (const auto& d : durations) EXPECT_EQ(ParseDuration(d.text), d.ms) << d.text;
  for (const char* bad : {"0", "0s", "8785h", "10 m", "53w", "1y", "-5", "m", ".5", ""}) {
    EXPECT_EQ(
        UsageError([&] { ParseDuration(bad); }),
        QString("--duration: \"%1\" is not a duration such as 90, 90s, 10m, 2h, 1d or 2w").arg(bad))
        << bad;
  }
}

TEST(CliOptions, RecordParametersAndCodes) {
  const std::array<int, kRecordChannels> expected = {0, 15, 29, 36, 99, 114};
  EXPECT_EQ(ParseRecordParameters("0,15,29,36,99,114"), expected);
  EXPECT_EQ(ParseRecordParameters("0, 15 ,29,36,99,114"), expected);
  for (const char* bad : {"0,1,2,3,4", "0,1,2,3,4,5,6", "0,1,2,3,4,115", "-1,1,2,3,4,5",
                          "0,1,2,3,4,x", "", "0,1,2,3,,5"}) {
    EXPECT_EQ(UsageError([&] { ParseRecordParameters(bad); }),
              QString("--params: \"%1\" is not six parameters (indices from 0 to 114 or names, "
                      "see --list-params), separated by commas")
                  .arg(bad))
        << bad;
  }

  EXPECT_EQ(ParseCode("--step", "0", 11), 0);
  EXPECT_EQ(ParseCode("--step", "11", 11), 11);
  // "%3" is told as typed, not taken for a placeholder of the message.
  for (const char* bad : {"12", "-1", "1.0", "one", "", "%3"}) {
    EXPECT_EQ(UsageError([&] { ParseCode("--step", bad, 11); }),
              QString("--step: \"%1\" is not a code from 0 to 11").arg(bad))
        << bad;
  }
}

TEST(CliOptions, PagesAreOneToFourEachOnceInTheOrderGiven) {
  EXPECT_EQ(ParsePages("1,2,3,4"), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ParsePages("4, 1"), (std::vector<int>{4, 1}));
  for (const char* bad : {"0", "5", "1,1", "1,,2", "", "a"}) {
    EXPECT_EQ(UsageError([&] { ParsePages(bad); }),
              QString("--pages: \"%1\" is not a list of the pages 1 to 4, each once").arg(bad))
        << bad;
  }
}

TEST(CliOptions, RequiredOptionsAndOnePositional) {
  QCommandLineParser parser;
  parser.addOption({"out", "", "FILE"});
  ASSERT_TRUE(ParseCommandLine(parser, {"show", "a.qvm", "b.qvm"}, "FILE"));
  EXPECT_EQ(UsageError([&] { Required(parser, "out"); }), "--out is required");
  EXPECT_EQ(UsageError([&] { OnePositional(parser, "FILE.qvm"); }),
            "one FILE.qvm expected, got \"a.qvm b.qvm\"");
  QCommandLineParser none;
  ASSERT_TRUE(ParseCommandLine(none, {"show"}, "FILE"));
  EXPECT_EQ(UsageError([&] { OnePositional(none, "FILE.qvm"); }), "FILE.qvm is missing");
  QCommandLineParser unknown;
  EXPECT_EQ(UsageError([&] {
              ParseCommandLine(unknown, {"show", "--bogus"}, "FILE");
            }),
            "show: Unknown option 'bogus'.");
}

}  // namespace
