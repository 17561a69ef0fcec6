// The serial port over a serial device server in raw TCP mode, against a listening socket
// of the test standing in for the server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/SerialPort.h"
#include "platform/TcpConnect.h"
#include "support/DeviceServer.h"
#include "support/PtyPair.h"

namespace {

TEST(SerialPortOverTcp, PassesAWholeAnswerBothWaysAndTakesLineSettingsWithoutEffect) {
  DeviceServer server;
  auto port = SerialPort::OpenPath(server.Address());
  ASSERT_TRUE(port) << std::strerror(SerialPort::LastOpenError());
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(port->DevicePath(), server.Address());
  ASSERT_TRUE(port->SetupQueues(16384, 16384));

  // An answer larger than a segment, zero bytes and line ends included, arrives whole.
  const std::vector<uint8_t> answer = Pattern(8161);
  server.Send(answer);
  ASSERT_TRUE(WaitWithoutEvents([&] { return port->InputQueued() == answer.size(); }));
  std::vector<uint8_t> got(answer.size());
  uint32_t read = 0;
  ASSERT_TRUE(port->Read(got.data(), static_cast<uint32_t>(got.size()), read));
  EXPECT_EQ(got, answer);

  const std::vector<uint8_t> request = {0x02, 0x03, 0x00, 0x29, 0x00, 0x00, 0x0D, 0xF9};
  uint32_t written = 0;
  ASSERT_TRUE(port->Write(request.data(), static_cast<uint32_t>(request.size()), written));
  EXPECT_EQ(server.Receive(request.size()), request);

  // The server's line has its own settings: any are accepted and read back, none sent.
  SerialLineSettings line;
  line.baudRate = 4800;
  line.parity = SerialParity::Even;
  EXPECT_TRUE(port->SetLineSettings(line));
  SerialLineSettings back;
  ASSERT_TRUE(port->GetLineSettings(back));
  EXPECT_EQ(back.baudRate, 4800u);
  EXPECT_EQ(back.parity, SerialParity::Even);
  SerialModemStatus status;
  EXPECT_FALSE(port->GetModemStatus(status));
  port->Purge(kPurgeInput | kPurgeOutput);
  EXPECT_FALSE(port->Lost());
}

// The server closing the connection is an unplug: queued bytes stay readable, writes fail
// without a signal, and a new connection to the same server works.
TEST(SerialPortOverTcp, AClosedConnectionIsALostPort) {
  DeviceServer server;
  auto port = SerialPort::OpenPath(server.Address());
  ASSERT_TRUE(port);
  ASSERT_TRUE(server.Accept());
  server.Send(Pattern(10));
  ASSERT_TRUE(WaitWithoutEvents([&] { return port->InputQueued() == 10; }));
  server.Hangup();
  ASSERT_TRUE(WaitWithoutEvents([&] { return port->Lost(); }));
  std::vector<uint8_t> got(10);
  uint32_t read = 0;
  EXPECT_TRUE(port->Read(got.data(), 10, read));
  EXPECT_EQ(got, Pattern(10));
  EXPECT_FALSE(port->Read(got.data(), 10, read));
  uint32_t written = 0;
  EXPECT_FALSE(port->Write(got.data(), 10, written));
  port.reset();

  EXPECT_TRUE(SerialPort::OpenPath(server.Address()));
}

TEST(SerialPortOverTcp, AFailedConnectionSaysWhy) {
  int closedPort = 0;
  {
    DeviceServer gone;  // its port is free again once it is gone
    closedPort = std::stoi(gone.Address().substr(gone.Address().rfind(':') + 1));
  }
  // A server whose one-place queue is taken never answers a further connection.
  DeviceServer full(0);
  ASSERT_TRUE(full.FillQueue());
  const struct {
    std::string address;
    int timeoutMs;
    int error;
  } cases[] = {
      {"tcp://127.0.0.1:" + std::to_string(closedPort), 5000, ECONNREFUSED},
      {full.Address(), 300, ETIMEDOUT},
      {"tcp://127.0.0.1", 5000, EINVAL},
  };
  for (const auto& c : cases) {
    errno = 0;
    EXPECT_EQ(ConnectTcp(c.address, c.timeoutMs), -1) << c.address;
    EXPECT_EQ(errno, c.error) << c.address << ": " << std::strerror(errno);
  }
  EXPECT_FALSE(SerialPort::OpenPath("tcp://127.0.0.1:" + std::to_string(closedPort)));
  EXPECT_EQ(SerialPort::LastOpenError(), ECONNREFUSED);
}

// An environment variable set for the object's lifetime.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (previous_)
      ::setenv(name_, previous_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Polls `attempt` until it has finished; the socket, or -1 with errno.
int PollUntilFinished(TcpConnectAttempt& attempt) {
  int fd = -1;
  const bool finished = WaitWithoutEvents(
      [&] {
        fd = attempt.Poll(100);
        return fd >= 0 || errno != EINPROGRESS;
      },
      60000);
  if (!finished) errno = EINPROGRESS;
  return fd;
}

// Towards a server that does not answer, a look returns at once with the connect under
// way; once the server takes connections again, the same connect completes.
TEST(TcpConnectAttempt, GoesOnAcrossPollsUntilTheServerAnswers) {
  DeviceServer server(0);
  ASSERT_TRUE(server.FillQueue());
  TcpConnectAttempt attempt(server.Address(), 60000);
  for (int look = 0; look < 3; ++look) {
    errno = 0;
    EXPECT_EQ(attempt.Poll(), -1);
    EXPECT_EQ(errno, EINPROGRESS) << std::strerror(errno);
  }

  // The queue's place is free again: the retried SYN gets through.
  ASSERT_TRUE(server.Accept());
  server.Hangup();
  const int fd = PollUntilFinished(attempt);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_TRUE(server.Accept());
  const uint8_t byte = 0x5A;
  EXPECT_EQ(::send(fd, &byte, 1, MSG_NOSIGNAL), 1);
  EXPECT_EQ(server.Receive(1), std::vector<uint8_t>{byte});
  ::close(fd);
  EXPECT_EQ(attempt.Poll(), -1);
  EXPECT_EQ(errno, EISCONN);
}

// Only looked at, never waited on, the attempt still ends at its limit.
TEST(TcpConnectAttempt, GivesUpAtItsLimitWhenOnlyLookedAt) {
  DeviceServer server(0);
  ASSERT_TRUE(server.FillQueue());
  TcpConnectAttempt attempt(server.Address(), 300);
  int fd = -1;
  ASSERT_TRUE(WaitWithoutEvents([&] {
    fd = attempt.Poll();
    return fd >= 0 || errno != EINPROGRESS;
  }));
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(errno, ETIMEDOUT);
}

// A host name is looked up on a thread of its own; the connection is made all the same.
TEST(TcpConnectAttempt, ConnectsToAHostByName) {
  DeviceServer server;
  TcpConnectAttempt attempt("tcp://localhost:" + std::to_string(server.Port()), 60000);
  const int fd = PollUntilFinished(attempt);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_TRUE(server.Accept());
  ::close(fd);
}

TEST(TcpConnectAttempt, TheLimitCanBeLengthenedThroughTheEnvironment) {
  const struct {
    const char* value;  // null: unset
    int limitMs;
  } cases[] = {
      {nullptr, kTcpConnectTimeoutMs},
      {"30000", 30000},
      {"1", 1},
      {"600000", 600000},
      {"0", kTcpConnectTimeoutMs},
      {"600001", kTcpConnectTimeoutMs},
      {"-5", kTcpConnectTimeoutMs},
      {"30s", kTcpConnectTimeoutMs},
      {"", kTcpConnectTimeoutMs},
  };
  const ScopedEnvironment restored("RXM5620_TCP_CONNECT_MS", "");
  for (const auto& c : cases) {
    if (c.value == nullptr)
      ::unsetenv("RXM5620_TCP_CONNECT_MS");
    else
      ::setenv("RXM5620_TCP_CONNECT_MS", c.value, 1);
    EXPECT_EQ(TcpConnectLimitMs(), c.limitMs) << (c.value ? c.value : "unset");
  }
}

// The port opens over a connection made across polls, within the limit the environment
// gives, and works as one opened at once.
TEST(SerialPortOpening, OpensOverAConnectionMadeAcrossPolls) {
  const ScopedEnvironment limit("RXM5620_TCP_CONNECT_MS", "60000");
  DeviceServer server(0);
  ASSERT_TRUE(server.FillQueue());
  SerialPortOpening opening(server.Address());
  std::unique_ptr<SerialPort> port;
  EXPECT_FALSE(opening.Poll(port));
  EXPECT_FALSE(port);

  ASSERT_TRUE(server.Accept());
  server.Hangup();
  ASSERT_TRUE(WaitWithoutEvents([&] { return opening.Poll(port); }, 60000));
  ASSERT_TRUE(port) << std::strerror(SerialPort::LastOpenError());
  EXPECT_EQ(port->DevicePath(), server.Address());
  ASSERT_TRUE(server.Accept());
  server.Send(Pattern(10));
  ASSERT_TRUE(WaitWithoutEvents([&] { return port->InputQueued() == 10; }));
  server.Hangup();
  EXPECT_TRUE(WaitWithoutEvents([&] { return port->Lost(); }));
}

TEST(SerialPortOpening, AFailedOpenSaysWhyAsOpenPathDoes) {
  int closedPort = 0;
  {
    DeviceServer gone;
    closedPort = gone.Port();
  }
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {"tcp://127.0.0.1:" + std::to_string(closedPort), ECONNREFUSED},
      {"tcp://127.0.0.1", EINVAL},
      {"/nonexistent/ttyUSB0", ENOENT},  // not a server: opened at the first look
  };
  for (const auto& c : cases) {
    SerialPortOpening opening(c.path);
    std::unique_ptr<SerialPort> port;
    ASSERT_TRUE(WaitWithoutEvents([&] { return opening.Poll(port); })) << c.path;
    EXPECT_FALSE(port) << c.path;
    EXPECT_EQ(SerialPort::LastOpenError(), c.error) << c.path;
  }
}

TEST(SerialPortOverTcp, ParsesAddresses) {
  const struct {
    const char* text;
    const char* host;  // null: malformed
    uint16_t port;
  } cases[] = {
      {"tcp://127.0.0.1:4001", "127.0.0.1", 4001},
      {"tcp://moxa-3.lab:950", "moxa-3.lab", 950},
      {"tcp://[::1]:23", "::1", 23},
      {"tcp://127.0.0.1", nullptr, 0},
      {"tcp://127.0.0.1:0", nullptr, 0},
      {"tcp://127.0.0.1:65536", nullptr, 0},
      {"tcp://127.0.0.1:40x", nullptr, 0},
      {"tcp://:4001", nullptr, 0},
      {"tcp://::1:23", nullptr, 0},
      {"tcp://a/b:23", nullptr, 0},
      {"udp://127.0.0.1:4001", nullptr, 0},
      {"/dev/ttyUSB0", nullptr, 0},
  };
  for (const auto& c : cases) {
    std::string host;
    uint16_t port = 0;
    EXPECT_EQ(ParseTcpAddress(c.text, host, port), c.host != nullptr) << c.text;
    if (c.host == nullptr) continue;
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
}

}  // namespace
