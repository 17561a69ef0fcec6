#include "cli/ServeText.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "model/PageValueTable.h"

namespace {

// The instrument counts energy in kWh (kVAh, kvarh).
constexpr double kWhPerCounterUnit = 1000.0;
constexpr double kJoulesPerCounterUnit = 3.6e6;

bool IsAscii(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// The ISO 8601 text of `time` at its own offset into `out`, with no allocation; 0 for a
// time it does not cover (invalid, or a year outside 0 to 9999).
int IsoTimeDigits(const QDateTime& time, char* out, size_t size) {
  if (!time.isValid()) return 0;
  const int offset = time.offsetFromUtc();
  const qint64 ms = time.toMSecsSinceEpoch() + qint64{offset} * 1000;
  const qint64 msOfDay = ((ms % 86400000) + 86400000) % 86400000;
  const std::chrono::sys_days day{std::chrono::days{(ms - msOfDay) / 86400000}};
  const std::chrono::year_month_day date{day};
  const int year = static_cast<int>(date.year());
  if (year < 0 || year > 9999) return 0;
  int length =
      std::snprintf(out, size, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", year,
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                    static_cast<int>(msOfDay / 3600000), static_cast<int>(msOfDay / 60000 % 60),
                    static_cast<int>(msOfDay / 1000 % 60), static_cast<int>(msOfDay % 1000));
  if (offset == 0) {
    length += std::snprintf(out + length, size - static_cast<size_t>(length), "Z");
  } else {
    const int minutes = std::abs(offset) / 60;
    length += std::snprintf(out + length, size - static_cast<size_t>(length), "%c%02d:%02d",
                            offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  }
  return length;
}

// Appends to one buffer sized up front: the message and the page are built with no
// allocation per value, and handed over without a copy.
class Text {
 public:
  explicit Text(qsizetype reserve) : text_(reserve, Qt::Uninitialized) {}
  Text& operator<<(std::string_view part) {
    Append(part.data(), static_cast<qsizetype>(part.size()));
    return *this;
  }
  Text& operator<<(char c) {
    Append(&c, 1);
    return *this;
  }
  // `part` as UTF-8; ASCII (a name, a port, a state) is copied without a conversion.
  Text& Q(const QString& part) {
    if (IsAscii(part)) {
      for (const QChar c : part) *this << static_cast<char>(c.unicode());
    } else {
      const QByteArray utf8 = part.toUtf8();
      Append(utf8.constData(), utf8.size());
    }
    return *this;
  }
  // 2026-12-10T09:30:15.250+01:00, or …Z at offset 0, as Qt writes ISODateWithMs.
  Text& IsoTime(const QDateTime& time) {
    char digits[40];
    const int length = IsoTimeDigits(time, digits, sizeof digits);
    if (length > 0) {
      Append(digits, length);
    } else {
      Q(time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs));
    }
    return *this;
  }
  Text& Int(long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Append(digits, end - digits);
    return *this;
  }
  // The shortest decimal that reads back as the float32 (230.45, not 230.4499969…).
  Text& Float(float value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Append(digits, end - digits);
    return *this;
  }
  Text& Double(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Append(digits, end - digits);
    return *this;
  }
  // A JSON number, or null where JSON has none.
  Text& JsonFloat(float value) { return std::isfinite(value) ? Float(value) : *this << "null"; }
  Text& JsonDouble(double value) { return std::isfinite(value) ? Double(value) : *this << "null"; }
  // A sample value as Prometheus writes one.
  Text& Sample(double value, bool asFloat) {
    if (std::isnan(value)) return *this << "NaN";
    if (std::isinf(value)) return *this << (value > 0 ? "+Inf" : "-Inf");
    return asFloat ? Float(static_cast<float>(value)) : Double(value);
  }
  QByteArray Take() {
    text_.truncate(used_);
    return std::move(text_);
  }

 private:
  void Append(const char* part, qsizetype size) {
    if (used_ + size > text_.size()) text_.resize(std::max(2 * text_.size(), used_ + size));
    std::memcpy(text_.data() + used_, part, static_cast<size_t>(size));
    used_ += size;
  }

  QByteArray text_;
  qsizetype used_ = 0;
};

template <typename T>
T FieldAt(const void* block, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(block) + offset, sizeof value);
  return value;
}

// A value of the channel and three-phase tables, as JSON in SI units.
void JsonValue(Text& out, const void* block, size_t offset, bool counter) {
  if (counter) {
    out.JsonDouble(FieldAt<double>(block, offset) * kWhPerCounterUnit);
  } else {
    out.JsonFloat(FieldAt<float>(block, offset));
  }
}

template <typename T, size_t N>
void JsonArray(Text& out, std::string_view name, const T (&values)[N]) {
  out << ",\"" << name << "\":[";
  for (size_t i = 0; i < N; ++i) {
    if (i) out << ',';
    if constexpr (std::is_floating_point_v<T>) {
      out.JsonFloat(values[i]);
    } else {
      out.Int(values[i]);
    }
  }
  out << ']';
}

void HtmlEscapedByte(Text& out, char c) {
  switch (c) {
    case '<':
      out << "&lt;";
      break;
    case '>':
      out << "&gt;";
      break;
    case '&':
      out << "&amp;";
      break;
    case '"':
      out << "&quot;";
      break;
    default:
      out << c;
  }
}

// No byte of a multi-byte UTF-8 character is one of < > & ", so the UTF-8 bytes are
// escaped one by one.
void HtmlEscaped(Text& out, const QString& text) {
  if (IsAscii(text)) {
    for (const QChar c : text) HtmlEscapedByte(out, static_cast<char>(c.unicode()));
  } else {
    for (const char c : text.toUtf8()) HtmlEscapedByte(out, c);
  }
}

// A measured family: one sample per channel from a ChannelBlock field, or one from the
// three-phase block.
struct MeasuredMetric {
  const char* name;
  const char* help;
  size_t offset;
  bool threePhase;
  double factor;  // to the metric's base unit
  bool counter;   // a float64 field
};

#define CH(field) offsetof(ChannelBlock, field), false
#define TP(field) offsetof(ThreePhaseBlock, field), true

const MeasuredMetric kMeasured[] = {
    {"rxm5620_voltage_rms_volts", "True RMS voltage of the channel.", CH(VoltageTrms), 1, false},
    {"rxm5620_voltage_peak_volts", "Peak voltage of the channel.", CH(VoltagePeak), 1, false},
    {"rxm5620_current_rms_amperes", "True RMS current of the channel.", CH(CurrentTrms), 1, false},
    {"rxm5620_current_peak_amperes", "Peak current of the channel.", CH(CurrentPeak), 1, false},
    {"rxm5620_frequency_hertz", "Signal frequency of the channel.", CH(Frequency), 1, false},
    {"rxm5620_voltage_phase_degrees", "Voltage phase angle of the channel.", CH(VoltagePhase), 1,
     false},
    {"rxm5620_current_phase_degrees", "Current phase angle of the channel.", CH(CurrentPhase), 1,
     false},
    {"rxm5620_active_power_watts", "Active power of the channel.", CH(ActivePower), 1, false},
    {"rxm5620_apparent_power_voltamperes", "Apparent power of the channel.", CH(ApparentPower), 1,
     false},
    {"rxm5620_reactive_power_vars", "Reactive power of the channel.", CH(ReactivePower), 1, false},
    {"rxm5620_power_factor_ratio", "Power factor of the channel.", CH(PowerFactor), 1, false},
    {"rxm5620_voltage_thd_ratio", "Voltage THD-F of the channel, as a fraction.", CH(VoltageThdF),
     1, false},
    {"rxm5620_current_thd_ratio", "Current THD-F of the channel, as a fraction.", CH(CurrentThdF),
     1, false},
    {"rxm5620_active_energy_joules",
     "Active energy counter of the channel (the instrument can reset it).", CH(EnergyKwh),
     kJoulesPerCounterUnit, true},
    {"rxm5620_total_active_power_watts", "Three-phase total active power.", TP(TotalActivePower), 1,
     false},
    {"rxm5620_total_apparent_power_voltamperes", "Three-phase total apparent power.",
     TP(TotalApparentPower), 1, false},
    {"rxm5620_total_reactive_power_vars", "Three-phase total reactive power.",
     TP(TotalReactivePower), 1, false},
    {"rxm5620_voltage_unbalance_ratio", "Voltage unbalance factor (VUF), as a fraction.",
     TP(VoltageUnbalanceVuf), 1, false},
    {"rxm5620_current_unbalance_ratio", "Current unbalance factor (CUF), as a fraction.",
     TP(CurrentUnbalanceCuf), 1, false},
    {"rxm5620_total_active_energy_joules",
     "Three-phase active energy counter (the instrument can reset it).", TP(EnergyWp),
     kJoulesPerCounterUnit, true},
};

#undef CH
#undef TP

void Family(Text& out, std::string_view name, std::string_view type, std::string_view help) {
  out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
}

double MeasuredValue(const MeasuredMetric& metric, const void* block) {
  return metric.counter ? FieldAt<double>(block, metric.offset) * metric.factor
                        : FieldAt<float>(block, metric.offset) * metric.factor;
}

const char* const kLineVoltages[3] = {"ab", "bc", "ca"};

// A row of the status page's values: a float field shown with three decimals.
struct PageRow {
  const char* caption;
  size_t offset;
  double factor;
  const char* unit;
};

const PageRow kChannelRows[] = {
    {"Voltage RMS", offsetof(ChannelBlock, VoltageTrms), 1, "V"},
    {"Current RMS", offsetof(ChannelBlock, CurrentTrms), 1, "A"},
    {"Frequency", offsetof(ChannelBlock, Frequency), 1, "Hz"},
    {"Active power", offsetof(ChannelBlock, ActivePower), 1, "W"},
    {"Apparent power", offsetof(ChannelBlock, ApparentPower), 1, "VA"},
    {"Reactive power", offsetof(ChannelBlock, ReactivePower), 1, "var"},
    {"Power factor", offsetof(ChannelBlock, PowerFactor), 1, ""},
    {"Voltage THD", offsetof(ChannelBlock, VoltageThdF), 100, "%"},
};

const PageRow kThreePhaseRows[] = {
    {"Total active power", offsetof(ThreePhaseBlock, TotalActivePower), 1, "W"},
    {"Total apparent power", offsetof(ThreePhaseBlock, TotalApparentPower), 1, "VA"},
    {"Total reactive power", offsetof(ThreePhaseBlock, TotalReactivePower), 1, "var"},
    {"Voltage unbalance", offsetof(ThreePhaseBlock, VoltageUnbalanceVuf), 100, "%"},
    {"Current unbalance", offsetof(ThreePhaseBlock, CurrentUnbalanceCuf), 100, "%"},
};

void PageCell(Text& out, const void* block, const PageRow& row) {
  char number[32];
  std::snprintf(number, sizeof number, "%.3f", FieldAt<float>(block, row.offset) * row.factor);
  out << "<td>" << number << (row.unit[0] ? " " : "") << row.unit << "</td>";
}

}  // namespace

QString IsoTimeWithOffset(const QDateTime& time) {
  char digits[40];
  const int length = IsoTimeDigits(time, digits, sizeof digits);
  return length > 0 ? QString::fromLatin1(digits, length)
                    : time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QByteArray ReadingMessage(const MeasurementRecord& record, const NodeStatus& status,
                          const ReadingMessageOptions& options) {
  Text out(options.waveforms || options.harmonics ? 40000 : 4096);
  out << "{\"node\":\"";
  out.Q(status.node) << "\",\"time\":\"";
  out.IsoTime(status.readingTime) << "\",\"wiring\":";
  out.Int(record.Set.Channel[0].Wiring) << ",\"channels\":[";
  for (int c = 0; c < 3; ++c) {
    const ChannelBlock& block = record.Set.Channel[c];
    out << (c ? ",{" : "{");
    bool first = true;
    for (const ChannelValueField& field : ChannelValueFields()) {
      out << (first ? "\"" : ",\"") << field.name << "\":";
      JsonValue(out, &block, field.offset, field.counter);
      first = false;
    }
    if (options.harmonics) {
      JsonArray(out, "VoltageHarmonics", block.VoltageHarmonics);
      JsonArray(out, "CurrentHarmonics", block.CurrentHarmonics);
    }
    if (options.waveforms) {
      JsonArray(out, "VoltageWave", block.VoltageWave);
      JsonArray(out, "CurrentWave", block.CurrentWave);
    }
    out << '}';
  }
  out << "],\"three_phase\":{";
  bool first = true;
  for (const ThreePhaseValueField& field : ThreePhaseValueFields()) {
    if (field.channel != kThreePhaseSource) continue;  // in the channels already
    out << (first ? "\"" : ",\"") << field.name << "\":";
    JsonValue(out, &record.Set.ThreePhase, field.offset, field.counter);
    first = false;
  }
  out << "}}";
  return out.Take();
}

QByteArray MetricsText(const MeasurementRecord& record, const NodeStatus& status) {
  Text out(12000);
  if (status.haveReading) {
    for (const MeasuredMetric& metric : kMeasured) {
      Family(out, metric.name, "gauge", metric.help);
      if (metric.threePhase) {
        out << metric.name << ' ';
        out.Sample(MeasuredValue(metric, &record.Set.ThreePhase), !metric.counter) << '\n';
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        out << metric.name << "{channel=\"";
        out.Int(c + 1) << "\"} ";
        out.Sample(MeasuredValue(metric, &record.Set.Channel[c]), !metric.counter) << '\n';
      }
    }
    Family(out, "rxm5620_line_voltage_volts", "gauge", "Line-to-line voltage.");
    const float lines[3] = {record.Set.ThreePhase.LineVoltageAB,
                            record.Set.ThreePhase.LineVoltageBC,
                            record.Set.ThreePhase.LineVoltageCA};
    for (int i = 0; i < 3; ++i) {
      out << "rxm5620_line_voltage_volts{pair=\"" << kLineVoltages[i] << "\"} ";
      out.Sample(lines[i], true) << '\n';
    }
  }
  Family(out, "rxm5620_up", "gauge", "1 while readings arrive from the instrument, else 0.");
  out << "rxm5620_up " << (status.up ? "1" : "0") << '\n';
  Family(out, "rxm5620_last_reading_timestamp_seconds", "gauge",
         "Unix time of the last reading; 0 before the first.");
  out << "rxm5620_last_reading_timestamp_seconds ";
  out.Double(status.haveReading ? status.readingTime.toMSecsSinceEpoch() / 1000.0 : 0.0) << '\n';
  const struct {
    const char* name;
    const char* help;
    uint64_t value;
  } counters[] = {
      {"rxm5620_readings_total", "Whole readings received.", status.readings},
      {"rxm5620_link_requests_total", "Requests sent to the instrument.", status.link.Requests},
      {"rxm5620_link_answers_total", "Answers received from the instrument.", status.link.Answers},
      {"rxm5620_link_crc_errors_total", "Answers dropped for a bad CRC.", status.link.CrcErrors},
      {"rxm5620_link_timeouts_total", "Reads asked for again after no good answer came.",
       status.link.Retries},
      {"rxm5620_link_malformed_total", "Answers dropped as short or unroutable.",
       status.link.Malformed},
      {"rxm5620_mqtt_published_total", "MQTT messages handed to the broker.", status.mqttPublished},
      {"rxm5620_mqtt_dropped_total",
       "MQTT reading messages dropped while the broker was away or slow.", status.mqttDropped},
  };
  for (const auto& counter : counters) {
    Family(out, counter.name, "counter", counter.help);
    out << counter.name << ' ';
    out.Int(static_cast<long long>(counter.value)) << '\n';
  }
  return out.Take();
}

QByteArray StatusPage(const MeasurementRecord& record, const NodeStatus& status) {
  Text out(8000);
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width\">"
         "<meta http-equiv=\"refresh\" content=\"5\"><title>RXM5620 ";
  HtmlEscaped(out, status.node);
  out << "</title><style>body{font-family:sans-serif;margin:2em;color:#222}"
         "table{border-collapse:collapse;margin-bottom:1.5em}"
         "th,td{border:1px solid #bbb;padding:.3em .8em;text-align:right}"
         "td{font-variant-numeric:tabular-nums}"
         "th{background:#eee}td.l,th.l{text-align:left}"
         ".up{color:#070}.down{color:#b00}</style></head><body>\n<h1>RXM5620 ";
  HtmlEscaped(out, status.node);
  out << "</h1>\n<table><tr><th class=l>Port</th><td class=l>";
  HtmlEscaped(out, status.port);
  out << "</td></tr><tr><th class=l>Link</th><td class=\"l " << (status.up ? "up" : "down")
      << "\">";
  HtmlEscaped(out, status.linkState);
  out << "</td></tr><tr><th class=l>MQTT</th><td class=l>";
  HtmlEscaped(out, status.mqttState);
  out << "</td></tr><tr><th class=l>Last reading</th><td class=l>";
  if (status.haveReading) {
    out.IsoTime(status.readingTime);
  } else {
    out << "none yet";
  }
  out << "</td></tr></table>\n";
  if (status.haveReading) {
    out << "<table><tr><th class=l></th><th>Channel 1</th><th>Channel 2</th><th>Channel "
           "3</th></tr>";
    for (const PageRow& row : kChannelRows) {
      out << "<tr><th class=l>" << row.caption << "</th>";
      for (const ChannelBlock& block : record.Set.Channel) PageCell(out, &block, row);
      out << "</tr>";
    }
    out << "</table>\n<table><tr><th class=l colspan=2>Three-phase</th></tr>";
    for (const PageRow& row : kThreePhaseRows) {
      out << "<tr><th class=l>" << row.caption << "</th>";
      PageCell(out, &record.Set.ThreePhase, row);
      out << "</tr>";
    }
    out << "</table>\n";
  }
  out << "<table><tr><th class=l>Readings</th><td>";
  out.Int(static_cast<long long>(status.readings)) << "</td></tr><tr><th class=l>Requests</th><td>";
  out.Int(static_cast<long long>(status.link.Requests))
      << "</td></tr><tr><th class=l>Bad CRC</th><td>";
  out.Int(static_cast<long long>(status.link.CrcErrors))
      << "</td></tr><tr><th class=l>Timeouts</th><td>";
  out.Int(static_cast<long long>(status.link.Retries))
      << "</td></tr><tr><th class=l>Malformed</th><td>";
  out.Int(static_cast<long long>(status.link.Malformed))
      << "</td></tr><tr><th class=l>MQTT dropped</th><td>";
  out.Int(static_cast<long long>(status.mqttDropped))
      << "</td></tr></table>\n<p><a href=\"/metrics\">Metrics</a></p>\n</body></html>\n";
  return out.Take();
}
