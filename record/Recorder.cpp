#include "record/Recorder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "model/DateTimeText.h"
#include "platform/Errors.h"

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
  firstFile_ = path;
  part_ = 1;
}

QString RotatedFileName(const QString& first, int part) {
  if (part <= 1) return first;
  const QFileInfo info(first);
  const QString suffix = info.suffix();
  const QString name = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
  const QString file = name + "-" + QString::number(part) + (suffix.isEmpty() ? "" : "." + suffix);
  return info.path() == "." && !first.startsWith("./") ? file : info.dir().filePath(file);
}

QStringList ExistingRotatedFiles(const QString& first) {
  const QFileInfo info(first);
  const QString name = RotatedFileName(info.fileName(), 2);
  const qsizetype at = name.lastIndexOf("-2");
  const QString head = name.left(at + 1);
  const QString tail = name.mid(at + 2);
  std::vector<std::pair<int, QString>> parts;
  const QDir folder = info.dir();
  for (const QString& entry :
       folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (!entry.startsWith(head) || !entry.endsWith(tail)) continue;
    bool ok = false;
    const int part = entry.mid(head.size(), entry.size() - head.size() - tail.size()).toInt(&ok);
    if (ok && part >= 2 && RotatedFileName(info.fileName(), part) == entry)
      parts.emplace_back(part, RotatedFileName(first, part));
  }
  std::sort(parts.begin(), parts.end());
  QStringList files;
  for (const auto& part : parts) files << part.second;
  return files;
}

bool Recorder::Rotate() {
  // The full file must hold every sample before the buffers start over.
  const QString problem = SaveTick(state_);
  if (!problem.isEmpty()) {
    saveFailed_ = true;
    emit saveFailed(problem);
    return false;
  }
  emit saved();
  const QString next = RotatedFileName(firstFile_, part_ + 1);
  // A file of that name is someone's (an earlier recording's part, say): never replaced.
  const QFileInfo there(next);
  if (there.exists() || there.isSymLink()) {
    saveFailed_ = true;
    emit saveFailed(QString("%1 is there already and is not replaced; the recording ends with "
                            "the full file %2")
                        .arg(next, RotatedFileName(firstFile_, part_)));
    return false;
  }
  try {
    NewRecordFile(state_, next);  // closes the full file, which is whole
  } catch (const AppError& error) {
    saveFailed_ = true;
    emit saveFailed(error.Text());
    return false;
  }
  ++part_;
  saveFailed_ = false;
  emit rotated(next);
  return true;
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
    if (rotate_ && Rotate()) {
      emit stepped();
      return;
    }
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
