#include "files/MeasurementFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

void ReadMeasurementFile(const QString& path, MeasurementRecord& record) {
  qint64 size = 0;
  const int fd = OpenRegularInput(path, kMaxMeasurementFileSize, "measurement file", size);
  // Read into a copy first: a short or failing read must not leave a record mixed from
  // the file and the previous reading.
  QByteArray bytes(kMeasurementRecordSize, '\0');
  const bool whole = ReadFully(fd, bytes.data(), kMeasurementRecordSize);
  const int error = errno;
  ::close(fd);
  if (!whole && error != 0)
    throw AppError(QString("Read error in file \"%1\". %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(error))));
  if (!whole) {
    throw AppError(QString("Read beyond end of file \"%1\" (%2 of %3 bytes).")
                       .arg(path, QString::number(std::min<qint64>(size, kMeasurementRecordSize)),
                            QString::number(kMeasurementRecordSize)));
  }
  std::memcpy(&record, bytes.constData(), kMeasurementRecordSize);
}

void WriteMeasurementFile(const QString& path, const MeasurementRecord& record) {
  WriteFileAtomically(path, QByteArray(reinterpret_cast<const char*>(&record), sizeof record));
}
