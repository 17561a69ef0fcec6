#include "cli/CliFiles.h"

#include <QFileInfo>

#include "cli/CliError.h"
#include "files/MeasurementFile.h"
#include "platform/Errors.h"
#include "record/RecordState.h"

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
      Failure(QString("%1: not a measurement file: %2 bytes, where a measurement file has "
                      "exactly %3")
                  .arg(path)
                  .arg(info.size())
                  .arg(kMeasurementRecordSize));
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
                .arg(path)
                .arg(kRecordBlockSize));
  return opened;
}
