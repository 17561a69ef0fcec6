#include "link/PortScan.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "link/LinkState.h"
#include "platform/SerialPort.h"
#include "support/PtyPair.h"

namespace {

// One 100 ms tick of the watchdog from the given counters.
struct WatchdogCase {
  const char* name;
  int usbMode;
  int32_t keepAliveTicks, silenceTicks;  // before the tick
  bool keepAlive, reopen;
  int32_t keepAliveAfter, silenceAfter;
};

const WatchdogCase kWatchdogCases[] = {
    {"plain port never acts", 0, 50, 50, false, false, 51, 51},
    {"USB, quiet for 0.9 s", 1, 9, 9, false, false, 10, 10},
    {"USB, keep-alive due after 1 s", 1, 10, 3, true, false, 0, 4},
    {"USB, no input for 1.5 s", 1, 2, 15, false, true, 3, 0},
    {"USB, both at once", 1, 10, 15, true, true, 0, 0},
};

TEST(PortScan, WatchdogDecidesFromItsCounters) {
  for (const WatchdogCase& c : kWatchdogCases) {
    SCOPED_TRACE(c.name);
    ResetLinkState();
    UsbMode = c.usbMode;
    KeepAliveTicks = c.keepAliveTicks;
    ReceiveSilenceTicks = c.silenceTicks;
    const WatchdogStep step = UsbWatchdogTick();
    EXPECT_EQ(step.sendKeepAlive, c.keepAlive);
    EXPECT_EQ(step.reopen, c.reopen);
    EXPECT_EQ(KeepAliveTicks, c.keepAliveAfter);
    EXPECT_EQ(ReceiveSilenceTicks, c.silenceAfter);
  }
  ResetLinkState();
}

// The scan finds ports without opening anything, and only serial devices are ports: a
// regular file, a FIFO and a character device that is no tty, each behind a port-directory
// entry, are neither listed nor opened, not even when asked for by number.
TEST(PortScan, OnlySerialDevicesAreListedAndNothingElseIsOpened) {
  ScopedPortDirectory ports;
  const std::string file = ports.Path() + "/plain-file";
  const std::string fifo = ports.Path() + "/fifo";
  std::ofstream(file) << "not a port";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PtyPair pty;
  ports.Link(3, file);
  ports.Link(4, fifo);
  ports.Link(5, pty.SlavePath());
  ports.Link(6, "/dev/null");

  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_OPEN), 0);
  ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

  const std::vector<PortChoice> found = AvailablePorts({});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].number, 5);
  for (int n : {3, 4, 6}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(SerialPort::Open(n));
    EXPECT_EQ(errno, ENOTTY);
  }
  char events[4096];
  EXPECT_EQ(::read(watch, events, sizeof events), -1) << "something opened the file or FIFO";
  ::close(watch);
}

}  // namespace
