#include "cli/ServeDiscovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Sensor {
  const char* object;  // in the topic and the unique id
  const char* name;
  const char* field;        // in the reading message
  const char* deviceClass;  // nullptr for none
  const char* unit;         // nullptr for none
  const char* stateClass;
  bool percent;  // a fraction shown as a percentage
};

const Sensor kChannelSensors[] = {
    {"voltage", "Voltage", "VoltageTrms", "voltage", "V", "measurement", false},
    {"current", "Current", "CurrentTrms", "current", "A", "measurement", false},
    {"frequency", "Frequency", "Frequency", "frequency", "Hz", "measurement", false},
    {"active_power", "Active power", "ActivePower", "power", "W", "measurement", false},
    {"apparent_power", "Apparent power", "ApparentPower", "apparent_power", "VA", "measurement",
     false},
    {"reactive_power", "Reactive power", "ReactivePower", "reactive_power", "var", "measurement",
     false},
    {"power_factor", "Power factor", "PowerFactor", "power_factor", nullptr, "measurement", false},
    {"voltage_thd", "Voltage THD", "VoltageThdF", nullptr, "%", "measurement", true},
    // The instrument can reset its counter; Home Assistant takes a drop as a new cycle.
    {"active_energy", "Active energy", "EnergyKwh", "energy", "Wh", "total_increasing", false},
};

const Sensor kThreePhaseSensors[] = {
    {"total_active_power", "Total active power", "TotalActivePower", "power", "W", "measurement",
     false},
    {"total_apparent_power", "Total apparent power", "TotalApparentPower", "apparent_power", "VA",
     "measurement", false},
    {"total_reactive_power", "Total reactive power", "TotalReactivePower", "reactive_power", "var",
     "measurement", false},
    {"voltage_unbalance", "Voltage unbalance", "VoltageUnbalanceVuf", nullptr, "%", "measurement",
     true},
    {"current_unbalance", "Current unbalance", "CurrentUnbalanceCuf", nullptr, "%", "measurement",
     true},
};

DiscoveryMessage Message(const QString& bench, const Sensor& sensor, const QString& object,
                         const QString& name, const QString& path) {
  const ServeTopics topics(bench);
  const QString node = "rxm5620_" + bench;
  QJsonObject config{
      {"name", name},
      {"unique_id", node + "_" + object},
      {"object_id", node + "_" + object},
      {"state_topic", topics.Reading()},
      {"availability_topic", topics.Availability()},
      {"value_template", sensor.percent
                             ? QString("{{ (value_json.%1 * 100) | round(3) }}").arg(path)
                             : QString("{{ value_json.%1 }}").arg(path)},
      {"state_class", sensor.stateClass},
      {"device",
       QJsonObject{
           {"identifiers", QJsonArray{node}}, {"name", "RXM5620 " + bench}, {"model", "RXM5620"}}},
  };
  if (sensor.deviceClass) config.insert("device_class", sensor.deviceClass);
  if (sensor.unit) config.insert("unit_of_measurement", sensor.unit);
  return {QString("homeassistant/sensor/%1/%2/config").arg(node, object),
          QJsonDocument(config).toJson(QJsonDocument::Compact)};
}

}  // namespace

std::vector<DiscoveryMessage> DiscoveryMessages(const QString& bench) {
  std::vector<DiscoveryMessage> messages;
  for (int c = 0; c < 3; ++c) {
    for (const Sensor& sensor : kChannelSensors) {
      messages.push_back(Message(bench, sensor, QString("ch%1_%2").arg(c + 1).arg(sensor.object),
                                 QString("Channel %1 %2").arg(c + 1).arg(sensor.name),
                                 QString("channels[%1].%2").arg(c).arg(sensor.field)));
    }
  }
  for (const Sensor& sensor : kThreePhaseSensors) {
    messages.push_back(Message(bench, sensor, sensor.object, sensor.name,
                               QString("three_phase.%1").arg(sensor.field)));
  }
  return messages;
}
