#include "record/Recorder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace {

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

}  // namespace
