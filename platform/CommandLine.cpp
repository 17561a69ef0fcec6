#include "platform/CommandLine.h"

QString CommandLineFile;
uint8_t StartedWithFile = 0;

ProgramOptions ParseProgramOptions(const QStringList& arguments) {
  ProgramOptions options;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (i > 0 && !optionsEnded) {
      if (argument == "--") {
        optionsEnded = true;
        continue;
      }
      if (argument == "--service") {
        options.Service = true;
        continue;
      }
      if (argument == "--help" || argument == "-h") {
        options.Help = true;
        continue;
      }
    }
    options.Arguments << argument;
  }
  return options;
}

QString ProgramUsage() {
  return "Usage: rxm5620 [--service] [FILE.qvm | FILE.qvr]\n"
         "The desktop companion of the RXM5620 three-channel power analyzer.\n"
         "\n"
         "  FILE.qvm     open a saved reading at start-up\n"
         "  FILE.qvr     open a record file in the record window at start-up\n"
         "  --service    show the calibration entry of the Options menu (for service\n"
         "               engineers)\n"
         "  -h, --help   show this help and end\n"
         "  --           take every argument after it as the file, even one that begins\n"
         "               with a dash\n";
}

QString CommandLineFileFrom(const QStringList& arguments) {
  QString text = arguments.mid(1).join(' ');
  // Trim blanks and control characters at both ends.
  int first = 0;
  int last = static_cast<int>(text.size()) - 1;
  while (first <= last && text[first].unicode() <= ' ') ++first;
  while (last >= first && text[last].unicode() <= ' ') --last;
  text = text.mid(first, last - first + 1);
  if (text.startsWith('"')) text = text.mid(1, text.size() - 2);
  return text;
}

void ResetCommandLineState() {
  CommandLineFile.clear();
  StartedWithFile = 0;
}
