#pragma once
// Replaces a file only once its new content is safely on disk: the bytes go to a
// temporary file in the same folder, which is then renamed over the old one. On any
// failure (no permission, disk full) the old file is untouched and no temporary remains.
// Only a regular file is replaced: a device, a FIFO, a socket, a folder or a symbolic
// link at `path` is refused with nothing written (platform/SafeFile.h).

#include <QByteArray>
#include <QString>

// Throws AppError naming the file and the system's reason.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
