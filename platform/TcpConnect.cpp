#include "platform/TcpConnect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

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

void SetConnectedOptions(int fd) {
  SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);  // a request goes out as one segment, now
  SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleS);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalS);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
  SetOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, kDeadPeerMs);
}

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// A host name's lookup on a thread of its own, shared with it: getaddrinfo cannot be
// interrupted, so an attempt given up leaves the thread to finish and free its result.
struct Lookup {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  AddressList found{nullptr, ::freeaddrinfo};
};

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

int TcpConnectLimitMs() {
  constexpr long kMostMs = 600000;
  const char* value = std::getenv("RXM5620_TCP_CONNECT_MS");
  if (value == nullptr) return kTcpConnectTimeoutMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && ms >= 1 && ms <= kMostMs ? static_cast<int>(ms)
                                                                  : kTcpConnectTimeoutMs;
}

int ConnectTcp(const std::string& address, int timeoutMs) {
  TcpConnectAttempt attempt(address, timeoutMs);
  for (;;) {
    // Each wait ends at the attempt's deadline at the latest.
    const int fd = attempt.Poll(std::max(timeoutMs, 1));
    if (fd >= 0 || errno != EINPROGRESS) return fd;
  }
}

struct TcpConnectAttempt::State {
  using Clock = std::chrono::steady_clock;

  Clock::time_point deadline;
  std::shared_ptr<Lookup> lookup;  // while a host name is looked up
  AddressList addresses{nullptr, ::freeaddrinfo};
  const addrinfo* next = nullptr;  // the address to try after the one connecting
  int fd = -1;                     // connecting
  int error = 0;                   // once finished: the failure, EISCONN after a success
  int lastError = ECONNREFUSED;    // of the addresses tried so far

  ~State() {
    if (fd >= 0) ::close(fd);
  }

  void Finish(int failure) {
    if (fd >= 0) ::close(fd);
    fd = -1;
    error = failure;
  }

  // Starts a connect to the next address that takes one; false when none is left.
  // Each address of the host in turn, within the one deadline.
  bool ConnectNext() {
    while (next != nullptr && Clock::now() < deadline) {
      const addrinfo* a = next;
      next = a->ai_next;
      fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) {
        lastError = errno;
        continue;
      }
      const int result = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
      if (result == 0 || result == EINPROGRESS) return true;
      ::close(fd);
      fd = -1;
      lastError = result;
    }
    Finish(next != nullptr ? ETIMEDOUT : lastError);
    return false;
  }

  void TakeAddresses(AddressList found) {
    if (!found) {
      Finish(EADDRNOTAVAIL);
      return;
    }
    addresses = std::move(found);
    next = addresses.get();
    ConnectNext();
  }

  // Looks the host up on a thread; a numeric address is taken at once.
  void StartLookup(const std::string& host, uint16_t port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    const int numeric = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (numeric != EAI_NONAME) {
      TakeAddresses(AddressList(numeric == 0 ? found : nullptr, ::freeaddrinfo));
      return;
    }
    lookup = std::make_shared<Lookup>();
    try {
      std::thread([shared = lookup, host, service] {
        addrinfo named{};
        named.ai_socktype = SOCK_STREAM;
        named.ai_flags = AI_NUMERICSERV;
        addrinfo* result = nullptr;
        if (::getaddrinfo(host.c_str(), service.c_str(), &named, &result) != 0) result = nullptr;
        std::lock_guard lock(shared->mutex);
        shared->found.reset(result);
        shared->done = true;
        shared->finished.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      lookup.reset();
      Finish(EAGAIN);
    }
  }

  // Takes the lookup's result once it has come, waiting until `until` at most; false while
  // it has not.
  bool WaitForLookup(Clock::time_point until) {
    AddressList found{nullptr, ::freeaddrinfo};
    {
      std::unique_lock lock(lookup->mutex);
      if (!lookup->finished.wait_until(lock, until, [&] { return lookup->done; })) return false;
      found = std::move(lookup->found);
    }
    lookup.reset();
    TakeAddresses(std::move(found));
    return true;
  }

  enum class Step { Connected, Pending, Next };

  // Waits for the connect until `until` at most; a failed one moves on to the next address.
  Step WaitForConnect(Clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd out = {fd, POLLOUT, 0};
    const int ready = ::poll(&out, 1, static_cast<int>(std::max<int64_t>(left, 0)));
    if (ready == 0 || (ready < 0 && errno == EINTR)) return Step::Pending;
    int result = 0;
    socklen_t size = sizeof result;
    if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0) result = errno;
    if (result == 0) return Step::Connected;
    ::close(fd);
    fd = -1;
    lastError = result;
    ConnectNext();
    return Step::Next;
  }
};

TcpConnectAttempt::TcpConnectAttempt(const std::string& address, int timeoutMs)
    : state_(std::make_unique<State>()) {
  state_->deadline = State::Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string host;
  uint16_t port = 0;
  if (!ParseTcpAddress(address, host, port)) {
    state_->Finish(EINVAL);
    return;
  }
  state_->StartLookup(host, port);
}

TcpConnectAttempt::~TcpConnectAttempt() = default;

int TcpConnectAttempt::Poll(int waitMs) {
  using Clock = State::Clock;
  State& s = *state_;
  const auto until = std::min(s.deadline, Clock::now() + std::chrono::milliseconds(waitMs));
  bool pending = false;
  while (s.error == 0 && !pending) {
    if (s.lookup) {
      pending = !s.WaitForLookup(until);
      continue;
    }
    switch (s.WaitForConnect(until)) {
      case State::Step::Connected: {
        const int fd = s.fd;
        s.fd = -1;
        s.error = EISCONN;
        SetConnectedOptions(fd);
        return fd;
      }
      case State::Step::Pending:
        pending = true;
        break;
      case State::Step::Next:
        break;
    }
  }
  if (s.error == 0 && Clock::now() >= s.deadline) s.Finish(ETIMEDOUT);
  errno = s.error != 0 ? s.error : EINPROGRESS;
  return -1;
}
