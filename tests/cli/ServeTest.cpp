// rxm5620-cli serve as a bench runs it: the simulated instrument over a pseudo-terminal, a
// real mosquitto broker and subscriber, and /metrics read over HTTP and checked by
// promtool. Every engine listens on 127.0.0.1 on a free port.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <set>

#include "ServeSupport.h"
#include "cli/ServeDiscovery.h"
#include "cli/ServeText.h"
#include "files/MeasurementFile.h"
#include "support/DeviceServer.h"
#include "support/PtyPair.h"

namespace {

constexpr int kLong = 60000;  // generous: CI machines are loaded

bool Accepts(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  return socket.waitForConnected(500);
}

QString Binary(const char* name) {
  return QCoreApplication::applicationDirPath() + "/" + name;
}

class Serve : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid() && portDir.isValid()); }
  void TearDown() override {
    for (QProcess* process : {&serve, &sim, &broker}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished(5000);
    }
  }

  void StartSimulator(const QStringList& extra = {}) {
    const QString link = portDir.filePath("COM5");
    sim.setProgram(Binary("rxm5620-sim"));
    sim.setArguments(QStringList{"--link", link, "--seed", "7", "--baud", "auto", "--log",
                                 dir.filePath("sim.log")} +
                     extra);
    sim.start();
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(WaitWithoutEvents([&] { return QFile::exists(link); }, 10000));
  }
  void StartBroker() {
    if (brokerPort == 0) brokerPort = FreePort();
    broker.setProgram("mosquitto");
    broker.setArguments({"-p", QString::number(brokerPort)});
    broker.start();
    ASSERT_TRUE(broker.waitForStarted(5000));
    ASSERT_TRUE(WaitWithoutEvents([&] { return Accepts(brokerPort); }, 10000));
  }
  void StopBroker() {
    broker.terminate();
    ASSERT_TRUE(broker.waitForFinished(10000));
  }
  QString BrokerUrl() const { return QString("mqtt://127.0.0.1:%1").arg(brokerPort); }

  // Starts the node and waits for its metrics address.
  void StartServe(const QStringList& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RXM5620_PORT_DIR", portDir.path());
    env.insert("RXM5620_SYSTEM_PORTS", "0");
    env.remove("QT_QPA_PLATFORM");  // the node needs no platform plugin
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
      env.insert(it.key(), it.value());
    serve.setProcessEnvironment(env);
    serve.setProgram(Binary("rxm5620-cli"));
    serve.setArguments(QStringList{"serve", "--port", "COM5", "--baud", "115200", "--id", "bench1",
                                   "--metrics", "127.0.0.1:0"} +
                       extra);
    serve.start();
    ASSERT_TRUE(serve.waitForStarted(10000));
    static const QRegularExpression address("metrics on http://127.0.0.1:([0-9]+)/");
    ASSERT_TRUE(WaitWithoutEvents(
        [&] {
          serve.waitForReadyRead(50);
          errors += QString::fromUtf8(serve.readAllStandardError());
          const auto match = address.match(errors);
          if (match.hasMatch()) metricsPort = match.captured(1).toUShort();
          return metricsPort != 0 || serve.state() == QProcess::NotRunning;
        },
        kLong))
        << errors.toStdString();
    ASSERT_NE(metricsPort, 0) << errors.toStdString();
  }
  QString Errors() {
    serve.waitForReadyRead(50);
    errors += QString::fromUtf8(serve.readAllStandardError());
    return errors;
  }
  QByteArray Metrics() { return HttpGet(metricsPort, "/metrics"); }
  double Metric(const QString& series) { return MetricValue(Metrics(), series.toUtf8()); }
  bool WaitForMetric(const QString& series, const std::function<bool(double)>& holds) {
    return WaitWithoutEvents([&] { return holds(Metric(series)); }, kLong);
  }

  // The retained message on `topic` as a subscriber that comes now sees it; empty when
  // none comes within the subscriber's 5 s.
  QByteArray Retained(const QString& topic) {
    QProcess sub;
    sub.start("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(brokerPort), "-t", topic,
                                "-C", "1", "-W", "5"});
    sub.waitForFinished(15000);
    return sub.readAllStandardOutput().trimmed();
  }
  bool WaitForRetained(const QString& topic, const std::function<bool(const QByteArray&)>& holds) {
    return WaitWithoutEvents([&] { return holds(Retained(topic)); }, kLong);
  }

  std::set<float> SentVoltages() const { return ::SentVoltages(dir.filePath("sim.log")); }

  QTemporaryDir dir, portDir;
  QProcess sim, broker, serve;
  quint16 brokerPort = 0;
  quint16 metricsPort = 0;
  QString errors;
  QMap<QString, QString> environment;  // set for the node besides the port directory
};

TEST_F(Serve, PublishesRetainedReadingsAndMetricsOfTheSimulatedInstrument) {
  StartSimulator();
  StartBroker();
  StartServe({"--mqtt", BrokerUrl(), "--ha-discovery"});
  ASSERT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 1; }))
      << Errors().toStdString();

  // A subscriber that comes after the fact finds the retained state.
  EXPECT_EQ(Retained("rxm5620/bench1/availability"), "online");
  const QByteArray message = Retained("rxm5620/bench1/reading");
  const QJsonObject reading = QJsonDocument::fromJson(message).object();
  ASSERT_FALSE(reading.isEmpty()) << message.toStdString();
  EXPECT_EQ(reading["node"].toString(), "bench1");
  EXPECT_TRUE(QDateTime::fromString(reading["time"].toString(), Qt::ISODateWithMs).isValid());
  const float mqttVoltage = static_cast<float>(reading["channels"][0]["VoltageTrms"].toDouble());
  const std::set<float> sent = SentVoltages();
  EXPECT_TRUE(sent.count(mqttVoltage)) << mqttVoltage << " not among " << sent.size();
  EXPECT_TRUE(sent.count(static_cast<float>(Metric("rxm5620_voltage_rms_volts{channel=\"1\"}"))));

  // Home Assistant's discovery, retained for an instance that starts later.
  const QJsonObject sensor =
      QJsonDocument::fromJson(Retained("homeassistant/sensor/rxm5620_bench1/ch1_voltage/config"))
          .object();
  EXPECT_EQ(sensor["device_class"].toString(), "voltage");
  EXPECT_EQ(sensor["availability_topic"].toString(), "rxm5620/bench1/availability");

  // The exposition passes Prometheus' own checker.
  const QString promtool = QStandardPaths::findExecutable("promtool");
  ASSERT_FALSE(promtool.isEmpty()) << "promtool missing: scripts/install-deps.sh installs it";
  QProcess check;
  check.start(promtool, {"check", "metrics"});
  check.write(Metrics());
  check.closeWriteChannel();
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString()
                                 << check.readAllStandardOutput().toStdString();

  const QByteArray page = HttpGet(metricsPort, "/");
  EXPECT_TRUE(page.contains("<h1>RXM5620 bench1</h1>"));
  EXPECT_TRUE(page.contains("COM5"));

  // SIGTERM ends it cleanly, the availability saying so.
  serve.terminate();
  ASSERT_TRUE(serve.waitForFinished(20000));
  EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(serve.exitCode(), 0) << Errors().toStdString();
  EXPECT_EQ(Retained("rxm5620/bench1/availability"), "offline");
}

TEST_F(Serve, AKilledNodeIsShownOfflineByItsLastWill) {
  StartSimulator();
  StartBroker();
  StartServe({"--mqtt", BrokerUrl()});
  ASSERT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "online"; }));
  ::kill(static_cast<pid_t>(serve.processId()), SIGKILL);
  ASSERT_TRUE(serve.waitForFinished(10000));
  EXPECT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "offline"; }));
}

TEST_F(Serve, ReadingsGoOnWhileTheBrokerIsAwayAndPublishingResumes) {
  StartSimulator();
  StartBroker();
  StartServe({"--mqtt", BrokerUrl()});
  ASSERT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "online"; }));
  StopBroker();
  const double before = Metric("rxm5620_readings_total");
  ASSERT_TRUE(WaitForMetric("rxm5620_readings_total", [&](double v) { return v >= before + 3; }));
  EXPECT_GT(Metric("rxm5620_mqtt_dropped_total"), 0);
  StartBroker();  // the same port, nothing retained: the node must publish again
  EXPECT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "online"; }));
  EXPECT_TRUE(WaitForRetained("rxm5620/bench1/reading",
                              [](const QByteArray& m) { return m.startsWith("{\"node\""); }));
  // One line when it went, one when it came back.
  EXPECT_EQ(Errors().count(QRegularExpression("MQTT broker .* lost: ")), 1) << errors.toStdString();
  EXPECT_EQ(errors.count(QRegularExpression("MQTT broker .* connected")), 2);
  EXPECT_EQ(serve.state(), QProcess::Running);
}

TEST_F(Serve, AnUnreachableBrokerAtStartIsNotFatal) {
  StartSimulator();
  brokerPort = FreePort();  // no broker there
  StartServe({"--mqtt", BrokerUrl()});
  ASSERT_TRUE(WaitForMetric("rxm5620_readings_total", [](double v) { return v >= 2; }));
  EXPECT_EQ(Errors().count(QRegularExpression("MQTT broker .* not reachable")), 1)
      << errors.toStdString();
  StartBroker();  // comes up later: the node connects within its backoff
  EXPECT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "online"; }));
}

TEST_F(Serve, ASilentInstrumentGoesOfflineAndComesBack) {
  // Silent for 9 s every 25 s, the first silence after 25 s.
  StartSimulator({"--faults", "silent=25s:9s"});
  StartServe({});
  ASSERT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 1; }));
  ASSERT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 0; }));
  const double readings = Metric("rxm5620_readings_total");
  ASSERT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 1; }));
  EXPECT_GT(Metric("rxm5620_readings_total"), readings);
  const QString log = Errors();
  // One line per fault, not one per failed read. A loaded machine may stretch a gap between
  // readings past 5 s once more; each such gap is told once, too.
  const qsizetype gaps = log.count("offline");
  EXPECT_GE(gaps, 1) << log.toStdString();
  EXPECT_GE(log.count("readings again"), 1) << log.toStdString();
  EXPECT_LE(log.count('\n'), 4 + 2 * gaps) << log.toStdString();
}

struct BadServeCase {
  QStringList arguments;
  const char* mention;
};

// An instrument that hangs (silent) and is then unplugged and plugged in again, as a
// person mends it: offline while silent, online with new readings once it is back.
TEST_F(Serve, AHungInstrumentUnpluggedAndPluggedInAgainComesBackOnline) {
  StartSimulator();
  StartBroker();
  StartServe({"--mqtt", BrokerUrl()});
  ASSERT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "online"; }));
  ASSERT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 1; }));

  // Hung: the port stays, no answer comes.
  ASSERT_EQ(::kill(static_cast<pid_t>(sim.processId()), SIGSTOP), 0);
  ASSERT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "offline"; }));
  ASSERT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 0; }));
  const QString before =
      QJsonDocument::fromJson(Retained("rxm5620/bench1/reading")).object()["time"].toString();
  const double readings = Metric("rxm5620_readings_total");

  // Unplugged: the device goes, and its entry in the port directory with it.
  sim.kill();
  ASSERT_TRUE(sim.waitForFinished(10000));
  QFile::remove(portDir.filePath("COM5"));
  ASSERT_TRUE(WaitWithoutEvents([&] { return Errors().contains("the port went away"); }, kLong))
      << errors.toStdString();

  // Plugged in again: a new device under the same entry.
  StartSimulator();
  EXPECT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "online"; }));
  EXPECT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 1; }));
  EXPECT_GT(Metric("rxm5620_readings_total"), readings);
  const QString after =
      QJsonDocument::fromJson(Retained("rxm5620/bench1/reading")).object()["time"].toString();
  EXPECT_GT(QDateTime::fromString(after, Qt::ISODateWithMs),
            QDateTime::fromString(before, Qt::ISODateWithMs))
      << before.toStdString() << " " << after.toStdString();
  const QString log = Errors();
  EXPECT_EQ(log.count("the port went away"), 1) << log.toStdString();
  EXPECT_EQ(log.count("the port is back"), 1) << log.toStdString();
  EXPECT_GE(log.count("readings again"), 1) << log.toStdString();
}

// The instrument behind a serial device server in raw TCP mode: the simulator listening on
// 127.0.0.1.
class ServeOverTcp : public Serve {
 protected:
  // Starts the server on `port` (0: one it chooses) and returns the address to open.
  QString StartDeviceServer(quint16 port) {
    sim.setProgram(Binary("rxm5620-sim"));
    sim.setArguments({"--listen", QString("127.0.0.1:%1").arg(port), "--seed", "7", "--baud",
                      "115200", "--log", dir.filePath("sim.log")});
    sim.start();
    if (!sim.waitForStarted(5000)) return {};
    static const QRegularExpression ready("ready on (tcp://127\\.0\\.0\\.1:[0-9]+)");
    QString out;
    QRegularExpressionMatch match;
    WaitWithoutEvents(
        [&] {
          sim.waitForReadyRead(50);
          out += QString::fromUtf8(sim.readAllStandardOutput());
          match = ready.match(out);
          return match.hasMatch() || sim.state() == QProcess::NotRunning;
        },
        kLong);
    return match.captured(1);
  }

  // Switches the server off and leaves in its place on `port` a listener that answers no
  // connect, as a server whose host has gone does; returns once the node's connect to it
  // hangs.
  std::unique_ptr<DeviceServer> SilenceDeviceServer(quint16 port) {
    sim.terminate();
    if (!sim.waitForFinished(10000)) return nullptr;
    std::unique_ptr<DeviceServer> silent;
    // The node's own connect may take the listener's one place first: then again.
    const bool taken = WaitWithoutEvents(
        [&] {
          silent = std::make_unique<DeviceServer>(0, port);
          return silent->FillQueue();
        },
        kLong);
    if (!taken || !WaitWithoutEvents([&] { return ConnectsUnderWayTo(port) > 0; }, kLong))
      return nullptr;
    return silent;
  }

  // Connects to `port` on this host still waiting for the far end's answer (SYN_SENT).
  static int ConnectsUnderWayTo(quint16 port) {
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly)) return 0;
    const QByteArray remote =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int count = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() > 3 && fields[2] == remote && fields[3] == "02") ++count;
    }
    return count;
  }
};

TEST_F(ServeOverTcp, PublishesReadingsAndConnectsAgainWhenTheServerComesBack) {
  const QString address = StartDeviceServer(0);
  ASSERT_FALSE(address.isEmpty());
  StartBroker();
  StartServe({"--port", address, "--mqtt", BrokerUrl()});  // the last --port wins
  ASSERT_TRUE(WaitForRetained("rxm5620/bench1/availability", [](const QByteArray& m) {
    return m == "online";
  })) << Errors().toStdString();
  const QJsonObject reading = QJsonDocument::fromJson(Retained("rxm5620/bench1/reading")).object();
  const float voltage = static_cast<float>(reading["channels"][0]["VoltageTrms"].toDouble());
  EXPECT_TRUE(SentVoltages().count(voltage)) << voltage;

  // The server is switched off: its side of the connection closes.
  sim.terminate();
  ASSERT_TRUE(sim.waitForFinished(10000));
  ASSERT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "offline"; }));
  EXPECT_EQ(Metric("rxm5620_up"), 0);
  const double readings = Metric("rxm5620_readings_total");

  // Back on the same address: the node connects again by itself.
  ASSERT_EQ(StartDeviceServer(address.section(':', -1).toUShort()), address);
  EXPECT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "online"; }));
  EXPECT_TRUE(WaitForMetric("rxm5620_readings_total", [&](double v) { return v > readings; }));
  const QString log = Errors();
  EXPECT_EQ(log.count("the port went away"), 1) << log.toStdString();
  EXPECT_EQ(log.count("the port is back"), 1) << log.toStdString();
  EXPECT_EQ(serve.state(), QProcess::Running);
}

// A server that stops answering connects, its host gone: while the node's connect to it
// hangs, the node answers its scrapes at once and shows the instrument offline; once the
// server answers again, the node reads again.
TEST_F(ServeOverTcp, AnswersWhileAConnectToASilentServerHangsAndComesBack) {
  const QString address = StartDeviceServer(0);
  ASSERT_FALSE(address.isEmpty());
  const quint16 port = address.section(':', -1).toUShort();
  environment["RXM5620_TCP_CONNECT_MS"] = "30000";  // far beyond the waits for an answer
  StartServe({"--port", address});
  ASSERT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 1; }))
      << Errors().toStdString();

  std::unique_ptr<DeviceServer> silent = SilenceDeviceServer(port);
  ASSERT_TRUE(silent) << Errors().toStdString();
  // HttpGet gives up after 5 s without an answer: each scrape is answered well within the
  // connect's 30 s, or the wait ends with an empty one.
  QByteArray metrics;
  WaitWithoutEvents(
      [&] {
        metrics = Metrics();
        return metrics.isEmpty() || MetricValue(metrics, "rxm5620_up") == 0;
      },
      kLong);
  ASSERT_FALSE(metrics.isEmpty()) << "no answer while the connect hangs";
  EXPECT_EQ(MetricValue(metrics, "rxm5620_up"), 0);
  const QByteArray page = HttpGet(metricsPort, "/");
  EXPECT_TRUE(page.contains("port gone, waiting for it")) << page.toStdString();
  EXPECT_GT(ConnectsUnderWayTo(port), 0) << "the connect ended before the scrapes";

  // The server answers again on its address: the node connects and reads.
  const double readings = Metric("rxm5620_readings_total");
  silent.reset();
  ASSERT_EQ(StartDeviceServer(port), address);
  EXPECT_TRUE(WaitWithoutEvents(
      [&] { return Metric("rxm5620_up") == 1 && Metric("rxm5620_readings_total") > readings; },
      2 * kLong))
      << Errors().toStdString();
  EXPECT_EQ(Errors().count("the port is back"), 1) << errors.toStdString();
}

// A server that answers no connect when the node starts: the node answers meanwhile, and
// shows that it is still opening the port.
TEST_F(ServeOverTcp, AnswersWhileTheFirstConnectHangs) {
  DeviceServer silent(0);
  ASSERT_TRUE(silent.FillQueue());
  environment["RXM5620_TCP_CONNECT_MS"] = "30000";
  StartServe({"--port", QString::fromStdString(silent.Address())});
  ASSERT_TRUE(WaitWithoutEvents([&] { return ConnectsUnderWayTo(silent.Port()) > 0; }, kLong))
      << Errors().toStdString();

  const QByteArray page = HttpGet(metricsPort, "/");
  EXPECT_TRUE(page.contains("opening the port")) << page.toStdString();
  EXPECT_EQ(Metric("rxm5620_up"), 0);
  EXPECT_GT(ConnectsUnderWayTo(silent.Port()), 0) << "the connect ended before the scrapes";
}

// A server that refuses when the node starts is named with the cause once, and tried
// again until it answers.
TEST_F(ServeOverTcp, AServerThatRefusesAtTheStartIsToldOnceAndTriedAgain) {
  const quint16 port = FreePort();
  const QString address = QString("tcp://127.0.0.1:%1").arg(port);
  StartServe({"--port", address});
  const QString told =
      QString("rxm5620-cli: %1: cannot open the port: %2; trying again every 2 s\n")
          .arg(address, QString::fromLocal8Bit(std::strerror(ECONNREFUSED)));
  ASSERT_TRUE(WaitWithoutEvents([&] { return Errors().contains(told); }, kLong))
      << Errors().toStdString();
  EXPECT_TRUE(HttpGet(metricsPort, "/").contains("cannot open the port"));

  ASSERT_EQ(StartDeviceServer(port), address);
  EXPECT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 1; }))
      << Errors().toStdString();
  const QString log = Errors();
  EXPECT_EQ(log.count("cannot open the port"), 1) << log.toStdString();
  EXPECT_EQ(log.count("the port is open"), 1) << log.toStdString();
}

// SIGTERM ends the node at once, a connect that hangs or not.
TEST_F(ServeOverTcp, StopsOnSigtermWhileAConnectHangs) {
  const QString address = StartDeviceServer(0);
  ASSERT_FALSE(address.isEmpty());
  environment["RXM5620_TCP_CONNECT_MS"] = "30000";
  StartServe({"--port", address});
  ASSERT_TRUE(WaitForMetric("rxm5620_up", [](double v) { return v == 1; }))
      << Errors().toStdString();
  const std::unique_ptr<DeviceServer> silent =
      SilenceDeviceServer(address.section(':', -1).toUShort());
  ASSERT_TRUE(silent) << Errors().toStdString();

  serve.terminate();
  ASSERT_TRUE(serve.waitForFinished(10000)) << "still running 10 s after SIGTERM";
  EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(serve.exitCode(), 0) << Errors().toStdString();
}

// A broker that takes only TLS and a login: a throwaway certificate authority and a server
// certificate for 127.0.0.1, made by openssl, and a password file made by mosquitto_passwd.
class ServeTls : public Serve {
 protected:
  void SetUp() override {
    Serve::SetUp();
    ASSERT_TRUE(Tool("openssl",
                     {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-keyout", Path("ca.key"), "-out", Path("ca.crt"), "-days", "2",
                      "-subj", "/CN=rxm5620 test authority"}));
    ASSERT_TRUE(Tool("openssl", {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                 "-nodes", "-keyout", Path("server.key"), "-out",
                                 Path("server.csr"), "-subj", "/CN=127.0.0.1"}));
    WriteText("san.ext", "subjectAltName=IP:127.0.0.1\n");
    ASSERT_TRUE(Tool("openssl", {"x509", "-req", "-in", Path("server.csr"), "-CA", Path("ca.crt"),
                                 "-CAkey", Path("ca.key"), "-CAcreateserial", "-out",
                                 Path("server.crt"), "-days", "2", "-extfile", Path("san.ext")}));
    SetBrokerPassword("s3cret");
    brokerPort = FreePort();
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    WriteText("broker.conf",
              QString("per_listener_settings false\n"
                      "listener %1 127.0.0.1\n"
                      "cafile %2\ncertfile %3\nkeyfile %4\n"
                      "allow_anonymous false\npassword_file %5\n"
                      "log_dest file %7\n"
                      "user %6\n")  // as root: stay root, to read these files
                  .arg(brokerPort)
                  .arg(Path("ca.crt"), Path("server.crt"), Path("server.key"), Path("passwd"),
                       QString::fromLocal8Bit(user->pw_name), Path("broker.log")));
    broker.setProgram("mosquitto");
    broker.setArguments({"-c", Path("broker.conf")});
    broker.start();
    ASSERT_TRUE(broker.waitForStarted(5000));
    ASSERT_TRUE(WaitWithoutEvents([&] { return Accepts(brokerPort); }, 10000));
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  void WriteText(const QString& name, const QString& text) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text.toUtf8()), text.toUtf8().size());
  }
  static bool Tool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
      ADD_FAILURE() << program.toStdString() << ": " << tool.readAllStandardError().toStdString();
      return false;
    }
    return true;
  }
  // The broker's one user, "bench", with `password`; a running broker reads it on SIGHUP.
  void SetBrokerPassword(const QString& password) {
    brokerPassword = password;
    ASSERT_TRUE(Tool("mosquitto_passwd", {"-c", "-b", Path("passwd"), "bench", password}));
    QFile::setPermissions(Path("passwd"), QFile::ReadOwner | QFile::WriteOwner);
    if (broker.state() == QProcess::Running) {
      ASSERT_EQ(::kill(static_cast<pid_t>(broker.processId()), SIGHUP), 0);
    }
  }
  QStringList NodeOptions(const QString& password) {
    WriteText("node-password", password + "\n");
    return {"--mqtt",
            QString("mqtts://127.0.0.1:%1").arg(brokerPort),
            "--mqtt-ca",
            Path("ca.crt"),
            "--mqtt-user",
            "bench",
            "--mqtt-password-file",
            Path("node-password")};
  }
  // The retained message on `topic` for a subscriber with the right login; empty when none.
  QByteArray RetainedOverTls(const QString& topic) {
    QProcess sub;
    sub.start("mosquitto_sub",
              {"-h", "127.0.0.1", "-p", QString::number(brokerPort), "--cafile", Path("ca.crt"),
               "-u", "bench", "-P", brokerPassword, "-t", topic, "-C", "1", "-W", "5"});
    sub.waitForFinished(15000);
    return sub.readAllStandardOutput().trimmed();
  }
  QString brokerPassword;

  QByteArray BrokerLog() const {
    QFile log(Path("broker.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
  }

  bool WaitForOnline() {
    return WaitWithoutEvents(
        [&] { return RetainedOverTls("rxm5620/bench1/availability") == "online"; }, kLong);
  }
};

TEST_F(ServeTls, PublishesOverTlsWithItsLogin) {
  StartSimulator();
  StartServe(NodeOptions("s3cret"));
  ASSERT_TRUE(WaitForOnline()) << Errors().toStdString();
  const QJsonObject reading =
      QJsonDocument::fromJson(RetainedOverTls("rxm5620/bench1/reading")).object();
  const float voltage = static_cast<float>(reading["channels"][0]["VoltageTrms"].toDouble());
  EXPECT_TRUE(SentVoltages().count(voltage)) << voltage;
  EXPECT_EQ(Errors().count(QRegularExpression("MQTT broker .* connected")), 1)
      << errors.toStdString();
}

// A refused login is told once, in one line, and the node goes on reading and trying: once
// the broker takes the password, it is online.
TEST_F(ServeTls, AWrongPasswordIsToldOnceAndTriedAgain) {
  StartSimulator();
  StartServe(NodeOptions("wrong"));
  ASSERT_TRUE(WaitWithoutEvents([&] { return Errors().contains("refused the login"); }, kLong))
      << errors.toStdString();
  ASSERT_TRUE(WaitForMetric("rxm5620_readings_total", [](double v) { return v >= 2; }));
  SetBrokerPassword("wrong");
  EXPECT_TRUE(WaitForOnline()) << Errors().toStdString() << BrokerLog().toStdString();
  const QString log = Errors();
  const QStringList refused = log.split('\n').filter("refused the login");
  ASSERT_EQ(refused.size(), 1) << log.toStdString();
  EXPECT_TRUE(refused.front().contains("not authorised")) << log.toStdString();
  EXPECT_EQ(serve.state(), QProcess::Running);
}

// Credentials the node cannot use stop it at the start, with one line and exit code 2.
TEST_F(Serve, UnusableBrokerCredentialsStopTheStart) {
  const QString password = dir.filePath("password");
  const QString empty = dir.filePath("empty");
  const QString notCa = dir.filePath("not-a-certificate.pem");
  for (const auto& [path, text] :
       {std::pair{password, "s3cret\n"}, {empty, ""}, {notCa, "-----BEGIN PRIVATE KEY-----\n"}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  const QString tls = "mqtts://127.0.0.1:1";
  const QString none = dir.filePath("none");
  const BadServeCase cases[] = {
      {{"--mqtt", tls, "--mqtt-user", "u", "--mqtt-password-file", none},
       "--mqtt-password-file: cannot read"},
      {{"--mqtt", tls, "--mqtt-user", "u", "--mqtt-password-file", dir.path()}, "it is a folder"},
      {{"--mqtt", tls, "--mqtt-user", "u", "--mqtt-password-file", empty}, "holds no password"},
      {{"--mqtt", tls, "--mqtt-password-file", password}, "--mqtt-password-file needs --mqtt-user"},
      {{"--mqtt", tls, "--mqtt-ca", none}, "--mqtt-ca: cannot read"},
      {{"--mqtt", tls, "--mqtt-ca", notCa}, "holds no PEM certificate"},
      {{"--mqtt", "mqtt://127.0.0.1:1", "--mqtt-ca", notCa}, "--mqtt-ca needs an mqtts://"},
  };
  for (const BadServeCase& c : cases) {
    QProcess process;
    process.start(Binary("rxm5620-cli"), QStringList{"serve", "--port", "COM5"} + c.arguments);
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 2) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(err.contains(c.mention)) << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  }
}

TEST_F(Serve, BadOptionsExitWithTwoAndOneLine) {
  QFile config(dir.filePath("bad.conf"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("[serve]\nport = COM5\nmqtt_url = mqtt://127.0.0.1\n");
  config.close();
  const BadServeCase cases[] = {
      {{"serve"}, "--port is required"},
      {{"serve", "--port", "COM5", "--mqtt", "http://127.0.0.1"}, "--mqtt: \"http://127.0.0.1\""},
      {{"serve", "--port", "COM5", "--metrics", "localhost:x"}, "--metrics: \"localhost:x\""},
      {{"serve", "--port", "COM5", "--id", "bench 1"}, "--id: \"bench 1\""},
      {{"serve", "--port", "COM5", "--ha-discovery"}, "--ha-discovery needs --mqtt"},
      {{"serve", "--config", dir.filePath("bad.conf")}, "unknown setting \"mqtt_url\""},
      {{"serve", "--config", dir.filePath("none.conf")}, "--config: cannot read"},
  };
  for (const BadServeCase& c : cases) {
    QProcess process;
    process.start(Binary("rxm5620-cli"), c.arguments);
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 2) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(err.contains(c.mention)) << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  }
}

TEST_F(Serve, TheConfigurationFileGivesTheOptionsAndTheCommandLineWins) {
  StartSimulator();
  StartBroker();
  QFile config(dir.filePath("bench.conf"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(QString("[serve]\nport = COM9\nbaud = 115200\nid = fromfile\nmqtt = %1\n"
                       "ha-discovery = yes\nmetrics = 127.0.0.1:0\n")
                   .arg(BrokerUrl())
                   .toUtf8());
  config.close();
  // StartServe names COM5 and bench1 on the command line: they win over the file.
  StartServe({"--config", config.fileName()});
  EXPECT_TRUE(WaitForRetained("rxm5620/bench1/availability",
                              [](const QByteArray& m) { return m == "online"; }));
  EXPECT_FALSE(Retained("homeassistant/sensor/rxm5620_bench1/ch1_voltage/config").isEmpty());
}

// The reading message carries every value of `show --json` under its name, energies in Wh.
TEST(ServeText, ReadingMessageHasTheFieldsOfShowJsonInSiUnits) {
  MeasurementRecord record{};
  ReadMeasurementFile(QStringLiteral(RXM_FIXTURES_DIR "/known-reading.qvm"), record);
  record.Set.Channel[1].Impedance = std::numeric_limits<float>::quiet_NaN();
  NodeStatus status;
  status.node = "b";
  status.readingTime = QDateTime::fromString("2026-12-10T09:30:15.250+01:00", Qt::ISODateWithMs);
  const QJsonObject message =
      QJsonDocument::fromJson(ReadingMessage(record, status, {false, true})).object();
  ASSERT_FALSE(message.isEmpty());
  EXPECT_EQ(message["time"].toString(), "2026-12-10T09:30:15.250+01:00");
  const QJsonArray channels = message["channels"].toArray();
  ASSERT_EQ(channels.size(), 3);
  EXPECT_EQ(channels[0]["VoltageTrms"].toDouble(), 230.4567);
  EXPECT_EQ(channels[0]["EnergyKwh"].toDouble(), record.Set.Channel[0].EnergyKwh * 1000);
  EXPECT_TRUE(channels[1]["Impedance"].isNull());
  EXPECT_EQ(channels[0].toObject().size(), 38 + 2);  // the harmonics asked for
  EXPECT_EQ(channels[2]["CurrentHarmonics"].toArray().size(), 51);
  EXPECT_FALSE(channels[2].toObject().contains("VoltageWave"));
  EXPECT_EQ(static_cast<float>(message["three_phase"]["LineVoltageAB"].toDouble()),
            record.Set.ThreePhase.LineVoltageAB);
}

// Every discovery message points at a value the reading message holds.
TEST(ServeText, DiscoveryTemplatesNameValuesOfTheReading) {
  MeasurementRecord record{};
  ReadMeasurementFile(QStringLiteral(RXM_FIXTURES_DIR "/known-reading.qvm"), record);
  const QJsonObject reading =
      QJsonDocument::fromJson(ReadingMessage(record, NodeStatus{})).object();
  static const QRegularExpression path(
      R"(value_json\.(?:channels\[(\d)\]\.(\w+)|three_phase\.(\w+)))");
  const std::vector<DiscoveryMessage> messages = DiscoveryMessages("b1");
  EXPECT_EQ(messages.size(), 9u * 3 + 5);
  std::set<QString> ids;
  for (const DiscoveryMessage& m : messages) {
    const QJsonObject config = QJsonDocument::fromJson(m.payload).object();
    ids.insert(config["unique_id"].toString());
    EXPECT_TRUE(m.topic.startsWith("homeassistant/sensor/rxm5620_b1/"));
    EXPECT_EQ(config["state_topic"].toString(), "rxm5620/b1/reading");
    const auto match = path.match(config["value_template"].toString());
    ASSERT_TRUE(match.hasMatch()) << m.topic.toStdString();
    const QJsonValue value =
        match.captured(1).isEmpty()
            ? reading["three_phase"][match.captured(3)]
            : reading["channels"][match.captured(1).toInt()][match.captured(2)];
    EXPECT_TRUE(value.isDouble()) << m.topic.toStdString();
  }
  EXPECT_EQ(ids.size(), messages.size());
}

}  // namespace
