#include "sim/PtyLink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

namespace {

QByteArray Content(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t LinkType(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

struct AtTheLink {
  const char* name;
  std::function<void(const QString& link)> make;
  bool replaced;  // whether the simulator may put its own link there
};

// What the simulator finds at its --link path when it starts.
TEST(PtyLink, ReplacesOnlyTheStaleLinkOfAnEarlierSimulator) {
  const AtTheLink cases[] = {
      {"nothing", [](const QString&) {}, true},
      {"a stale link of a killed simulator",
       [](const QString& link) { ASSERT_TRUE(QFile::link("/dev/pts/999999", link)); }, true},
      {"a regular file",
       [](const QString& link) {
         QFile f(link);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("mine");
       },
       false},
      {"the user's own link to a device",
       [](const QString& link) { ASSERT_TRUE(QFile::link("/dev/null", link)); }, false},
      {"a link to a missing file that is no pseudo-terminal",
       [](const QString& link) { ASSERT_TRUE(QFile::link("/tmp/no-such-file-here", link)); },
       false},
      {"a folder", [](const QString& link) { ASSERT_TRUE(QDir().mkdir(link)); }, false},
  };
  for (const AtTheLink& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString link = dir.filePath("COM3");
    c.make(link);
    const mode_t typeBefore = LinkType(link);
    const QString targetBefore = QFile::symLinkTarget(link);
    const QByteArray contentBefore = Content(link);

    PtyLink sim(QFile::encodeName(link).toStdString(), 0);
    if (c.replaced) {
      ASSERT_NO_THROW(sim.Open());
      EXPECT_EQ(QFile::symLinkTarget(link).toStdString(), sim.Device());
      sim.Close();
      EXPECT_EQ(LinkType(link), 0) << "an unplug removes the link";
    } else {
      try {
        sim.Open();
        ADD_FAILURE() << "opened over it";
      } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(link.toStdString()), std::string::npos)
            << error.what();
      }
      EXPECT_FALSE(sim.IsOpen());
      EXPECT_EQ(LinkType(link), typeBefore);
      EXPECT_EQ(QFile::symLinkTarget(link), targetBefore);
      EXPECT_EQ(Content(link), contentBefore);
    }
  }
}

// A second simulator on the same link leaves the running one's link alone.
TEST(PtyLink, ARunningSimulatorsLinkIsKept) {
  QTemporaryDir dir;
  const std::string link = QFile::encodeName(dir.filePath("COM3")).toStdString();
  PtyLink first(link, 0);
  first.Open();
  PtyLink second(link, 0);
  EXPECT_THROW(second.Open(), std::runtime_error);
  second.Close();
  EXPECT_EQ(QFile::symLinkTarget(QFile::decodeName(link.c_str())).toStdString(), first.Device());
}

// The identity file is written as a new file: a link put in its place is not followed.
TEST(PtyLink, TheIdentityFileIsNeverWrittenThroughALink) {
  QTemporaryDir dir;
  const QString victim = dir.filePath("victim");
  {
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("victim");
  }
  const QString link = dir.filePath("COM4");
  ASSERT_TRUE(QFile::link(victim, link + ".pnp"));
  PtyLink sim(QFile::encodeName(link).toStdString(), 4);
  sim.Open();
  EXPECT_EQ(Content(victim), "victim");
  EXPECT_EQ(LinkType(link + ".pnp"), S_IFREG);
  EXPECT_EQ(Content(link + ".pnp").toStdString(), UsbIdentityText(4));
  sim.Close();
  EXPECT_EQ(LinkType(link + ".pnp"), 0);
  EXPECT_EQ(Content(victim), "victim");
}

}  // namespace
