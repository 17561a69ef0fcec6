#include "record/ShownRecording.h"

#include "record/RecordParameters.h"

ChartData ShownRecording(const RecordState& state, int viewMode) {
  ChartData data;
  data.FileReady = state.RecordFileReady && state.Allocated();
  data.ViewMode = viewMode;
  if (viewMode == 1) {
    data.Buffers = &state.Opened;
    data.Summary = &state.OpenedSummary;
    data.Count = state.OpenedLastIndex;
    data.Last = state.OpenedLastIndex;
  } else {
    data.Buffers = &state.Live;
    data.Summary = &state.LiveSummary;
    data.Count = state.SampleCount;
    data.Last = state.SampleCount - 1;
  }
  return data;
}

ExportInput ExportInputOf(const RecordState& state, int viewMode,
                          const std::array<QString, kRecordChannels>& names) {
  ExportInput input;
  const bool opened = viewMode == 1;
  input.Buffers = opened ? &state.Opened : &state.Live;
  input.Count = opened ? state.OpenedLastIndex + 1 : state.SampleCount;
  for (int c = 0; c < kRecordChannels; ++c) input.Names[c] = names[c];
  return input;
}

std::array<QString, kRecordChannels> RecordedNames(const OpenedRecording& opened) {
  std::array<QString, kRecordChannels> names;
  for (int c = 0; c < kRecordChannels; ++c) names[c] = ParameterDisplayName(opened.Parameters[c]);
  return names;
}

bool Damaged(const OpenedRecording& opened) {
  return opened.TrailingBytes || opened.TooManyRecords || opened.StoredCount != opened.Count;
}
