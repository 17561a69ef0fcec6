#include "sim/PtyLink.h"

#include "sim/PtySpeed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The link's target, or an empty text when the path is no symbolic link.
std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
  return length < 0 ? std::string() : std::string(target, static_cast<size_t>(length));
}

// A simulator's link whose pseudo-terminal has gone: the simulator that made it ended.
bool IsStaleSimulatorLink(const std::string& path) {
  const std::string target = LinkTarget(path);
  struct stat info;
  return target.starts_with("/dev/pts/") && stat(target.c_str(), &info) != 0 && errno == ENOENT;
}

// Writes `text` to a new file at `path`, never through a link: what is there (a file or a
// link left by an earlier run) is removed first, and the file is created exclusively.
bool WriteNewFile(const std::string& path, const std::string& text) {
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved = n == 0 ? ENOSPC : errno;
      close(fd);
      errno = saved;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0;
}

}  // namespace

int PortNumberFromLinkName(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (!name.starts_with("COM") || name.size() < 4 || name.size() > 6) return 0;
  int number = 0;
  for (char c : name.substr(3)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return name[3] != '0' && number >= 1 && number <= 255 ? number : 0;
}

std::string UsbIdentityText(int port) {
  return "PNPDeviceID=USB\\VID_0483&PID_5733\\RXM5620SIM0001\n"
         "Name=RXM5620 Virtual COM Port (COM" +
         std::to_string(port) + ")\n";
}

PtyLink::PtyLink(std::string linkPath, int usbPort)
    : linkPath_(std::move(linkPath)), usbPort_(usbPort) {}

PtyLink::~PtyLink() {
  Close();
}

void PtyLink::Open() {
  if (IsOpen()) return;
  const std::filesystem::path link(linkPath_);
  std::error_code error;
  if (link.has_parent_path()) std::filesystem::create_directories(link.parent_path(), error);

  struct stat existing;
  if (lstat(linkPath_.c_str(), &existing) == 0) {
    // Only a link left by a simulator that was killed is replaced: one to a pseudo-terminal
    // that is gone. A user's own link (COM3 -> /dev/ttyUSB0) and a live simulator's stay.
    if (!S_ISLNK(existing.st_mode))
      throw std::runtime_error(linkPath_ + " exists and is not a symbolic link");
    if (!IsStaleSimulatorLink(linkPath_))
      throw std::runtime_error(linkPath_ + " exists and is not a stale link of this simulator (" +
                               LinkTarget(linkPath_) + "); remove it or choose another --link");
    unlink(linkPath_.c_str());
  }

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0) Fail("cannot create a pseudo-terminal");
  char name[128];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name)) {
    const int saved = errno;
    Close();
    errno = saved;
    Fail("cannot set up the pseudo-terminal");
  }
  device_ = name;
  slave_ = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave_ >= 0) {
    // Raw from the start: no echo of the answers, no translation of the bytes.
    termios raw;
    if (tcgetattr(slave_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(slave_, TCSANOW, &raw);
    }
  }
  if (symlink(device_.c_str(), linkPath_.c_str()) != 0) {
    const int saved = errno;
    Close();
    errno = saved;
    Fail("cannot create the link " + linkPath_);
  }
  if (usbPort_ > 0) {
    const std::string temporary = IdentityPath() + ".new";
    if (!WriteNewFile(temporary, UsbIdentityText(usbPort_)) ||
        std::rename(temporary.c_str(), IdentityPath().c_str()) != 0) {
      const int saved = errno;
      unlink(temporary.c_str());
      Close();
      errno = saved;
      Fail("cannot write " + IdentityPath());
    }
  }
}

int PtyLink::LineSpeed() const {
  return TerminalSpeed(slave_);
}

void PtyLink::DiscardUnread() {
  if (slave_ >= 0) tcflush(slave_, TCIFLUSH);
}

void PtyLink::Close() {
  if (!device_.empty() && LinkTarget(linkPath_) == device_) {
    unlink(linkPath_.c_str());
    if (usbPort_ > 0) unlink(IdentityPath().c_str());
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  slave_ = master_ = -1;
  device_.clear();
}
