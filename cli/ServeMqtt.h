#pragma once
// An MQTT connection through libmosquitto, run by the Qt event loop: its socket is watched
// by QSocketNotifiers and its keep-alive by a timer, so no thread of ours is involved.
// It connects in the background, comes back after a lost broker with a backoff of 1 s
// doubling to 30 s, and never queues readings: at most kMaxInFlight reading messages wait
// for the broker's acknowledgement, and any reading that cannot be sent is dropped and
// counted.

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <cstdint>

struct mosquitto;
class QSocketNotifier;

struct MqttOptions {
  QString host;
  int port = 1883;
  bool tls = false;
  QString caFile;  // with tls
  QString user;
  QString password;
  QString clientId;
  int keepAliveSeconds = 10;
  QString willTopic;  // retained "offline" there when the connection dies
};

// "mqtt://HOST[:PORT]" or "mqtts://HOST[:PORT]" into `options`; false when it is neither.
bool ParseMqttUrl(const QString& url, MqttOptions& options);

class MqttLink : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxInFlight = 4;
  static constexpr int kFirstBackoffMs = 1000;
  static constexpr int kLastBackoffMs = 30000;

  explicit MqttLink(MqttOptions options, QObject* parent = nullptr);
  ~MqttLink() override;

  // What made the connection's set-up fail (TLS not available, an unusable authority);
  // empty when it can start.
  const QString& SetupError() const { return setupError_; }
  // Starts connecting; a broker that is not there is tried again later.
  void Start();
  // A retained "offline" on the will topic, sent out, then a clean disconnect.
  void Finish(const QByteArray& lastWords);

  bool Connected() const { return connected_; }
  // QoS 1. A reading (`droppable`) is dropped and counted when the broker is away or
  // kMaxInFlight readings still wait; other messages are left to the library's queue
  // while connected. False when not handed over.
  bool Publish(const QString& topic, const QByteArray& payload, bool retain, bool droppable);

  uint64_t Published() const { return published_; }
  uint64_t Dropped() const { return dropped_; }
  QString State() const;

 signals:
  void connected();           // after each connection the broker accepted
  void note(const QString&);  // one line about the connection for the log

 private:
  static void OnConnect(mosquitto*, void* self, int rc);
  static void OnPublish(mosquitto*, void* self, int mid);

  void Connect();
  void Watch();
  void Unwatch();
  // The connection failed or broke; `refused`: the broker turned the login down.
  void Lost(const QString& why, bool refused = false);
  void Read();
  void Write();
  void Misc();
  void UpdateWriteInterest();

  MqttOptions options_;
  mosquitto* mosq_ = nullptr;
  QSocketNotifier* read_ = nullptr;
  QSocketNotifier* write_ = nullptr;
  QTimer misc_;
  QTimer retry_;
  int backoffMs_ = kFirstBackoffMs;
  bool connected_ = false;
  bool everConnected_ = false;
  bool failureNoted_ = false;
  QString setupError_;
  QSet<int> inFlight_;
  uint64_t published_ = 0;
  uint64_t dropped_ = 0;
};
