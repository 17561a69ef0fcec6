#include "link/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "link/Frames.h"
#include "link/LinkState.h"
#include "link/LinkTransfer.h"
#include "link/PortScan.h"
#include "link/TComm.h"
#include "model/ConfigBlocks.h"
#include "platform/Errors.h"
#include "platform/PortDirectory.h"
#include "platform/SerialPort.h"
#include "platform/TcpConnect.h"

std::string StableDeviceName(const std::string& devicePath, const std::string& byIdFolder) {
  const QString device = QFileInfo(QString::fromStdString(devicePath)).canonicalFilePath();
  if (device.isEmpty()) return {};
  const QDir folder(QString::fromStdString(byIdFolder));
  for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
    if (link.isSymLink() && link.canonicalFilePath() == device)
      return link.absoluteFilePath().toStdString();
  }
  return {};
}

Connection::Connection(TComm& comm, QObject* parent) : QObject(parent), comm_(comm) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, [this] { RunHandler([this] { Tick(); }); });
}

void Connection::Use(const PortAddress& port, bool usb) {
  port_ = port;
  usb_ = usb;
  UsbMode = usb ? 1 : 0;
  waiting_ = false;
  const std::string device =
      port.devicePath.empty() ? PortDevicePath(port.number) : port.devicePath;
  stableName_ = device.empty() || IsTcpAddress(device) ? std::string() : StableDeviceName(device);
}

void Connection::Open(const PortAddress& port) {
  const int number = port.devicePath.empty()         ? port.number
                     : IsTcpAddress(port.devicePath) ? 0
                                                     : PortNumberOfDevice(port.devicePath);
  const std::vector<uint8_t> usbPorts = InstrumentUsbPorts();
  const bool usb =
      number > 0 && std::find(usbPorts.begin(), usbPorts.end(), number) != usbPorts.end();
  if (port.devicePath.empty()) {
    comm_.SetDevicePath({});
    comm_.SetCommPort(ComPortOfNumber(port.number));
  } else {
    comm_.SetDevicePath(port.devicePath);
  }
  if (comm_.PortOpen()) comm_.SetPortOpen(false);
  comm_.SetPortOpen(true);  // throws ECommError
  Use(port, usb);
}

bool Connection::OpenWithoutWaiting(const PortAddress& port) {
  if (!IsTcpAddress(port.devicePath)) {
    Open(port);
    return true;
  }
  if (!comm_.Opening()) {
    comm_.SetDevicePath(port.devicePath);
    if (comm_.PortOpen()) comm_.SetPortOpen(false);
  }
  if (!comm_.OpenWithoutWaiting()) return false;  // throws ECommError
  Use(port, false);  // a device server is never the instrument's USB port
  return true;
}

bool Connection::DeviceThere() const {
  // Whether a device server takes connections again only a connection tells.
  if (IsTcpAddress(port_.devicePath)) return true;
  if (!stableName_.empty() && QFileInfo::exists(QString::fromStdString(stableName_))) return true;
  return port_.devicePath.empty() ? SerialDeviceThere(port_.number)
                                  : IsSerialDevice(port_.devicePath);
}

bool Connection::Reopen() {
  if (comm_.PortOpen()) comm_.SetPortOpen(false);
  if (!DeviceThere()) return false;
  // The stable name follows the adapter to whatever number it came back as.
  if (!stableName_.empty() && QFileInfo::exists(QString::fromStdString(stableName_))) {
    comm_.SetDevicePath(stableName_);
  }
  try {
    // A device server may take seconds to answer, or never answer: its connect goes on
    // over the ticks instead of holding up the event loop.
    if (IsTcpAddress(port_.devicePath)) return comm_.OpenWithoutWaiting();
    comm_.SetPortOpen(true);
  } catch (const AppError&) {
    return false;  // not ready yet; the next try follows
  }
  return true;
}

void Connection::Tick() {
  if (port_.number == 0 && port_.devicePath.empty()) {
    UsbWatchdogTick();  // counts even before a port is chosen, as the window always did
    return;
  }
  // A vanished device: closed now, opened again when it is back. The USB port has the
  // watchdog's own re-open below.
  if (!usb_ && !waiting_ && comm_.PortOpen() && comm_.PortLost()) {
    comm_.SetPortOpen(false);
    waiting_ = true;
    retryTicks_ = 0;
    emit statusText("Connect instrument fail");
    emit deviceLost();
  }
  if (waiting_) {
    // The 1.6 s to the next try count from when a connect under way has failed.
    if (!comm_.Opening() && ++retryTicks_ < kRetryTicks) return;
    retryTicks_ = 0;
    if (!Reopen()) return;
    waiting_ = false;
    KeepAliveTicks = ReceiveSilenceTicks = 0;
    emit statusText("Instrument is connected");
    emit deviceBack();
    return;
  }

  const WatchdogStep step = UsbWatchdogTick();
  if (step.sendKeepAlive) {
    TheLinkTransfer().GiveUpUnansweredRequest();  // a second of silence: nothing is coming
    SendReadRequest(SlaveAddress, kRegisterKeepAlive, kKeepAliveCount);
  }
  if (step.reopen) {
    if (!Reopen()) {
      emit statusText("Connect instrument fail");
      return;
    }
    emit statusText("Instrument is connected");
    KeepAliveTicks = 0;
    SendReadRequest(SlaveAddress, kRegisterKeepAlive, kKeepAliveCount);
  }
}
