// The answer wait on the real event loop: the window's events run while an answer
// arrives, the answer is taken as soon as it is whole, one request at a time goes out, the
// retry does not count during a transfer, and Stop stops.
#include "link/AnswerWait.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <cstring>
#include <vector>

#include "link/Frames.h"
#include "link/LinkState.h"
#include "link/LinkTransfer.h"
#include "link/SamplingControl.h"
#include "model/MeasurementModel.h"
#include "support/FakeLinkPort.h"
#include "support/FakeLinkView.h"
#include "support/FakeSamplingView.h"
#include "support/PtyPair.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadingAnswer(float voltage) {
  MeasurementSet set{};
  set.Channel[0].VoltageTrms = voltage;
  Bytes frame = {2, 0x03, 0xDC};
  const auto* p = reinterpret_cast<const uint8_t*>(&set);
  frame.insert(frame.end(), p, p + sizeof set);
  const uint16_t crc = Crc16(frame.data(), frame.size());
  frame.push_back(crc & 0xFF);
  frame.push_back(crc >> 8);
  return frame;
}

class AnswerWaitOnTheEventLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    TheLinkTransfer().Reset();
    InitMeasurementRecord(MeasurementData);
    SetLinkPort(&port);
  }
  void TearDown() override {
    control.SeSkinSpeedButton9Click();
    SetLinkPort(nullptr);
    TheLinkTransfer().Reset();
  }

  // The port's receive event, as the poll tick raises it while bytes are queued.
  void Arrive(const Bytes& bytes) {
    port.input.insert(port.input.end(), bytes.begin(), bytes.end());
    wait.Comm1ReceiveData();
  }
  size_t Reads(uint16_t reg) const {
    size_t n = 0;
    for (const Bytes& w : port.writes)
      if (w.size() == 8 && w[1] == 0x03 && (w[2] << 8 | w[3]) == reg) ++n;
    return n;
  }

  FakeLinkPort port;
  FakeSamplingView samplingView;
  SamplingControl control{samplingView};
  FakeLinkView window;
  AnswerWait wait{port, window};
};

// At 4.8 kbit/s the steps last 18 s; a whole answer is taken at once, and timers of the
// window fire while the wait runs.
TEST_F(AnswerWaitOnTheEventLoop, AWholeAnswerIsTakenAtOnceAndTheWindowRunsMeanwhile) {
  window.speedIndex = 0;
  control.SeSkinButton4Click();
  const Bytes answer = ReadingAnswer(231.5f);
  Arrive(Bytes(answer.begin(), answer.begin() + 4000));
  bool windowTimerRanDuringTheWait = false;
  QTimer::singleShot(20, [&] { windowTimerRanDuringTheWait = wait.Waiting(); });
  QTimer::singleShot(
      400, [&] { port.input.insert(port.input.end(), answer.begin() + 4000, answer.end()); });
  ASSERT_TRUE(
      WaitUntil([&] { return MeasurementData.Set.Channel[0].VoltageTrms == 231.5f; }, 10000));
  EXPECT_TRUE(windowTimerRanDuringTheWait);
  EXPECT_FALSE(wait.Waiting());
  EXPECT_LT(window.progress, 50) << "taken at the step the answer became whole";
}

// Requests made during a transfer go out one at a time after it; a newer reading request
// replaces one still waiting; nothing is sent while bytes arrive.
TEST_F(AnswerWaitOnTheEventLoop, RequestsMadeDuringATransferWaitTheirTurn) {
  window.speedIndex = 7;
  control.SeSkinButton4Click();
  ASSERT_EQ(port.writes.size(), 1u);
  const Bytes answer = ReadingAnswer(229.0f);
  Arrive(Bytes(answer.begin(), answer.begin() + 100));
  EXPECT_TRUE(SendReadRequest(SlaveAddress, 1, 52));  // the alarm window reads
  EXPECT_TRUE(SendReadRequest(SlaveAddress, 41, 2));  // Single Sampling
  EXPECT_TRUE(SendReadRequest(SlaveAddress, 41, 2));  // and again
  EXPECT_EQ(port.writes.size(), 1u);
  EXPECT_EQ(PendingRequest[3], 41) << "the routing key stays that of the answer under way";
  port.input.insert(port.input.end(), answer.begin() + 100, answer.end());
  ASSERT_TRUE(WaitUntil([&] { return MeasurementData.Set.Channel[0].VoltageTrms == 229.0f; }));
  ASSERT_EQ(port.writes.size(), 2u) << "the next waits for the first one's answer";
  EXPECT_EQ(Reads(1), 1u);
  // No answer to the alarm read: after a second it counts as lost and the reading goes.
  ASSERT_TRUE(WaitUntil([&] { return port.writes.size() == 3u; }, 10000));
  EXPECT_EQ(Reads(41), 2u);
}

// The 2 s retry never fires while an answer arrives; it counts from the end of the wait.
TEST_F(AnswerWaitOnTheEventLoop, TheRetryDoesNotCountDuringATransfer) {
  window.speedIndex = 7;  // 765 ms of steps
  control.SetTimerIntervals(50, 200);
  control.SeSkinButton4Click();
  const Bytes answer = ReadingAnswer(228.0f);
  Arrive(Bytes(answer.begin(), answer.begin() + 10));  // and then nothing more
  ASSERT_TRUE(WaitUntil([&] { return !wait.Waiting(); }, 10000));
  EXPECT_EQ(port.writes.size(), 2u) << "the first request and the re-send of the bad answer";
  EXPECT_TRUE(control.ReReadTimerEnabled());
  ASSERT_TRUE(WaitUntil([&] { return port.writes.size() == 3u; }, 10000));
  EXPECT_EQ(Reads(41), 3u);
}

// Stop during a transfer: the answer under way is still shown, and nothing more goes out.
TEST_F(AnswerWaitOnTheEventLoop, StopDuringATransferSendsNothingMore) {
  struct StopCase {
    const char* name;
    bool corrupt;
  };
  for (const StopCase& c : {StopCase{"good answer", false}, StopCase{"corrupt answer", true}}) {
    SCOPED_TRACE(c.name);
    port.writes.clear();
    port.input.clear();
    InitMeasurementRecord(MeasurementData);
    TheLinkTransfer().Reset();
    window.speedIndex = 7;
    control.SetTimerIntervals(20, 100);
    control.SeSkinButton4Click();
    Bytes answer = ReadingAnswer(227.0f);
    if (c.corrupt) answer.back() ^= 1;
    Arrive(Bytes(answer.begin(), answer.begin() + 10));
    EXPECT_TRUE(SendReadRequest(SlaveAddress, 41, 2));  // Single Sampling meanwhile
    control.SeSkinSpeedButton9Click();
    port.input.insert(port.input.end(), answer.begin() + 10, answer.end());
    ASSERT_TRUE(WaitUntil([&] { return !wait.Waiting(); }));
    bool more = false;
    QTimer::singleShot(600, [&] { more = true; });
    ASSERT_TRUE(WaitUntil([&] { return more; }));
    EXPECT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(MeasurementData.Set.Channel[0].VoltageTrms, c.corrupt ? 0.0f : 227.0f);
  }
}

}  // namespace
