#include "cli/CliFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/CliError.h"
#include "files/MeasurementFile.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"
#include "record/RecordParameters.h"
#include "record/RecordState.h"

namespace {

// The system's reason why the caller may not write `path` (`mode` as for access), or an
// empty text when it may.
QString WriteRefusal(const QString& path, int mode) {
  if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0) return {};
  return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

bool IsRecordingFile(const QString& path) {
  const QFileInfo info(path);
  return info.suffix().compare("qvr", Qt::CaseInsensitive) == 0 ||
         (info.isFile() && WholeRecords(info.size()) > 0);
}

void ReadReadingOrFail(const QString& path, MeasurementRecord& record) {
  // The application reads the first 8386 bytes of anything; a script is better told.
  const QFileInfo info(path);
  if (info.isFile()) {
    if (IsRecordingFile(path))
      Failure(path +
              ": a record file, not a measurement file: use export, or report with a .qvr "
              "name, for a recording");
    if (info.size() != kMeasurementRecordSize)
      Failure(
          QString("%1: not a measurement file: %2 bytes, where a measurement file has "
                  "exactly %3")
              .arg(path, QString::number(info.size()), QString::number(kMeasurementRecordSize)));
  }
  try {
    ReadMeasurementFile(path, record);
  } catch (const AppError& error) {
    Failure(path + ": " + error.Text());
  }
}

namespace {

// A file that opened but holds no whole record is no record file.
void FailUnlessRecords(const QString& path, const OpenedRecording& opened) {
  if (opened.Records == 0)
    Failure(QString("%1: not a record file: it holds no whole record of %2 bytes")
                .arg(path, QString::number(kRecordBlockSize)));
}

}  // namespace

OpenedRecording OpenRecordingOrFail(const QString& path) {
  Recording.Allocate();
  OpenedRecording opened;
  try {
    opened = OpenRecordFile(Recording, path);
  } catch (const AppError& error) {
    Failure(path + ": " + error.Text());
  }
  FailUnlessRecords(path, opened);
  return opened;
}

namespace {

// A text of the six parameter names of a record file.
QString ParameterList(const OpenedRecording& opened) {
  QStringList names;
  for (const uint8_t p : opened.Parameters) names << ParameterDisplayName(p);
  return names.join(", ");
}

}  // namespace

void OpenSeriesOrFail(const QStringList& paths, RecordingSeries& series) {
  series.Paths = paths;
  series.First = OpenRecordingOrFail(paths.front());
  const SampleBuffers* previous = &Recording.Opened;
  int previousCount = series.First.Count;
  for (int k = 1; k < paths.size(); ++k) {
    const QString& path = paths[k];
    auto later = std::make_unique<RecordingSeries::Later>();
    for (int c = 0; c < kRecordChannels; ++c) {
      later->Values[c].assign(kRecordCapacity, 0.0f);
      later->Buffers.Values[c] = later->Values[c].data();
    }
    later->Times.assign(kRecordCapacity, 0.0);
    later->Buffers.Times = later->Times.data();
    try {
      later->Opened = ReadRecordFile(path, later->Buffers, Recording.ReadBlock);
    } catch (const AppError& error) {
      Failure(path + ": " + error.Text());
    }
    const OpenedRecording& opened = later->Opened;
    FailUnlessRecords(path, opened);
    if (!std::equal(std::begin(opened.Parameters), std::end(opened.Parameters),
                    std::begin(series.First.Parameters)))
      Failure(QString("%1: records %2, where %3 records %4: not files of one recording")
                  .arg(path, ParameterList(opened), paths.front(), ParameterList(series.First)));
    if (opened.Count > 0 && previousCount > 0 &&
        later->Buffers.Times[0] < previous->Times[previousCount - 1])
      Failure(QString("%1: begins before %2 ends: give the files in the order they were "
                      "recorded")
                  .arg(path, paths[k - 1]));
    previous = &later->Buffers;
    previousCount = opened.Count;
    series.Others.push_back(std::move(later));
  }
}

void CheckOutputOrFail(const QString& path) {
  const QFileInfo target(path);
  const QFileInfo folder(target.absolutePath());
  QString why;
  if (!folder.exists()) {
    why = QString("the folder %1 does not exist").arg(folder.filePath());
  } else if (!folder.isDir()) {
    why = QString("%1 is not a folder").arg(folder.filePath());
  } else if (target.isDir() && !target.isSymLink()) {
    why = "it is a folder";
  } else if (const QString refused = WriteRefusal(folder.filePath(), W_OK | X_OK);
             !refused.isEmpty()) {
    why = QString("the folder %1 is not writable: %2").arg(folder.filePath(), refused);
  } else if (target.exists()) {
    // The rename would replace a read-only file; the application's writer refuses to.
    if (const QString denied = WriteRefusal(target.filePath(), W_OK); !denied.isEmpty())
      why = "the file may not be replaced: " + denied;
  }
  if (!why.isEmpty()) Failure(path + ": cannot create the file: " + why);
  try {
    CheckOutputTarget(path);
  } catch (const AppError& error) {
    Failure(path + ": " + error.Text());
  }
}

void CheckNotInputOrFail(const QString& output, const QString& input) {
  try {
    CheckOutputTarget(output);
    CheckNotSameFile(output, input);
  } catch (const AppError& error) {
    Failure(output + ": " + error.Text());
  }
}
