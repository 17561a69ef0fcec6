#include "files/Comtrade.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/DateTimeText.h"
#include "platform/Errors.h"

namespace {

constexpr int kSamplesPerPeriod = 128;
constexpr int kSignals = 6;

struct Signal {
  const char* name;
  const char* phase;
  const char* unit;
  int channel;
  bool current;
};
constexpr Signal kSignalList[kSignals] = {
    {"Ua", "A", "V", 0, false}, {"Ia", "A", "A", 0, true},  {"Ub", "B", "V", 1, false},
    {"Ib", "B", "A", 1, true},  {"Uc", "C", "V", 2, false}, {"Ic", "C", "A", 2, true},
};

const int16_t* Wave(const MeasurementRecord& record, const Signal& s) {
  const ChannelBlock& block = record.Set.Channel[s.channel];
  return s.current ? block.CurrentWave : block.VoltageWave;
}

float Peak(const MeasurementRecord& record, const Signal& s) {
  const ChannelBlock& block = record.Set.Channel[s.channel];
  return s.current ? block.CurrentPeak : block.VoltagePeak;
}

[[noreturn]] void Refuse(const QString& why) {
  throw AppError("The reading cannot be exported as COMTRADE: " + why + ".");
}

QString SignalText(const Signal& s) {
  return QString("channel %1's %2").arg(s.channel + 1).arg(s.current ? "current" : "voltage");
}

// The factor that makes the largest absolute raw sample the measured peak.
double Factor(const MeasurementRecord& record, const Signal& s) {
  const float peak = Peak(record, s);
  if (!std::isfinite(peak) || peak == 0)
    Refuse(QString("%1 peak is %2").arg(SignalText(s)).arg(static_cast<double>(peak)));
  const int16_t* wave = Wave(record, s);
  int largest = 0;
  for (int i = 0; i < kWaveSamples; ++i) largest = std::max(largest, std::abs(int{wave[i]}));
  if (largest == 0) Refuse(SignalText(s) + " waveform is flat although its peak is not 0");
  return std::fabs(static_cast<double>(peak)) / largest;
}

float Frequency(const MeasurementRecord& record) {
  const float f = record.Set.Channel[0].Frequency;
  if (!std::isfinite(f) || f <= 0)
    Refuse(QString("channel 1's frequency is %1").arg(static_cast<double>(f)));
  return f;
}

int16_t Stored(int16_t raw, ComtradeFormat format) {
  return format == ComtradeFormat::Binary && raw == INT16_MIN ? int16_t(-32767) : raw;
}

// Microseconds from the first sample to sample `n` (from 0).
uint32_t Timestamp(int n, double rate) {
  return static_cast<uint32_t>(std::llround(n * 1e6 / rate));
}

QString Number(double value) {
  return QString::number(value, 'g', 12);
}

QString FieldText(QString text) {
  static const QRegularExpression separators("[,\\r\\n]");
  return text.replace(separators, " ").trimmed().left(64);
}

QString TimeField(const QDateTime& when) {
  return when.toString("dd/MM/yyyy,HH:mm:ss.zzz") + "000";
}

// The order of day, month and year in a short date format ("dMy", "Mdy", "ydM", ...).
QString DateOrder(const QString& format) {
  QString order;
  for (const QChar c : format)
    if ((c == 'd' || c == 'M' || c == 'y') && !order.contains(c)) order += c;
  return order.size() == 3 ? order : QString("yMd");
}

}  // namespace

QDateTime ReadingTime(const MeasurementRecord& record, const QLocale& locale) {
  const QString text = QString::fromLocal8Bit(
      record.DateTimeText,
      static_cast<qsizetype>(strnlen(record.DateTimeText, sizeof record.DateTimeText)));
  const QString format = locale.dateFormat(QLocale::ShortFormat) + ' ' + LongTimeFormat(locale);
  QDateTime when = locale.toDateTime(text, format);
  // A two-digit year reads as 19yy; the instrument's readings are of this century.
  if (when.isValid() && !format.contains("yyyy") && when.date().year() < 2000)
    when = when.addYears(100);
  if (when.isValid()) return when;

  // A text cut at 19 characters (an AM/PM mark or the seconds may be lost) is read by its
  // numbers, in the locale's order of day, month and year.
  static const QRegularExpression form(
      "^\\D*(\\d{1,4})\\D+(\\d{1,2})\\D+(\\d{1,4})\\D+?(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(.*)$");
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return {};
  const QString order = match.capturedLength(1) == 4
                            ? QString("yMd")
                            : DateOrder(locale.dateFormat(QLocale::ShortFormat));
  int y = 0, m = 0, d = 0;
  for (int i = 0; i < 3; ++i) {
    const int value = match.captured(i + 1).toInt();
    (order[i] == 'y' ? y : order[i] == 'M' ? m : d) = value;
  }
  if (y < 100) y += 2000;
  int hour = match.captured(4).toInt();
  const QString mark = match.captured(7).trimmed();
  const bool twelveHour =
      locale.timeFormat(QLocale::LongFormat).contains("ap", Qt::CaseInsensitive);
  if (twelveHour && !mark.isEmpty() && hour <= 12) {
    const bool pm = locale.pmText().startsWith(mark, Qt::CaseInsensitive) ||
                    mark.startsWith('p', Qt::CaseInsensitive);
    if (pm && hour < 12) hour += 12;
    if (!pm && hour == 12) hour = 0;
  }
  const QDate date(y, m, d);
  const QTime time(hour, match.captured(5).toInt(), match.captured(6).toInt());
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

QByteArray ComtradeConfig(const MeasurementRecord& record, const ComtradeOptions& options) {
  const float frequency = Frequency(record);
  const double rate = kSamplesPerPeriod * static_cast<double>(frequency);
  const QDateTime when = ReadingTime(record, options.Locale);
  if (!when.isValid()) {
    const QString text = QString::fromLocal8Bit(
        record.DateTimeText,
        static_cast<qsizetype>(strnlen(record.DateTimeText, sizeof record.DateTimeText)));
    Refuse(QString("its time \"%1\" is not a date and time").arg(text));
  }
  const bool binary = options.Format == ComtradeFormat::Binary;
  QStringList lines;
  lines << FieldText(options.StationName) + ',' + FieldText(options.DeviceId) + ",1999";
  lines << QString("%1,%1A,0D").arg(kSignals);
  for (int i = 0; i < kSignals; ++i) {
    const Signal& s = kSignalList[i];
    lines << QString("%1,%2,%3,,%4,%5,0,0,%6,32767,1,1,P")
                 .arg(i + 1)
                 .arg(s.name, s.phase, s.unit, Number(Factor(record, s)))
                 .arg(binary ? -32767 : -32768);
  }
  lines << (frequency < 55 ? "50" : "60");
  lines << "1";
  lines << QString("%1,%2").arg(Number(rate)).arg(kWaveSamples);
  lines << TimeField(when) << TimeField(when);
  lines << (binary ? "BINARY" : "ASCII");
  lines << "1";
  return (lines.join("\r\n") + "\r\n").toUtf8();
}

QByteArray ComtradeData(const MeasurementRecord& record, ComtradeFormat format) {
  const double rate = kSamplesPerPeriod * static_cast<double>(Frequency(record));
  for (const Signal& s : kSignalList) Factor(record, s);
  QByteArray bytes;
  if (format == ComtradeFormat::Binary) {
    // Per sample: number and time stamp as 4-byte integers, then each signal as a 2-byte
    // integer, all little-endian.
    bytes.resize(kWaveSamples * (8 + 2 * kSignals));
    char* out = bytes.data();
    for (int n = 0; n < kWaveSamples; ++n) {
      qToLittleEndian<uint32_t>(static_cast<uint32_t>(n + 1), out);
      qToLittleEndian<uint32_t>(Timestamp(n, rate), out + 4);
      out += 8;
      for (const Signal& s : kSignalList) {
        qToLittleEndian<int16_t>(Stored(Wave(record, s)[n], format), out);
        out += 2;
      }
    }
    return bytes;
  }
  for (int n = 0; n < kWaveSamples; ++n) {
    bytes += QByteArray::number(n + 1) + ',' + QByteArray::number(Timestamp(n, rate));
    for (const Signal& s : kSignalList) bytes += ',' + QByteArray::number(Wave(record, s)[n]);
    bytes += "\r\n";
  }
  return bytes;
}

QString ComtradeBase(const QString& base) {
  if (base.endsWith(".cfg", Qt::CaseInsensitive) || base.endsWith(".dat", Qt::CaseInsensitive))
    return base.chopped(4);
  return base;
}

namespace {

[[noreturn]] void FileFailure(const QString& path, int error) {
  throw AppError(QString("Cannot write file \"%1\". %2")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                          QString::fromLocal8Bit(std::strerror(error))));
}

// A file being written under a temporary name beside its target, removed unless renamed.
class PendingFile {
 public:
  PendingFile(const QString& target, const QByteArray& bytes) : target_(target) {
    const QFileInfo info(target);
    if (info.isDir()) FileFailure(target, EISDIR);
    // A read-only file stays as it is, even where the folder would allow a rename over it.
    if (info.exists() && !info.isWritable()) FileFailure(target, EACCES);
    temp_ = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    const int fd = ::mkstemp(temp_.data());
    if (fd < 0) {
      temp_.clear();
      FileFailure(target, errno);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    int error = 0;
    while (left > 0 && error == 0) {
      const ssize_t n = ::write(fd, data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n == 0 ? ENOSPC : errno;
      } else {
        data += n;
        left -= static_cast<size_t>(n);
      }
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) FileFailure(target, error);
  }
  ~PendingFile() {
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  QByteArray TargetName() const { return QFile::encodeName(QFileInfo(target_).absoluteFilePath()); }
  // 0 or the system's error.
  int Commit() {
    if (::rename(temp_.constData(), TargetName().constData()) != 0) return errno;
    temp_.clear();
    return 0;
  }

 private:
  QString target_;
  QByteArray temp_;
};

}  // namespace

void WriteComtrade(const QString& base, const MeasurementRecord& record,
                   const ComtradeOptions& options) {
  // Everything that can refuse the reading does so before a file is touched.
  const QByteArray config = ComtradeConfig(record, options);
  const QByteArray data = ComtradeData(record, options.Format);
  const QString stem = ComtradeBase(base);
  PendingFile dat(stem + ".dat", data);
  PendingFile cfg(stem + ".cfg", config);

  // Keep the old data file under a second name until the configuration is in place, so
  // that a failure between the two renames can put it back.
  const QByteArray datName = dat.TargetName();
  QByteArray backup;
  if (QFileInfo::exists(stem + ".dat")) {
    backup = datName + ".old-XXXXXX";
    const int fd = ::mkstemp(backup.data());
    if (fd >= 0) ::close(fd);
    if (fd < 0 || ::unlink(backup.constData()) != 0 ||
        ::link(datName.constData(), backup.constData()) != 0)
      backup.clear();
  }
  if (const int error = dat.Commit(); error != 0) {
    if (!backup.isEmpty()) ::unlink(backup.constData());
    FileFailure(stem + ".dat", error);
  }
  if (const int error = cfg.Commit(); error != 0) {
    if (!backup.isEmpty()) {
      ::rename(backup.constData(), datName.constData());
    } else {
      ::unlink(datName.constData());
    }
    FileFailure(stem + ".cfg", error);
  }
  if (!backup.isEmpty()) ::unlink(backup.constData());
}
