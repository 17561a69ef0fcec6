#pragma once
// Waiting for an answer without holding up the window. The receive event starts a wait of
// the same steps as the progress bar shows (15 ms, then 50 steps whose length depends on
// the line speed for the long all-channels answer); the event loop runs meanwhile. The
// answer is taken as soon as it is whole, or when the steps are over and no byte has come
// for a moment (a line slower than its nominal speed is still heard out), then handed to
// the dispatcher.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <vector>

class LinkPort;
class LinkView;

// One step of the wait: when it is due (ms after the receive event) and the progress bar's
// position then.
struct AnswerWaitStep {
  int dueMs;
  int progress;
  bool operator==(const AnswerWaitStep&) const = default;
};

// The steps for an answer to the last read `lastReadRegister` at speed index 0 to 7.
std::vector<AnswerWaitStep> AnswerWaitSchedule(int usbMode, uint16_t lastReadRegister,
                                               int speedIndex);

class AnswerWait : public QObject {
  Q_OBJECT
 public:
  // Once the steps are over, the wait goes on while bytes keep arriving, checking every
  // kQuietMs, for at most kLongestExtensionMs.
  static constexpr int kQuietMs = 50;
  static constexpr int kLongestExtensionMs = 20000;

  AnswerWait(LinkPort& port, LinkView& view, QObject* parent = nullptr);

  // The receive event handler: begins a wait unless one is running.
  void Comm1ReceiveData();
  bool Waiting() const { return waiting_; }
  // Runs the remaining steps at once and takes the answer (tests, tools replaying input).
  void FinishNow();

 private:
  void Step();
  void ScheduleNext();
  void Take();

  LinkPort& port_;
  LinkView& view_;
  QTimer timer_;
  QElapsedTimer clock_;
  std::vector<AnswerWaitStep> steps_;
  size_t next_ = 0;
  int expected_ = 0;
  uint32_t lastQueued_ = 0;
  bool extended_ = false;
  bool waiting_ = false;
};
