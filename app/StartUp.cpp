#include "app/StartUp.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/TLogoForm.h"
#include "app/TVForm.h"
#include "app/Tskin.h"
#include "config/TAlarmForm.h"
#include "config/TCalibrateForm.h"
#include "config/TInputNetSet.h"
#include "link/LinkLog.h"
#include "link/ui/TCommForm.h"
#include "link/ui/TLinkMonitorForm.h"
#include "platform/CommandLine.h"
#include "platform/Errors.h"
#include "platform/StartupTrace.h"
#include "platform/ui/MessageBox.h"
#include "print/TEnterInfoForm.h"
#include "print/TPrinterForm.h"
#include "record/TRecSetForm.h"
#include "record/TRecordForm.h"

ApplicationWindows CreateApplicationWindows(const QStringList& arguments) {
  StartupMark("windows");
  auto splash = std::make_unique<TLogoForm>();
  StartupMark("splash made");
  splash->show();
  splash->repaint();
  QApplication::processEvents();
  StartupMark("splash shown");
  if (StartupExitAfterFirstPaint()) std::exit(0);

  const ProgramOptions options = ParseProgramOptions(arguments);
  ApplicationWindows windows;
  windows.main = std::make_unique<TMainForm>();
  StartupMark("main window made");
  TMainForm* main = windows.main.get();
  main->ShowCalibrationEntry(options.Service);
  RunHandler([&] { main->FormCreate(options.Arguments); });
  StartupMark("main window set up");

  TMainForm::Windows& w = windows.others;
  w.skin = new Tskin(main);
  RunHandler([&] { w.skin->FormCreate(); });
  StartupMark("style window made");
  w.version = new TVForm(main);
  StartupMark("version window made");
  main->SetWindows(w);
  w.comm = new TCommForm(*main->Comm1, main->Router(), main);
  main->Router().SetCommForm(w.comm);
  main->SetWindows(w);
  StartupMark("communication window made");
  RunHandler([&] { w.comm->FormCreate(); });
  StartupMark("port scan done");
  w.printer = new TPrinterForm(main);
  StartupMark("print window made");
  w.enterInfo = new TEnterInfoForm(main);
  StartupMark("report details window made");
  w.record = new TRecordForm(main, Recording, MeasurementData);
  RunHandler([&] { w.record->FormCreate(); });
  StartupMark("record window made");
  w.recSet = new TRecSetForm(w.record, main);
  RunHandler([&] { w.recSet->FormCreate(); });
  w.record->SetSettingsWindow(w.recSet);
  StartupMark("record settings window made");
  w.calibrate = new TCalibrateForm(main);
  w.calibrate->SetSampling(main->Sampling);
  StartupMark("calibration window made");
  w.alarm = new TAlarmForm(main);
  StartupMark("alarm window made");
  w.inputNetSet = new TInputNetSet(main);
  w.inputNetSet->SetHost(main);
  StartupMark("instrument settings window made");
  w.linkMonitor = new TLinkMonitorForm(TheLinkLog(), main);
  StartupMark("link monitor window made");
  main->SetWindows(w);
  main->Router().SetCalibrationView(w.calibrate);
  main->Router().SetAlarmView(w.alarm);
  main->Router().SetInstrumentSettingsView(w.inputNetSet);
  return windows;
}

namespace {

// A demonstration without a user: continuous sampling starts shortly after start-up, and
// after RXM5620_DEMO_SECONDS the main window is saved as a picture and the program ends.
void ScheduleDemonstration(TMainForm& main, const QString& screenshot) {
  bool ok = false;
  int seconds = qEnvironmentVariableIntValue("RXM5620_DEMO_SECONDS", &ok);
  if (!ok || seconds <= 0) seconds = 20;
  QTimer::singleShot(1500, &main,
                     [&main] { RunHandler([&main] { main.StartContinuousSampling(); }); });
  QTimer::singleShot(seconds * 1000, &main, [&main, screenshot] {
    const bool saved = main.grab().save(screenshot, "PNG");
    std::fprintf(stderr, "%s %s\n", saved ? "Saved the main window to" : "Could not save",
                 qPrintable(screenshot));
    main.close();
  });
}

}  // namespace

int RunApplication(int argc, char** argv) {
  // The usage needs no display: it is printed before the application exists.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (ParseProgramOptions(arguments).Help) {
    std::fputs(ProgramUsage().toLocal8Bit().constData(), stdout);
    return 0;
  }
  QApplication application(argc, argv);
  StartupMark("application");
  QApplication::setApplicationName(kApplicationTitle);
  QApplication::setApplicationDisplayName(kApplicationTitle);
  const QString screenshot = qEnvironmentVariable("RXM5620_DEMO_SCREENSHOT");
  if (!screenshot.isEmpty() || StartupExitWhenReady() || StartupExitWhenShown()) {
    // Nobody is there to answer a box during the demonstration: print it and go on.
    UseConsoleMessageBoxes();
  }
  ApplicationWindows windows = CreateApplicationWindows(QApplication::arguments());
  StartupMark("windows made");
  if (StartupExitWhenReady()) return 0;
  windows.main->show();
  StartupMark("main window shown");
  QTimer::singleShot(0, windows.main.get(), [] { StartupMark("event loop"); });
  if (StartupExitWhenShown()) QTimer::singleShot(2000, windows.main.get(), &QWidget::close);
  if (!screenshot.isEmpty()) ScheduleDemonstration(*windows.main, screenshot);
  return QApplication::exec();
}
