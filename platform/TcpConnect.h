#pragma once
// An instrument behind an Ethernet serial device server in raw TCP mode: the server passes
// the bytes of one TCP connection to its serial line and back, so a connection to it
// stands in for the serial device. Such a port is named "tcp://HOST:PORT".

#include <cstdint>
#include <string>

// How long a connection may take before it counts as failed. Short, because the port is
// opened on the event loop's thread; a device server on the network answers in
// milliseconds.
inline constexpr int kTcpConnectTimeoutMs = 2000;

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
