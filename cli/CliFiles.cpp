#include "cli/CliFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "cli/CliError.h"
#include "files/MeasurementFile.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"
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

OpenedRecording OpenRecordingOrFail(const QString& path) {
  Recording.Allocate();
  OpenedRecording opened;
  try {
    opened = OpenRecordFile(Recording, path);
  } catch (const AppError& error) {
    Failure(path + ": " + error.Text());
  }
  if (opened.Records == 0)
    Failure(QString("%1: not a record file: it holds no whole record of %2 bytes")
                .arg(path, QString::number(kRecordBlockSize)));
  return opened;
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
