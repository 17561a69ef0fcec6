#include "record/Recorder.h"

#include <QDateTime>
#include <algorithm>
#include <climits>

#include "model/DateTimeText.h"

Recorder::Recorder(RecordState& state, const MeasurementRecord& reading,
                   std::function<bool()> continuous, QObject* parent)
    : QObject(parent), state_(state), reading_(reading), continuous_(std::move(continuous)) {
  endTimer_.setSingleShot(true);
  connect(&stepTimer_, &QTimer::timeout, this, &Recorder::Step);
  connect(&saveTimer_, &QTimer::timeout, this, &Recorder::Save);
  connect(&endTimer_, &QTimer::timeout, this, &Recorder::EndTimerTimeout);
}

void Recorder::SetStepInterval(int ms) {
  state_.StepInterval = ms;
  stepTimer_.setInterval(ms);
}

void Recorder::SetSaveInterval(int ms) {
  state_.SaveInterval = ms;
  saveTimer_.setInterval(ms);
}

void Recorder::NewFile(const QString& path) {
  NewRecordFile(state_, path);
  saveFailed_ = false;
}

void Recorder::Start(qint64 durationMs) {
  stepTimer_.setInterval(state_.StepInterval);
  saveTimer_.setInterval(state_.SaveInterval);
  if (state_.StepInterval > 0) stepTimer_.start();
  if (state_.SaveInterval > 0) saveTimer_.start();
  readingsAtLastSave_ = readings_;
  silent_ = false;
  if (durationMs > 0) {
    deadline_.setRemainingTime(durationMs);
    endTimer_.start(static_cast<int>(std::min<qint64>(durationMs, INT_MAX)));
  }
}

void Recorder::Stop() {
  stepTimer_.stop();
  saveTimer_.stop();
  endTimer_.stop();
}

void Recorder::ReadingArrived() {
  ++readings_;
}

void Recorder::Step() {
  if (!continuous_()) {
    stepTimer_.stop();
    emit samplingStopped();
  } else if (TakeSample(state_, reading_, DaysFromDateTime(QDateTime::currentDateTime()))) {
    stepTimer_.stop();
    // The last samples reach the file before the recording ends.
    Save();
    saveTimer_.stop();
    emit full();
  }
  emit stepped();
}

void Recorder::Save() {
  const bool came = readings_ != readingsAtLastSave_;
  readingsAtLastSave_ = readings_;
  if (!came && !silent_) emit readingsStopped();
  if (came && silent_) emit readingsResumed();
  silent_ = !came;

  const QString problem = SaveTick(state_);
  if (problem.isEmpty()) {
    saveFailed_ = false;
    emit saved();
    return;
  }
  // Told once; the recording goes on and the next save tries again.
  if (saveFailed_) return;
  saveFailed_ = true;
  emit saveFailed(problem);
}

void Recorder::EndTimerTimeout() {
  const qint64 left = deadline_.remainingTime();
  if (left > 0) {
    endTimer_.start(static_cast<int>(std::min<qint64>(left, INT_MAX)));
    return;
  }
  Stop();
  emit finished();
}
