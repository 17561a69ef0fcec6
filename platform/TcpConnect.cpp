#include "platform/TcpConnect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <memory>

namespace {

constexpr char kScheme[] = "tcp://";
constexpr size_t kSchemeLength = sizeof kScheme - 1;

// A half-open connection (a pulled cable, a device server switched off) is given up after
// this long without an acknowledgement or a keep-alive answer.
constexpr int kDeadPeerMs = 10000;
constexpr int kKeepAliveIdleS = 5;
constexpr int kKeepAliveIntervalS = 2;
constexpr int kKeepAliveProbes = 3;

void SetOption(int fd, int level, int name, int value) {
  // A missing option only makes a dead peer show later; the connection works without.
  (void)::setsockopt(fd, level, name, &value, sizeof value);
}

// Waits for a non-blocking connect to finish; 0 when connected, else the errno.
int FinishConnect(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return ETIMEDOUT;
    pollfd out = {fd, POLLOUT, 0};
    const int ready = ::poll(&out, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

}  // namespace

bool IsTcpAddress(const std::string& name) {
  return name.compare(0, kSchemeLength, kScheme) == 0;
}

bool ParseTcpAddress(const std::string& address, std::string& host, uint16_t& port) {
  if (!IsTcpAddress(address)) return false;
  const std::string rest = address.substr(kSchemeLength);
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string name = rest.substr(0, colon);
  if (name.front() == '[') {
    if (name.size() < 3 || name.back() != ']') return false;
    name = name.substr(1, name.size() - 2);
  } else if (name.find_first_of(":/[]@ ") != std::string::npos) {
    return false;
  }
  const std::string digits = rest.substr(colon + 1);
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      number < 1 || number > 65535)
    return false;
  host = name;
  port = static_cast<uint16_t>(number);
  return true;
}

int ConnectTcp(const std::string& address, int timeoutMs) {
  std::string host;
  uint16_t port = 0;
  if (!ParseTcpAddress(address, host, port)) {
    errno = EINVAL;
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    errno = EADDRNOTAVAIL;
    return -1;
  }
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  int error = ECONNREFUSED;
  // Each address of the host in turn, within the one deadline.
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      error = errno;
      continue;
    }
    int result = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (result == EINPROGRESS) result = FinishConnect(fd, deadline);
    if (result == 0) {
      SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);  // a request goes out as one segment, now
      SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
      SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleS);
      SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalS);
      SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
      SetOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, kDeadPeerMs);
      return fd;
    }
    ::close(fd);
    error = result;
    if (error == ETIMEDOUT) break;  // the deadline is spent
  }
  errno = error;
  return -1;
}
