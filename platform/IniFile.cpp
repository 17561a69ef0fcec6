#include "platform/IniFile.h"

#include "platform/DataFolders.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <cerrno>
#include <limits>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Message.h"
#include "platform/SafeFile.h"

namespace {

// One line of the file as it is on disk (without its '\n'), so that lines the write does
// not touch go back byte for byte, CR included.
using Lines = QList<QByteArray>;

struct Parsed {
  Lines lines;
  bool endsWithNewline = true;
  QByteArray newline = "\n";
};

Parsed Split(const QByteArray& content) {
  Parsed parsed;
  if (content.isEmpty()) return parsed;
  parsed.lines = content.split('\n');
  parsed.endsWithNewline = content.endsWith('\n');
  if (parsed.endsWithNewline) parsed.lines.removeLast();
  if (!parsed.lines.isEmpty() && parsed.lines.first().endsWith('\r')) parsed.newline = "\r\n";
  return parsed;
}

bool SameName(const QByteArray& name, const QString& wanted) {
  return QString::fromUtf8(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

// The section name of a header line "[name]", or nothing.
std::optional<QByteArray> SectionName(const QByteArray& line) {
  const QByteArray t = line.trimmed();
  if (!t.startsWith('[')) return std::nullopt;
  const qsizetype close = t.indexOf(']');
  if (close < 0) return std::nullopt;
  return t.mid(1, close - 1).trimmed();
}

// The key name of a "key=value" line, or nothing for blanks, comments and other text.
std::optional<QByteArray> KeyName(const QByteArray& line) {
  const QByteArray t = line.trimmed();
  if (t.isEmpty() || t.startsWith(';')) return std::nullopt;
  const qsizetype eq = t.indexOf('=');
  if (eq <= 0) return std::nullopt;
  return t.left(eq).trimmed();
}

struct Location {
  qsizetype section = -1;     // header line of the section, -1 when absent
  qsizetype sectionEnd = -1;  // one past the last non-blank line of the section
  qsizetype key = -1;         // line of the key, -1 when absent
};

Location Find(const Lines& lines, const QString& section, const QString& key) {
  Location at;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (const auto name = SectionName(lines[i])) {
      if (at.section >= 0) break;  // the first section of that name is the one used
      if (SameName(*name, section)) {
        at.section = i;
        at.sectionEnd = i + 1;
      }
      continue;
    }
    if (at.section < 0) continue;
    if (!lines[i].trimmed().isEmpty()) at.sectionEnd = i + 1;
    if (at.key < 0) {
      const auto name = KeyName(lines[i]);
      if (name && SameName(*name, key)) at.key = i;
    }
  }
  return at;
}

// Shows `text` unless a message of the same `topic` was shown before in this session.
void ReportOnce(const QString& topic, const QString& text) {
  static QSet<QString> shown;
  if (shown.contains(topic)) return;
  shown.insert(topic);
  ShowMessage(text);
}

QString FullPath(const QString& path) {
  return QFileInfo(path).absoluteFilePath();
}

// The whole file, or nothing when it does not exist. A path that holds something else
// than a readable regular file of a sensible size reads as missing, said once a session.
std::optional<QByteArray> ReadAll(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT)
    return std::nullopt;
  try {
    return ReadRegularFile(path, kMaxSettingsFileSize, "settings file");
  } catch (const AppError& error) {
    ReportOnce("read:" + FullPath(path),
               QString("%1 The defaults are used instead.").arg(error.Text()));
    return std::nullopt;
  }
}

// The file a write replaces: a symbolic link is followed to the file it names (which
// may not exist yet), so that the link stays a link.
QString WriteTarget(const QString& path) {
  QString target = FullPath(path);
  for (int depth = 0; depth < 40; ++depth) {
    const QFileInfo info(target);
    if (!info.isSymLink()) return target;
    target = info.symLinkTarget();
  }
  return target;
}

[[noreturn]] void ThrowCannotWrite(const QString& path) {
  throw AppError(QString("Cannot write the settings file \"%1\".").arg(FullPath(path)));
}

}  // namespace

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
  const std::optional<QByteArray> content = ReadAll(path_);
  if (!content) return defaultValue;
  const Parsed parsed = Split(*content);
  const Location at = Find(parsed.lines, section, key);
  if (at.key < 0) return defaultValue;
  const QByteArray& line = parsed.lines[at.key];
  QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
  // A value in double quotes keeps its blanks; the quotes are not part of it.
  if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
    value = value.mid(1, value.size() - 2);
  return QString::fromUtf8(value);
}

int IniFile::ReadInteger(const QString& section, const QString& key,
                         const QString& defaultValue) const {
  const QString text = ReadString(section, key, defaultValue);
  if (errors_ == SettingsErrors::Strict) return SettingsTextToInt(text);
  try {
    return SettingsTextToInt(text);
  } catch (const EConvertError&) {
    ReportOnce(QString("value:%1|%2|%3").arg(FullPath(path_), section.toLower(), key.toLower()),
               QString("The setting %1 in [%2] of \"%3\" is \"%4\", not a whole number; the "
                       "default %5 is used.")
                   .arg(key, section, FullPath(path_), text, defaultValue));
    return SettingsTextToInt(defaultValue);
  }
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) const {
  try {
    Write(section, key, value);
  } catch (const AppError& error) {
    if (errors_ == SettingsErrors::Strict) throw;
    ReportOnce("write:" + FullPath(path_),
               QString("%1 Changed settings are kept for this session only.").arg(error.Text()));
  }
}

void IniFile::Write(const QString& section, const QString& key, const QString& value) const {
  const QString target = WriteTarget(path_);
  QByteArray content;
  struct stat info {};
  const bool exists = ::lstat(QFile::encodeName(target).constData(), &info) == 0;
  if (exists) {
    // A file that cannot be read back must not be replaced by one holding only this key;
    // a file marked read-only is left alone although a rename could replace it.
    if (!S_ISREG(info.st_mode) || !QFileInfo(target).isWritable()) ThrowCannotWrite(target);
    try {
      content = ReadRegularFile(target, kMaxSettingsFileSize, "settings file");
    } catch (const AppError&) {
      ThrowCannotWrite(target);
    }
  }
  Parsed parsed = Split(content);
  // A line break inside the value would turn the rest of it into lines of their own.
  QByteArray text = value.toUtf8();
  text.replace('\r', ' ').replace('\n', ' ');
  // Blanks at either end, or quotes around the whole, would be lost on reading: such a
  // value is written in double quotes, which reading takes off again.
  if (text != text.trimmed() || (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')))
    text = '"' + text + '"';

  const Location at = Find(parsed.lines, section, key);
  if (at.key >= 0) {
    QByteArray& line = parsed.lines[at.key];
    const bool cr = line.endsWith('\r');
    line = line.left(line.indexOf('=') + 1) + text;
    if (cr) line += '\r';
  } else {
    const QByteArray cr = parsed.newline == "\r\n" ? "\r" : "";
    const QByteArray keyLine = key.toUtf8() + '=' + text + cr;
    if (at.section >= 0) {
      parsed.lines.insert(at.sectionEnd, keyLine);
    } else {
      parsed.lines.append('[' + section.toUtf8() + ']' + cr);
      parsed.lines.append(keyLine);
    }
  }

  QByteArray out = parsed.lines.join('\n');
  if (parsed.endsWithNewline || at.key < 0) out += '\n';

  // Nothing changed, nothing written: a start that reads its settings and finds them as
  // they were leaves the file's time and inode alone.
  if (exists && out == content) return;
  // QSaveFile does not report a short write (a full disk) on commit; this does.
  WriteFileAtomically(target, out);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) const {
  WriteString(section, key, QString::number(value));
}

int SettingsTextToInt(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const qsizetype firstDigit = i;
  long long magnitude = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (t[i].unicode() - '0');
    if (magnitude > static_cast<long long>(std::numeric_limits<int>::max()) + 1) break;
  }
  const long long value = negative ? -magnitude : magnitude;
  if (i == firstDigit || i != t.size() || value > std::numeric_limits<int>::max() ||
      value < std::numeric_limits<int>::min()) {
    throw EConvertError(QString("'%1' is not a valid integer value").arg(text));
  }
  return static_cast<int>(value);
}

IniFile SystemSettings() {
  return IniFile(QDir(SettingsDirectory()).filePath("SysSet.ini"), SettingsErrors::Forgiving);
}
