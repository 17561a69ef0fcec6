#include "record/MinMaxSummary.h"

#include <algorithm>

void AllocateSummary(MinMaxSummary& summary) {
  for (int c = 0; c < kRecordChannels; ++c) {
    summary.Fine[c].assign((kRecordCapacity + kSummaryFine - 1) / kSummaryFine, MinMax{});
    summary.Coarse[c].assign((kRecordCapacity + kSummaryCoarse - 1) / kSummaryCoarse, MinMax{});
  }
  summary.Count = 0;
}

void AddToSummary(MinMaxSummary& summary, const SampleBuffers& buffers, int i) {
  if (i != summary.Count || i < 0 || i >= kRecordCapacity || summary.Fine[0].empty()) return;
  for (int c = 0; c < kRecordChannels; ++c) {
    const float v = buffers.Values[c][i];
    // The first sample of a block starts its entry over: what was there is stale.
    MinMax& fine = summary.Fine[c][static_cast<size_t>(i / kSummaryFine)];
    if (i % kSummaryFine == 0) fine = MinMax{};
    fine.Add(v);
    MinMax& coarse = summary.Coarse[c][static_cast<size_t>(i / kSummaryCoarse)];
    if (i % kSummaryCoarse == 0) coarse = MinMax{};
    coarse.Add(v);
  }
  summary.Count = i + 1;
}

void RebuildSummary(MinMaxSummary& summary, const SampleBuffers& buffers, int count) {
  if (summary.Fine[0].empty()) AllocateSummary(summary);
  count = std::clamp(count, 0, kRecordCapacity);
  for (int c = 0; c < kRecordChannels; ++c) {
    const float* values = buffers.Values[c];
    MinMax* fine = summary.Fine[c].data();
    MinMax* coarse = summary.Coarse[c].data();
    for (int b = 0; b * kSummaryFine < count; ++b) {
      MinMax m;
      const int end = std::min(count, (b + 1) * kSummaryFine);
      for (int i = b * kSummaryFine; i < end; ++i) m.Add(values[i]);
      fine[b] = m;
    }
    constexpr int kPerCoarse = kSummaryCoarse / kSummaryFine;
    const int fineBlocks = (count + kSummaryFine - 1) / kSummaryFine;
    for (int b = 0; b * kPerCoarse < fineBlocks; ++b) {
      MinMax m;
      const int end = std::min(fineBlocks, (b + 1) * kPerCoarse);
      for (int f = b * kPerCoarse; f < end; ++f) m.Add(fine[f]);
      coarse[b] = m;
    }
  }
  summary.Count = count;
}

MinMax RangeMinMax(const MinMaxSummary* summary, int channel, const float* values, int lo, int hi) {
  MinMax m;
  const bool usable = summary != nullptr && !summary->Fine[channel].empty();
  const int covered = usable ? std::min(hi + 1, summary->Count) : 0;
  const MinMax* fine = usable ? summary->Fine[channel].data() : nullptr;
  const MinMax* coarse = usable ? summary->Coarse[channel].data() : nullptr;
  int i = std::max(lo, 0);
  // Samples up to a fine block, fine entries up to a coarse block, coarse entries, then fine
  // entries and samples again: whole blocks only, and only those summarised.
  auto down = [](int n, int block) { return n / block * block; };
  auto up = [](int n, int block) { return (n + block - 1) / block * block; };
  const int fineFrom = up(i, kSummaryFine), fineTo = down(covered, kSummaryFine);
  if (fineFrom < fineTo) {
    for (; i < fineFrom; ++i) m.Add(values[i]);
    const int coarseFrom = up(fineFrom, kSummaryCoarse), coarseTo = down(fineTo, kSummaryCoarse);
    if (coarseFrom < coarseTo) {
      for (; i < coarseFrom; i += kSummaryFine) m.Add(fine[i / kSummaryFine]);
      for (; i < coarseTo; i += kSummaryCoarse) m.Add(coarse[i / kSummaryCoarse]);
    }
    for (; i < fineTo; i += kSummaryFine) m.Add(fine[i / kSummaryFine]);
  }
  for (; i <= hi; ++i) m.Add(values[i]);
  return m;
}
