#pragma once
// One request at a time on the line. From the moment a request goes out until its answer
// has been taken (or no answer began within a second), further requests wait their turn,
// so that two answers never run into each other and the routing key in PendingRequest
// stays that of the answer under way. Waiting requests go out one by one as the line comes
// free; a newer request of the same kind for the same register replaces one still waiting.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

class LinkTransfer : public QObject {
  Q_OBJECT
 public:
  // A request whose answer has not begun within this time counts as lost.
  static constexpr int kAnswerStartMs = 1000;

  enum class State { Idle, RequestOut, Receiving };

  LinkTransfer();

  State CurrentState() const;
  bool Busy() const { return CurrentState() != State::Idle; }
  size_t WaitingRequests() const { return waiting_.size(); }

  // The frame builders hand every frame here: it goes out now when the line is free, else
  // it waits. `setsPending`: the frame becomes PendingRequest when it goes out.
  // The instrument answers every request, writes included (with an acknowledgement).
  void Submit(std::span<const uint8_t> frame, bool setsPending);

  // The answer wait: bytes began to arrive; the answer has been taken off the line (the
  // line is free again); the dispatcher has handled it (waiting requests may go out).
  void AnswerBegins();
  void AnswerTaken();
  void AnswerHandled();

  // A retry after seconds of silence: a request whose answer has not begun is given up as
  // lost, so that the retry goes out at once. An answer already arriving is left alone.
  void GiveUpUnansweredRequest();
  // Drops waiting reads of `reg`: after Stop no reading is asked for.
  void DropWaitingReads(uint16_t reg);
  // The port opened or closed: nothing is outstanding and nothing waits.
  void Reset();

  // The length of a whole answer to the last frame sent, 0 when it cannot be known.
  int ExpectedAnswerLength() const { return expectedLength_; }

  void SetAnswerStartTimeout(int ms) { answerStart_.setInterval(ms); }  // tests

 signals:
  // An answer wait begins and ends; sampling control's retry timer does not count meanwhile.
  void answerWaitStarted();
  void answerWaitEnded();

 private:
  struct Frame {
    std::vector<uint8_t> bytes;
    bool setsPending = false;
  };
  void Write(const Frame& frame);
  void SendNextWaiting();

  State state_ = State::Idle;
  std::deque<Frame> waiting_;
  QTimer answerStart_;  // sends what waits once a request counts as lost
  QElapsedTimer sentAt_;
  int expectedLength_ = 0;
};

// The link's one transfer state, shared by the frame builders, the dispatcher and
// sampling control.
LinkTransfer& TheLinkTransfer();
