#include "cli/ServeMqtt.h"

#include <mosquitto.h>

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

QString WithoutFullStop(QString text) {
  if (text.endsWith('.')) text.chop(1);
  return text;
}

QString ErrorText(int rc) {
  if (rc == MOSQ_ERR_TLS)
    return "the TLS handshake failed (is the broker's certificate signed by the --mqtt-ca "
           "authority, for this host name?)";
  if (rc == MOSQ_ERR_KEEPALIVE) return "no answer within the keep-alive time";
  const QString text = WithoutFullStop(QString::fromUtf8(mosquitto_strerror(rc)));
  return text == "Unknown error" ? QString("error %1 of libmosquitto").arg(rc) : text;
}

}  // namespace

bool ParseMqttUrl(const QString& text, MqttOptions& options) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || (url.path() != "" && url.path() != "/"))
    return false;
  if (url.scheme() == "mqtt") {
    options.tls = false;
  } else if (url.scheme() == "mqtts") {
    options.tls = true;
  } else {
    return false;
  }
  options.host = url.host();
  options.port = url.port(options.tls ? 8883 : 1883);
  return true;
}

MqttLink::MqttLink(MqttOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  static const int initialised = mosquitto_lib_init();
  (void)initialised;
  mosq_ = mosquitto_new(options_.clientId.toUtf8().constData(), true, this);
  mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_connect_callback_set(mosq_, &MqttLink::OnConnect);
  mosquitto_publish_callback_set(mosq_, &MqttLink::OnPublish);
  if (!options_.willTopic.isEmpty()) {
    static const char kOffline[] = "offline";
    mosquitto_will_set(mosq_, options_.willTopic.toUtf8().constData(), sizeof kOffline - 1,
                       kOffline, 1, true);
  }
  if (!options_.user.isEmpty()) {
    mosquitto_username_pw_set(
        mosq_, options_.user.toUtf8().constData(),
        options_.password.isEmpty() ? nullptr : options_.password.toUtf8().constData());
  }
  if (options_.tls) {
    const int rc = mosquitto_tls_set(
        mosq_, options_.caFile.isEmpty() ? nullptr : options_.caFile.toUtf8().constData(),
        options_.caFile.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) setupError_ = "cannot set up TLS: " + ErrorText(rc);
  }
  misc_.setInterval(1000);
  connect(&misc_, &QTimer::timeout, this, &MqttLink::Misc);
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &MqttLink::Connect);
}

MqttLink::~MqttLink() {
  Unwatch();
  mosquitto_destroy(mosq_);
}

void MqttLink::Start() {
  misc_.start();
  Connect();
}

QString MqttLink::State() const {
  if (connected_) return "connected";
  return everConnected_ ? "reconnecting" : "connecting";
}

void MqttLink::Connect() {
  Unwatch();
  const int rc = mosquitto_connect_async(mosq_, options_.host.toUtf8().constData(), options_.port,
                                         options_.keepAliveSeconds);
  if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_CONN_PENDING) {
    Lost(rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(errno)) : ErrorText(rc));
    return;
  }
  Watch();
}

void MqttLink::Watch() {
  const int fd = mosquitto_socket(mosq_);
  if (fd < 0) return;
  read_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(read_, &QSocketNotifier::activated, this, &MqttLink::Read);
  write_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
  connect(write_, &QSocketNotifier::activated, this, &MqttLink::Write);
  UpdateWriteInterest();
}

void MqttLink::Unwatch() {
  // The library closes the socket itself when the connection breaks; the notifiers may be
  // the ones being handled, so they go once control is back in the event loop.
  for (QSocketNotifier** notifier : {&read_, &write_}) {
    if (!*notifier) continue;
    (*notifier)->setEnabled(false);
    (*notifier)->deleteLater();
    *notifier = nullptr;
  }
}

void MqttLink::UpdateWriteInterest() {
  if (write_) write_->setEnabled(mosquitto_want_write(mosq_));
}

void MqttLink::Read() {
  const int rc = mosquitto_loop_read(mosq_, 1);
  if (rc != MOSQ_ERR_SUCCESS) {
    Lost(ErrorText(rc));
    return;
  }
  UpdateWriteInterest();
}

void MqttLink::Write() {
  const int rc = mosquitto_loop_write(mosq_, 1);
  if (rc != MOSQ_ERR_SUCCESS) {
    Lost(ErrorText(rc));
    return;
  }
  UpdateWriteInterest();
}

void MqttLink::Misc() {
  if (retry_.isActive()) return;
  const int rc = mosquitto_loop_misc(mosq_);
  if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN) {
    Lost(ErrorText(rc));
    return;
  }
  UpdateWriteInterest();
}

void MqttLink::Lost(const QString& why, bool refused) {
  if (retry_.isActive()) return;  // already waiting to try again
  Unwatch();
  mosquitto_disconnect(mosq_);  // closes what the library left open
  const bool wasConnected = connected_;
  connected_ = false;
  // Readings not acknowledged when the broker went away are not waited for.
  dropped_ += static_cast<uint64_t>(inFlight_.size());
  inFlight_.clear();
  if (wasConnected || !failureNoted_) {
    emit note(QString("MQTT broker %1:%2 %3: %4; trying again in %5 s")
                  .arg(options_.host, QString::number(options_.port),
                       QString(wasConnected ? "lost"
                               : refused    ? "refused the login"
                                            : "not reachable"),
                       why, QString::number(backoffMs_ / 1000)));
    failureNoted_ = true;
  }
  retry_.start(backoffMs_);
  backoffMs_ = std::min(backoffMs_ * 2, kLastBackoffMs);
}

void MqttLink::OnConnect(mosquitto*, void* self, int rc) {
  auto* link = static_cast<MqttLink*>(self);
  if (rc != 0) {
    // Refused by the broker (a wrong password, an unknown user): told once, then tried again
    // with the backoff, as the broker's users may be changed while the node runs.
    link->Lost(WithoutFullStop(QString::fromUtf8(mosquitto_connack_string(rc))), true);
    return;
  }
  link->connected_ = true;
  link->everConnected_ = true;
  link->failureNoted_ = false;
  link->backoffMs_ = kFirstBackoffMs;
  emit link->note(QString("MQTT broker %1:%2 connected")
                      .arg(link->options_.host, QString::number(link->options_.port)));
  emit link->connected();
}

void MqttLink::OnPublish(mosquitto*, void* self, int mid) {
  static_cast<MqttLink*>(self)->inFlight_.remove(mid);
}

bool MqttLink::Publish(const QString& topic, const QByteArray& payload, bool retain,
                       bool droppable) {
  if (!connected_ || (droppable && inFlight_.size() >= kMaxInFlight)) {
    if (droppable) ++dropped_;
    return false;
  }
  int mid = 0;
  const int rc =
      mosquitto_publish(mosq_, &mid, topic.toUtf8().constData(), static_cast<int>(payload.size()),
                        payload.constData(), 1, retain);
  if (rc != MOSQ_ERR_SUCCESS) {
    if (droppable) ++dropped_;
    if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO)
      Lost(ErrorText(rc));
    return false;
  }
  if (droppable) inFlight_.insert(mid);
  ++published_;
  UpdateWriteInterest();
  return true;
}

void MqttLink::Finish(const QByteArray& lastWords) {
  retry_.stop();
  misc_.stop();
  if (connected_) {
    Publish(options_.willTopic, lastWords, true, false);
    mosquitto_disconnect(mosq_);
    // Out before the process ends: the queued messages and the disconnect.
    const QDeadlineTimer deadline(2000);
    while (mosquitto_want_write(mosq_) && !deadline.hasExpired()) {
      if (mosquitto_loop_write(mosq_, 1) != MOSQ_ERR_SUCCESS) break;
    }
  }
  Unwatch();
  connected_ = false;
}
