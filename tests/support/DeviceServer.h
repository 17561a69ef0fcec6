#pragma once
// A serial device server in raw TCP mode as a test plays it: a listening socket on
// 127.0.0.1 whose connections the test accepts and talks over by hand.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class DeviceServer {
 public:
  // Listens on `port` (0: a free one). `backlog` 0 with one connection pending leaves
  // further connection attempts unanswered: the kernel drops their SYNs, so a connect hangs
  // as it does towards a server that is switched off.
  explicit DeviceServer(int backlog = 4, uint16_t port = 0) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, backlog) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "cannot listen: " << std::strerror(errno);
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~DeviceServer() {
    Hangup();
    if (filler_ >= 0) ::close(filler_);
    ::close(listener_);
  }
  DeviceServer(const DeviceServer&) = delete;
  DeviceServer& operator=(const DeviceServer&) = delete;

  uint16_t Port() const { return port_; }
  std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

  // Takes the listening queue's one place (backlog 0) with a connection never accepted;
  // false when that connection was not made within 10 s (another took the place first).
  bool FillQueue() {
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    if (::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd out = {filler_, POLLOUT, 0};
    int error = -1;
    socklen_t size = sizeof error;
    return ::poll(&out, 1, 10000) == 1 &&
           ::getsockopt(filler_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }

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
  int filler_ = -1;
  int client_ = -1;
  uint16_t port_ = 0;
};
