#include "link/AnswerWait.h"

#include <algorithm>

#include "link/Dispatcher.h"
#include "link/LinkPort.h"
#include "link/LinkState.h"
#include "link/LinkTransfer.h"
#include "link/LinkView.h"
#include "model/ConfigBlocks.h"
#include "platform/Errors.h"

namespace {
constexpr int kProgressSteps = 50;
constexpr int kProgressFull = 100;
constexpr int kFirstWaitMs = 15;
constexpr int kUsbReadingWaitMs = 5;
}  // namespace

std::vector<AnswerWaitStep> AnswerWaitSchedule(int usbMode, uint16_t lastReadRegister,
                                               int speedIndex) {
  const bool reading = lastReadRegister == kRegisterAllChannels;
  if (usbMode == 1) return {{kFirstWaitMs + (reading ? kUsbReadingWaitMs : 0), kProgressFull}};
  const int perStep = reading ? static_cast<int>(AnswerWaitPerStep(speedIndex)) : 0;
  std::vector<AnswerWaitStep> steps;
  for (int step = 1; step <= kProgressSteps; ++step)
    steps.push_back({kFirstWaitMs + step * perStep, step});
  return steps;
}

AnswerWait::AnswerWait(LinkPort& port, LinkView& view, QObject* parent)
    : QObject(parent), port_(port), view_(view) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  // An error escaping the dispatcher ends that answer and is shown, as for any handler.
  connect(&timer_, &QTimer::timeout, this, [this] { RunHandler([this] { Step(); }); });
}

void AnswerWait::Comm1ReceiveData() {
  if (waiting_) return;
  waiting_ = true;
  steps_ = AnswerWaitSchedule(UsbMode, LastReadRegister, view_.SpeedIndex());
  next_ = 0;
  extended_ = false;
  expected_ = TheLinkTransfer().ExpectedAnswerLength();
  lastQueued_ = port_.InputQueued();
  clock_.start();
  TheLinkTransfer().AnswerBegins();
  view_.ShowProgressBar(0);
  ScheduleNext();
}

void AnswerWait::ScheduleNext() {
  const qint64 due = next_ < steps_.size() ? steps_[next_].dueMs : 0;
  timer_.start(static_cast<int>(std::max<qint64>(0, due - clock_.elapsed())));
}

void AnswerWait::Step() {
  if (!waiting_) return;
  const qint64 now = clock_.elapsed();
  while (next_ < steps_.size() && steps_[next_].dueMs <= now)
    view_.SetProgressPosition(steps_[next_++].progress);
  const uint32_t queued = port_.InputQueued();
  const bool whole = expected_ > 0 && queued >= static_cast<uint32_t>(expected_);
  if (!whole && next_ < steps_.size()) {
    lastQueued_ = queued;
    ScheduleNext();
    return;
  }
  // Over time: heard out while bytes keep coming; a known answer not yet whole gets one
  // quiet interval in any case, as a loaded machine may stall the bytes for a moment.
  const qint64 scheduleEnd = steps_.empty() ? 0 : steps_.back().dueMs;
  const bool arriving = queued != lastQueued_;
  const bool incomplete = expected_ > 0 && !whole;
  if (!whole && (arriving || (incomplete && !extended_)) &&
      now < scheduleEnd + kLongestExtensionMs) {
    extended_ = true;
    lastQueued_ = queued;
    timer_.start(kQuietMs);
    return;
  }
  Take();
}

void AnswerWait::FinishNow() {
  if (!waiting_) return;
  while (next_ < steps_.size()) view_.SetProgressPosition(steps_[next_++].progress);
  Take();
}

void AnswerWait::Take() {
  timer_.stop();
  waiting_ = false;
  LinkTransfer& transfer = TheLinkTransfer();
  transfer.AnswerTaken();
  // Whatever the dispatcher does with the answer, the line is free again afterwards.
  struct Handled {
    LinkTransfer& transfer;
    ~Handled() { transfer.AnswerHandled(); }
  } handled{transfer};
  if (port_.PortOpen()) TakeAnswer(port_, view_);
}
