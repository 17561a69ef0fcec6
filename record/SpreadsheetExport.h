#pragma once
// The export of a recording to a spreadsheet file, written directly: an .xlsx workbook
// (libxlsxwriter, constant memory) or a CSV text. Row 1 holds "Time" and "CH1:" … "CH6:"
// with the channels' names; row 2 + i the date-time text of sample i and its six values as
// numbers. NaN and infinities, which a spreadsheet number cannot hold, are left empty.
// The file is written under a temporary name beside the target (a workbook inside a
// private folder there, as its writer opens it by name) and only put in its place by
// CommitExport, so a cancel or a failure never leaves a partial file or destroys one. Only
// a missing target or a regular file is replaced; a signal that ends the program removes
// the temporary file.

#include <QLocale>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "record/RecordFile.h"

enum class ExportFormat { Xlsx, Csv };

// ".csv" (any case) is CSV, every other name a workbook.
ExportFormat ExportFormatOf(const QString& path);

// The time column: the system's short date and long time as the window shows them, or ISO
// 8601 with the local offset ("2026-10-12T08:00:00+02:00"), which scripts parse reliably.
enum class ExportTimes { Local, Iso };

// Samples 0 to Count − 1 of one recording.
struct ExportPart {
  const SampleBuffers* Buffers = nullptr;
  int Count = 0;
};

struct ExportInput {
  const SampleBuffers* Buffers = nullptr;
  int Count = 0;  // samples 0 to Count − 1
  // Recordings that continue this one, in order: their rows follow its rows.
  std::vector<ExportPart> More;
  QString Names[kRecordChannels];
  ExportTimes Times = ExportTimes::Local;
};

// The finished file under its temporary name (internal).
struct ExportTemporary;

// Told the rows written so far and the total; returns false to cancel.
using ExportProgress = std::function<bool(int written, int total)>;

struct ExportResult {
  QString TemporaryPath;  // the finished file, when Ok
  std::shared_ptr<ExportTemporary> Temporary;
  bool Ok = false;
  bool Cancelled = false;
  QString Error;  // why it failed
};

// A worksheet's rows, the header's included; a workbook of a longer recording is refused.
inline constexpr int kWorksheetRows = 1048576;

// Writes the export of `input` for `target` under a temporary name beside it.
ExportResult WriteExport(const QString& target, ExportFormat format, const ExportInput& input,
                         const QLocale& locale = QLocale::system(),
                         const ExportProgress& progress = {});

// Puts a finished export in place of `target` (replacing a regular file of that name); an
// empty text on success, else why not (the temporary file is then removed).
QString CommitExport(const ExportResult& result, const QString& target);
void DiscardExport(const ExportResult& result);
