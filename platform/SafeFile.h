#pragma once
// Files the program writes and reads, made safe against what may stand at a name: an
// output replaces only a regular file (never a device, a FIFO, a socket, a folder, a
// symbolic link or the input it was made from); its temporary file is created exclusively
// beside it, written through its own descriptor and removed when SIGINT or SIGTERM ends
// the program; an input is read only when it is a regular file of a sensible size, so
// that no reader waits on a FIFO or reads a device forever.

#include <sys/types.h>

#include <QByteArray>
#include <QString>

// The mode a new file gets: 0666 less the process's umask.
mode_t NewFileMode();

// Throws AppError unless an output may be written at `path`: nothing is there yet, or a
// regular file is. A symbolic link is refused, whatever it points to.
void CheckOutputTarget(const QString& path);

// Throws AppError when `output` and `input` name the same file (same device and inode).
void CheckNotSameFile(const QString& output, const QString& input);

// Removes `path` (a file, or an empty folder when `folder`) if SIGINT or SIGTERM ends the
// program before Forget. A signal that a handler of the program takes does not remove it.
class RemovedOnSignal {
 public:
  RemovedOnSignal() = default;
  RemovedOnSignal(const QByteArray& path, bool folder);
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
  ~RemovedOnSignal() { Forget(); }
  void Watch(const QByteArray& path, bool folder);
  void Forget();

 private:
  int slot_ = -1;
};

// A new temporary file beside `target` (mkstemp: O_CREAT|O_EXCL, no link followed), with
// the mode a new file gets. It is removed by the destructor unless committed, and on
// SIGINT or SIGTERM.
class TemporaryBeside {
 public:
  explicit TemporaryBeside(const QString& target);  // throws AppError
  TemporaryBeside(const TemporaryBeside&) = delete;
  TemporaryBeside& operator=(const TemporaryBeside&) = delete;
  ~TemporaryBeside();

  int Descriptor() const { return fd_; }
  const QByteArray& Path() const { return path_; }
  // Writes all of `bytes` at the current offset; throws AppError naming the target.
  void Write(const QByteArray& bytes);
  // Gives the file `mode` instead of the mode of a new file.
  void SetMode(mode_t mode);
  // Syncs and closes the file and renames it over the target, which must still be absent
  // or a regular file. Throws AppError naming the target; then nothing is left behind.
  void Commit();
  // Commit, keeping the file open: returns its descriptor, which the caller then owns.
  int CommitKeepingOpen();
  // Closes the descriptor without committing (the destructor then removes the file).
  void Close();

 private:
  [[noreturn]] void Fail(int error);

  QString target_;
  QByteArray path_;
  int fd_ = -1;
  RemovedOnSignal watch_;
};

// A private folder (mode 0700, mkdtemp) beside `target` in which a writer that opens its
// file by name can build it: nobody else can put anything in its place there. The file
// is then renamed out over the target. The folder and the file inside are removed by the
// destructor unless committed, and on SIGINT or SIGTERM.
class PrivateFolderBeside {
 public:
  explicit PrivateFolderBeside(const QString& target);  // throws AppError
  PrivateFolderBeside(const PrivateFolderBeside&) = delete;
  PrivateFolderBeside& operator=(const PrivateFolderBeside&) = delete;
  ~PrivateFolderBeside();

  const QByteArray& Folder() const { return folder_; }
  const QByteArray& File() const { return file_; }  // the file to build, in the folder
  // Gives the file the mode of a new file, syncs it and renames it over the target (which
  // must still be absent or a regular file); an empty text on success, else why not.
  QString Commit();

 private:
  QString target_;
  QByteArray folder_;
  QByteArray file_;
  RemovedOnSignal watchFile_;
  RemovedOnSignal watchFolder_;
};

// Opens `path` for reading when it is a regular file of at most `maxSize` bytes; `what`
// names the kind of file in the error ("measurement file"). A FIFO or a device is refused
// without being opened. Returns the descriptor and sets `size`; throws AppError.
int OpenRegularInput(const QString& path, qint64 maxSize, const QString& what, qint64& size);

// The whole content of a regular file of at most `maxSize` bytes; throws AppError.
QByteArray ReadRegularFile(const QString& path, qint64 maxSize, const QString& what);

// Reads exactly `size` bytes from `fd` at its current offset; false on a failure or an
// early end (errno says which; 0 at the end of the file).
bool ReadFully(int fd, void* data, size_t size);
