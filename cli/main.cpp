#include <QApplication>
#include <QCoreApplication>
#include <QUtf8StringView>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/Commands.h"
#include "platform/ui/MessageBox.h"

namespace {

QtMessageHandler gQtHandler = nullptr;

// Qt's notes about the runtime folder, which the tool does not use, are noise in a
// script's error output.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith("QStandardPaths: ") && text.contains("runtime")) return;
  gQtHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  gQtHandler = qInstallMessageHandler(FilterQtMessages);
  // Qt holds names as Unicode: a file name that is not UTF-8 could not be opened again, and
  // would fail later as a missing file under a garbled name.
  for (int i = 1; i < argc; ++i) {
    if (!QUtf8StringView(argv[i]).isValidUtf8()) {
      std::fprintf(stderr,
                   "rxm5620-cli: argument %d is not valid UTF-8; give file names in UTF-8 "
                   "(rename the file)\n",
                   i);
      return 2;
    }
  }
  // A serving node runs unattended for months: no platform plugin, nothing of a GUI loaded.
  std::unique_ptr<QCoreApplication> app;
  if (argc > 1 && std::strcmp(argv[1], "serve") == 0) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    // No display is needed: the tool shows no window, and a PDF needs only fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName("rxm5620-cli");
  UseConsoleMessageBoxes("rxm5620-cli: ");
  return RunCli(QCoreApplication::arguments());
}
