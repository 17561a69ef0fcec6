#include "platform/AtomicFile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/Errors.h"
#include "platform/SafeFile.h"

void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  CheckOutputTarget(path);
  const QFileInfo target(path);
  // A read-only file stays as it is, even where the folder would allow a rename over it.
  if (target.exists() && !target.isWritable())
    throw AppError(QString("Cannot write file \"%1\": %2.")
                       .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                            QString::fromLocal8Bit(std::strerror(EACCES))));
  TemporaryBeside temporary(path);
  // Keep the permissions of the file being replaced; a new one has the umask's.
  struct stat old {};
  if (::lstat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0)
    temporary.SetMode(old.st_mode);
  temporary.Write(bytes);
  temporary.Commit();
}
