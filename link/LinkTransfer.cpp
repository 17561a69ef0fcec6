#include "link/LinkTransfer.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

#include "link/ConfigViews.h"
#include "link/Frames.h"
#include "link/LinkLog.h"
#include "link/LinkPort.h"
#include "model/ConfigBlocks.h"
#include "model/MeasurementModel.h"
#include "model/WireFormat.h"

namespace {

constexpr int kFrameOverhead = 5;  // address, function, byte count, two CRC bytes
constexpr int kAcknowledgementLength = 6;

uint16_t RegisterOf(const std::vector<uint8_t>& frame) {
  return static_cast<uint16_t>(frame[2] << 8 | frame[3]);
}

// A read answer carries the block the register map gives; a write is acknowledged in six
// bytes. Anything else is known only when it has stopped coming.
int AnswerLengthFor(const std::vector<uint8_t>& frame) {
  if (frame.size() < 4) return 0;
  if (frame[1] == kFunctionWrite) return kAcknowledgementLength;
  if (frame[1] != kFunctionRead) return 0;
  const uint16_t reg = RegisterOf(frame);
  if (reg == kRegisterAllChannels) return kMeasurementSetSize + kFrameOverhead;
  if (reg == kRegisterAlarms) return kAlarmBlockSize + kFrameOverhead;
  if (reg == kRegisterSetup) return kInstrumentSetupSize + kFrameOverhead;
  if (std::find(std::begin(kPhaseCorrectionRegisters), std::end(kPhaseCorrectionRegisters), reg) !=
      std::end(kPhaseCorrectionRegisters))
    return 4 + kFrameOverhead;
  return 0;
}

}  // namespace

LinkTransfer::LinkTransfer() {
  answerStart_.setSingleShot(true);
  answerStart_.setInterval(kAnswerStartMs);
  connect(&answerStart_, &QTimer::timeout, this, [this] {
    if (state_ != State::RequestOut) return;
    state_ = State::Idle;
    SendNextWaiting();
  });
}

LinkTransfer::State LinkTransfer::CurrentState() const {
  // Without an event loop (a tool replaying answers) the timer never fires; the clock holds.
  if (state_ == State::RequestOut && sentAt_.isValid() &&
      sentAt_.elapsed() >= answerStart_.interval())
    return State::Idle;
  return state_;
}

void LinkTransfer::Submit(std::span<const uint8_t> bytes, bool setsPending) {
  Frame frame{std::vector<uint8_t>(bytes.begin(), bytes.end()), setsPending};
  const auto sameKind = [&](const Frame& held) {
    return held.bytes[1] == frame.bytes[1] && RegisterOf(held.bytes) == RegisterOf(frame.bytes);
  };
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), sameKind), waiting_.end());
  waiting_.push_back(std::move(frame));
  SendNextWaiting();
}

void LinkTransfer::Write(const Frame& frame) {
  LinkPort* port = CurrentLinkPort();
  if (port == nullptr) return;
  if (frame.setsPending)
    std::memcpy(PendingRequest, frame.bytes.data(),
                std::min<size_t>(frame.bytes.size(), kPendingRequestSize));
  port->WriteBytes(frame.bytes.data(), static_cast<uint32_t>(frame.bytes.size()));
  TheLinkLog().Request(frame.bytes);
  expectedLength_ = AnswerLengthFor(frame.bytes);
  state_ = State::RequestOut;
  sentAt_.start();
  if (QCoreApplication::instance() != nullptr) answerStart_.start();
}

void LinkTransfer::SendNextWaiting() {
  if (Busy() || waiting_.empty()) return;
  state_ = State::Idle;
  const Frame frame = std::move(waiting_.front());
  waiting_.pop_front();
  const LinkPort* port = CurrentLinkPort();
  if (port == nullptr || !port->PortOpen()) {
    waiting_.clear();  // the port went away meanwhile; nothing can go out
    return;
  }
  Write(frame);
}

void LinkTransfer::AnswerBegins() {
  answerStart_.stop();
  state_ = State::Receiving;
  emit answerWaitStarted();
}

void LinkTransfer::AnswerTaken() {
  answerStart_.stop();
  state_ = State::Idle;
}

void LinkTransfer::AnswerHandled() {
  emit answerWaitEnded();
  SendNextWaiting();
}

void LinkTransfer::GiveUpUnansweredRequest() {
  if (state_ != State::RequestOut) return;
  answerStart_.stop();
  state_ = State::Idle;
}

void LinkTransfer::DropWaitingReads(uint16_t reg) {
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                [reg](const Frame& f) {
                                  return f.bytes[1] == kFunctionRead && RegisterOf(f.bytes) == reg;
                                }),
                 waiting_.end());
}

void LinkTransfer::Reset() {
  const bool wasReceiving = state_ == State::Receiving;
  answerStart_.stop();
  waiting_.clear();
  state_ = State::Idle;
  expectedLength_ = 0;
  if (wasReceiving) emit answerWaitEnded();
}

LinkTransfer& TheLinkTransfer() {
  static LinkTransfer* transfer = new LinkTransfer;  // lives as long as the program
  return *transfer;
}
