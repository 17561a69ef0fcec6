#pragma once
// Where the simulated instrument's bytes go: a pseudo-terminal behind a port-directory
// link, or the TCP side of a serial device server in raw TCP mode. The runner reads
// requests from and writes answers to Fd(), and waits on WaitFd().

#include <string>

class SimPort {
 public:
  virtual ~SimPort() = default;

  // Makes the port available (throws std::runtime_error with the reason when it cannot);
  // Close takes it away, as an unplug.
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // The descriptor carrying the bytes, -1 while nobody is connected.
  virtual int Fd() const = 0;
  // The descriptor to wait on for input (or a connection), -1 when closed.
  virtual int WaitFd() const { return Fd(); }
  // Takes a connection that is waiting; true when a new one began.
  virtual bool Accept() { return false; }
  // The far end closed or broke the connection: forget it. False where a port has no
  // connection of its own (the pseudo-terminal stays).
  virtual bool Hangup() { return false; }

  // The speed in bit/s the application set on the port; 0 when it cannot set one.
  virtual int LineSpeed() const = 0;
  // Discards what the instrument sent and nobody has read.
  virtual void DiscardUnread() = 0;

  // What the application opens (ports/COM2, tcp://127.0.0.1:4001) and what stands behind.
  virtual std::string Name() const = 0;
  virtual std::string Device() const = 0;
};
