// rxm5620-cli serve read by the engines a bench feeds: a real Prometheus server scraping
// its /metrics, and headless Chromium loading its status page. Each is started by the test
// on 127.0.0.1 and a free port, with its files in a temporary folder; a test is skipped
// only when its engine is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <cstring>
#include <set>

#include "ServeSupport.h"
#include "support/PtyPair.h"

namespace {

constexpr int kLong = 120000;  // generous: CI machines are loaded
constexpr useconds_t kPollPauseUs = 200000;

// The simulated instrument on COM5 and one node reading it, serving /metrics and / on a
// free port; the engines under test come beside them.
class ServeEngines : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid() && portDir.isValid()); }
  void TearDown() override {
    for (QProcess* process : {&engine, &serve, &sim}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished(10000);
    }
  }

  static QString Binary(const char* name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
  }

  // The node, once its first reading has come.
  void StartNode() {
    const QString link = portDir.filePath("COM5");
    sim.setProgram(Binary("rxm5620-sim"));
    sim.setArguments(
        {"--link", link, "--seed", "7", "--baud", "auto", "--log", dir.filePath("sim.log")});
    sim.start();
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(WaitWithoutEvents([&] { return QFile::exists(link); }, 10000));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RXM5620_PORT_DIR", portDir.path());
    env.insert("RXM5620_SYSTEM_PORTS", "0");
    serve.setProcessEnvironment(env);
    serve.setProgram(Binary("rxm5620-cli"));
    serve.setArguments({"serve", "--port", "COM5", "--baud", "115200", "--id", "bench1",
                        "--metrics", "127.0.0.1:0"});
    serve.start();
    ASSERT_TRUE(serve.waitForStarted(10000));
    static const QRegularExpression address("metrics on http://127.0.0.1:([0-9]+)/");
    QString errors;
    ASSERT_TRUE(WaitWithoutEvents(
        [&] {
          serve.waitForReadyRead(50);
          errors += QString::fromUtf8(serve.readAllStandardError());
          const auto match = address.match(errors);
          if (match.hasMatch()) nodePort = match.captured(1).toUShort();
          return nodePort != 0 || serve.state() == QProcess::NotRunning;
        },
        kLong))
        << errors.toStdString();
    ASSERT_NE(nodePort, 0) << errors.toStdString();
    ASSERT_TRUE(WaitWithoutEvents(
        [&] { return MetricValue(HttpGet(nodePort, "/metrics"), "rxm5620_readings_total") >= 1; },
        kLong));
  }

  std::set<float> SentVoltages() const { return ::SentVoltages(dir.filePath("sim.log")); }

  QTemporaryDir dir, portDir;
  QProcess sim, serve, engine;
  quint16 nodePort = 0;
};

// The value of an instant query's first series, as Prometheus' API answers it; empty while
// there is none.
QString QueryValue(quint16 port, const QString& query) {
  const QByteArray path = "/api/v1/query?query=" + QUrl::toPercentEncoding(query);
  const QJsonObject answer = QJsonDocument::fromJson(HttpGet(port, path)).object();
  const QJsonArray result = answer["data"]["result"].toArray();
  if (answer["status"].toString() != "success" || result.isEmpty()) return {};
  return result[0]["value"][1].toString();
}

TEST_F(ServeEngines, PrometheusScrapesTheNodeAndAnswersTheInstrumentsVoltage) {
  const QString prometheus = QStandardPaths::findExecutable("prometheus");
  if (prometheus.isEmpty())
    GTEST_SKIP() << "prometheus is not installed (scripts/install-deps.sh installs it)";
  StartNode();

  QFile config(dir.filePath("prometheus.yml"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  const QByteArray yaml = QString(
                              "global:\n"
                              "  scrape_interval: 1s\n"
                              "  scrape_timeout: 1s\n"
                              "scrape_configs:\n"
                              "  - job_name: rxm5620\n"
                              "    static_configs:\n"
                              "      - targets: ['127.0.0.1:%1']\n")
                              .arg(nodePort)
                              .toUtf8();
  ASSERT_EQ(config.write(yaml), yaml.size());
  config.close();
  const quint16 port = FreePort();
  engine.setProgram(prometheus);
  engine.setArguments({"--config.file=" + config.fileName(),
                       QString("--web.listen-address=127.0.0.1:%1").arg(port),
                       "--storage.tsdb.path=" + dir.filePath("tsdb")});
  engine.setProcessChannelMode(QProcess::MergedChannels);
  engine.start();
  ASSERT_TRUE(engine.waitForStarted(10000));

  // The scrape works: the target is up and the voltage has a value.
  QString voltage;
  const bool answered = WaitWithoutEvents(
      [&] {
        if (engine.state() == QProcess::NotRunning) return true;
        if (QueryValue(port, "up{job=\"rxm5620\"}") == "1")
          voltage = QueryValue(port, "rxm5620_voltage_rms_volts{channel=\"1\"}");
        if (voltage.isEmpty()) ::usleep(kPollPauseUs);
        return !voltage.isEmpty();
      },
      kLong);
  ASSERT_TRUE(answered && !voltage.isEmpty()) << engine.readAll().toStdString();

  // Prometheus keeps the float64 the node wrote, the shortest text of the instrument's
  // float32: it reads back as exactly a value the simulator sent.
  bool ok = false;
  const double value = voltage.toDouble(&ok);
  ASSERT_TRUE(ok) << voltage.toStdString();
  const std::set<float> sent = SentVoltages();
  EXPECT_TRUE(sent.count(static_cast<float>(value)))
      << voltage.toStdString() << " not among " << sent.size() << " sent";
  EXPECT_TRUE(WaitWithoutEvents(
      [&] {
        if (QueryValue(port, "rxm5620_up") == "1") return true;
        ::usleep(kPollPauseUs);
        return false;
      },
      kLong));
}

// Headless Chromium on `url`, with a profile of its own and nothing fetched but the page;
// false when it failed or did not end in time.
bool RunChromium(const QString& chromium, const QString& profile, const QStringList& what,
                 const QString& url, QByteArray& output) {
  QProcess browser;
  browser.start(
      chromium,
      QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--no-first-run", "--disable-background-networking", "--disable-component-update",
                  "--hide-scrollbars", "--user-data-dir=" + profile} +
          what + QStringList{url});
  if (!browser.waitForFinished(kLong)) {
    browser.kill();
    browser.waitForFinished(10000);
    return false;
  }
  output = browser.readAllStandardOutput();
  return browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0;
}

// The text a person reads in a DOM: the tags gone, the spaces collapsed.
QString VisibleText(const QByteArray& dom) {
  QString text = QString::fromUtf8(dom);
  static const QRegularExpression head("<head>.*</head>",
                                       QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tag("<[^>]*>");
  static const QRegularExpression spaces("\\s+");
  text.remove(head).replace(tag, " ").replace(spaces, " ");
  return text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").trimmed();
}

TEST_F(ServeEngines, TheStatusPageReadsInABrowser) {
  QString chromium = QStandardPaths::findExecutable("chromium");
  if (chromium.isEmpty()) chromium = QStandardPaths::findExecutable("chromium-browser");
  if (chromium.isEmpty())
    GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
  StartNode();
  const QString url = QString("http://127.0.0.1:%1/").arg(nodePort);

  // A loaded machine may hold a reading back past the 5 s after which the link is shown
  // as silent: the page is loaded again until it shows the link reading.
  const QString head = "RXM5620 bench1 Port COM5 Link reading MQTT off Last reading ";
  QString text;
  WaitWithoutEvents(
      [&] {
        QByteArray dom;
        if (!RunChromium(chromium, dir.filePath("profile"), {"--dump-dom"}, url, dom)) return true;
        text = VisibleText(dom);
        return text.startsWith(head);
      },
      kLong);
  ASSERT_TRUE(text.startsWith(head)) << text.toStdString();

  // The last reading's time, recent, and its values as the instrument sent them.
  const auto time = QRegularExpression("Last reading (\\S+) ").match(text);
  ASSERT_TRUE(time.hasMatch()) << text.toStdString();
  const QDateTime readingTime = QDateTime::fromString(time.captured(1), Qt::ISODateWithMs);
  ASSERT_TRUE(readingTime.isValid()) << time.captured(1).toStdString();
  EXPECT_LT(std::abs(readingTime.secsTo(QDateTime::currentDateTime())), 600);
  const auto voltages =
      QRegularExpression("Voltage RMS ([0-9.]+) V ([0-9.]+) V ([0-9.]+) V ").match(text);
  ASSERT_TRUE(voltages.hasMatch()) << text.toStdString();
  std::set<QString> sent;
  for (const float v : SentVoltages()) sent.insert(QString::asprintf("%.3f", double{v}));
  EXPECT_TRUE(sent.count(voltages.captured(1))) << voltages.captured(1).toStdString();
  for (const char* row :
       {"Current RMS [0-9.]+ A [0-9.]+ A [0-9.]+ A ", "Frequency (?:[45][0-9]\\.[0-9]{3} Hz ){3}",
        "Power factor (?:-?[0-9]\\.[0-9]{3} ){3}", "Total active power -?[0-9.]+ W "})
    EXPECT_TRUE(text.contains(QRegularExpression(row))) << row << " in " << text.toStdString();

  // The counters, as the node counts them.
  const auto counters = QRegularExpression(
                            "Readings ([0-9]+) Requests ([0-9]+) Bad CRC 0 "
                            "Timeouts [0-9]+ Malformed 0 MQTT dropped 0 ")
                            .match(text);
  ASSERT_TRUE(counters.hasMatch()) << text.toStdString();
  EXPECT_GE(counters.captured(1).toInt(), 1);
  EXPECT_GE(counters.captured(2).toInt(), counters.captured(1).toInt());

  // Drawn: a picture of the window's size, text on a background, not one flat colour.
  const QString shot = dir.filePath("status.png");
  QByteArray ignored;
  ASSERT_TRUE(RunChromium(chromium, dir.filePath("profile"),
                          {"--screenshot=" + shot, "--window-size=1024,900"}, url, ignored));
  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(1024, 900));
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 20u);
}

}  // namespace
