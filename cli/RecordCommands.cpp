// export and record: a record file as a spreadsheet, and a trend recording without a
// window.
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <array>
#include <cstdio>

#include "cli/CliError.h"
#include "cli/CliFiles.h"
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/ComtradeExport.h"
#include "cli/InstrumentLink.h"
#include "cli/StopSignals.h"
#include "link/LinkState.h"
#include "model/DateTimeText.h"
#include "platform/Errors.h"
#include "record/RecordParameters.h"
#include "record/RecordState.h"
#include "record/Recorder.h"
#include "record/ShownRecording.h"
#include "record/SpreadsheetExport.h"

namespace {

void Progress(bool quiet, const QString& text) {
  if (!quiet) std::fprintf(stderr, "rxm5620-cli: %s\n", text.toUtf8().constData());
}

QString RecordSizeText(const QString& out);

// What the record command was asked for.
struct RecordRequest {
  LinkOptions link;
  std::array<int, kRecordChannels> parameters{};
  int step = 0;
  int save = 0;
  qint64 durationMs = 0;
  QString out;
  int timeoutMs = 0;
  bool quiet = false;
  bool rotate = false;
};

// Parses the record command's line; false when it only asked for help or the list.
bool ParseRecordRequest(const QStringList& arguments, RecordRequest& request) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Records six quantities from the instrument into a record file, as the record window "
      "does: a sample every step, the file written every save interval and at the end. "
      "SIGINT or SIGTERM ends the recording early, with a final save.");
  AddLinkOptions(parser);
  parser.addOptions({
      {"params",
       "Six record parameters by index (0 to 114) or name, e.g. 0,15,29,36,99,114 or "
       "\"CH1 Voltage trms,CH1 Current trms,…\" (any case).",
       "P1,…,P6"},
      {"list-params", "Prints the 115 record parameters, index and name, and ends."},
      {"step", "Sampling step code: 0 to 9 for 1 to 10 s, 10 for 15 s, 11 for 30 s.", "S"},
      {"save", "Save interval code: 0 to 5 for 10, 15, 20, 25, 30 and 60 s.", "V"},
      {"duration", "How long to record: seconds, or with a unit (90s, 10m, 2h, 1d, 2w).", "D"},
      {"out", "The record file (.qvr); an existing one is replaced.", "FILE.qvr"},
      {"rotate",
       "When the file is full (450000 samples), closes it and goes on in FILE-2.qvr, "
       "FILE-3.qvr, … (existing ones are replaced); without it a full file ends the "
       "recording."},
      {"timeout", "Seconds to wait for the first reading (default 20).", "S", "20"},
      {"quiet", "No progress lines."},
  });
  if (!ParseCommandLine(parser, arguments,
                        "--port PORT --params P1,…,P6 --step S --save V --duration D --out "
                        "FILE.qvr [--rotate] [options]"))
    return false;
  if (parser.isSet("list-params")) {
    for (int k = 0; k < kParameterCount; ++k)
      std::printf("%d\t%s\n", k, qPrintable(ParameterDisplayName(k)));
    return false;
  }
  if (!parser.positionalArguments().isEmpty())
    UsageFailure("record: unexpected argument \"" + parser.positionalArguments().front() + "\"");
  request.link = LinkOptionsFrom(parser);
  request.parameters = ParseRecordParameters(Required(parser, "params"));
  request.step = ParseCode("--step", Required(parser, "step"), 11);
  request.save = ParseCode("--save", Required(parser, "save"), 5);
  request.durationMs = ParseDuration(Required(parser, "duration"));
  request.out = Required(parser, "out");
  request.timeoutMs = static_cast<int>(ParseSeconds("--timeout", parser.value("timeout")) * 1000);
  request.quiet = parser.isSet("quiet");
  request.rotate = parser.isSet("rotate");
  return true;
}

// Tells on stderr what the recording loop reports: the saves, a failed save once, and
// when the readings stop and come again (the samples then repeat the last reading).
void ReportRecorder(Recorder& recorder, const RecordRequest& request) {
  const QByteArray port = request.link.port.Name().toLocal8Bit();
  QObject::connect(&recorder, &Recorder::readingsStopped, [port] {
    std::fprintf(stderr,
                 "rxm5620-cli: %s: no reading since the last save; the samples repeat the "
                 "last reading\n",
                 port.constData());
  });
  QObject::connect(&recorder, &Recorder::readingsResumed, [port] {
    std::fprintf(stderr, "rxm5620-cli: %s: readings come again\n", port.constData());
  });
  QObject::connect(&recorder, &Recorder::saveFailed, [](const QString& problem) {
    std::fprintf(stderr, "rxm5620-cli: %s: %s\n", qPrintable(Recording.RecordFileName),
                 qPrintable(problem));
  });
  QObject::connect(&recorder, &Recorder::saved, [&request] {
    Progress(request.quiet, RecordSizeText(Recording.RecordFileName));
  });
  QObject::connect(&recorder, &Recorder::rotated, [&request](const QString& next) {
    Progress(request.quiet, QString("record: the file is full; going on in %1").arg(next));
  });
}

QString RecordSizeText(const QString& out) {
  return QString("record: %1 samples, %2 bytes in %3")
      .arg(Recording.SampleCount)
      .arg(QFileInfo(out).size())
      .arg(out);
}

}  // namespace

int ExportCommand(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Exports a record file as the record window does: a row of channel names, then one row "
      "a sample with its time and six values. With --comtrade, exports the six waveforms of "
      "a measurement file as COMTRADE (IEEE C37.111-1999).");
  parser.addOptions({
      {"xlsx", "Writes an Excel workbook.", "OUT.xlsx"},
      {"csv", "Writes a CSV text.", "OUT.csv"},
      {"time",
       "The time column: iso (ISO 8601 with the UTC offset, the default) or local (the "
       "system's short date and long time, as the window writes it).",
       "iso|local", "iso"},
      {"comtrade", "Writes the waveforms of a reading as OUT.cfg and OUT.dat.", "OUT"},
      {"ascii", "With --comtrade: the samples as ASCII text instead of BINARY."},
      {"quiet", "No progress lines."},
  });
  parser.addPositionalArgument("FILE",
                               "The record file (.qvr), or several of one recording in the "
                               "order they were recorded (as record --rotate writes them), "
                               "exported as one; or with --comtrade the measurement file "
                               "(.qvm).",
                               "FILE…");
  if (!ParseCommandLine(parser, arguments,
                        "FILE.qvr [FILE-2.qvr …] (--xlsx OUT.xlsx | --csv OUT.csv) [--time "
                        "iso|local] | FILE.qvm --comtrade OUT [--ascii]"))
    return kExitDone;
  if (parser.isSet("xlsx") + parser.isSet("csv") + parser.isSet("comtrade") != 1)
    UsageFailure("export: give one of --xlsx OUT.xlsx, --csv OUT.csv and --comtrade OUT");
  if (parser.isSet("ascii") && !parser.isSet("comtrade"))
    UsageFailure("export: --ascii goes with --comtrade");
  if (parser.isSet("comtrade"))
    return ExportComtrade(OnePositional(parser, "FILE.qvm"), parser.value("comtrade"),
                          parser.isSet("ascii"));
  const QStringList paths = parser.positionalArguments();
  if (paths.isEmpty()) UsageFailure("FILE.qvr is missing");
  const bool csv = parser.isSet("csv");
  const QString target = parser.value(csv ? "csv" : "xlsx");
  const bool quiet = parser.isSet("quiet");
  const QString time = parser.value("time");
  if (time != "iso" && time != "local")
    UsageFailure(QString("export: --time is iso or local, not \"%1\"").arg(time));
  for (const QString& path : paths) CheckNotInputOrFail(target, path);

  RecordingSeries series;
  OpenSeriesOrFail(paths, series);
  const OpenedRecording& opened = series.First;
  auto tellDamage = [&](const QString& path, const OpenedRecording& file) {
    if (Damaged(file))
      Progress(quiet, QString("%1: the file is damaged: %2 samples of %3 records read")
                          .arg(path, QString::number(file.Count), QString::number(file.Records)));
  };
  tellDamage(paths.front(), opened);
  for (size_t k = 0; k < series.Others.size(); ++k)
    tellDamage(paths[static_cast<qsizetype>(k) + 1], series.Others[k]->Opened);

  ExportInput input = ExportInputOf(Recording, 1, RecordedNames(opened));
  input.Times = time == "iso" ? ExportTimes::Iso : ExportTimes::Local;
  for (const auto& later : series.Others)
    input.More.push_back({&later->Buffers, later->Opened.Count});
  QElapsedTimer sinceLine;
  sinceLine.start();
  const ExportResult result =
      WriteExport(target, csv ? ExportFormat::Csv : ExportFormat::Xlsx, input, QLocale::system(),
                  [&](int written, int total) {
                    if (sinceLine.elapsed() >= 1000) {
                      Progress(quiet, QString("export: %1 of %2 rows")
                                          .arg(QString::number(written), QString::number(total)));
                      sinceLine.restart();
                    }
                    return true;
                  });
  if (!result.Ok) Failure(target + ": " + result.Error);
  const QString problem = CommitExport(result, target);
  if (!problem.isEmpty()) Failure(target + ": " + problem);
  return kExitDone;
}

int RecordCommand(const QStringList& arguments) {
  RecordRequest request;
  if (!ParseRecordRequest(arguments, request)) return kExitDone;
  const QString& out = request.out;
  // A folder that is missing or read-only is told now, not after the first reading.
  CheckOutputOrFail(out);
  // The later files of a rotated recording are never replaced: files of those names would
  // end it, or be taken for its parts, so they are told now.
  if (const QStringList there = request.rotate ? ExistingRotatedFiles(out) : QStringList();
      !there.isEmpty()) {
    Failure(QString("%1 is there already; --rotate would go on in it. Move it away or record "
                    "under another name")
                .arg(there.join(", ")));
  }

  Recording.Allocate();
  Recorder recorder(Recording, MeasurementData, [] { return SamplingMode == kSamplingContinuous; });
  for (int c = 0; c < kRecordChannels; ++c) Recording.RecordSelection[c] = request.parameters[c];
  recorder.SetStepInterval(StepIntervalMs(request.step));
  recorder.SetSaveInterval(SaveIntervalMs(request.save));
  recorder.SetRotation(request.rotate);

  // The file is made only once the instrument answers, so a missing instrument leaves
  // no empty record file behind.
  InstrumentLink link(request.link);
  link.onReading = [&recorder] { recorder.ReadingArrived(); };
  link.Open(request.timeoutMs);
  link.StartContinuous();
  link.WaitForReading(request.timeoutMs);
  try {
    recorder.NewFile(out);
  } catch (const AppError& error) {
    link.Stop();
    Failure(out + ": " + error.Text());
  }
  Progress(request.quiet, QString("record: recording into %1 for %2 s")
                              .arg(out, QString::number(request.durationMs / 1000.0, 'g',
                                                        QLocale::FloatingPointShortest)));

  QEventLoop loop;
  StopSignals stopSignals;
  QObject::connect(&stopSignals, &StopSignals::Stopped, &loop, &QEventLoop::quit);
  bool full = false;
  QObject::connect(&recorder, &Recorder::full, &loop, [&] {
    full = true;
    loop.quit();
  });
  // Without continuous sampling nothing more can be recorded.
  QObject::connect(&recorder, &Recorder::samplingStopped, &loop, &QEventLoop::quit);
  QObject::connect(&recorder, &Recorder::finished, &loop, &QEventLoop::quit);
  ReportRecorder(recorder, request);
  recorder.Start(request.durationMs);
  loop.exec();
  recorder.Stop();
  link.onReading = nullptr;
  link.Stop();

  const QString problem = SaveTick(Recording);
  if (!problem.isEmpty()) Failure(Recording.RecordFileName + ": " + problem);
  if (full)
    Progress(request.quiet,
             QString("record: the recording is full (%1 samples)").arg(kRecordCapacity));
  if (stopSignals.Received()) Progress(request.quiet, "record: stopped by a signal");
  Progress(request.quiet, RecordSizeText(Recording.RecordFileName));
  return kExitDone;
}
