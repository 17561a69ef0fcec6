// report: the printed measurement report as a PDF.
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <algorithm>
#include <memory>

#include "cli/CliError.h"
#include "cli/CliFiles.h"
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "platform/Errors.h"
#include "print/PrintInfo.h"
#include "print/RecordReport.h"
#include "print/ReportDocument.h"
#include "record/ShownRecording.h"

namespace {

// The chart view the record report prints: samples per column (0 for the whole recording
// on the page), the newest sample's distance from the end, and the envelope.
struct RecordView {
  int Zoom = 1;
  int Offset = 0;
  bool Envelope = true;
};

// A whole number from `minimum` up, for option `option`; a usage error otherwise.
int ParseCount(const QString& option, const QString& text, int minimum) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < minimum)
    UsageFailure(QString("report: --%1 takes a whole number from %2, not \"%3\"")
                     .arg(option, QString::number(minimum), text));
  return value;
}

// The record report of record files as the record window shows each freshly opened, at the
// view asked for: a page per file of `pages`.
void RecordReportPdf(const QStringList& pages, const QString& out, const PrintInfo& info,
                     const RecordView& view) {
  try {
    SavePdf(out, "RecordReport", QPageLayout::Landscape,
            [&](QPainter& painter, QPagedPaintDevice& device) {
              for (int k = 0; k < pages.size(); ++k) {
                if (k > 0 && !device.newPage())
                  throw AppError("the PDF's next page cannot be started");
                const OpenedRecording opened = OpenRecordingOrFail(pages[k]);
                RecordChartState state;
                state.Opened.Zoom = std::max(1, view.Zoom);
                state.Opened.Offset = view.Offset;
                state.Envelope = view.Envelope;
                RecordReportData data;
                data.Data = ShownRecording(Recording, 1);
                const auto names = RecordedNames(opened);
                std::copy(names.begin(), names.end(), data.Names);
                constexpr int kPaperColumn = 10;  // pixels of one sample column on paper
                const int columns =
                    RecordReportColumns(device.width(), device.height(), kPaperColumn);
                // Fit: the fewest samples per column that spread the recording over the page.
                if (view.Zoom == 0) {
                  const int span = data.Data.Last - view.Offset;
                  state.Opened.Zoom = std::max(1, (span + columns - 1) / std::max(1, columns));
                }
                FillRecordPanels(data, state, columns);
                DrawRecordReport(painter, device.width(), device.height(), kPaperColumn, state,
                                 data, info);
              }
            });
  } catch (const AppError& error) {
    Failure(out + ": " + error.Text());
  }
}

}  // namespace

int ReportCommand(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Draws the printed report of a measurement file (four portrait pages) or of a record "
      "file (one landscape page) as an A4 PDF at 600 dpi, with the print preview's own page "
      "routines.");
  parser.addOptions({
      {"pdf", "The PDF to write.", "OUT.pdf"},
      {"pages",
       "Pages to include, in order: 1 to 3 the channels, 4 the three-phase page "
       "(default 1,2,3,4).",
       "LIST", "1,2,3,4"},
      {"info", "The print information file (default: EnterInfo.ini of the application).", "FILE"},
      {"zoom",
       "Record files: samples per column of the chart, or \"fit\" for the whole recording "
       "on the page (default 1).",
       "Z|fit", "1"},
      {"offset", "Record files: newest samples left out of the chart (default 0).", "N", "0"},
      {"no-envelope",
       "Record files: no min/max envelope behind the curves when a column covers several "
       "samples."},
      {"all",
       "Record files of one recording: a page for each file, in order, instead of the last "
       "file's page alone."},
  });
  parser.addPositionalArgument("INPUT",
                               "A measurement file (.qvm), or a record file (.qvr) for the "
                               "record report, or several of one recording in the order they "
                               "were recorded (as record --rotate writes them).",
                               "INPUT…");
  if (!ParseCommandLine(
          parser, arguments,
          "INPUT --pdf OUT.pdf [--pages LIST] [--info FILE] [--zoom Z|fit] [--offset N] "
          "[--no-envelope] [--all]"))
    return kExitDone;
  const QStringList inputs = parser.positionalArguments();
  const bool records = !inputs.isEmpty() && inputs.front().endsWith(".qvr", Qt::CaseInsensitive);
  // Several inputs are the files of one recording; a measurement file stands alone.
  const QString input = records ? inputs.front() : OnePositional(parser, "INPUT");
  const QString out = Required(parser, "pdf");
  MeasurementReport report;
  report.Pages = ParsePages(parser.value("pages"));

  for (const QString& file : inputs) CheckNotInputOrFail(out, file);
  const IniFile infoFile = parser.isSet("info") ? IniFile(parser.value("info")) : PrintInfoFile();
  CheckNotInputOrFail(out, infoFile.Path());
  if (parser.isSet("info") && !QFileInfo(infoFile.Path()).isFile())
    Failure(infoFile.Path() + ": no such print information file");
  try {
    report.Info = ReadPrintInfo(infoFile);
  } catch (const AppError& error) {
    Failure(infoFile.Path() + ": " + error.Text());
  }

  if (input.endsWith(".qvr", Qt::CaseInsensitive)) {
    if (parser.isSet("pages")) UsageFailure("report: --pages is for measurement files only");
    RecordView view;
    const QString zoom = parser.value("zoom");
    view.Zoom = zoom == "fit" ? 0 : ParseCount("zoom", zoom, 1);
    view.Offset = ParseCount("offset", parser.value("offset"), 0);
    view.Envelope = !parser.isSet("no-envelope");
    RecordingSeries series;
    OpenSeriesOrFail(inputs, series);
    RecordReportPdf(parser.isSet("all") ? inputs : QStringList{inputs.back()}, out, report.Info,
                    view);
    return kExitDone;
  }

  for (const char* option : {"zoom", "offset", "no-envelope", "all"}) {
    if (parser.isSet(option))
      UsageFailure(QString("report: --%1 is for record files only").arg(option));
  }
  const auto record = std::make_unique<MeasurementRecord>();
  ReadReadingOrFail(input, *record);
  report.Record = record.get();
  try {
    SaveReportPdf(out, report, report.Info.ProjectName + "TestReport");
  } catch (const AppError& error) {
    Failure(out + ": " + error.Text());
  }
  return kExitDone;
}
