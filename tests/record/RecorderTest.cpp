#include "record/Recorder.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <memory>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

RecordState& SharedState() {
  static RecordState state;
  return state;
}

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.Allocate();
    ResetRecordState(state);
    state.RecordSelection[0] = 0;  // CH1 voltage
  }
  // Runs a script of events: r a reading arrives, s a save; returns what the saves told:
  // "." nothing, "S" readings stopped, "R" readings resumed.
  QString Script(Recorder& recorder, const char* script) {
    QString told;
    QObject::connect(&recorder, &Recorder::readingsStopped, [&told] { told.back() = 'S'; });
    QObject::connect(&recorder, &Recorder::readingsResumed, [&told] { told.back() = 'R'; });
    for (const char* e = script; *e; ++e) {
      if (*e == 'r') recorder.ReadingArrived();
      if (*e == 's') {
        told += '.';
        recorder.Save();
      }
    }
    return told;
  }

  RecordState& state = SharedState();
  MeasurementRecord reading{};
  bool continuous = true;
  QTemporaryDir dir;
  std::unique_ptr<Recorder> recorder =
      std::make_unique<Recorder>(state, reading, [this] { return continuous; });
};

TEST_F(RecorderTest, SavesTellWhenTheReadingsStopAndComeAgain) {
  struct Case {
    const char* script;
    const char* told;
  };
  const Case cases[] = {
      {"rsrs", ".."},   {"rss", ".S"},         {"ssss", "S..."},  // told once while they stay away
      {"rssrs", ".SR"}, {"rssrrsss", ".SRS."},
  };
  for (const Case& c : cases) {
    Recorder fresh(state, reading, [] { return true; });
    fresh.NewFile(dir.filePath("r.qvr"));
    EXPECT_EQ(Script(fresh, c.script), c.told) << c.script;
  }
}

TEST_F(RecorderTest, AFailedSaveIsToldOnceUntilASaveSucceeds) {
  // A save writes through the file the recording made; a file removed from under it (or
  // replaced by another one) fails every save until the next new file.
  const QString path = dir.filePath("gone.qvr");
  recorder->NewFile(path);
  QSignalSpy failed(recorder.get(), &Recorder::saveFailed);
  QSignalSpy saved(recorder.get(), &Recorder::saved);
  ASSERT_TRUE(QFile::remove(path));
  recorder->Save();
  recorder->Save();
  EXPECT_EQ(failed.count(), 1);

  recorder->NewFile(dir.filePath("second.qvr"));
  recorder->Save();
  EXPECT_EQ(saved.count(), 1);
  ASSERT_TRUE(QFile::remove(dir.filePath("second.qvr")));
  recorder->Save();
  EXPECT_EQ(failed.count(), 2) << "told again after a good save";

  recorder->NewFile(dir.filePath("other.qvr"));
  ASSERT_TRUE(QFile::remove(dir.filePath("other.qvr")));
  recorder->Save();
  EXPECT_EQ(failed.count(), 3) << "a new file is told about again";
}

TEST_F(RecorderTest, AStepTakesTheReadingOnlyDuringContinuousSampling) {
  recorder->NewFile(dir.filePath("a.qvr"));
  recorder->SetStepInterval(1000);
  recorder->SetSaveInterval(10000);
  recorder->Start();
  QSignalSpy stopped(recorder.get(), &Recorder::samplingStopped);
  QSignalSpy stepped(recorder.get(), &Recorder::stepped);
  reading.Set.Channel[0].VoltageTrms = 231.5f;
  recorder->Step();
  EXPECT_EQ(state.SampleCount, 1);
  EXPECT_EQ(state.Live.Values[0][0], 231.5f);
  EXPECT_GT(state.Live.Times[0], 40000.0);
  continuous = false;
  recorder->Step();
  EXPECT_EQ(state.SampleCount, 1);
  EXPECT_EQ(stopped.count(), 1);
  EXPECT_EQ(stepped.count(), 2);
  EXPECT_FALSE(recorder->StepTimer()->isActive());
  EXPECT_TRUE(recorder->SaveTimer()->isActive()) << "the samples taken still reach the file";
  recorder->Stop();
  EXPECT_FALSE(recorder->SaveTimer()->isActive());
}

TEST_F(RecorderTest, TheLastSampleFillsTheFileAndStopsBothTimers) {
  const QString path = dir.filePath("full.qvr");
  recorder->NewFile(path);
  recorder->SetStepInterval(1000);
  recorder->SetSaveInterval(10000);
  recorder->Start();
  QSignalSpy full(recorder.get(), &Recorder::full);
  QSignalSpy saved(recorder.get(), &Recorder::saved);
  state.SampleCount = kRecordCapacity - 2;
  recorder->Step();
  EXPECT_EQ(full.count(), 0);
  recorder->Step();
  EXPECT_EQ(full.count(), 1);
  EXPECT_EQ(saved.count(), 1) << "saved before the recording ends";
  EXPECT_FALSE(recorder->StepTimer()->isActive());
  EXPECT_FALSE(recorder->SaveTimer()->isActive());
  EXPECT_EQ(QFile(path).size(), static_cast<qint64>(kMaxRecords) * kRecordBlockSize);
}

TEST_F(RecorderTest, IntervalsNeverSetNeverFire) {
  recorder->Start();
  EXPECT_FALSE(recorder->StepTimer()->isActive());
  EXPECT_FALSE(recorder->SaveTimer()->isActive());
  recorder->SetStepInterval(2000);
  EXPECT_EQ(state.StepInterval, 2000);
  EXPECT_EQ(recorder->StepTimer()->interval(), 2000);
}

TEST_F(RecorderTest, ARecordingOfAGivenLengthEndsByItself) {
  recorder->NewFile(dir.filePath("d.qvr"));
  recorder->SetStepInterval(50);
  recorder->SetSaveInterval(10000);
  QSignalSpy finished(recorder.get(), &Recorder::finished);
  recorder->Start(300);
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_FALSE(recorder->StepTimer()->isActive());
  EXPECT_FALSE(recorder->SaveTimer()->isActive());
  EXPECT_GE(state.SampleCount, 1);
}

TEST(RotatedFileName, NamesTheLaterFilesAfterTheFirst) {
  const struct {
    const char* first;
    int part;
    const char* name;
  } cases[] = {
      {"bench.qvr", 1, "bench.qvr"},       {"bench.qvr", 2, "bench-2.qvr"},
      {"bench.qvr", 12, "bench-12.qvr"},   {"/data/run.1.QVR", 3, "/data/run.1-3.QVR"},
      {"./bench.qvr", 2, "./bench-2.qvr"}, {"logs/plain", 2, "logs/plain-2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RotatedFileName(c.first, c.part), c.name) << c.first << " part " << c.part;
}

TEST(RotatedFileName, FindsTheLaterFilesThatAreThereAlready) {
  QTemporaryDir dir;
  for (const char* name :
       {"bench-2.qvr", "bench-12.qvr", "bench-3.qvr", "bench-02.qvr", "bench-1.qvr", "bench-x.qvr",
        "bench-2.QVR", "bench.qvr", "other-2.qvr", "bench-2.qvr.tmp"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("bench-5.qvr")));  // dangling
  ASSERT_TRUE(QDir(dir.path()).mkdir("bench-7.qvr"));
  EXPECT_EQ(ExistingRotatedFiles(dir.filePath("bench.qvr")),
            QStringList({dir.filePath("bench-2.qvr"), dir.filePath("bench-3.qvr"),
                         dir.filePath("bench-5.qvr"), dir.filePath("bench-7.qvr"),
                         dir.filePath("bench-12.qvr")}));
  EXPECT_TRUE(ExistingRotatedFiles(dir.filePath("none.qvr")).isEmpty());
  EXPECT_TRUE(ExistingRotatedFiles(dir.filePath("missing/bench.qvr")).isEmpty());
}

// The value of sample `n` of a long recording: its number, exact in a float.
void SetReading(MeasurementRecord& reading, float value) {
  std::memcpy(reinterpret_cast<uint8_t*>(&reading.Set.Channel[0]), &value, sizeof value);
}

// Takes samples `from` to `to` − 1, each its number, and saves every 10000 as a save timer
// would.
void Record(Recorder& recorder, MeasurementRecord& reading, int from, int to) {
  for (int n = from; n < to; ++n) {
    SetReading(reading, static_cast<float>(n));
    recorder.Step();
    if ((n + 1) % 10000 == 0) recorder.Save();
  }
}

// Part `part` (1, 2, …) of a rotated recording holds samples 450000 · (part − 1) on, whole and
// in order, at least `atLeast` of them.
void ExpectPart(const QString& path, int part, int atLeast, int atMost) {
  static RecordState read;
  read.Allocate();
  const OpenedRecording opened = ReadRecordFile(path, read.Opened, read.ReadBlock);
  EXPECT_FALSE(opened.TrailingBytes || opened.TooManyRecords) << qPrintable(path);
  EXPECT_EQ(opened.StoredCount, opened.Count) << qPrintable(path);
  EXPECT_GE(opened.Count, atLeast) << qPrintable(path);
  EXPECT_LE(opened.Count, atMost) << qPrintable(path);
  const int first = kRecordCapacity * (part - 1);
  int wrong = 0;
  for (int i = 0; i < opened.Count; ++i) {
    if (read.Opened.Values[0][i] != static_cast<float>(first + i)) ++wrong;
    if (i > 0 && read.Opened.Times[i] < read.Opened.Times[i - 1]) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << qPrintable(path);
}

// 1000001 samples go into three files of 450000, 450000 and 100001 samples, each sound on
// its own; the recording never stops.
TEST_F(RecorderTest, AFullFileGoesOnInTheNextFileOfTheSeries) {
  const QString first = dir.filePath("bench.qvr");
  recorder->NewFile(first);
  recorder->SetRotation(true);
  QSignalSpy full(recorder.get(), &Recorder::full);
  QSignalSpy rotated(recorder.get(), &Recorder::rotated);
  Record(*recorder, reading, 0, 1000001);
  recorder->Save();
  EXPECT_EQ(full.count(), 0);
  ASSERT_EQ(rotated.count(), 2);
  EXPECT_EQ(rotated.at(0).at(0).toString(), dir.filePath("bench-2.qvr"));
  EXPECT_EQ(rotated.at(1).at(0).toString(), dir.filePath("bench-3.qvr"));
  EXPECT_FALSE(QFile::exists(dir.filePath("bench-4.qvr")));
  ExpectPart(first, 1, kRecordCapacity, kRecordCapacity);
  ExpectPart(dir.filePath("bench-2.qvr"), 2, kRecordCapacity, kRecordCapacity);
  ExpectPart(dir.filePath("bench-3.qvr"), 3, 100001, 100001);
}

// Without rotation a full file still ends the recording.
TEST_F(RecorderTest, WithoutRotationAFullFileEndsTheRecording) {
  recorder->NewFile(dir.filePath("one.qvr"));
  QSignalSpy full(recorder.get(), &Recorder::full);
  state.SampleCount = kRecordCapacity - 1;
  recorder->Step();
  EXPECT_EQ(full.count(), 1);
  EXPECT_FALSE(QFile::exists(dir.filePath("one-2.qvr")));
}

// When the next file cannot be made, the full file stays whole and the recording ends as
// without rotation.
TEST_F(RecorderTest, ANextFileThatCannotBeMadeEndsTheRecording) {
  const QString first = dir.filePath("bench.qvr");
  recorder->NewFile(first);
  recorder->SetRotation(true);
  ASSERT_TRUE(QDir(dir.path()).mkdir("bench-2.qvr"));  // a folder in the next file's place
  QSignalSpy full(recorder.get(), &Recorder::full);
  QSignalSpy failed(recorder.get(), &Recorder::saveFailed);
  state.SampleCount = kRecordCapacity - 1;
  recorder->Step();
  EXPECT_EQ(full.count(), 1);
  EXPECT_EQ(failed.count(), 1);
  EXPECT_FALSE(recorder->StepTimer()->isActive());
  EXPECT_EQ(state.RecordFileName, first);
  RecordState read;
  read.Allocate();
  EXPECT_EQ(ReadRecordFile(first, read.Opened, read.ReadBlock).Count, kRecordCapacity);
}

// A file, a link or a dangling link in the next file's place is someone else's: it is left
// as it is, said once, and the recording ends with the full file whole.
TEST_F(RecorderTest, AnEntryInTheNextFilesPlaceIsNotReplaced) {
  const QString first = dir.filePath("bench.qvr");
  const QString next = dir.filePath("bench-2.qvr");
  const QString kept = dir.filePath("kept.qvr");
  const struct {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"a file", [&] { return WriteFile(next, "an earlier recording"); }},
      {"a link to a file", [&] { return QFile::link(kept, next); }},
      {"a dangling link", [&] { return QFile::link(dir.filePath("gone"), next); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFile(kept, "someone's file"));
    ASSERT_TRUE(c.make());
    const QFileInfo before(next);
    recorder->NewFile(first);
    recorder->SetRotation(true);
    QSignalSpy full(recorder.get(), &Recorder::full);
    QSignalSpy failed(recorder.get(), &Recorder::saveFailed);
    state.SampleCount = kRecordCapacity - 1;
    recorder->Step();
    EXPECT_EQ(full.count(), 1);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(next + " is there already"));
    EXPECT_EQ(QFileInfo(next).isSymLink(), before.isSymLink());
    EXPECT_EQ(Contents(before.isSymLink() ? kept : next),
              before.isSymLink() ? "someone's file" : "an earlier recording");
    EXPECT_FALSE(QFile::exists(dir.filePath("gone")));
    RecordState read;
    read.Allocate();
    EXPECT_EQ(ReadRecordFile(first, read.Opened, read.ReadBlock).Count, kRecordCapacity);
    ASSERT_TRUE(QFile::remove(next));
  }
}

// A recording killed while it writes its third file leaves the first two whole and the third
// as its last save left it.
TEST_F(RecorderTest, AKillDuringTheThirdFileLeavesTheOthersWhole) {
  const QString first = dir.filePath("bench.qvr");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    recorder->NewFile(first);
    recorder->SetRotation(true);
    Record(*recorder, reading, 0, 2 * kRecordCapacity + 50000);
    const char byte = 'r';
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    // Goes on recording and saving into the third file until killed.
    for (int n = 2 * kRecordCapacity + 50000;; n += 10000) Record(*recorder, reading, n, n + 10000);
  }
  close(ready[1]);
  pollfd wait{ready[0], POLLIN, 0};
  const bool told = poll(&wait, 1, 120000) == 1;
  char byte = 0;
  const bool read = told && ::read(ready[0], &byte, 1) == 1;
  usleep(20000);  // into the saves of the third file
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  ASSERT_TRUE(read) << "the recording never reached its third file";
  ASSERT_TRUE(WIFSIGNALED(status));
  ExpectPart(first, 1, kRecordCapacity, kRecordCapacity);
  ExpectPart(dir.filePath("bench-2.qvr"), 2, kRecordCapacity, kRecordCapacity);
  ExpectPart(dir.filePath("bench-3.qvr"), 3, 50000, kRecordCapacity);
}

}  // namespace
