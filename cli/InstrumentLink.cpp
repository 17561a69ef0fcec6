#include "cli/InstrumentLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/CliError.h"
#include "link/BindComm1.h"
#include "link/Connection.h"
#include "link/LinkEvents.h"
#include "link/LinkLog.h"
#include "link/LinkPort.h"
#include "link/LinkState.h"
#include "link/PortScan.h"
#include "platform/PortDirectory.h"
#include "platform/SerialPort.h"

namespace {

void PrintFrame(const LoggedFrame& frame) {
  std::fprintf(stderr, "%s\n", qPrintable(FrameLine(frame)));
}

}  // namespace

void AddLinkOptions(QCommandLineParser& parser) {
  parser.addOptions({
      {"port",
       "The instrument's port: COM<n> (through the port directory), a device path, or "
       "tcp://HOST:PORT for a serial device server in raw TCP mode.",
       "PORT"},
      {"baud",
       "Line speed: 4800, 9600, 14400 (default), 19200, 38400, 57600, 76800 or 115200 (over "
       "tcp:// the server's own).",
       "B", "14400"},
      {"address", "The instrument's address, 1 to 255 (default 2).", "A", "2"},
      {"trace", "Prints every frame on stderr."},
  });
}

LinkOptions LinkOptionsFrom(const QCommandLineParser& parser) {
  LinkOptions options;
  options.port = ParsePort(Required(parser, "port"));
  options.speedIndex = ParseSpeedIndex(parser.value("baud"));
  options.address = ParseAddress(parser.value("address"));
  options.trace = parser.isSet("trace");
  return options;
}

InstrumentLink::InstrumentLink(const LinkOptions& options)
    : SilentLinkView(options.speedIndex), options_(options), control_(*this) {
  ResetLinkState();
  // No link monitor here: a few frames are enough, where a ring of 2000 would hold
  // megabytes of answers through a long recording or an unattended node.
  TheLinkLog().SetCapacity(LinkLog::kLeastCapacity);
  BindComm1(comm_, *this);
  SlaveAddress = options.address;
  comm_.SetBaudRate(kSpeedRates[options.speedIndex]);
  if (options.trace) TheLinkLog().onFrame = PrintFrame;
  readingArrived_ = QObject::connect(&TheLinkEvents(), &LinkEvents::ReadingArrived, [this] {
    ++readings_;
    if (onReading) onReading();
  });
}

InstrumentLink::~InstrumentLink() {
  control_.ApplyStartupState();
  if (comm_.PortOpen()) {
    control_.FormCloseQuery();  // over USB the instrument is told that we leave
    comm_.ClosePort();
  }
  TheLinkLog().onFrame = nullptr;
  QObject::disconnect(readingArrived_);
  SetLinkPort(nullptr);
}

void InstrumentLink::Open(int drainLimitMs) {
  try {
    connection_.Open({options_.port.number, options_.port.devicePath});
  } catch (const AppError& error) {
    FailOpen(error);
  }
  Opened(drainLimitMs);
}

bool InstrumentLink::OpenWithoutWaiting(int drainLimitMs) {
  try {
    if (!connection_.OpenWithoutWaiting({options_.port.number, options_.port.devicePath}))
      return false;
  } catch (const AppError& error) {
    FailOpen(error);
  }
  Opened(drainLimitMs);
  return true;
}

void InstrumentLink::FailOpen(const AppError& error) const {
  // The window's box text is not for a log line: the English reason after it when the
  // system gave one (permission, busy), else what the failed open's errno says.
  QString reason = error.Text().section("\r\r", 1).simplified();
  if (reason.isEmpty()) {
    if (options_.port.devicePath.empty() && PortDevicePath(options_.port.number).empty()) {
      reason = QString("no such port (no entry %1 in %2%3)")
                   .arg(options_.port.Name(), QString::fromStdString(PortDirectory()),
                        SystemPortsEnabled() ? ", no system device" : "");
    } else if (!error.Text().startsWith(QString::fromUtf8(kCommOpenFailedText))) {
      reason = error.Text().simplified();
    } else if (const int code = SerialPort::LastOpenError(); code == ENOTTY) {
      reason = "not a serial device";
    } else {
      reason = QString::fromLocal8Bit(std::strerror(code));
    }
  }
  Failure(QString("%1: cannot open the port: %2").arg(options_.port.Name(), reason));
}

void InstrumentLink::Opened(int drainLimitMs) {
  DrainStaleInput(drainLimitMs);
  // The watchdog keeps the USB link alive and brings a vanished port back.
  QObject::connect(&connection_, &Connection::deviceLost,
                   [this] { Note("the port went away; waiting for it to come back"); });
  QObject::connect(&connection_, &Connection::deviceBack, [this] { Note("the port is back"); });
  connection_.StartWatchdog();
}

void InstrumentLink::Note(const QString& text) const {
  std::fprintf(stderr, "rxm5620-cli: %s: %s\n", qPrintable(options_.port.Name()), qPrintable(text));
}

void InstrumentLink::DrainStaleInput(int limitMs) {
  constexpr int kQuietMs = 150;
  // An answer at 4800 bit/s takes about 17 s; never longer than the caller allows.
  const int kMostMs = std::min(20000, std::max(kQuietMs, limitMs));
  QElapsedTimer clock;
  clock.start();
  do {
    comm_.SetDataCount(0);
    QThread::msleep(kQuietMs);
  } while (comm_.DataCount() > 0 && clock.elapsed() < kMostMs);
  comm_.SetDataCount(0);
}

bool InstrumentLink::RunUntil(const std::function<bool()>& done, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    QTimer::singleShot(std::clamp<qint64>(deadline.remainingTime(), 0, 50), &loop,
                       &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

QString InstrumentLink::NoAnswerText(int timeoutMs) const {
  const LinkCounters& c = TheLinkLog().Counters();
  QString why;
  if (c.BytesIn == 0) {
    why = "nothing came back; check the cable, that the instrument is on, and its address";
  } else if (c.CrcErrors > 0 || c.Malformed > 0) {
    why = QString("%1 answers with a bad CRC and %2 short or unroutable ones; check the speed")
              .arg(c.CrcErrors)
              .arg(c.Malformed);
  } else {
    why = "the answer did not come whole";
  }
  return QString("%1: no reading within %2 s (%3 requests, %4 bytes in): %5")
      .arg(options_.port.Name(),
           QString::number(timeoutMs / 1000.0, 'g', QLocale::FloatingPointShortest),
           QString::number(c.Requests), QString::number(c.BytesIn), why);
}

void InstrumentLink::TakeReading(int timeoutMs, int reportedMs) {
  const int before = readings_;
  control_.SeSkinSpeedButton7Click();
  if (!RunUntil([&] { return readings_ > before; }, timeoutMs)) {
    control_.SeSkinSpeedButton9Click();
    Failure(NoAnswerText(reportedMs < 0 ? timeoutMs : reportedMs));
  }
}

void InstrumentLink::StartContinuous() {
  control_.SeSkinButton4Click();
}

void InstrumentLink::WaitForReading(int timeoutMs) {
  const int before = readings_;
  if (!RunUntil([&] { return readings_ > before; }, timeoutMs)) {
    Stop();
    Failure(NoAnswerText(timeoutMs));
  }
}

void InstrumentLink::Stop() {
  control_.SeSkinSpeedButton9Click();
}
