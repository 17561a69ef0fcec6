// How the window answers while the link works, measured on the whole application against
// the simulated instrument over a pseudo-terminal, at every line speed:
//  - input latency: events posted to the main window at random moments during continuous
//    sampling, and the time until the main window handles each (median and worst);
//  - a modal dialog held open during continuous sampling: the readings that arrive while
//    it is open, and whether the first reading after it closes is good;
//  - a trend recording with a 1 s step: the spacing of its samples.
// Not a test of CI: run it from a Release build (scripts/latency.sh).
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/StartUp.h"
#include "app/TMainForm.h"
#include "link/LinkLog.h"
#include "link/LinkState.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "record/RecordState.h"
#include "record/TRecordForm.h"

namespace {

constexpr int kSpeeds[8] = {4800, 9600, 14400, 19200, 38400, 57600, 76800, 115200};
const QEvent::Type kProbe = static_cast<QEvent::Type>(QEvent::User + 562);

// Posted with its time; the main window's filter notes when it is handled.
class ProbeEvent : public QEvent {
 public:
  explicit ProbeEvent(qint64 postedNs) : QEvent(kProbe), posted(postedNs) {}
  qint64 posted;
};

class ProbeFilter : public QObject {
 public:
  explicit ProbeFilter(const QElapsedTimer& clock) : clock_(clock) {}
  std::vector<double> latenciesMs;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != kProbe) return QObject::eventFilter(watched, event);
    const auto* probe = static_cast<ProbeEvent*>(event);
    latenciesMs.push_back((clock_.nsecsElapsed() - probe->posted) / 1e6);
    return true;
  }

 private:
  const QElapsedTimer& clock_;
};

// Runs the event loop until `done` holds or `ms` passed.
template <typename Done>
bool RunUntil(Done done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::usleep(500);
  }
  return true;
}

void Wait(int ms) {
  bool over = false;
  QTimer::singleShot(ms, [&] { over = true; });
  RunUntil([&] { return over; }, ms + 60000);
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1) + 0.5)];
}

uint64_t Answers() {
  return TheLinkLog().Counters().Answers;
}
uint64_t CrcErrors() {
  return TheLinkLog().Counters().CrcErrors;
}
QByteArray ReadingTime() {
  return QByteArray(MeasurementData.DateTimeText, sizeof MeasurementData.DateTimeText);
}

// A modal dialog held open during continuous sampling: the answers while it is open, and
// whether the first reading after it is good.
void MeasureDialog(QWidget& main, int seconds, int readingMs) {
  const uint64_t answersBefore = Answers();
  const uint64_t crcBefore = CrcErrors();
  QDialog dialog(&main);
  dialog.setModal(true);
  QTimer::singleShot(seconds * 1000, &dialog, &QDialog::accept);
  dialog.exec();
  const uint64_t during = Answers() - answersBefore;
  const QByteArray shown = ReadingTime();
  const uint64_t crcAfter = CrcErrors();
  const bool next = RunUntil([&] { return ReadingTime() != shown; }, 3 * readingMs + 10000);
  std::printf(
      "  modal dialog %d s: %llu answers while open (a reading takes %.2f s on the line), "
      "%llu bad CRC while open, next reading after it %s\n",
      seconds, static_cast<unsigned long long>(during), readingMs / 1000.0,
      static_cast<unsigned long long>(crcAfter - crcBefore),
      next && CrcErrors() == crcAfter ? "good" : "NOT good");
}

// A recording with a 1 s step: the spacing of its samples.
void MeasureRecording(TRecordForm& record, int seconds) {
  record.NewClick();
  record.SetStepInterval(1000, "Step: 1S");
  record.SetSaveInterval(10000, "Save time: 10S");
  record.StartClick();
  Wait(seconds * 1000);
  record.StopClick();
  std::vector<double> gaps;
  for (int k = 1; k < Recording.SampleCount; ++k)
    gaps.push_back((Recording.Live.Times[k] - Recording.Live.Times[k - 1]) * 86400e3);
  std::printf("  1 s recording over %d s: %d samples, spacing min %.0f ms, max %.0f ms\n", seconds,
              Recording.SampleCount, Percentile(gaps, 0.0), Percentile(gaps, 1.0));
}

struct Options {
  std::vector<int> speedIndices = {0, 1, 2, 3, 4, 5, 6, 7};
  int events = 100;
  int dialogSeconds = 30;
  int recordSeconds = 12;
  int byteBits = 10;  // start bit, 8 data bits, stop bit
};

int RunSpeed(const Options& o, int speedIndex) {
  QTemporaryDir dir;
  qputenv("RXM5620_CONFIG_DIR", dir.path().toLocal8Bit());
  qputenv("RXM5620_PORT_DIR", dir.path().toLocal8Bit());
  QFile settings(dir.filePath("SysSet.ini"));
  if (!settings.open(QIODevice::WriteOnly)) return 1;
  settings.write(QString("[CommPort]\nPort=2\n[CommBaudrate]\nBaudrate=%1\n"
                         "[RecordSet]\nCh0=0\nCh1=15\nCh2=29\nCh3=3\nCh4=99\nCh5=102\n")
                     .arg(speedIndex)
                     .toLatin1());
  settings.close();
  QProcess sim;
  sim.setProgram(QCoreApplication::applicationDirPath() + "/rxm5620-sim");
  sim.setArguments({"--link", dir.filePath("COM2"), "--baud", QString::number(kSpeeds[speedIndex]),
                    "--byte-bits", QString::number(o.byteBits), "--seed", "3", "--log",
                    dir.filePath("frames.log")});
  sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  sim.start();
  for (int i = 0; i < 100 && !QFile::exists(dir.filePath("COM2")); ++i) QThread::msleep(50);
  int boxes = 0;
  SetMessageBoxHandler([&boxes](const MessageBoxRequest& r) {
    ++boxes;
    std::fprintf(stderr, "  box: %s\n", qPrintable(r.text));
    return QMessageBox::Ok;
  });
  const QString recordFile = dir.filePath("latency.qvr");
  FileDialog::SetHandler([&recordFile](const FileDialog&) { return recordFile; });

  std::printf("== %d bit/s (%d bits a byte)\n", kSpeeds[speedIndex], o.byteBits);
  {
    ApplicationWindows windows = CreateApplicationWindows({"rxm5620"});
    TMainForm& main = *windows.main;
    main.show();
    Wait(500);
    main.StartContinuousSampling();
    const int readingMs = 8161 * o.byteBits * 1000 / kSpeeds[speedIndex];
    const uint64_t before = Answers();
    RunUntil([&] { return Answers() > before; }, 3 * readingMs + 10000);

    // Input latency.
    QElapsedTimer clock;
    clock.start();
    ProbeFilter filter(clock);
    main.installEventFilter(&filter);
    for (int k = 0; k < o.events; ++k) {
      Wait(static_cast<int>(QRandomGenerator::global()->bounded(50, 250)));
      QCoreApplication::postEvent(&main, new ProbeEvent(clock.nsecsElapsed()));
    }
    RunUntil([&] { return static_cast<int>(filter.latenciesMs.size()) == o.events; }, 10000);
    main.removeEventFilter(&filter);
    std::printf("  input latency over %zu events: median %.1f ms, worst %.1f ms\n",
                filter.latenciesMs.size(), Percentile(filter.latenciesMs, 0.5),
                Percentile(filter.latenciesMs, 1.0));

    if (o.dialogSeconds > 0) MeasureDialog(main, o.dialogSeconds, readingMs);
    if (o.recordSeconds > 0) MeasureRecording(*windows.others.record, o.recordSeconds);
    main.Sampling->SeSkinSpeedButton9Click();
    std::printf("  link: %llu requests, %llu answers, %llu bad CRC; message boxes %d\n",
                static_cast<unsigned long long>(TheLinkLog().Counters().Requests),
                static_cast<unsigned long long>(Answers()),
                static_cast<unsigned long long>(CrcErrors()), boxes);
    std::fflush(stdout);
  }
  sim.terminate();
  sim.waitForFinished(5000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  qputenv("RXM5620_SYSTEM_PORTS", "0");
  QApplication application(argc, argv);
  Options o;
  const QStringList args = QCoreApplication::arguments();
  for (int k = 1; k + 1 < args.size(); k += 2) {
    if (args[k] == "--speeds") {
      o.speedIndices.clear();
      for (const QString& s : args[k + 1].split(','))
        o.speedIndices.push_back(static_cast<int>(
            std::find(std::begin(kSpeeds), std::end(kSpeeds), s.toInt()) - std::begin(kSpeeds)));
    } else if (args[k] == "--events") {
      o.events = args[k + 1].toInt();
    } else if (args[k] == "--dialog") {
      o.dialogSeconds = args[k + 1].toInt();
    } else if (args[k] == "--record") {
      o.recordSeconds = args[k + 1].toInt();
    } else if (args[k] == "--byte-bits") {
      o.byteBits = args[k + 1].toInt();
    }
  }
  for (int index : o.speedIndices) {
    if (index < 0 || index >= 8) {
      std::fprintf(stderr, "speeds: 4800 to 115200 bit/s\n");
      return 2;
    }
    if (RunSpeed(o, index) != 0) return 1;
  }
  return 0;
}
