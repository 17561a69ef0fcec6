#include "cli/ComtradeExport.h"

#include "cli/CliError.h"
#include "cli/CliFiles.h"
#include "files/Comtrade.h"
#include "platform/Errors.h"
#include "platform/SettingsKeys.h"
#include "print/PrintInfo.h"

int ExportComtrade(const QString& path, const QString& target, bool ascii) {
  MeasurementRecord record{};
  ReadReadingOrFail(path, record);
  const QString base = ComtradeBase(target);
  CheckOutputOrFail(base + ".cfg");
  CheckOutputOrFail(base + ".dat");
  ComtradeOptions options;
  options.StationName = PrintInfoFile().ReadString(settings::kPrintInfo, settings::kProjectName);
  options.Format = ascii ? ComtradeFormat::Ascii : ComtradeFormat::Binary;
  try {
    WriteComtrade(base, record, options);
  } catch (const AppError& error) {
    Failure(path + ": " + error.Text());
  }
  return kExitDone;
}
