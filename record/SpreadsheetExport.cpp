#include "record/SpreadsheetExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/DateTimeText.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace {

// The recording and the ones that continue it, each never beyond its buffers.
std::vector<ExportPart> PartsOf(const ExportInput& input) {
  std::vector<ExportPart> parts{{input.Buffers, input.Count}};
  parts.insert(parts.end(), input.More.begin(), input.More.end());
  for (ExportPart& part : parts)
    part.Count = part.Buffers ? std::clamp(part.Count, 0, kRecordCapacity) : 0;
  return parts;
}

int RowsOf(const std::vector<ExportPart>& parts) {
  int rows = 0;
  for (const ExportPart& part : parts) rows += part.Count;
  return rows;
}

constexpr int kProgressRows = 2000;

// The date-time texts of the samples, in UTF-8; a repeated time is formed once.
class TimeTexts {
 public:
  TimeTexts(const QLocale& locale, ExportTimes kind) : formatter_(locale), kind_(kind) {}
  const QByteArray& Text(double days) {
    if (days != lastDays_ || !valid_) {
      lastDays_ = days;
      valid_ = true;
      text_ = kind_ == ExportTimes::Iso ? IsoText(days) : formatter_.Text(days).toUtf8();
    }
    return text_;
  }

 private:
  static QByteArray IsoText(double days) {
    const QDateTime local = DateTimeFromDays(days);
    if (!local.isValid()) return {};
    // With the offset in force at that moment, so that a summer-time change stays plain.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate).toUtf8();
  }

  DaysTextFormatter formatter_;
  ExportTimes kind_;
  double lastDays_ = 0;
  bool valid_ = false;
  QByteArray text_;
};

// The shortest text that reads back as the same float, with '.' whatever the locale.
int FloatText(float value, char* out, size_t size) {
  const auto [end, error] = std::to_chars(out, out + size, value);
  return error == std::errc() ? static_cast<int>(end - out) : 0;
}

// CSV: a field holding a comma, a quote or a line break is quoted.
void AppendCsvField(QByteArray& line, const QByteArray& field) {
  if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
    QByteArray quoted = field;
    quoted.replace("\"", "\"\"");
    line += '"' + quoted + '"';
  } else {
    line += field;
  }
}

// Writes through `fd`, the temporary file's own descriptor; closes only its duplicate.
QString WriteCsv(int fd, const ExportInput& input, const QLocale& locale,
                 const ExportProgress& progress, bool& cancelled) {
  const int own = dup(fd);
  FILE* file = own < 0 ? nullptr : fdopen(own, "wb");
  if (!file) {
    const int error = errno;
    if (own >= 0) close(own);
    return QString::fromLocal8Bit(std::strerror(error));
  }
  std::vector<char> buffer(1 << 20);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  bool ok = true;
  QByteArray header = "Time";
  for (int c = 0; c < kRecordChannels; ++c) {
    header += ',';
    AppendCsvField(header, (QString("CH%1:").arg(c + 1) + input.Names[c]).toUtf8());
  }
  header += "\r\n";
  ok = std::fwrite(header.constData(), 1, static_cast<size_t>(header.size()), file) ==
       static_cast<size_t>(header.size());
  TimeTexts times(locale, input.Times);
  QByteArray line;
  line.reserve(256);
  char number[32];
  const std::vector<ExportPart> parts = PartsOf(input);
  const int total = RowsOf(parts);
  int done = 0;
  for (const ExportPart& part : parts) {
    for (int i = 0; i < part.Count && ok && !cancelled; ++i) {
      line.truncate(0);  // keeps its room
      AppendCsvField(line, times.Text(part.Buffers->Times[i]));
      for (int c = 0; c < kRecordChannels; ++c) {
        line += ',';
        const float v = part.Buffers->Values[c][i];
        if (std::isfinite(v)) line.append(number, FloatText(v, number, sizeof number));
      }
      line += "\r\n";
      ok = std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), file) ==
           static_cast<size_t>(line.size());
      ++done;
      if (progress && done % kProgressRows == 0 && !progress(done, total)) cancelled = true;
    }
  }
  const int writeError = ok ? 0 : errno;
  if (std::fflush(file) != 0 && ok) ok = false;
  const int error = writeError ? writeError : errno;
  if (std::fclose(file) != 0 && ok) ok = false;
  if (!ok) return QString::fromLocal8Bit(std::strerror(error ? error : EIO));
  return {};
}

QString XlsxError(lxw_error error) {
  return QString::fromLatin1(lxw_strerror(error));
}

// libxlsxwriter reports success even when a full disk cut one of its files short; so the
// finished workbook must be a whole zip archive (its end record present, the central
// directory ending right before it) whose worksheet inflates to a whole sheet that holds
// the last row.
constexpr const char* kUnwhole = "the workbook was not written whole";

uint32_t U32(const QByteArray& bytes, qsizetype offset) {
  uint32_t v;
  std::memcpy(&v, bytes.constData() + offset, 4);
  return v;
}
uint16_t U16(const QByteArray& bytes, qsizetype offset) {
  uint16_t v;
  std::memcpy(&v, bytes.constData() + offset, 2);
  return v;
}

// The end of the inflated entry at `localOffset`: its last `keep` bytes, or an error.
QString InflatedTail(QFile& file, qint64 localOffset, qint64 compressedSize, int method,
                     QByteArray& tail) {
  constexpr int kKeep = 4096;
  if (!file.seek(localOffset)) return file.errorString();
  const QByteArray local = file.read(30);
  if (local.size() != 30 || U32(local, 0) != 0x04034b50) return kUnwhole;
  if (!file.seek(localOffset + 30 + U16(local, 26) + U16(local, 28))) return file.errorString();
  if (method == 0) {  // stored
    if (!file.seek(file.pos() + std::max<qint64>(0, compressedSize - kKeep))) return kUnwhole;
    tail = file.read(std::min<qint64>(compressedSize, kKeep));
    return {};
  }
  if (method != 8) return kUnwhole;
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return "no memory to check the workbook";
  std::vector<unsigned char> in(64 * 1024), out(64 * 1024);
  qint64 left = compressedSize;
  int status = Z_OK;
  while (status != Z_STREAM_END && left > 0) {
    const qint64 n = file.read(reinterpret_cast<char*>(in.data()),
                               std::min<qint64>(left, static_cast<qint64>(in.size())));
    if (n <= 0) break;
    left -= n;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    while (z.avail_in > 0 && status != Z_STREAM_END) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      status = inflate(&z, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) break;
      tail.append(reinterpret_cast<const char*>(out.data()),
                  static_cast<qsizetype>(out.size() - z.avail_out));
      if (tail.size() > kKeep) tail.remove(0, tail.size() - kKeep);
    }
    if (status != Z_OK && status != Z_STREAM_END) break;
  }
  inflateEnd(&z);
  return status == Z_STREAM_END ? QString() : QString(kUnwhole);
}

QString CheckWorkbook(const QString& path, int rows) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  const qint64 size = file.size();
  constexpr qint64 kEndSize = 22;
  if (size < kEndSize) return kUnwhole;
  const qint64 tailSize = std::min<qint64>(size, kEndSize + 65535);
  if (!file.seek(size - tailSize)) return file.errorString();
  const QByteArray end = file.read(tailSize);
  const qsizetype at = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
  if (at < 0 || end.size() - at < kEndSize) return kUnwhole;
  const qint64 directorySize = U32(end, at + 12);
  const qint64 directoryOffset = U32(end, at + 16);
  if (directoryOffset + directorySize != size - tailSize + at) return kUnwhole;
  if (!file.seek(directoryOffset)) return file.errorString();
  const QByteArray directory = file.read(directorySize);
  if (directory.size() != directorySize) return kUnwhole;
  // Find the worksheet's entry in the central directory.
  const QByteArray sheetName = "xl/worksheets/sheet1.xml";
  for (qsizetype p = 0; p + 46 <= directory.size();) {
    if (U32(directory, p) != 0x02014b50) return kUnwhole;
    const int nameLength = U16(directory, p + 28);
    const qsizetype next = p + 46 + nameLength + U16(directory, p + 30) + U16(directory, p + 32);
    if (directory.mid(p + 46, nameLength) == sheetName) {
      QByteArray tail;
      const QString problem = InflatedTail(file, U32(directory, p + 42), U32(directory, p + 20),
                                           U16(directory, p + 10), tail);
      if (!problem.isEmpty()) return problem;
      const QByteArray lastRow = "<row r=\"" + QByteArray::number(rows) + "\"";
      if (!tail.trimmed().endsWith("</worksheet>") || !tail.contains(lastRow)) return kUnwhole;
      return {};
    }
    p = next;
  }
  return kUnwhole;
}

// The workbook is built at `name` inside `folder`, a private folder: the library opens its
// files by name, and nobody else can put a link there.
QString WriteXlsx(const QByteArray& name, const QByteArray& folder, const ExportInput& input,
                  const QLocale& locale, const ExportProgress& progress, bool& cancelled) {
  // Constant memory: rows go to a temporary file of the library in the same folder.
  const QByteArray tmpdir = folder;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(tmpdir.constData());
  lxw_workbook* workbook = workbook_new_opt(name.constData(), &options);
  if (!workbook) return "the workbook could not be created";
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  if (!sheet) {
    workbook_close(workbook);
    return "the worksheet could not be created";
  }
  lxw_error error = worksheet_write_string(sheet, 0, 0, "Time", nullptr);
  for (int c = 0; c < kRecordChannels && error == LXW_NO_ERROR; ++c) {
    const QByteArray header = (QString("CH%1:").arg(c + 1) + input.Names[c]).toUtf8();
    error = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c + 1), header.constData(),
                                   nullptr);
  }
  TimeTexts times(locale, input.Times);
  char number[32];
  const std::vector<ExportPart> parts = PartsOf(input);
  const int total = RowsOf(parts);
  int done = 0;
  for (const ExportPart& part : parts) {
    for (int i = 0; i < part.Count && error == LXW_NO_ERROR && !cancelled; ++i) {
      const auto row = static_cast<lxw_row_t>(done + 1);
      error = worksheet_write_string(sheet, row, 0, times.Text(part.Buffers->Times[i]).constData(),
                                     nullptr);
      for (int c = 0; c < kRecordChannels && error == LXW_NO_ERROR; ++c) {
        const float v = part.Buffers->Values[c][i];
        if (!std::isfinite(v)) continue;
        // The number a reader sees is the float's shortest decimal, not its binary expansion
        // (0.1, not 0.100000001490116).
        double shown = v;
        const int n = FloatText(v, number, sizeof number);
        std::from_chars(number, number + n, shown);
        error = worksheet_write_number(sheet, row, static_cast<lxw_col_t>(c + 1), shown, nullptr);
      }
      ++done;
      if (progress && done % kProgressRows == 0 && !progress(done, total)) cancelled = true;
    }
  }
  const lxw_error closed = workbook_close(workbook);
  if (cancelled) return {};
  if (error != LXW_NO_ERROR) return XlsxError(error);
  if (closed != LXW_NO_ERROR) return XlsxError(closed);
  return CheckWorkbook(QFile::decodeName(name), total + 1);
}

}  // namespace

ExportFormat ExportFormatOf(const QString& path) {
  return path.endsWith(".csv", Qt::CaseInsensitive) ? ExportFormat::Csv : ExportFormat::Xlsx;
}

struct ExportTemporary {
  std::unique_ptr<TemporaryBeside> Text;
  std::unique_ptr<PrivateFolderBeside> Workbook;
};

ExportResult WriteExport(const QString& target, ExportFormat format, const ExportInput& input,
                         const QLocale& locale, const ExportProgress& progress) {
  ExportResult result;
  const ExportInput& sound = input;
  if (format == ExportFormat::Xlsx && RowsOf(PartsOf(input)) + 1 > kWorksheetRows) {
    result.Error = QString("%1 samples do not fit a worksheet of %2 rows; export to CSV")
                       .arg(RowsOf(PartsOf(input)))
                       .arg(kWorksheetRows);
    return result;
  }
  auto temporary = std::make_shared<ExportTemporary>();
  QString error;
  try {
    if (format == ExportFormat::Csv) {
      temporary->Text = std::make_unique<TemporaryBeside>(target);
      result.TemporaryPath = QFile::decodeName(temporary->Text->Path());
      error = WriteCsv(temporary->Text->Descriptor(), sound, locale, progress, result.Cancelled);
    } else {
      temporary->Workbook = std::make_unique<PrivateFolderBeside>(target);
      result.TemporaryPath = QFile::decodeName(temporary->Workbook->File());
      error = WriteXlsx(temporary->Workbook->File(), temporary->Workbook->Folder(), sound, locale,
                        progress, result.Cancelled);
    }
  } catch (const AppError& failure) {
    error = failure.Text();
  }
  if (result.Cancelled || !error.isEmpty()) {
    result.TemporaryPath.clear();  // `temporary` removes its file as it goes
    result.Error = error;
    return result;
  }
  result.Temporary = std::move(temporary);
  result.Ok = true;
  return result;
}

QString CommitExport(const ExportResult& result, const QString& target) {
  if (!result.Ok || !result.Temporary) return result.Error;
  ExportTemporary& temporary = *result.Temporary;
  // The target given here must be the one the file was made for.
  if (temporary.Text) {
    try {
      temporary.Text->Commit();
    } catch (const AppError& failure) {
      temporary.Text.reset();
      return failure.Text();
    }
    temporary.Text.reset();
    return {};
  }
  QString problem = temporary.Workbook->Commit();
  temporary.Workbook.reset();
  Q_UNUSED(target);
  return problem;
}

void DiscardExport(const ExportResult& result) {
  if (!result.Temporary) return;
  result.Temporary->Text.reset();
  result.Temporary->Workbook.reset();
}
