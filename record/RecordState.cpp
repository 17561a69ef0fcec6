#include "record/RecordState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

RecordState Recording;

namespace {

// Zero-filled by calloc, which takes fresh pages from the system already zero: the
// recordings cost neither the time to clear them nor resident memory until samples come.
template <typename T>
T* ZeroedArray() {
  void* memory = std::calloc(kRecordCapacity, sizeof(T));
  if (!memory) throw std::bad_alloc();
  return static_cast<T*>(memory);
}

void AllocateBuffers(SampleBuffers& buffers) {
  for (float*& values : buffers.Values) values = ZeroedArray<float>();
  buffers.Times = ZeroedArray<double>();
}

void ClearBuffers(SampleBuffers& buffers) {
  for (float* values : buffers.Values) std::fill_n(values, kRecordCapacity, 0.0f);
  std::fill_n(buffers.Times, kRecordCapacity, 0.0);
}

void FreeBuffers(SampleBuffers& buffers) {
  for (float*& values : buffers.Values) {
    std::free(values);
    values = nullptr;
  }
  std::free(buffers.Times);
  buffers.Times = nullptr;
}

void CloseRecordFile(RecordState& state) {
  if (state.RecordFileDescriptor >= 0) close(state.RecordFileDescriptor);
  state.RecordFileDescriptor = -1;
}

}  // namespace

RecordState::~RecordState() {
  CloseRecordFile(*this);
  FreeBuffers(Live);
  FreeBuffers(Opened);
}

void RecordState::Allocate() {
  if (Allocated()) return;
  AllocateBuffers(Live);
  AllocateBuffers(Opened);
  AllocateSummary(LiveSummary);
  AllocateSummary(OpenedSummary);
}

void ResetRecordState(RecordState& state) {
  if (state.Allocated()) {
    ClearBuffers(state.Live);
    ClearBuffers(state.Opened);
  }
  state.SampleCount = 0;
  state.OpenedLastIndex = -1;
  state.LiveSummary.Count = 0;
  state.OpenedSummary.Count = 0;
  std::fill(std::begin(state.RecordSelection), std::end(state.RecordSelection), 0);
  state.StepInterval = state.SaveInterval = 0;
  state.RecordFileReady = false;
  state.RecordFileName.clear();
  state.RecordFilePath.clear();
  CloseRecordFile(state);
  state.ViewMode = 0;
  state.RecordBlock = RecordBlockData{};
  state.ReadBlock = RecordBlockData{};
}

float RecordedValue(const MeasurementRecord& record, int index) {
  return index >= 0 && index < kParameterCount ? ParameterValue(record, index) : 0.0f;
}

bool TakeSample(RecordState& state, const MeasurementRecord& record, double days) {
  if (state.SampleCount >= kRecordCapacity) return true;
  const int i = state.SampleCount;
  for (int c = 0; c < kRecordChannels; ++c) {
    state.Live.Values[c][i] = RecordedValue(record, state.RecordSelection[c]);
  }
  state.Live.Times[i] = days;
  AddToSummary(state.LiveSummary, state.Live, i);
  ++state.SampleCount;
  return state.SampleCount >= kRecordCapacity;
}

void NewRecordFile(RecordState& state, const QString& path) {
  RecordBlockData block{};
  for (int c = 0; c < kRecordChannels; ++c) {
    block.Parameters[c] = static_cast<uint8_t>(state.RecordSelection[c] & 0xFF);
  }
  const int fd = CreateRecordFile(path, block);  // throws; then nothing below has happened
  CloseRecordFile(state);
  state.RecordFileDescriptor = fd;
  state.RecordBlock = block;
  state.SampleCount = 0;
  state.LiveSummary.Count = 0;
  state.RecordFileName = path;
  state.RecordFilePath = QFile::encodeName(path);
  state.RecordFileReady = true;
}

QString SaveTick(RecordState& state) {
  const int k = std::min(state.SampleCount / kSamplesPerRecord, kMaxRecords - 1);
  FillRecordBlock(state.RecordBlock, state.Live, k, state.SampleCount);
  if (!state.RecordFileReady || state.RecordFileDescriptor < 0) return {};
  const QString problem =
      SaveRecording(state.RecordFileDescriptor, state.RecordBlock, state.Live, state.SampleCount);
  if (!problem.isEmpty()) return problem;
  struct stat written {
  }, named{};
  if (fstat(state.RecordFileDescriptor, &written) != 0)
    return QString::fromLocal8Bit(std::strerror(errno));
  if (lstat(state.RecordFilePath.constData(), &named) != 0 || named.st_dev != written.st_dev ||
      named.st_ino != written.st_ino)
    return "the file was moved, removed or replaced during the recording; the samples went "
           "to the file created by New";
  return {};
}

OpenedRecording OpenRecordFile(RecordState& state, const QString& path) {
  const OpenedRecording opened = ReadRecordFile(path, state.Opened, state.ReadBlock);
  RebuildSummary(state.OpenedSummary, state.Opened, opened.Count);
  state.OpenedLastIndex = opened.Count - 1;
  state.RecordFileReady = true;
  return opened;
}
