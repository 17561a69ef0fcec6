#pragma once
// The recording loop without a window: a sample of the data model at every step, the
// record file written at every save interval, and what happened on the way. The record
// window and the batch tool both drive it and decide how to tell the user.

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "record/RecordState.h"

class Recorder : public QObject {
  Q_OBJECT
 public:
  // Samples are taken from `reading` while `continuous` says the instrument is sampling
  // continuously.
  Recorder(RecordState& state, const MeasurementRecord& reading, std::function<bool()> continuous,
           QObject* parent = nullptr);

  // The intervals take effect at once, also on a running timer.
  void SetStepInterval(int ms);
  void SetSaveInterval(int ms);
  // Makes `path` the record file from sample 0 on (a failure throws and changes nothing);
  // a save failure is then told again.
  void NewFile(const QString& path);
  // With rotation a full file is closed whole and the recording goes on from sample 0 in
  // the next file of the series (RotatedFileName); without it a full file ends the recording.
  void SetRotation(bool rotate) { rotate_ = rotate; }
  // Starts the step and save timers; an interval that was never set never fires. With a
  // `durationMs` above 0 the recording stops by itself after that long.
  void Start(qint64 durationMs = 0);
  // Stops the timers; nothing is written.
  void Stop();

  QTimer* StepTimer() { return &stepTimer_; }
  QTimer* SaveTimer() { return &saveTimer_; }

 public slots:
  // A complete reading has arrived; the saves tell when they stop and come again.
  void ReadingArrived();
  // One sampling step and one save, as their timers run them.
  void Step();
  void Save();

 signals:
  void stepped();  // after every step, whether a sample was taken or not
  void full();     // the capacity is reached: the last samples are saved, timers stop
  void rotated(const QString& path);  // a full file is closed; the recording goes on in `path`
  void samplingStopped();             // continuous sampling ended; the save timer goes on
  void readingsStopped();  // no reading came since the last save: samples repeat the last one
  void readingsResumed();  // readings come again after readingsStopped
  void saved();
  void saveFailed(const QString& problem);  // once, until a save succeeds again
  void finished();                          // the duration has passed; the timers are stopped

 private:
  void EndTimerTimeout();
  // The full file saved whole, the next one made; false (and told) when either failed.
  bool Rotate();

  RecordState& state_;
  const MeasurementRecord& reading_;
  std::function<bool()> continuous_;
  QTimer stepTimer_;
  QTimer saveTimer_;
  // A single-shot timer counts at most about 24 days; it is re-armed until the deadline.
  QTimer endTimer_;
  QDeadlineTimer deadline_;
  int readings_ = 0;
  int readingsAtLastSave_ = 0;
  bool silent_ = false;
  bool saveFailed_ = false;
  bool rotate_ = false;
  QString firstFile_;  // the series' first file, which names the others
  int part_ = 1;       // the number of the file being written in the series
};

// File `part` of a series whose first file is `first`: part 1 is `first` itself, part n
// is its name with "-n" before the extension (bench.qvr, bench-2.qvr, bench-3.qvr, …).
QString RotatedFileName(const QString& first, int part);
// The later parts of a series that starts with `first` that are there already (any
// entry, a dangling link too), sorted by part.
QStringList ExistingRotatedFiles(const QString& first);
