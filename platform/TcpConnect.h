#pragma once
// An instrument behind an Ethernet serial device server in raw TCP mode: the server passes
// the bytes of one TCP connection to its serial line and back, so a connection to it
// stands in for the serial device. Such a port is named "tcp://HOST:PORT".

#include <cstdint>
#include <memory>
#include <string>

// How long a connection may take before it counts as failed, name lookup included. Short,
// because a first open waits for it on the event loop's thread; a device server on the
// network answers in milliseconds.
inline constexpr int kTcpConnectTimeoutMs = 2000;
// The limit the serial port gives a connection: kTcpConnectTimeoutMs, or the milliseconds
// in RXM5620_TCP_CONNECT_MS (1 to 600000) when set, so that a test can hold a connection
// open for long against a server that does not answer.
int TcpConnectLimitMs();

// Whether `name` is a port address "tcp://..." rather than a device.
bool IsTcpAddress(const std::string& name);
// HOST and PORT of "tcp://HOST:PORT": HOST a name, an IPv4 address or a bracketed IPv6
// address, PORT 1 to 65535. False when `address` is not of that form.
bool ParseTcpAddress(const std::string& address, std::string& host, uint16_t& port);

// Connects to `address` without blocking for more than `timeoutMs`; the socket is
// non-blocking, sends small frames at once and notices a dead peer within seconds.
// -1 with errno on failure: ETIMEDOUT, ECONNREFUSED, EHOSTUNREACH and the like,
// EADDRNOTAVAIL when HOST has no address, EINVAL when `address` is malformed.
int ConnectTcp(const std::string& address, int timeoutMs = kTcpConnectTimeoutMs);

// A connection made as ConnectTcp makes it, but across calls that return at once, for a
// caller on an event loop: the connect is non-blocking and the name lookup (a numeric
// address needs none) runs on a thread of its own. The limit counts from construction.
class TcpConnectAttempt {
 public:
  TcpConnectAttempt(const std::string& address, int timeoutMs);
  ~TcpConnectAttempt();  // abandons a connection under way; a lookup still running ends alone
  TcpConnectAttempt(const TcpConnectAttempt&) = delete;
  TcpConnectAttempt& operator=(const TcpConnectAttempt&) = delete;

  // Waits up to `waitMs` (0: not at all) for the attempt to finish. The connected socket,
  // which the caller then owns; -1 with errno EINPROGRESS while under way; else -1 with the
  // errno ConnectTcp gives (and again on every later call, EISCONN after a success).
  int Poll(int waitMs = 0);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
