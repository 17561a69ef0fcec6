/*
 * Tests how start-up reads SysSet.ini (skin, plot colours, start page, harmonic choices), writes
 * values back, reports bad values and lays out the pages. The fixture gives each test its own
 * config folder. It also gives a port folder where COM2 links to the instrument's slave path, so
 * the port scan raises no message. Message boxes are recorded and answered Ok. Tests write
 * settings before calling Start, then check the windows, the settings read back through
 * SystemSettings, and the recorded boxes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "app/StartUp.h"
#include "app/TMainForm.h"
#include "app/Tskin.h"
#include "display/PlotImages.h"
#include "platform/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "support/PtyPair.h"

namespace {

class StyleSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("RXM5620_CONFIG_DIR", configDir.path().toLocal8Bit());
    // These colour globals persist across tests in the process, so each test starts them from
    // black.
    WaveBackground = ScaleColor = Qt::black;  // their state before the style window exists
    // The saved port COM2 is there, so the port scan at start-up has nothing to report.
    qputenv("RXM5620_PORT_DIR", portDir.path().toLocal8Bit());
    // The link makes the saved port COM2 exist without any real hardware.
    QFile::link(QString::fromStdString(instrument.SlavePath()), portDir.filePath("COM2"));
    previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes << r.text;
      return QMessageBox::Ok;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(previous_);
    qunsetenv("RXM5620_CONFIG_DIR");
    qunsetenv("RXM5620_PORT_DIR");
  }

  // Must be called before Start, because the file is read during start-up.
  void WriteSettings(const QByteArray& text) {
    QFile file(configDir.filePath("SysSet.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QString Key(const char* section, const char* key) {
    return SystemSettings().ReadString(section, key, "<none>");
  }
  ApplicationWindows Start() { return CreateApplicationWindows({"/opt/rxm5620/rxm5620"}); }

  QTemporaryDir configDir;
  QTemporaryDir portDir;
  PtyPair instrument;
  QStringList boxes;

 private:
  MessageBoxHandler previous_;
};

// With no SysSet.ini, skin, both colour keys and the start page default to 2, and each is written
// back as "2".
TEST_F(StyleSettings, FreshInstallationAppliesTheDefaultsAndWritesThemBack) {
  ApplicationWindows w = Start();
  EXPECT_TRUE(w.main->Skin().Active());
  EXPECT_TRUE(w.main->Skin().CurrentFile().endsWith("SkinsFile/02.ats"));
  EXPECT_EQ(qApp->styleSheet(), w.main->Skin().CurrentSheet());
  EXPECT_EQ(w.main->PlotBackground(), QColor(238, 238, 238));
  EXPECT_EQ(w.main->PlotGrid(), QColor(170, 170, 170));
  EXPECT_EQ(w.main->PageControl1->currentIndex(), 2);
  for (auto [section, key] : {std::pair{"SkinSet", "Skin"},
                              {"WaveSet", "WaveBackground"},
                              {"WaveSet", "ScaleColor"},
                              {"Init", "Page"}}) {
    EXPECT_EQ(Key(section, key), "2") << key;
  }
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StyleSettings, StoredChoicesAreAppliedWhateverTheCaseOfTheSection) {
  // The section names differ in case from the ones written back ("skinset", "INIT"), yet every
  // value is applied.
  WriteSettings("[skinset]\nskin=4\n[WaveSet]\nWaveBackground=0\nScaleColor=1\n[INIT]\nPage=3\n");
  ApplicationWindows w = Start();
  EXPECT_TRUE(w.main->Skin().CurrentFile().endsWith("SkinsFile/04.ats"));
  // WaveBackground 0 gives a black plot and ScaleColor 1 gives a grid of (239, 239, 0).
  EXPECT_EQ(w.main->PlotBackground(), QColor(0, 0, 0));
  EXPECT_EQ(w.main->PlotGrid(), QColor(239, 239, 0));
  EXPECT_EQ(w.main->PageControl1->currentIndex(), 3);
  EXPECT_EQ(w.others.skin->RadioGroup1->ItemIndex(), 4);
}

TEST_F(StyleSettings, HarmonicChoicesAreAppliedAtStartUp) {
  // P2DisHar=5 becomes choice 1 and is saved as "1"; the missing P3 key leaves page 3 at choice 1.
  WriteSettings("[MyDisplayImage]\nP1DisHar=0\nP2DisHar=5\n");
  ApplicationWindows w = Start();
  EXPECT_EQ(w.main->SeCustomTabSheet1->HarmonicChoice(), 0);
  EXPECT_EQ(w.main->SeCustomTabSheet2->HarmonicChoice(), 1) << "any value but 0 is current";
  EXPECT_EQ(w.main->SeCustomTabSheet3->HarmonicChoice(), 1);
  EXPECT_EQ(Key("MyDisplayImage", "P1DisHar"), "0");
  EXPECT_EQ(Key("MyDisplayImage", "P2DisHar"), "1");
}

TEST_F(StyleSettings, SkinOutOfRangeKeepsTheBuiltInLookUntilTheStartPageClick) {
  // Skin 9 lies outside the radio group's items, so item 1 stays selected, file 01.ats is applied
  // and "1" is saved.
  WriteSettings("[SkinSet]\nSkin=9\n");
  ApplicationWindows w = Start();
  // The style window's creation keeps "Skin 1"; the start-page click then applies it.
  EXPECT_EQ(w.others.skin->RadioGroup1->ItemIndex(), 1);
  EXPECT_TRUE(w.main->Skin().CurrentFile().endsWith("SkinsFile/01.ats"));
  EXPECT_EQ(Key("SkinSet", "Skin"), "1");
}

TEST_F(StyleSettings, SystemDefaultSwitchesToTheSystemLook) {
  ApplicationWindows w = Start();
  // Item 0 turns the skin off and clears the application style sheet; item 3 turns it on again.
  w.others.skin->RadioGroup1->Button(0)->click();
  EXPECT_FALSE(w.main->Skin().Active());
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  EXPECT_EQ(Key("SkinSet", "Skin"), "0");
  w.others.skin->RadioGroup1->Button(3)->click();
  EXPECT_TRUE(w.main->Skin().Active());
  EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

// The start builds the main window under its saved skin at once; it must look exactly as
// it does once that skin is chosen again in the style window, which re-polishes every widget.
TEST_F(StyleSettings, TheWindowAtStartLooksAsAfterChoosingItsSkinAgain) {
  for (const int skin : {1, 2, 6}) {
    SCOPED_TRACE(skin);
    WriteSettings(QString("[SkinSet]\nSkin=%1\n").arg(skin).toLatin1());
    ApplicationWindows w = Start();
    w.main->show();
    QApplication::processEvents();
    const QImage atStart = w.main->grab().toImage();
    // skin % 6 + 1 picks a different skin from 1 to 6 (1 gives 2, 6 gives 1), so the second click
    // is a real change back that re-applies the saved skin.
    w.others.skin->RadioGroup1->Button(skin % 6 + 1)->click();
    w.others.skin->RadioGroup1->Button(skin)->click();
    QApplication::processEvents();
    // A pixel-for-pixel comparison with the window as first shown.
    EXPECT_TRUE(w.main->grab().toImage() == atStart);
  }
}

TEST_F(StyleSettings, ChoosingAStartPageTakesEffectAtTheNextStart) {
  ApplicationWindows w = Start();
  // The start page choice is only saved; the page currently in front stays at 2.
  w.others.skin->RadioGroup4->Button(4)->click();
  EXPECT_EQ(w.main->PageControl1->currentIndex(), 2);
  EXPECT_EQ(Key("Init", "Page"), "4");
}

TEST_F(StyleSettings, AnUnparsableValueFallsBackToItsDefaultAndTheStartGoesOn) {
  WriteSettings(
      "[SkinSet]\nSkin=abc\n[WaveSet]\nWaveBackground=0\nScaleColor=dark\n[Init]\nPage=0\n");
  ApplicationWindows w = Start();
  // One box for each unparsable key, Skin=abc and ScaleColor=dark; WaveBackground before them and
  // Page after them are still applied.
  ASSERT_EQ(boxes.size(), 2) << "one a key: " << boxes.join('\n').toStdString();
  EXPECT_TRUE(boxes.join('\n').contains("Skin") && boxes.join('\n').contains("abc"));
  EXPECT_TRUE(boxes.join('\n').contains("ScaleColor") && boxes.join('\n').contains("dark"));
  EXPECT_EQ(w.others.skin->RadioGroup1->ItemIndex(), 2) << "the default skin";
  EXPECT_EQ(w.main->PlotBackground(), QColor(0, 0, 0));
  EXPECT_EQ(w.main->PlotGrid(), QColor(170, 170, 170)) << "the default grid colour";
  EXPECT_EQ(w.others.skin->RadioGroup4->ItemIndex(), 0) << "the keys after a bad one are read";
  EXPECT_EQ(w.main->PageControl1->currentIndex(), 0);
  EXPECT_NE(w.others.inputNetSet, nullptr);
}

TEST_F(StyleSettings, AStartWithUnchangedSettingsWritesNothing) {
  { ApplicationWindows first = Start(); }
  const QString path = configDir.filePath("SysSet.ini");
  ASSERT_TRUE(QFile::exists(path));
  // Sets the file's times to a fixed past moment, so a rewrite during the second start would show
  // as a new modification time; the inode check also catches replacement by a new file.
  const struct utimbuf past { 1000000000, 1000000000 };
  ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &past), 0);
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
  { ApplicationWindows second = Start(); }
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(StyleSettings, AnUnwritableSettingsFolderIsReportedAndTheChoiceStaysForThisRun) {
  // The config folder does not exist, so writing the defaults back fails; the failure names
  // SysSet.ini and the default skin stays applied.
  qputenv("RXM5620_CONFIG_DIR", configDir.filePath("no/such/folder").toLocal8Bit());
  ApplicationWindows w = Start();
  ASSERT_FALSE(boxes.isEmpty());
  EXPECT_TRUE(boxes[0].contains("SysSet.ini")) << boxes[0].toStdString();
  EXPECT_TRUE(w.main->Skin().CurrentFile().endsWith("SkinsFile/02.ats"));
  EXPECT_NE(w.others.inputNetSet, nullptr);
}

TEST(SkinEngine, AMissingSkinFileKeepsTheCurrentLookAndSaysSo) {
  SkinEngine engine;
  const QString before = engine.CurrentSheet();
  // A missing skin file yields a problem text naming it and changes neither the engine's sheet nor
  // the application's.
  const QString problem = engine.LoadSkinFile("/nonexistent/SkinsFile/07.ats");
  EXPECT_TRUE(problem.contains("07.ats"));
  EXPECT_EQ(engine.CurrentSheet(), before);
  EXPECT_EQ(qApp->styleSheet(), before);
}

}  // namespace

namespace {

// The pages follow the window: every page, shown or not, is laid out for the page size.
TEST_F(StyleSettings, PagesAreLaidOutForTheWindowsSizeAfterShowAndResize) {
  ApplicationWindows w = Start();
  TMainForm& main = *w.main;
  auto expectLaidOut = [&](const char* when) {
    const QSize page = main.PageControl1->currentWidget()->size();
    // Each group box is expected to fill half the page less 12 pixels per direction: a page 988
    // wide gives (988 - 12) / 2 = 488.
    const int gw = (page.width() - 12) / 2;
    const int gh = (page.height() - 12) / 2;
    EXPECT_EQ(main.SeCustomTabSheet1->SamplingGroupBox->size(), QSize(gw, gh)) << when;
    EXPECT_EQ(main.SeCustomTabSheet3->SamplingGroupBox->size(), QSize(gw, gh)) << when;
    EXPECT_EQ(main.SeCustomTabSheet4->GroupBox13->size(), QSize(gw, gh)) << when;
  };
  // Pages 0 and 2 are put in front in turn; the window is hidden and returned to 1000x768 before
  // the next round.
  for (int page : {0, 2}) {
    main.PageControl1->setCurrentIndex(page);
    main.show();
    QApplication::processEvents();
    expectLaidOut("after show");
    main.resize(1240, 900);
    QApplication::processEvents();
    // The resize must actually enlarge the page before the layout is checked again.
    EXPECT_GT(main.SeCustomTabSheet1->width(), 1100);
    expectLaidOut("after a resize");
    main.hide();
    main.resize(1000, 768);
  }
}

}  // namespace

namespace {

// The page in front, whichever it is, is laid out for its own size: a hidden page's size
// says nothing about the window's.
TEST_F(StyleSettings, ThePageInFrontIsLaidOutForItsSizeAfterShowAndResize) {
  for (int start : {2, 3}) {
    SCOPED_TRACE("start page " + std::to_string(start));
    // Starting on page 2 or 3 puts that page in front before any show, so layout must come from
    // that page's own size.
    WriteSettings(QByteArray("[Init]\nPage=") + QByteArray::number(start) + "\n");
    ApplicationWindows w = Start();
    TMainForm& main = *w.main;
    ASSERT_EQ(main.PageControl1->currentIndex(), start);
    auto expectLaidOut = [&](const char* when) {
      const QSize page = main.PageControl1->currentWidget()->size();
      const QSize group((page.width() - 12) / 2, (page.height() - 12) / 2);
      EXPECT_EQ(main.SeCustomTabSheet3->SamplingGroupBox->size(), group) << when;
      EXPECT_EQ(main.SeCustomTabSheet4->GroupBox13->size(), group) << when;
    };
    main.show();
    QApplication::processEvents();
    expectLaidOut("after show");
    main.resize(1240, 900);
    QApplication::processEvents();
    EXPECT_GT(main.PageControl1->currentWidget()->width(), 1100);
    expectLaidOut("after a resize");
    // Switching to page 0 must not need a new layout, since all pages share the current page's
    // size.
    main.PageControl1->setCurrentIndex(0);  // the page shown next has the same layout
    QApplication::processEvents();
    expectLaidOut("after showing channel 1");
  }
}

}  // namespace
