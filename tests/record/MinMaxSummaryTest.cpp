#include "record/MinMaxSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "record/RecordState.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

RecordState& Fresh() {
  static RecordState state;
  state.Allocate();
  ResetRecordState(state);
  return state;
}

// A value for sample i of channel c: an irregular walk with NaN now and then.
float Wobble(int i, int c) {
  if ((i * 7 + c) % 97 == 0) return std::nanf("");
  return static_cast<float>(((i * 2654435761u + 31 * c) % 2001)) - 1000.0f;
}

void ExpectSameEntries(const MinMaxSummary& a, const MinMaxSummary& b, int count) {
  ASSERT_EQ(a.Count, count);
  ASSERT_EQ(b.Count, count);
  for (int c = 0; c < kRecordChannels; ++c) {
    for (int f = 0; f * kSummaryFine < count; ++f) {
      EXPECT_EQ(a.Fine[c][f].Min, b.Fine[c][f].Min) << "channel " << c << " fine " << f;
      EXPECT_EQ(a.Fine[c][f].Max, b.Fine[c][f].Max) << "channel " << c << " fine " << f;
    }
    for (int k = 0; k * kSummaryCoarse < count; ++k) {
      EXPECT_EQ(a.Coarse[c][k].Min, b.Coarse[c][k].Min) << "channel " << c << " coarse " << k;
      EXPECT_EQ(a.Coarse[c][k].Max, b.Coarse[c][k].Max) << "channel " << c << " coarse " << k;
    }
  }
}

// Sample by sample, through the sampling tick, the summary is the one built from scratch,
// for counts on both sides of the block boundaries and at the capacity. The recording
// before holds other values, so stale entries would show.
TEST(MinMaxSummary, TheSamplingTickKeepsTheSummaryABuildFromScratchGives) {
  for (const int count : {1, 15, 16, 17, 255, 256, 257, 449999, 450000}) {
    RecordState& state = Fresh();
    for (int c = 0; c < kRecordChannels; ++c) state.RecordSelection[c] = c;
    auto reading = std::make_unique<MeasurementRecord>();
    // Parameters 0 to 5 are the first six values of channel 1's block.
    auto* first = reinterpret_cast<uint8_t*>(&reading->Set.Channel[0]);
    for (int i = 0; i < 600; ++i) TakeSample(state, *reading, 1.0);  // an earlier recording
    state.SampleCount = 0;
    state.LiveSummary.Count = 0;
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < kRecordChannels; ++c) {
        const float v = Wobble(i, c) + 5000;
        std::memcpy(first + 4 * c, &v, sizeof v);
      }
      TakeSample(state, *reading, 1.0);
    }
    auto scratch = std::make_unique<MinMaxSummary>();
    RebuildSummary(*scratch, state.Live, count);
    SCOPED_TRACE(count);
    ExpectSameEntries(state.LiveSummary, *scratch, count);
  }
}

// Ranges answered from the summary equal a plain scan of the samples, at every alignment.
TEST(MinMaxSummary, RangesEqualAScanOfTheirSamples) {
  RecordState& state = Fresh();
  const int count = 3000;
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < kRecordChannels; ++c) state.Live.Values[c][i] = Wobble(i, c);
  RebuildSummary(state.LiveSummary, state.Live, count);
  const float* values = state.Live.Values[2];
  for (const int lo : {0, 1, 15, 16, 17, 255, 256, 300, 511}) {
    for (const int length : {1, 2, 16, 17, 255, 256, 257, 600, 2000}) {
      const int hi = std::min(count - 1, lo + length - 1);
      MinMax scan;
      for (int i = lo; i <= hi; ++i) scan.Add(values[i]);
      const MinMax fast = RangeMinMax(&state.LiveSummary, 2, values, lo, hi);
      EXPECT_EQ(fast.Min, scan.Min) << lo << ".." << hi;
      EXPECT_EQ(fast.Max, scan.Max) << lo << ".." << hi;
    }
  }
}

// Samples beyond the summary's count are read from the buffers, not from stale entries.
TEST(MinMaxSummary, SamplesBeyondTheCountAreReadNotTakenFromStaleEntries) {
  RecordState& state = Fresh();
  for (int i = 0; i < 1024; ++i) state.Live.Values[0][i] = 1;
  RebuildSummary(state.LiveSummary, state.Live, 1024);
  state.LiveSummary.Count = 512;  // a new recording of 512 samples; the rest is rewritten
  state.Live.Values[0][700] = 50;
  EXPECT_EQ(RangeMinMax(&state.LiveSummary, 0, state.Live.Values[0], 1, 1023).Max, 50);
  EXPECT_EQ(RangeMinMax(nullptr, 0, state.Live.Values[0], 600, 800).Max, 50);
}

struct ValueCase {
  const char* name;
  float values[4];
  float min, max;
  bool empty;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const ValueCase kValueCases[] = {
    {"plain", {3, -2, 7, 0}, -2, 7, false},
    {"NaN left out", {kNaN, 5, kNaN, 4}, 4, 5, false},
    {"all NaN", {kNaN, kNaN, kNaN, kNaN}, kInf, -kInf, true},
    {"infinities kept", {kInf, 1, -kInf, kNaN}, -kInf, kInf, false},
    {"one infinity", {kNaN, kInf, kNaN, kNaN}, kInf, kInf, false},
};

// NaN takes no part in the extremes; infinities do; a range of NaN only is empty. Each case
// is placed inside a fine block, across a boundary and as whole blocks.
TEST(MinMaxSummary, NaNTakesNoPartAndInfinitiesDo) {
  for (const ValueCase& c : kValueCases) {
    for (const int at : {32, 14, 256}) {
      RecordState& state = Fresh();
      float* values = state.Live.Values[0];
      // Whole blocks of each value, so that the summary entries carry them.
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 64; ++i) values[at + 64 * k + i] = c.values[k];
      RebuildSummary(state.LiveSummary, state.Live, 1024);
      const MinMax m = RangeMinMax(&state.LiveSummary, 0, values, at, at + 255);
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
      EXPECT_EQ(m.Empty(), c.empty);
      if (!c.empty) {
        EXPECT_EQ(m.Min, c.min);
        EXPECT_EQ(m.Max, c.max);
      }
    }
  }
}

// Opening a file summarises the opened recording; New starts the live summary over.
TEST(MinMaxSummary, OpenSummarisesAndNewStartsOver) {
  RecordState& state = Fresh();
  state.Opened.Values[1][300] = 9;
  RebuildSummary(state.OpenedSummary, state.Opened, 1000);
  EXPECT_EQ(RangeMinMax(&state.OpenedSummary, 1, state.Opened.Values[1], 0, 999).Max, 9);
  EXPECT_EQ(state.OpenedSummary.Count, 1000);
  ResetRecordState(state);
  EXPECT_EQ(state.OpenedSummary.Count, 0);
  EXPECT_EQ(state.LiveSummary.Count, 0);
}

}  // namespace
