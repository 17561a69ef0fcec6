#pragma once
// The smallest and largest value of each channel per block of 16 and of 256 samples, kept
// beside a recording's buffers so that a zoomed-out chart finds the extremes of the samples a
// pixel column covers by reading a few entries instead of every sample. NaN samples take no
// part; infinities do. No widget here.

#include <limits>
#include <vector>

#include "record/RecordFile.h"

inline constexpr int kSummaryFine = 16;     // samples per fine entry
inline constexpr int kSummaryCoarse = 256;  // samples per coarse entry

// The extremes of a set of samples; empty (Min > Max) when it holds no number.
struct MinMax {
  float Min = std::numeric_limits<float>::infinity();
  float Max = -std::numeric_limits<float>::infinity();

  bool Empty() const { return !(Min <= Max); }
  // NaN fails both comparisons and so is left out.
  void Add(float v) {
    if (v < Min) Min = v;
    if (v > Max) Max = v;
  }
  void Add(const MinMax& other) {
    if (other.Min < Min) Min = other.Min;
    if (other.Max > Max) Max = other.Max;
  }
};

struct MinMaxSummary {
  std::vector<MinMax> Fine[kRecordChannels];    // entry b: samples 16·b to 16·b + 15
  std::vector<MinMax> Coarse[kRecordChannels];  // entry b: samples 256·b to 256·b + 255
  // Samples 0 to Count − 1 are summarised; entries of blocks beyond are stale.
  int Count = 0;
};

// Sizes the entries for a whole recording; once, before the sampling starts.
void AllocateSummary(MinMaxSummary& summary);

// Sample `i`, just written to `buffers`, joins the summary when it follows the samples already
// in it (i == Count); any other sample is ignored. Constant time, allocates nothing.
void AddToSummary(MinMaxSummary& summary, const SampleBuffers& buffers, int i);

// Summarises samples 0 to count − 1 of `buffers` afresh.
void RebuildSummary(MinMaxSummary& summary, const SampleBuffers& buffers, int count);

// The extremes of samples `lo` to `hi` (inclusive) of one channel's `values`: whole blocks
// below the summary's Count come from its entries, the rest from the samples themselves.
// `summary` may be null, then every sample is read.
MinMax RangeMinMax(const MinMaxSummary* summary, int channel, const float* values, int lo, int hi);
