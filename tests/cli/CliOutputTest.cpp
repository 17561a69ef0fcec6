// What may stand at the name of an output of the batch tool: only a missing or regular
// file is written; anything else, or the command's own input, is refused with one line
// and left as it was.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

#include "CliFixture.h"

namespace {

mode_t LinkType(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

struct Command {
  const char* name;
  const char* input;  // in the temporary folder; empty when the command reads no file
  std::function<QStringList(const QString& input, const QString& out)> arguments;
};

struct Target {
  const char* name;
  // Makes what stands at `out`; false when it cannot be made here (then the case is skipped).
  std::function<bool(const QString& out, const QString& victim, const QString& input)> make;
};

const Command kCommands[] = {
    {"report", "in.qvm",
     [](const QString& in, const QString& out) {
       return QStringList{"report", in, "--pdf", out};
     }},
    {"export --csv", "in.qvr",
     [](const QString& in, const QString& out) {
       return QStringList{"export", in, "--csv", out};
     }},
    {"export --xlsx", "in.qvr",
     [](const QString& in, const QString& out) {
       return QStringList{"export", in, "--xlsx", out};
     }},
    // COM9 has no device: the output must be refused before the port is tried.
    {"read --out", "",
     [](const QString&, const QString& out) {
       return QStringList{"read", "--port", "COM9", "--timeout", "3", "--out", out};
     }},
};

const Target kTargets[] = {
    {"a FIFO",
     [](const QString& out, const QString&, const QString&) {
       return ::mkfifo(QFile::encodeName(out).constData(), 0600) == 0;
     }},
    {"a folder",
     [](const QString& out, const QString&, const QString&) { return QDir().mkdir(out); }},
    {"a symbolic link", [](const QString& out, const QString& victim,
                           const QString&) { return QFile::link(victim, out); }},
    {"a character device",
     [](const QString& out, const QString&, const QString&) {
       // A copy of /dev/null's node; only root may make one.
       return ::geteuid() == 0 &&
              ::mknod(QFile::encodeName(out).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
     }},
    {"the input itself",
     [](const QString&, const QString&, const QString& input) { return !input.isEmpty(); }},
};

TEST_F(Cli, OutputsAreRefusedUnlessAPlainFileOrNothingIsThere) {
  for (const Command& command : kCommands) {
    for (const Target& target : kTargets) {
      SCOPED_TRACE(std::string(command.name) + " over " + target.name);
      QTemporaryDir folder;
      ASSERT_TRUE(folder.isValid());
      const QString input = *command.input ? folder.filePath(command.input) : QString();
      if (!input.isEmpty()) {
        ASSERT_TRUE(QFile::copy(input.endsWith(".qvm") ? kKnownReading : kKnownRecord, input));
      }
      const QString victim = folder.filePath("victim");
      WriteBytes(victim, "victim");
      const bool itself = std::string(target.name) == "the input itself";
      const QString out = itself ? input : folder.filePath("out");
      if (!target.make(out, victim, input)) {
        // Not a skip of the whole test: the other cases ran.
        if (!itself)
          std::printf("note: %s over %s not tried: only root may make it\n", command.name,
                      target.name);
        continue;
      }
      const QByteArray inputBefore = input.isEmpty() ? QByteArray() : Contents(input);
      const mode_t typeBefore = LinkType(out);
      const QStringList before = Entries(folder.path());

      const Outcome run = RunCli(command.arguments(input, out), 60000);
      EXPECT_EQ(run.code, 1);
      EXPECT_TRUE(run.err.startsWith("rxm5620-cli: " + out + ": ")) << run.err.toStdString();
      EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
      EXPECT_EQ(LinkType(out), typeBefore);
      EXPECT_EQ(Contents(victim), "victim");
      if (!input.isEmpty()) {
        EXPECT_EQ(Contents(input), inputBefore);
      }
      EXPECT_EQ(Entries(folder.path()), before) << "nothing left behind";
    }
  }
}

// Inputs that are no regular file fail at once with one line instead of waiting on a FIFO
// or reading a device without end.
TEST_F(Cli, InputsThatAreNoRegularFileFailAtOnce) {
  const QString fifo = Path("pipe.qvm");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString fifoRecord = Path("pipe.qvr");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifoRecord).constData(), 0600), 0);
  const QStringList runs[] = {
      {"show", fifo},
      {"show", "/dev/zero"},
      {"show", dir.path()},
      {"export", fifoRecord, "--csv", Path("a.csv")},
      {"report", fifo, "--pdf", Path("a.pdf")},
  };
  for (const QStringList& arguments : runs) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Outcome run = RunCli(arguments, 30000);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("rxm5620-cli: ")) << run.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(Path("a.csv")));
  EXPECT_FALSE(QFile::exists(Path("a.pdf")));
}

// A name that is not UTF-8 cannot be held by the tool: it is said so, not reported later
// as a missing file under a garbled name. QProcess passes only Unicode, so a shell makes it.
TEST_F(Cli, AFileNameThatIsNotUtf8IsToldAsSuch) {
  QProcess shell;
  shell.setProcessEnvironment(Environment());
  shell.setWorkingDirectory(dir.path());
  // The file goes again at the end: QTemporaryDir cannot remove a name it cannot hold.
  shell.start("sh", {"-c",
                     "name=$(printf 'x\\377.qvm'); cp \"$1\" \"$name\" || exit 9; "
                     "\"$0\" show \"$name\"; code=$?; rm -f \"$name\"; exit $code",
                     Binary("rxm5620-cli"), kKnownReading});
  ASSERT_TRUE(shell.waitForFinished(60000));
  EXPECT_EQ(shell.exitCode(), 2);
  EXPECT_EQ(shell.readAllStandardError().toStdString(),
            "rxm5620-cli: argument 2 is not valid UTF-8; give file names in UTF-8 (rename the "
            "file)\n");
}

}  // namespace
