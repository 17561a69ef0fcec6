// The serial port over a serial device server in raw TCP mode, against a listening socket
// of the test standing in for the server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/SerialPort.h"
#include "platform/TcpConnect.h"
#include "support/PtyPair.h"

namespace {

// A listening socket on 127.0.0.1 and a free port; `backlog` 0 with one connection
// pending leaves further connection attempts unanswered.
class DeviceServer {
 public:
  explicit DeviceServer(int backlog = 4) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, backlog) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      ADD_FAILURE() << "cannot listen: " << std::strerror(errno);
    port_ = ntohs(address.sin_port);
  }
  ~DeviceServer() {
    Hangup();
    ::close(listener_);
  }
  std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
  bool Accept() {
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }
  void Send(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(::send(client_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  std::vector<uint8_t> Receive(size_t count) {
    std::vector<uint8_t> bytes(count);
    size_t got = 0;
    while (got < count) {
      const ssize_t n = ::recv(client_, bytes.data() + got, count - got, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }
  void Hangup() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  uint16_t port_ = 0;
};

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
  ASSERT_GE(ConnectTcp(full.Address(), 5000), 0);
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
