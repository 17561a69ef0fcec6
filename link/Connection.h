#pragma once
// Connecting to the instrument without a window: which port to open (the saved one, or one
// given by number or device path), whether it is the instrument's USB port, the USB
// watchdog's keep-alive and re-open, and coming back after an unplug. The communication
// window fills its controls from it; the batch tool connects with it.
//
// A device that vanishes under an open plain port (unplugged, EIO/ENXIO/ENODEV on read) is
// closed and, every 1.6 s, opened again as soon as it is back (the USB port's watchdog
// re-opens it after 1.5 s of silence in any case): by its stable
// /dev/serial/by-id/ name where it has one, because a replugged adapter may come back
// under another ttyUSB/ttyACM number. A serial device server ("tcp://HOST:PORT") whose
// connection closed or broke is connected to again by the same rule; each connect goes on
// over the ticks until it is made or has failed, and the port opens over it then.

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <string>

class TComm;

// Where the instrument is: a COM number (through the port directory), a device path or a
// serial device server's "tcp://HOST:PORT".
struct PortAddress {
  int number = 0;          // 0 for a device path or address
  std::string devicePath;  // empty for a port number
};

// The stable /dev/serial/by-id/ name of a device, empty when it has none. `byIdFolder` is
// where such names live (tests give their own).
std::string StableDeviceName(const std::string& devicePath,
                             const std::string& byIdFolder = "/dev/serial/by-id");

class Connection : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 100;
  static constexpr int kRetryTicks = 16;  // 1.6 s between tries to open a vanished port

  explicit Connection(TComm& comm, QObject* parent = nullptr);

  // Opens `port` with the link's line settings in place; throws ECommError as the port
  // does. USB mode follows from the port inventory.
  void Open(const PortAddress& port);
  // Open for a caller that must not wait: a tcp:// port's connect goes on from one call to
  // the next, false while it does; any other port opens as Open opens it. Throws as Open.
  bool OpenWithoutWaiting(const PortAddress& port);
  // Remembers `port` as the one in use without opening it (the window opens it itself).
  void Use(const PortAddress& port, bool usb);
  const PortAddress& Port() const { return port_; }
  bool Usb() const { return usb_; }
  // Whether the port is closed because its device went away and has not come back yet.
  bool WaitingForDevice() const { return waiting_; }

  // The 100 ms tick of the watchdog; the timer runs it once started.
  void Tick();
  void StartWatchdog() { timer_.start(); }
  void StopWatchdog() { timer_.stop(); }

 signals:
  // Status texts for the main window: "Instrument is connected", "Connect instrument fail".
  void statusText(const QString& text);
  void deviceLost();
  void deviceBack();

 private:
  // Opens the port again; false when it is not back yet, or while a connect goes on.
  bool Reopen();
  bool DeviceThere() const;

  TComm& comm_;
  QTimer timer_;
  PortAddress port_;
  std::string stableName_;
  bool usb_ = false;
  bool waiting_ = false;
  int retryTicks_ = 0;
};
