#pragma once
// The batch tool as a script runs it: a real process with the port directory of the test,
// real files, and the simulated instrument over a pseudo-terminal.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "record/RecordFile.h"
#include "support/PtyPair.h"

const QString kKnownReading = QStringLiteral(RXM_FIXTURES_DIR "/known-reading.qvm");
const QString kKnownRecord = QStringLiteral(RXM_FIXTURES_DIR "/known-record.qvr");

struct Outcome {
  int code = -1;
  QString out, err;
};

class Cli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid() && portDir.isValid()); }
  void TearDown() override {
    if (sim.state() != QProcess::NotRunning) {
      sim.terminate();
      sim.waitForFinished(5000);
    }
  }

  static QString Binary(const char* name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RXM5620_PORT_DIR", portDir.path());
    env.insert("RXM5620_SYSTEM_PORTS", "0");
    env.remove("QT_QPA_PLATFORM");  // the tool must find its platform by itself
    for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
      env.insert(it.key(), it.value());
    return env;
  }
  void Start(QProcess& process, const QStringList& arguments) {
    process.setProgram(Binary("rxm5620-cli"));
    process.setArguments(arguments);
    process.setProcessEnvironment(Environment());
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
  }
  Outcome RunCli(const QStringList& arguments, int timeoutMs = 120000) {
    QProcess process;
    Start(process, arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << arguments.join(' ').toStdString();
    Outcome run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }
  // The simulated instrument on COM<port>, paced by the speed the tool sets.
  void StartSimulator(int port, const QStringList& extra = {}) {
    const QString link = portDir.filePath(QString("COM%1").arg(port));
    sim.setProgram(Binary("rxm5620-sim"));
    sim.setArguments(QStringList{"--link", link, "--seed", "7", "--baud", "auto"} + extra);
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start();
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(WaitWithoutEvents([&] { return QFile::exists(link); }, 10000));
  }
  QString Path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  QTemporaryDir portDir;
  QProcess sim;
  QMap<QString, QString> extraEnvironment;  // set for every run of the tool
};

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray Contents(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// Reads the standard error of `process` into `err` until it holds `text` at or after
// `from`; false when it has not within `ms`.
inline bool WaitForError(QProcess& process, QByteArray& err, const QByteArray& text,
                         qsizetype from = 0, int ms = 90000) {
  return WaitWithoutEvents(
      [&] {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
        return err.indexOf(text, from) >= 0;
      },
      ms);
}

// Every entry of `path`, hidden ones (a writer's temporary file) included.
inline QStringList Entries(const QString& path) {
  return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A record file read back by the record file module itself, into buffers of its own.
struct ReadBackRecording {
  std::vector<float> values[kRecordChannels];
  std::vector<double> times;
  OpenedRecording opened;
};

inline std::unique_ptr<ReadBackRecording> ReadBack(const QString& path) {
  auto read = std::make_unique<ReadBackRecording>();
  SampleBuffers buffers;
  for (int c = 0; c < kRecordChannels; ++c) {
    read->values[c].resize(kRecordCapacity);
    buffers.Values[c] = read->values[c].data();
  }
  read->times.resize(kRecordCapacity);
  buffers.Times = read->times.data();
  auto scratch = std::make_unique<RecordBlockData>();
  read->opened = ReadRecordFile(path, buffers, *scratch);
  return read;
}
