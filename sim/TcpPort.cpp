#include "sim/TcpPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

bool ParseListenAddress(const std::string& text, std::string& host, uint16_t& port) {
  const size_t colon = text.rfind(':');
  const std::string name = colon == std::string::npos ? "127.0.0.1" : text.substr(0, colon);
  const std::string digits = colon == std::string::npos ? text : text.substr(colon + 1);
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  in_addr ignored{};
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      number > 65535 || inet_pton(AF_INET, name.c_str(), &ignored) != 1)
    return false;
  host = name;
  port = static_cast<uint16_t>(number);
  return true;
}

TcpPort::TcpPort(std::string host, uint16_t port) : host_(std::move(host)), port_(port) {}

TcpPort::~TcpPort() {
  Close();
}

void TcpPort::Open() {
  if (listener_ >= 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  if (inet_pton(AF_INET, host_.c_str(), &address.sin_addr) != 1) {
    errno = EINVAL;
    Fail("cannot listen on " + host_);
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("cannot make a socket");
  // Listening again on the same port right after an unplug, its old connection lingering.
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 4) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    Fail("cannot listen on " + host_ + ":" + std::to_string(port_));
  }
  socklen_t size = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port_ = ntohs(address.sin_port);
  listener_ = fd;
}

void TcpPort::Close() {
  Hangup();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

bool TcpPort::Accept() {
  if (listener_ < 0 || client_ >= 0) return false;
  const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return false;
  client_ = fd;
  return true;
}

bool TcpPort::Hangup() {
  if (client_ < 0) return false;
  close(client_);
  client_ = -1;
  return true;
}

std::string TcpPort::Name() const {
  return "tcp://" + host_ + ":" + std::to_string(port_);
}
