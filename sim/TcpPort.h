#pragma once
// The simulated instrument behind a serial device server in raw TCP mode: it listens on
// HOST:PORT and serves one connection at a time, the bytes of the connection being those
// of the serial line. Closing the port (an unplug fault) stops listening and drops the
// connection; opening it again listens on the same port.

#include <cstdint>
#include <string>

#include "sim/SimPort.h"

class TcpPort : public SimPort {
 public:
  // `port` 0 lets the system choose; the port chosen is kept for a later Open.
  TcpPort(std::string host, uint16_t port);
  ~TcpPort() override;
  TcpPort(const TcpPort&) = delete;
  TcpPort& operator=(const TcpPort&) = delete;

  void Open() override;
  void Close() override;
  bool IsOpen() const override { return listener_ >= 0; }
  int Fd() const override { return client_; }
  int WaitFd() const override { return client_ >= 0 ? client_ : listener_; }
  bool Accept() override;
  bool Hangup() override;
  int LineSpeed() const override { return 0; }  // the server's speed is fixed
  void DiscardUnread() override {}
  std::string Name() const override;
  std::string Device() const override { return "raw TCP"; }

  uint16_t Port() const { return port_; }

 private:
  std::string host_;
  uint16_t port_;
  int listener_ = -1;
  int client_ = -1;
};

// "[HOST:]PORT" into its parts (HOST 127.0.0.1 when left out); false when malformed.
bool ParseListenAddress(const std::string& text, std::string& host, uint16_t& port);
