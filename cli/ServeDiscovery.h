#pragma once
// The MQTT topics of a bench and its Home Assistant discovery messages: one sensor per
// quantity a person watches, each reading its value from the retained reading message.

#include <QByteArray>
#include <QString>
#include <vector>

// rxm5620/BENCH/availability and rxm5620/BENCH/reading.
class ServeTopics {
 public:
  explicit ServeTopics(const QString& bench)
      : availability_(QString("rxm5620/%1/availability").arg(bench)),
        reading_(QString("rxm5620/%1/reading").arg(bench)) {}
  const QString& Availability() const { return availability_; }
  const QString& Reading() const { return reading_; }

 private:
  QString availability_, reading_;
};

struct DiscoveryMessage {
  QString topic;  // homeassistant/sensor/rxm5620_BENCH/OBJECT/config
  QByteArray payload;
};

// Per channel: voltage and current RMS, frequency, active, apparent and reactive power,
// power factor, voltage THD and active energy; the three-phase totals and unbalance.
std::vector<DiscoveryMessage> DiscoveryMessages(const QString& bench);
