#pragma once
// export --comtrade: the six waveforms of a measurement file as COMTRADE.

#include <QString>

// Writes `target`.cfg and `target`.dat from the reading in `path`, BINARY or ASCII; the
// station name is the print information's project name. Returns the exit code; throws
// CliError when the reading or a file fails.
int ExportComtrade(const QString& path, const QString& target, bool ascii);
