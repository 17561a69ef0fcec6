#include "platform/SafeFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace {

QString Shown(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString Reason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Why an existing file of `mode` may not be replaced by an output, or an empty text.
QString NotReplaceable(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISLNK(mode)) return "it is a symbolic link; give the name of the file it points to";
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "it is not a regular file";
}

// The files to remove when a signal ends the program. The handler reads the table, so a
// slot is filled before it is marked in use and unmarked before it is reused.
constexpr int kSlots = 16;
constexpr size_t kPathRoom = 4096;
char gPaths[kSlots][kPathRoom];
bool gFolders[kSlots];
std::atomic<bool> gInUse[kSlots];
struct sigaction gPrevious[2];

void RemoveAll() {
  for (int pass = 0; pass < 2; ++pass) {  // the files first, then the folders that held them
    for (int i = 0; i < kSlots; ++i) {
      if (!gInUse[i].load() || gFolders[i] != (pass == 1)) continue;
      if (gFolders[i]) {
        ::rmdir(gPaths[i]);
      } else {
        ::unlink(gPaths[i]);
      }
    }
  }
}

void OnEndingSignal(int signal) {
  const struct sigaction& previous = gPrevious[signal == SIGINT ? 0 : 1];
  if (previous.sa_handler == SIG_IGN) return;
  if (previous.sa_handler != SIG_DFL) {
    // The program handles this signal itself and goes on: its temporaries stay its own.
    if (previous.sa_flags & SA_SIGINFO) return;  // not chained; none is installed so
    previous.sa_handler(signal);
    return;
  }
  RemoveAll();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Puts the handler in front of whatever handles SIGINT and SIGTERM now (which may have
// changed since the last time, as a command installs and restores its own).
void InstallHandler() {
  const int kEnding[2] = {SIGINT, SIGTERM};
  for (int i = 0; i < 2; ++i) {
    struct sigaction current {};
    sigaction(kEnding[i], nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == OnEndingSignal) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    gPrevious[i] = current;
    sigaction(kEnding[i], &action, nullptr);
  }
}

[[noreturn]] void ThrowCannotWrite(const QString& path, const QString& why) {
  throw AppError(QString("Cannot write file \"%1\": %2.").arg(Shown(path), why));
}

[[noreturn]] void ThrowCannotOpen(const QString& path, const QString& why) {
  throw AppError(QString("Cannot open file \"%1\": %2.").arg(Shown(path), why));
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The target still takes an output: absent or a regular file, checked again right before
// the rename. An empty text when it does.
QString StillReplaceable(const QByteArray& target) {
  struct stat info {};
  if (::lstat(target.constData(), &info) != 0) return errno == ENOENT ? QString() : Reason(errno);
  return NotReplaceable(info.st_mode);
}

}  // namespace

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void CheckOutputTarget(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return;  // nothing there yet
  if (const QString why = NotReplaceable(info.st_mode); !why.isEmpty()) ThrowCannotWrite(path, why);
}

void CheckNotSameFile(const QString& output, const QString& input) {
  struct stat out {
  }, in{};
  if (::stat(QFile::encodeName(output).constData(), &out) != 0) return;
  if (::stat(QFile::encodeName(input).constData(), &in) != 0) return;
  if (out.st_dev == in.st_dev && out.st_ino == in.st_ino)
    ThrowCannotWrite(output, QString("it is the input file \"%1\" itself").arg(Shown(input)));
}

RemovedOnSignal::RemovedOnSignal(const QByteArray& path, bool folder) {
  Watch(path, folder);
}

void RemovedOnSignal::Watch(const QByteArray& path, bool folder) {
  Forget();
  if (static_cast<size_t>(path.size()) >= kPathRoom) return;
  for (int i = 0; i < kSlots; ++i) {
    if (gInUse[i].load()) continue;
    std::memcpy(gPaths[i], path.constData(), static_cast<size_t>(path.size()) + 1);
    gFolders[i] = folder;
    gInUse[i].store(true);
    slot_ = i;
    InstallHandler();
    return;
  }
}

void RemovedOnSignal::Forget() {
  if (slot_ < 0) return;
  gInUse[slot_].store(false);
  slot_ = -1;
}

TemporaryBeside::TemporaryBeside(const QString& target) : target_(target) {
  CheckOutputTarget(target);
  const QFileInfo info(target);
  path_ = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
  fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    path_.clear();
    ThrowCannotWrite(target, Reason(error));
  }
  watch_.Watch(path_, false);
  ::fchmod(fd_, NewFileMode());
}

TemporaryBeside::~TemporaryBeside() {
  Close();
  if (!path_.isEmpty()) ::unlink(path_.constData());
}

void TemporaryBeside::Fail(int error) {
  Close();
  ThrowCannotWrite(target_, Reason(error));
}

void TemporaryBeside::Write(const QByteArray& bytes) {
  if (!WriteAll(fd_, bytes.constData(), static_cast<size_t>(bytes.size()))) Fail(errno);
}

void TemporaryBeside::SetMode(mode_t mode) {
  ::fchmod(fd_, mode & 07777);
}

void TemporaryBeside::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int TemporaryBeside::CommitKeepingOpen() {
  if (fd_ < 0) Fail(EBADF);
  if (::fsync(fd_) != 0) Fail(errno);
  const QByteArray target = QFile::encodeName(QFileInfo(target_).absoluteFilePath());
  if (const QString why = StillReplaceable(target); !why.isEmpty()) {
    Close();
    ThrowCannotWrite(target_, why);
  }
  if (::rename(path_.constData(), target.constData()) != 0) Fail(errno);
  path_.clear();
  watch_.Forget();
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void TemporaryBeside::Commit() {
  const int fd = CommitKeepingOpen();
  if (::close(fd) != 0) ThrowCannotWrite(target_, Reason(errno));
}

PrivateFolderBeside::PrivateFolderBeside(const QString& target) : target_(target) {
  CheckOutputTarget(target);
  const QFileInfo info(target);
  folder_ = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
  if (!::mkdtemp(folder_.data())) {
    const int error = errno;
    folder_.clear();
    ThrowCannotWrite(target, Reason(error));
  }
  watchFolder_.Watch(folder_, true);
  file_ = folder_ + '/' + QFile::encodeName(info.fileName());
  watchFile_.Watch(file_, false);
}

PrivateFolderBeside::~PrivateFolderBeside() {
  if (folder_.isEmpty()) return;
  ::unlink(file_.constData());
  ::rmdir(folder_.constData());
}

QString PrivateFolderBeside::Commit() {
  const int fd = ::open(file_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  ::fchmod(fd, NewFileMode());
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  ::close(fd);
  if (!synced) return Reason(syncError);
  const QByteArray target = QFile::encodeName(QFileInfo(target_).absoluteFilePath());
  if (const QString why = StillReplaceable(target); !why.isEmpty()) return why;
  if (::rename(file_.constData(), target.constData()) != 0) return Reason(errno);
  watchFile_.Forget();
  ::rmdir(folder_.constData());
  watchFolder_.Forget();
  folder_.clear();
  return {};
}

int OpenRegularInput(const QString& path, qint64 maxSize, const QString& what, qint64& size) {
  const QByteArray name = QFile::encodeName(path);
  // Checked by name first, so that a device is never opened (opening a tty alone raises
  // its modem lines); then again on the descriptor, which is what is read.
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) ThrowCannotOpen(path, Reason(errno));
  if (!S_ISREG(info.st_mode)) ThrowCannotOpen(path, NotReplaceable(info.st_mode));
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowCannotOpen(path, Reason(errno));
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    ThrowCannotOpen(path, "it is not a regular file");
  }
  if (info.st_size > maxSize) {
    ::close(fd);
    ThrowCannotOpen(path, QString("%1 bytes is too large for a %2").arg(info.st_size).arg(what));
  }
  // Regular files never block; the flag only kept the open from waiting.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size = info.st_size;
  return fd;
}

QByteArray ReadRegularFile(const QString& path, qint64 maxSize, const QString& what) {
  qint64 size = 0;
  const int fd = OpenRegularInput(path, maxSize, what, size);
  QByteArray bytes;
  // A file that grows while it is read is read up to the limit, never beyond.
  bytes.resize(static_cast<qsizetype>(maxSize < size + 1 ? maxSize : size + 1));
  qsizetype got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      ThrowCannotOpen(path, Reason(error));
    }
    if (n == 0) break;
    got += n;
  }
  ::close(fd);
  bytes.truncate(got);
  return bytes;
}

bool ReadFully(int fd, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = 0;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
