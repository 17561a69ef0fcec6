#include "platform/SafeFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"

namespace {

QByteArray Content(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t LinkMode(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Everything in `dir` but the names given: a temporary file left behind shows here.
QStringList Others(const QTemporaryDir& dir, const QStringList& known) {
  QStringList names =
      QDir(dir.path())
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : known) names.removeAll(name);
  return names;
}

// What may stand at an output's name, and whether the output takes its place.
struct TargetCase {
  const char* name;
  std::function<bool(const QString& target, const QString& victim)> make;  // false: skip
  bool written;
  mode_t kept;  // the file type still there when refused
};

const TargetCase kTargets[] = {
    {"regular file",
     [](const QString& t, const QString&) {
       QFile f(t);
       return f.open(QIODevice::WriteOnly) && f.write("old") == 3;
     },
     true, 0},
    {"missing", [](const QString&, const QString&) { return true; }, true, 0},
    {"symbolic link", [](const QString& t, const QString& v) { return QFile::link(v, t); }, false,
     S_IFLNK},
    {"FIFO",
     [](const QString& t, const QString&) {
       return ::mkfifo(QFile::encodeName(t).constData(), 0600) == 0;
     },
     false, S_IFIFO},
    {"character device",
     [](const QString& t, const QString&) {
       // A copy of /dev/null's node; only root may make one.
       return ::geteuid() == 0 &&
              ::mknod(QFile::encodeName(t).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
     },
     false, S_IFCHR},
    {"folder", [](const QString& t, const QString&) { return QDir().mkdir(t); }, false, S_IFDIR},
};

TEST(SafeFile, AnOutputReplacesOnlyARegularFile) {
  for (const TargetCase& c : kTargets) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString target = dir.filePath("out.qvm");
    const QString victim = dir.filePath("victim");
    {
      QFile v(victim);
      ASSERT_TRUE(v.open(QIODevice::WriteOnly));
      v.write("victim");
    }
    if (!c.make(target, victim)) {
      ASSERT_STREQ(c.name, "character device") << "only the device needs root";
      std::printf("[  SKIPPED ] character device: mknod needs root\n");
      continue;
    }
    if (c.written) {
      WriteFileAtomically(target, "new");
      EXPECT_EQ(Content(target), "new");
    } else {
      try {
        WriteFileAtomically(target, "new");
        ADD_FAILURE() << "written";
      } catch (const AppError& error) {
        EXPECT_TRUE(error.Text().contains("out.qvm")) << error.Text().toStdString();
        EXPECT_TRUE(error.Text().contains(" is a")) << error.Text().toStdString();
      }
      EXPECT_EQ(LinkMode(target) & S_IFMT, c.kept);
    }
    EXPECT_EQ(Content(victim), "victim");
    EXPECT_EQ(Others(dir, {"out.qvm", "victim"}), QStringList());
  }
}

TEST(SafeFile, AnOutputThatIsItsInputIsRefused) {
  QTemporaryDir dir;
  const QString input = dir.filePath("same.qvr");
  WriteFileAtomically(input, "record");
  ASSERT_TRUE(QFile::link(input, dir.filePath("alias")));
  EXPECT_THROW(CheckNotSameFile(input, input), AppError);
  EXPECT_THROW(CheckNotSameFile(dir.filePath("alias"), input), AppError);
  // A hard link is the same file under another name.
  ASSERT_EQ(::link(QFile::encodeName(input).constData(),
                   QFile::encodeName(dir.filePath("hard")).constData()),
            0);
  EXPECT_THROW(CheckNotSameFile(dir.filePath("hard"), input), AppError);
  EXPECT_NO_THROW(CheckNotSameFile(dir.filePath("other.csv"), input));
  EXPECT_EQ(Content(input), "record");
}

TEST(SafeFile, NewFilesHonourTheUmask) {
  QTemporaryDir dir;
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    const mode_t old = ::umask(mask);
    const QString path = dir.filePath(QString("m%1").arg(mask, 0, 8));
    WriteFileAtomically(path, "x");
    ::umask(old);
    EXPECT_EQ(LinkMode(path) & 0777, 0666 & ~mask) << std::oct << mask;
  }
}

// Inputs that are not regular files, or far too large, fail at once instead of hanging or
// reading for minutes.
TEST(SafeFile, ReadersRefuseWhatIsNoRegularFileAtOnce) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.qvm");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString sparse = dir.filePath("sparse.qvm");
  {
    QFile f(sparse);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64{2} << 30));
  }
  for (const QString& path : {fifo, dir.path(), QString("/dev/zero"), sparse}) {
    SCOPED_TRACE(path.toStdString());
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(ReadRegularFile(path, 1 << 20, "measurement file"), AppError);
    EXPECT_LT(timer.elapsed(), 5000);
  }
  EXPECT_EQ(ReadRegularFile(dir.filePath("sparse.qvm"), qint64{4} << 30, "x").size(),
            qint64{2} << 30)
      << "a regular file within the limit is read";
}

// A program ended by SIGTERM or SIGINT while it writes leaves no temporary file.
TEST(SafeFile, AnEndingSignalRemovesTheTemporaryFiles) {
  for (const int signal : {SIGTERM, SIGINT}) {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.pdf");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(signal, SIG_DFL);
      TemporaryBeside file(target);
      PrivateFolderBeside folder(dir.filePath("book.xlsx"));
      QFile inside(QFile::decodeName(folder.File()));
      inside.open(QIODevice::WriteOnly);
      inside.write("partial");
      inside.close();
      file.Write("partial");
      QFile(dir.filePath("ready")).open(QIODevice::WriteOnly);
      for (;;) ::pause();
    }
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(dir.filePath("ready")) && timer.elapsed() < 30000) QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(dir.filePath("ready")));
    EXPECT_EQ(Others(dir, {"ready"}).size(), 2) << "the temporary file and the folder";
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(Others(dir, {"ready"}), QStringList());
  }
}

}  // namespace
