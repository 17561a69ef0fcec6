// rxm5620-cli serve: one instrument read continuously and unattended, every reading
// published to an MQTT broker and offered to Prometheus, until SIGTERM or SIGINT.
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

#include "cli/CliError.h"
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/InstrumentLink.h"
#include "cli/ServeDiscovery.h"
#include "cli/ServeHttp.h"
#include "cli/ServeMqtt.h"
#include "cli/ServeText.h"
#include "cli/StopSignals.h"
#include "link/LinkEvents.h"
#include "link/LinkLog.h"
#include "platform/IniFile.h"

namespace {

constexpr int kOfflineAfterMs = 5000;  // no reading for this long: the instrument is offline
constexpr int kOpenRetryMs = 2000;
constexpr int kFaultCheckMs = 1000;
constexpr int kFaultNoteMs = 60000;
const char kConfigSection[] = "serve";

struct ServeOptions {
  LinkOptions link;
  QString id;
  std::optional<MqttOptions> mqtt;
  bool haDiscovery = false;
  ReadingMessageOptions message;
  std::optional<QHostAddress> metricsHost;
  quint16 metricsPort = 0;
};

void AddServeOptions(QCommandLineParser& parser) {
  AddLinkOptions(parser);
  parser.addOptions({
      {"config", "Takes the options from FILE's [serve] section (the command line wins).", "FILE"},
      {"id", "The bench's name in topics and on the status page (default: the host name).",
       "BENCH"},
      {"mqtt", "Publishes to the broker at mqtt://HOST[:PORT] or mqtts://HOST[:PORT].", "URL"},
      {"mqtt-ca", "The certificate authority (PEM) of an mqtts:// broker.", "FILE"},
      {"mqtt-user", "The user name at the broker.", "USER"},
      {"mqtt-password-file", "The file whose first line is the password at the broker.", "FILE"},
      {"ha-discovery", "Announces the bench to Home Assistant through MQTT discovery."},
      {"waveforms", "Adds the 512 samples of every signal to the MQTT reading."},
      {"harmonics", "Adds the harmonics of every signal to the MQTT reading."},
      {"metrics", "Serves /metrics and a status page at [HOST:]PORT (HOST 127.0.0.1 by default).",
       "HOST:PORT"},
  });
}

// The settings a configuration file may hold: the options of the command line.
const char* const kValueSettings[] = {"port",   "baud",    "address",   "id",
                                      "mqtt",   "mqtt-ca", "mqtt-user", "mqtt-password-file",
                                      "metrics"};
const char* const kFlagSettings[] = {"trace", "ha-discovery", "waveforms", "harmonics"};

// The options of a [serve] section as command-line arguments, to stand before the real
// ones so that those win. An unknown key or a flag that is neither true nor false is a
// usage error naming the file.
QStringList ConfigArguments(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) UsageFailure(QString("--config: cannot read %1").arg(path));
  QStringList keys;
  bool inSection = false;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      inSection = line.compare(QString("[%1]").arg(kConfigSection), Qt::CaseInsensitive) == 0;
      continue;
    }
    if (inSection) keys << line.section('=', 0, 0).trimmed();
  }
  const IniFile ini(path);
  QStringList arguments;
  for (const QString& key : keys) {
    const QString name = key.toLower();
    const QString value = ini.ReadString(kConfigSection, key, QString());
    if (std::find(std::begin(kValueSettings), std::end(kValueSettings), name) !=
        std::end(kValueSettings)) {
      arguments << "--" + name << value;
      continue;
    }
    if (std::find(std::begin(kFlagSettings), std::end(kFlagSettings), name) ==
        std::end(kFlagSettings))
      UsageFailure(QString("%1: unknown setting \"%2\" in [%3]").arg(path, key, kConfigSection));
    const QString v = value.toLower();
    if (v == "true" || v == "yes" || v == "on" || v == "1") {
      arguments << "--" + name;
    } else if (v != "false" && v != "no" && v != "off" && v != "0") {
      UsageFailure(QString("%1: %2 = \"%3\" is neither true nor false").arg(path, key, value));
    }
  }
  return arguments;
}

// The content of a file an option names; a usage error naming the option when the file
// cannot be read, because a node that cannot log in must not start as if it could.
QByteArray ReadableFile(const QString& option, const QString& path) {
  QFile file(path);
  if (QFileInfo(path).isDir())
    UsageFailure(QString("--%1: cannot read %2: it is a folder").arg(option, path));
  if (!file.open(QIODevice::ReadOnly))
    UsageFailure(QString("--%1: cannot read %2: %3").arg(option, path, file.errorString()));
  return file.readAll();
}

void ParseMetricsAddress(const QString& text, ServeOptions& options) {
  QString host = "127.0.0.1";
  QString port = text;
  const int colon = text.lastIndexOf(':');
  if (colon >= 0) {
    host = text.left(colon);
    port = text.mid(colon + 1);
    if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
  }
  bool ok = false;
  const uint number = port.toUInt(&ok);
  const QHostAddress address(host);
  if (!ok || number > 65535 || address.isNull())
    UsageFailure(QString("--metrics: \"%1\" is not [HOST:]PORT with an IP address").arg(text));
  options.metricsHost = address;
  options.metricsPort = static_cast<quint16>(number);
}

ServeOptions ServeOptionsFrom(const QCommandLineParser& parser) {
  if (!parser.positionalArguments().isEmpty())
    UsageFailure("serve: unexpected argument \"" + parser.positionalArguments().front() + "\"");
  ServeOptions options;
  options.link = LinkOptionsFrom(parser);
  options.id = parser.isSet("id") ? parser.value("id") : QHostInfo::localHostName();
  static const QRegularExpression idPattern("^[A-Za-z0-9_-]{1,64}$");
  if (!idPattern.match(options.id).hasMatch())
    UsageFailure(
        QString("--id: \"%1\" is not 1 to 64 letters, digits, '-' or '_'").arg(options.id));
  if (parser.isSet("mqtt")) {
    MqttOptions mqtt;
    if (!ParseMqttUrl(parser.value("mqtt"), mqtt))
      UsageFailure(QString("--mqtt: \"%1\" is not mqtt://HOST[:PORT] or mqtts://HOST[:PORT]")
                       .arg(parser.value("mqtt")));
    if (parser.isSet("mqtt-ca")) {
      if (!mqtt.tls) UsageFailure("--mqtt-ca needs an mqtts:// broker");
      mqtt.caFile = parser.value("mqtt-ca");
      if (!ReadableFile("mqtt-ca", mqtt.caFile).contains("-----BEGIN CERTIFICATE-----"))
        UsageFailure(QString("--mqtt-ca: %1 holds no PEM certificate").arg(mqtt.caFile));
    }
    mqtt.user = parser.value("mqtt-user");
    if (parser.isSet("mqtt-password-file")) {
      if (mqtt.user.isEmpty()) UsageFailure("--mqtt-password-file needs --mqtt-user");
      const QString path = parser.value("mqtt-password-file");
      mqtt.password =
          QString::fromUtf8(ReadableFile("mqtt-password-file", path)).section('\n', 0, 0).trimmed();
      if (mqtt.password.isEmpty())
        UsageFailure(QString("--mqtt-password-file: %1 holds no password").arg(path));
    }
    mqtt.clientId = "rxm5620-" + options.id;
    mqtt.willTopic = QString("rxm5620/%1/availability").arg(options.id);
    options.mqtt = mqtt;
  } else {
    for (const char* needsMqtt : {"mqtt-ca", "mqtt-user", "mqtt-password-file", "ha-discovery"})
      if (parser.isSet(needsMqtt)) UsageFailure(QString("--%1 needs --mqtt").arg(needsMqtt));
  }
  options.haDiscovery = parser.isSet("ha-discovery");
  options.message.waveforms = parser.isSet("waveforms");
  options.message.harmonics = parser.isSet("harmonics");
  if (parser.isSet("metrics")) ParseMetricsAddress(parser.value("metrics"), options);
  return options;
}

// The node: the instrument link, the MQTT publisher and the HTTP endpoint around the last
// reading.
class ServeNode : public QObject {
 public:
  explicit ServeNode(const ServeOptions& options)
      : options_(options),
        link_(options.link),
        topics_(options.id),
        http_([this] { return MetricsText(last_, Status()); },
              [this] { return StatusPage(last_, Status()); }) {
    status_.node = options.id;
    status_.port = options.link.port.Name();
    status_.linkState = "opening the port";
    status_.mqttState = "off";
    connect(&TheLinkEvents(), &LinkEvents::ReadingArrived, this, &ServeNode::OnReading);
    silence_.setSingleShot(true);
    silence_.setInterval(kOfflineAfterMs);
    connect(&silence_, &QTimer::timeout, this, &ServeNode::OnSilence);
    faultCheck_.setInterval(kFaultCheckMs);
    connect(&faultCheck_, &QTimer::timeout, this, &ServeNode::CheckFaults);
    openRetry_.setInterval(kOpenRetryMs);
    connect(&openRetry_, &QTimer::timeout, this, &ServeNode::TryOpen);
    openPoll_.setSingleShot(true);
    openPoll_.setInterval(Connection::kTickMs);
    connect(&openPoll_, &QTimer::timeout, this, &ServeNode::TryOpen);
  }

  void Start() {
    if (options_.metricsHost) StartHttp();
    if (options_.mqtt) {
      mqtt_.emplace(*options_.mqtt);
      if (!mqtt_->SetupError().isEmpty()) UsageFailure("--mqtt: " + mqtt_->SetupError());
      connect(&*mqtt_, &MqttLink::note, this, [this](const QString& text) { Note(text); });
      connect(&*mqtt_, &MqttLink::connected, this, &ServeNode::OnBrokerConnected);
      mqtt_->Start();
    }
    TryOpen();
  }

  void Finish() {
    if (opened_) link_.Stop();
    if (mqtt_) mqtt_->Finish("offline");
  }

 private:
  void StartHttp() {
    const quint16 port = http_.Listen(*options_.metricsHost, options_.metricsPort);
    if (port == 0)
      Failure(QString("--metrics: cannot listen on %1:%2")
                  .arg(options_.metricsHost->toString())
                  .arg(options_.metricsPort));
    std::fprintf(stderr, "rxm5620-cli: metrics on http://%s:%u/metrics\n",
                 qPrintable(options_.metricsHost->toString()), port);
  }

  void TryOpen() {
    bool open = false;
    try {
      // Stale input of an earlier program is dropped for at most 2 s.
      open = link_.OpenWithoutWaiting(2000);
    } catch (const CliError& error) {
      if (!openFailureNoted_) {
        std::fprintf(stderr, "rxm5620-cli: %s; trying again every %d s\n", qPrintable(error.Text()),
                     kOpenRetryMs / 1000);
        openFailureNoted_ = true;
      }
      status_.linkState = "cannot open the port";
      openRetry_.start();
      return;
    }
    if (!open) {
      // A device server's connect goes on meanwhile; the next try counts from its end.
      openRetry_.stop();
      openPoll_.start();
      return;
    }
    openRetry_.stop();
    opened_ = true;
    if (openFailureNoted_) Note("the port is open");
    connect(&link_.PortConnection(), &Connection::deviceLost, this,
            [this] { status_.linkState = "port gone, waiting for it"; });
    status_.linkState = "waiting for the first reading";
    link_.StartContinuous();
    silence_.start();
    faultCheck_.start();
  }

  void OnReading(const MeasurementRecord& record) {
    last_ = record;
    status_.readingTime = QDateTime::currentDateTime();
    status_.haveReading = true;
    ++status_.readings;
    status_.linkState = "reading";
    silence_.start();
    if (!status_.up) {
      status_.up = true;
      if (offlineNoted_) Note("readings again");
      offlineNoted_ = false;
      PublishAvailability();
    }
    if (mqtt_)
      mqtt_->Publish(topics_.Reading(), ReadingMessage(last_, status_, options_.message), true,
                     true);
  }

  void OnSilence() {
    status_.up = false;
    status_.linkState =
        link_.PortConnection().WaitingForDevice() ? "port gone, waiting for it" : "no answer";
    if (!offlineNoted_) Note(QString("no reading for %1 s: offline").arg(kOfflineAfterMs / 1000));
    offlineNoted_ = true;
    PublishAvailability();
  }

  // A fault is logged when it first happens, then at most once a minute with its count,
  // so a line that keeps failing does not flood the log.
  void CheckFaults() {
    const LinkCounters& now = TheLinkLog().Counters();
    NoteFault(faults_[0], now.CrcErrors, "answers with a bad CRC");
    NoteFault(faults_[1], now.Malformed, "short or unroutable answers");
    NoteFault(faults_[2], now.Retries, "reads without an answer within 2 s");
  }

  struct FaultNote {
    uint64_t noted = 0;
    QElapsedTimer since;
  };

  void NoteFault(FaultNote& fault, uint64_t count, const char* what) {
    if (count <= fault.noted) return;
    if (fault.since.isValid() && fault.since.elapsed() < kFaultNoteMs) return;
    Note(QString("%1 %2; asking again").arg(count - fault.noted).arg(what));
    fault.noted = count;
    fault.since.start();
  }

  void PublishAvailability() {
    if (mqtt_)
      mqtt_->Publish(topics_.Availability(), status_.up ? "online" : "offline", true, false);
  }

  void OnBrokerConnected() {
    PublishAvailability();
    if (options_.haDiscovery) {
      for (const DiscoveryMessage& message : DiscoveryMessages(options_.id))
        mqtt_->Publish(message.topic, message.payload, true, false);
    }
    if (status_.haveReading)
      mqtt_->Publish(topics_.Reading(), ReadingMessage(last_, status_, options_.message), true,
                     true);
  }

  NodeStatus Status() const {
    NodeStatus status = status_;
    status.link = TheLinkLog().Counters();
    if (mqtt_) {
      status.mqttState = mqtt_->State();
      status.mqttPublished = mqtt_->Published();
      status.mqttDropped = mqtt_->Dropped();
    }
    return status;
  }

  void Note(const QString& text) const {
    std::fprintf(stderr, "rxm5620-cli: %s: %s\n", qPrintable(status_.port), qPrintable(text));
  }

  ServeOptions options_;
  InstrumentLink link_;
  ServeTopics topics_;
  std::optional<MqttLink> mqtt_;
  ServeHttp http_;
  MeasurementRecord last_{};
  NodeStatus status_;
  FaultNote faults_[3];
  QTimer silence_, faultCheck_, openRetry_, openPoll_;
  bool opened_ = false;
  bool openFailureNoted_ = false;
  bool offlineNoted_ = false;
};

}  // namespace

int ServeCommand(const QStringList& arguments) {
  const QString syntax = "--port PORT [--mqtt URL] [--metrics HOST:PORT] [options]";
  QCommandLineParser parser;
  AddServeOptions(parser);
  if (!ParseCommandLine(parser, arguments, syntax)) return kExitDone;
  QCommandLineParser withConfig;
  if (parser.isSet("config")) {
    // The file's settings stand before the command line's, whose values win.
    AddServeOptions(withConfig);
    QStringList combined = arguments.mid(0, 1);
    combined << ConfigArguments(parser.value("config"));
    combined << arguments.mid(1);
    ParseCommandLine(withConfig, combined, syntax);
  }
  const ServeOptions options = ServeOptionsFrom(parser.isSet("config") ? withConfig : parser);
  StopSignals stopSignals;
  ServeNode node(options);
  node.Start();
  QEventLoop loop;
  QObject::connect(&stopSignals, &StopSignals::Stopped, &loop, &QEventLoop::quit);
  if (!stopSignals.Received()) loop.exec();
  node.Finish();
  return kExitDone;
}
