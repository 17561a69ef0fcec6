#pragma once
// The program's command line: its options, and the file named on it, shared by the windows
// that open it at start-up.

#include <QString>
#include <QStringList>
#include <cstdint>

extern QString CommandLineFile;  // empty when the program got no argument
extern uint8_t StartedWithFile;  // 1 when it got at least one argument; the port scan clears it

// What the command line asks for. Only the exact words below are options; every other
// argument, and every argument after "--", is left for the file handling as it was given.
struct ProgramOptions {
  bool Service = false;   // --service: the calibration entry of the Options menu is shown
  bool Help = false;      // --help or -h: print the usage and end
  QStringList Arguments;  // the program's path and the arguments that are no options
};
ProgramOptions ParseProgramOptions(const QStringList& arguments);

// The text of --help.
QString ProgramUsage();

// The arguments after the program's own path, joined by blanks and trimmed; when the
// text then begins with a double quote, its first and last characters are dropped.
QString CommandLineFileFrom(const QStringList& arguments);

// No file named, as when the program got no argument.
void ResetCommandLineState();
