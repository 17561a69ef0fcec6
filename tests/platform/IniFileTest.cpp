#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

#include "platform/Errors.h"
#include "platform/ui/MessageBox.h"

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Collects the message boxes for the life of the object.
class Boxes {
 public:
  Boxes() {
    previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      texts << r.text;
      return QMessageBox::Ok;
    });
  }
  ~Boxes() { SetMessageBoxHandler(previous_); }
  QStringList texts;

 private:
  MessageBoxHandler previous_;
};

class IniFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path = dir.filePath("SysSet.ini");
  IniFile ini{path};
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(ini.ReadString("SkinSet", "Skin"), "2");
  EXPECT_EQ(ini.ReadInteger("SkinSet", "Skin"), 2);
  WriteBytes(path, "[WaveSet]\nScaleColor=1\n");
  EXPECT_EQ(ini.ReadString("SkinSet", "Skin", "7"), "7");
  EXPECT_EQ(ini.ReadString("WaveSet", "WaveBackground"), "2");
}

TEST_F(IniFileTest, SectionsAndKeysMatchWithoutRegardToCase) {
  WriteBytes(path,
             "; written by hand\r\n"
             "[skinset]\r\n"
             "  SKIN = 5 \r\n"
             "[MyDisplayImage]\r\n"
             "p2disHar=0\r\n"
             "P2DisHar=1\r\n");
  EXPECT_EQ(ini.ReadInteger("SkinSet", "Skin"), 5);
  // The first of two equal keys is the one read (and written).
  EXPECT_EQ(ini.ReadInteger("MyDisplayImage", "P2DisHar"), 0);
  EXPECT_EQ(ini.ReadString("MYDISPLAYIMAGE", "p2dishar"), "0");
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsEveryOtherLineByteForByte) {
  const QByteArray before =
      "; comment line\r\n"
      "[RecordSet]\r\n"
      "Ch0 = 14\r\n"
      "Ch1=3\r\n"
      "\r\n"
      "[skinset]\r\n"
      "skin=1\r\n"
      "odd line without equals\r\n";
  WriteBytes(path, before);
  ini.WriteString("SkinSet", "Skin", "4");
  ini.WriteInteger("RecordSet", "Ch0", -1);
  EXPECT_EQ(ReadBytes(path),
            "; comment line\r\n"
            "[RecordSet]\r\n"
            "Ch0 =-1\r\n"
            "Ch1=3\r\n"
            "\r\n"
            "[skinset]\r\n"
            "skin=4\r\n"
            "odd line without equals\r\n");
  EXPECT_EQ(ini.ReadInteger("RecordSet", "Ch0"), -1);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"SysSet.ini"});
}

TEST_F(IniFileTest, WriteAddsAMissingKeyToItsSectionAndAMissingSectionAtTheEnd) {
  WriteBytes(path,
             "[RecordSet]\n"
             "Ch0=1\n"
             "\n"
             "[CommPort]\n"
             "Port=3");  // no final line break
  ini.WriteString("RecordSet", "SaveSetp", "5");
  ini.WriteString("MyDisplayImage", "P1DisHar", "1");
  ini.WriteString("myDisplayImage", "P2DisHar", "0");
  EXPECT_EQ(ReadBytes(path),
            "[RecordSet]\n"
            "Ch0=1\n"
            "SaveSetp=5\n"
            "\n"
            "[CommPort]\n"
            "Port=3\n"
            "[MyDisplayImage]\n"
            "P1DisHar=1\n"
            "P2DisHar=0\n");
}

TEST_F(IniFileTest, WriteCreatesTheFileAndAValueCannotBreakIntoNewLines) {
  ini.WriteString("Init", "Page", "3\n[Init]\nPage=9");
  EXPECT_EQ(ReadBytes(path), "[Init]\nPage=3 [Init] Page=9\n");
}

TEST_F(IniFileTest, FreeTextReadsBackExactlyAsWritten) {
  const char* const values[] = {
      "a=b=c",
      "; not a comment",
      "[PrintInfo]",
      "  two leading blanks",
      "trailing  ",
      "\"quoted\"",
      "\"",
      "",
      "上海测试中心：一号",
      "#hash",
      "x ; y",
      "\" half",
  };
  for (const char* value : values) {
    const QString text = QString::fromUtf8(value);
    ini.WriteString("PrintInfo", "ProjectName", text);
    ini.WriteString("PrintInfo", "company", "next");  // the key after it stays apart
    EXPECT_EQ(ini.ReadString("PrintInfo", "ProjectName"), text) << value;
    EXPECT_EQ(ini.ReadString("PrintInfo", "company"), "next") << value;
  }
  // Plain values are stored as typed, for other readers of the file.
  ini.WriteString("PrintInfo", "conner", "Li Lei");
  EXPECT_TRUE(ReadBytes(path).contains("\nconner=Li Lei\n"));
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenRaisesAnErrorNamingItsFullPath) {
  const QString missingFolder = dir.filePath("no-such-folder/SysSet.ini");
  try {
    IniFile(missingFolder).WriteString("Init", "Page", "1");
    FAIL() << "no error";
  } catch (const AppError& error) {
    EXPECT_TRUE(error.Text().contains(QFileInfo(missingFolder).absoluteFilePath()))
        << error.Text().toStdString();
  }
  // A folder in the place of the file: reads give defaults, writes fail, nothing is lost.
  ASSERT_TRUE(QDir(dir.path()).mkdir("SysSet.ini"));
  Boxes boxes;
  EXPECT_EQ(ini.ReadString("Init", "Page"), "2");
  EXPECT_EQ(ini.ReadString("Init", "Page"), "2");
  EXPECT_EQ(boxes.texts.size(), 1) << "said once";
  EXPECT_THROW(ini.WriteString("Init", "Page", "1"), AppError);
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(SettingsTextToInt, AcceptsDecimalIntegersAndNamesAnythingElse) {
  struct Case {
    const char* text;
    int value;
  };
  const Case good[] = {{"0", 0},
                       {"2", 2},
                       {"-1", -1},
                       {"+4", 4},
                       {" 7 ", 7},
                       {"00012", 12},
                       {"2147483647", 2147483647},
                       {"-2147483648", -2147483647 - 1}};
  for (const Case& c : good) EXPECT_EQ(SettingsTextToInt(c.text), c.value) << c.text;

  const char* bad[] = {"",    " ", "abc",  "1.5",        "1e3",         "12x",
                       "- 1", "+", "0x10", "2147483648", "-2147483649", "99999999999999999999"};
  for (const char* text : bad) {
    try {
      SettingsTextToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Text(), QString("'%1' is not a valid integer value").arg(text));
    }
  }
}

TEST(SettingsDirectory, IsTheExecutablesFolderUnlessTheEnvironmentNamesOne) {
  const QByteArray saved = qgetenv("RXM5620_CONFIG_DIR");
  qunsetenv("RXM5620_CONFIG_DIR");
  EXPECT_EQ(SettingsDirectory(), QCoreApplication::applicationDirPath());
  EXPECT_EQ(SystemSettings().Path(), QCoreApplication::applicationDirPath() + "/SysSet.ini");
  qputenv("RXM5620_CONFIG_DIR", "/tmp/rxm-settings");
  EXPECT_EQ(SystemSettings().Path(), "/tmp/rxm-settings/SysSet.ini");
  if (saved.isEmpty()) {
    qunsetenv("RXM5620_CONFIG_DIR");
  } else {
    qputenv("RXM5620_CONFIG_DIR", saved);
  }
}

struct FileStamp {
  ino_t inode = 0;
  time_t modified = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp Stamp(const QString& path) {
  struct stat info {};
  ::stat(QFile::encodeName(path).constData(), &info);
  return {info.st_ino, info.st_mtime};
}

TEST_F(IniFileTest, AValueThatDidNotChangeIsNotWritten) {
  WriteBytes(path, "[SkinSet]\nSkin=3\n");
  const struct utimbuf past { 1000000000, 1000000000 };
  ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &past), 0);
  const FileStamp before = Stamp(path);
  ini.WriteInteger("SkinSet", "Skin", 3);
  ini.WriteString("skinset", "SKIN", "3");
  EXPECT_EQ(Stamp(path), before);
  ini.WriteInteger("SkinSet", "Skin", 4);
  EXPECT_NE(Stamp(path), before);
  EXPECT_EQ(ReadBytes(path), "[SkinSet]\nSkin=4\n");
}

TEST_F(IniFileTest, ASymbolicLinkIsWrittenThroughToItsTarget) {
  QDir(dir.path()).mkdir("real");
  const QString real = dir.filePath("real/SysSet.ini");
  WriteBytes(real, "[Init]\nPage=1\n");
  ASSERT_TRUE(QFile::link(real, path));
  ini.WriteInteger("Init", "Page", 3);
  EXPECT_TRUE(QFileInfo(path).isSymLink());
  EXPECT_EQ(ReadBytes(real), "[Init]\nPage=3\n");
  QFile::remove(real);  // a dangling link: the file it names is created
  ini.WriteInteger("Init", "Page", 4);
  EXPECT_TRUE(QFileInfo(path).isSymLink());
  EXPECT_EQ(ReadBytes(real), "[Init]\nPage=4\n");
}

TEST_F(IniFileTest, TheProgramsSettingsForgiveAnUnparsableValueWithOneMessage) {
  WriteBytes(path, "[SkinSet]\nSkin=abc\n[Init]\nPage=1x\n");
  EXPECT_THROW(ini.ReadInteger("SkinSet", "Skin"), EConvertError) << "strict";
  const IniFile forgiving(path, SettingsErrors::Forgiving);
  Boxes boxes;
  EXPECT_EQ(forgiving.ReadInteger("SkinSet", "Skin"), 2);
  EXPECT_EQ(forgiving.ReadInteger("SkinSet", "Skin", "5"), 5);
  EXPECT_EQ(forgiving.ReadInteger("Init", "Page"), 2);
  ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join('\n').toStdString();
  EXPECT_TRUE(boxes.texts[0].contains("Skin") && boxes.texts[0].contains("abc"));
  EXPECT_TRUE(boxes.texts[1].contains("Page") && boxes.texts[1].contains("1x"));
}

TEST_F(IniFileTest, APathThatIsNoRegularFileReadsAsDefaultsWithOneMessage) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const IniFile forgiving(path, SettingsErrors::Forgiving);
  Boxes boxes;
  EXPECT_EQ(forgiving.ReadInteger("SkinSet", "Skin"), 2);
  EXPECT_EQ(forgiving.ReadString("Init", "Page"), "2");
  forgiving.WriteInteger("Init", "Page", 3);
  forgiving.WriteInteger("SkinSet", "Skin", 3);
  EXPECT_EQ(boxes.texts.size(), 2)
      << "one for reading, one for writing: " << boxes.texts.join('\n').toStdString();
  EXPECT_THROW(ini.WriteInteger("Init", "Page", 3), AppError) << "strict";
  struct stat info {};
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
