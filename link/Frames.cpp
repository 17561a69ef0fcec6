#include "link/Frames.h"

#include <cstring>

#include "link/LinkPort.h"
#include "link/LinkTransfer.h"

uint8_t PendingRequest[kPendingRequestSize];

namespace {
LinkPort* requestPort = nullptr;

bool PortIsOpen() {
  return requestPort != nullptr && requestPort->PortOpen();
}

// Writes address, function and register at the start of `frame`.
void PutHeader(uint8_t* frame, uint8_t address, uint8_t function, uint16_t reg) {
  frame[0] = address;
  frame[1] = function;
  frame[2] = static_cast<uint8_t>(reg >> 8);
  frame[3] = static_cast<uint8_t>(reg & 0xFF);
}

// Appends the CRC of the first `length` bytes and sends length + 2 bytes, now or when the
// line is free. `setsPending`: the frame becomes the routing key when it goes out.
void FinishAndSend(uint8_t* frame, int length, bool setsPending) {
  const uint16_t crc = Crc16(frame, static_cast<size_t>(length));
  frame[length] = static_cast<uint8_t>(crc & 0xFF);
  frame[length + 1] = static_cast<uint8_t>(crc >> 8);
  TheLinkTransfer().Submit(std::span<const uint8_t>(frame, static_cast<size_t>(length + 2)),
                           setsPending);
}

// The 13-byte frame shared by write-float and write-command: quantity 2, four data bytes.
void PutFourByteWrite(uint8_t* frame, uint8_t address, uint16_t reg, const uint8_t data[4],
                      bool setsPending) {
  PutHeader(frame, address, kFunctionWrite, reg);
  frame[4] = 0x00;
  frame[5] = 0x02;
  frame[6] = 0x04;
  std::memcpy(frame + 7, data, 4);
  FinishAndSend(frame, 11, setsPending);
}
}  // namespace

void SetLinkPort(LinkPort* port) {
  if (port != requestPort) TheLinkTransfer().Reset();  // nothing is outstanding on another line
  requestPort = port;
}
LinkPort* CurrentLinkPort() {
  return requestPort;
}

bool SendReadRequest(uint8_t address, uint16_t reg, uint16_t count) {
  if (!PortIsOpen()) return false;
  uint8_t frame[8];
  PutHeader(frame, address, kFunctionRead, reg);
  frame[4] = static_cast<uint8_t>(count >> 8);
  frame[5] = static_cast<uint8_t>(count & 0xFF);
  FinishAndSend(frame, 6, true);
  return true;
}

bool SendWriteFloat(uint8_t address, uint16_t reg, float value) {
  if (!PortIsOpen()) return false;
  uint8_t frame[13];
  uint8_t data[4];
  std::memcpy(data, &value, 4);
  PutFourByteWrite(frame, address, reg, data, false);
  return true;
}

bool SendWriteCommand(uint8_t address, uint16_t reg, uint8_t command) {
  if (!PortIsOpen()) return false;
  const uint8_t data[4] = {command, 0, 0, 0};
  uint8_t frame[13];
  PutFourByteWrite(frame, address, reg, data, true);
  return true;
}

bool SendWriteBlock(uint8_t address, uint16_t reg, const uint8_t (&data)[kMaxBlockBytes],
                    int length) {
  if (!PortIsOpen()) return false;
  // A length outside 1 to 64 would run past the block; clamp it to what the block holds.
  if (length < 1) length = 1;
  if (length > kMaxBlockBytes) length = kMaxBlockBytes;
  uint8_t frame[kMaxBlockBytes + 9];
  PutHeader(frame, address, kFunctionWrite, reg);
  frame[4] = 0x00;
  frame[5] = static_cast<uint8_t>(length / 2);
  frame[6] = static_cast<uint8_t>(length);
  std::memcpy(frame + 7, data, static_cast<size_t>(length));
  FinishAndSend(frame, 7 + length, true);
  return true;
}
