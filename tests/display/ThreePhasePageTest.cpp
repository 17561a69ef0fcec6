/*
 * Drives ThreePhasePage through a fake TabHost of five tabs and the shared globals it reads and
 * draws into: MeasurementData, SamplingImage, PhasorImage, PlotRect and the plot colours. The
 * fixture creates the images, saves and resets MeasurementData, replaces the sleep function with a
 * recorder and attaches the page to the host. TearDown puts the sleep function and the data back.
 * Most tests set channel 1's wiring and call RefreshThreePhasePage through RefreshWith, then check
 * tabs, status texts, captions, check-box panels, plot colours and the sliding selection panels.
 */
#include "display/ThreePhasePage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "display/PlotImages.h"
#include "display/ThreePhaseHost.h"
#include "display/ThreePhasePageLayout.h"
#include "platform/Sleep.h"

namespace {

MeasurementRecord KnownReading() {
  // The fixture file holds a record's raw bytes, which are copied over the record in memory; a
  // file that fails to open is reported as a test failure.
  QFile file(QStringLiteral(RXM_FIXTURES_DIR "/known-reading.qvm"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  MeasurementRecord record;
  std::memcpy(&record, bytes.constData(), sizeof record);
  return record;
}

// The main window's side, on a real tab control of five pages.
class TabHost : public ThreePhaseHost {
 public:
  // Tab indices 0 to 4 are the page numbers passed to the overrides below, and the tab widget owns
  // the added widgets.
  TabHost() {
    for (const char* name : {"Channel 1", "Channel 2", "Channel 3", "Three-phase", "Harmonic"}) {
      tabs.addTab(new QWidget, name);
    }
  }
  // Keyed by panel: the tests read panel 1 for the bandwidth and panel 2 for the wiring.
  void SetStatusText(int panel, const QString& text) override { status[panel] = text; }
  bool IsPageVisible(int page) const override { return tabs.isTabVisible(page); }
  void SetPageVisible(int page, bool visible) override { tabs.setTabVisible(page, visible); }
  // Each selection is logged in order before the tab changes, so a test can tell that a tab was
  // selected before its page was hidden.
  void SelectPage(int page) override {
    selected.push_back(page);
    tabs.setCurrentIndex(page);
  }
  std::set<int> VisiblePages() const {
    std::set<int> pages;
    for (int i = 0; i < tabs.count(); ++i) {
      if (tabs.isTabVisible(i)) pages.insert(i);
    }
    return pages;
  }

  QTabWidget tabs;
  std::map<int, QString> status;
  std::vector<int> selected;
};

class ThreePhasePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreatePlotImages(QSize(960, 540));
    WaveBackground = QColor(0, 0, 0);
    ScaleColor = QColor(0, 128, 128);
    savedRecord = MeasurementData;
    InitMeasurementRecord(MeasurementData);
    // The recorder stores each requested pause instead of waiting, so slide animations finish at
    // once and their steps can be counted. The previous function is kept for TearDown.
    previousSleep = SetSleepFunction([this](uint32_t ms) { sleeps.push_back(ms); });
    page = std::make_unique<ThreePhasePage>();
    page->SetHost(&host);
  }
  void TearDown() override {
    SetSleepFunction(previousSleep);
    MeasurementData = savedRecord;
  }

  QString Text(const char* name) const {
    const auto* label = page->findChild<QLabel*>(name);
    // A missing label yields a text naming it, so the comparison fails with that name instead of
    // on a null pointer.
    return label ? label->text() : QString("<no label %1>").arg(name);
  }
  bool Enabled(const char* name) const { return page->findChild<QLabel*>(name)->isEnabled(); }

  // Refreshes from the data model with channel 1 wired as given.
  void RefreshWith(uint8_t wiring) {
    // Wiring is set on channel 1 (index 0), the field these tests switch; everything else keeps
    // what the test put in MeasurementData.
    MeasurementData.Set.Channel[0].Wiring = wiring;
    page->RefreshThreePhasePage(MeasurementData);
  }

  static std::set<QRgb> Colours(const QImage& image, const QRect& rect) {
    std::set<QRgb> colours;
    // QRect's right and bottom are inclusive, hence <=, so the whole rectangle is scanned.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = rect.left(); x <= rect.right(); ++x) colours.insert(image.pixel(x, y));
    }
    return colours;
  }
  static bool Has(const std::set<QRgb>& colours, int signal) {
    // A signal counts as drawn when any pixel has exactly its colour from kPhaseSignalColours.
    return colours.count(kPhaseSignalColours[signal].rgb()) != 0;
  }

  MeasurementRecord savedRecord;
  SleepFunction previousSleep;
  std::vector<uint32_t> sleeps;
  TabHost host;
  // Declared after host, so it is destroyed first and never outlives the host it points to.
  std::unique_ptr<ThreePhasePage> page;
};

// These are the ten unbalance value labels that three-wire wirings fill with NSF and disable.
const char* const kUnbalanceLabels[] = {"Label97",  "Label100", "Label101", "Label103", "Label106",
                                        "Label107", "Label109", "Label112", "Label163", "Label166"};

TEST_F(ThreePhasePageTest, EachWiringShowsItsPagesAndStatusText) {
  struct WiringCase {
    uint8_t wiring;
    std::set<int> visible;
    const char* status;  // nullptr: panel 2 is left alone
  };
  // Wiring 0 hides page 3 and wiring 1 hides page 2, while 2 and 3 show all five. The unknown
  // values 5 and 255 leave a fresh host's tabs visible and its wiring panel unset.
  const WiringCase cases[] = {
      {0, {0, 1, 2, 4}, "Wiring: Single-Phase"},
      {1, {0, 1, 3, 4}, "Wiring: Three-phase Three-wire"},
      {2, {0, 1, 2, 3, 4}, "Wiring: Three-phase Three-wire(3VT3CT)"},
      {3, {0, 1, 2, 3, 4}, "Wiring: Three-phase Four-wire"},
      {5, {0, 1, 2, 3, 4}, nullptr},
      {255, {0, 1, 2, 3, 4}, nullptr},
  };
  for (const WiringCase& c : cases) {
    // A fresh host per case keeps tabs hidden by an earlier case from leaking in. The page is
    // pointed back at host before fresh is destroyed at the end of the iteration.
    TabHost fresh;
    page->SetHost(&fresh);
    RefreshWith(c.wiring);
    EXPECT_EQ(fresh.VisiblePages(), c.visible) << int{c.wiring};
    if (c.status) {
      EXPECT_EQ(fresh.status[2].toStdString(), c.status);
    } else {
      EXPECT_EQ(fresh.status.count(2), 0u) << int{c.wiring};
    }
    // The freshly initialised record shows as narrowband for every wiring.
    EXPECT_EQ(fresh.status[1], "Bandwidth: narrowband");
    // Whatever is hidden, the current tab stays on a visible page.
    EXPECT_TRUE(fresh.tabs.isTabVisible(fresh.tabs.currentIndex())) << int{c.wiring};
    page->SetHost(&host);
  }
}

TEST_F(ThreePhasePageTest, HidingAPageSelectsATabFirstOnlyWhileThatPageIsShown) {
  host.tabs.setCurrentIndex(3);
  RefreshWith(0);
  // Page 3 was current, so wiring 0 selects page 0 before hiding page 3.
  EXPECT_EQ(host.selected, std::vector<int>{0});
  EXPECT_EQ(host.tabs.currentIndex(), 0);
  RefreshWith(0);  // page 3 already hidden: no second selection
  EXPECT_EQ(host.selected, std::vector<int>{0});

  RefreshWith(1);  // page 2 is shown: its tab is selected, then it is hidden
  EXPECT_EQ(host.selected, (std::vector<int>{0, 2}));
  EXPECT_FALSE(host.tabs.isTabVisible(2));
  EXPECT_NE(host.tabs.currentIndex(), 2);
  RefreshWith(1);
  EXPECT_EQ(host.selected, (std::vector<int>{0, 2}));
}

TEST_F(ThreePhasePageTest, SwitchingWiringBringsHiddenPagesBack) {
  RefreshWith(0);
  EXPECT_FALSE(host.tabs.isTabVisible(3));
  RefreshWith(3);
  EXPECT_TRUE(host.tabs.isTabVisible(3));
  RefreshWith(1);
  EXPECT_FALSE(host.tabs.isTabVisible(2));
  RefreshWith(0);
  EXPECT_EQ(host.VisiblePages(), (std::set<int>{0, 1, 2, 4}));
  RefreshWith(4);  // unknown: nothing changes
  EXPECT_EQ(host.VisiblePages(), (std::set<int>{0, 1, 2, 4}));
  // The wiring status also keeps its single-phase text under an unknown wiring.
  EXPECT_EQ(host.status[2], "Wiring: Single-Phase");
  RefreshWith(2);
  EXPECT_EQ(host.VisiblePages(), (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(ThreePhasePageTest, BandwidthTextFollowsChannelOneOnly) {
  struct Case {
    uint8_t bandwidth, otherChannels;
    const char* text;
  };
  // Any nonzero bandwidth on channel 1 reads Broadband and 0 reads narrowband. Channels 2 and 3
  // are set the other way to show they are ignored.
  for (const Case& c : {Case{0, 1, "Bandwidth: narrowband"}, Case{1, 0, "Bandwidth: Broadband"},
                        Case{200, 0, "Bandwidth: Broadband"}}) {
    MeasurementData.Set.Channel[0].Bandwidth = c.bandwidth;
    MeasurementData.Set.Channel[1].Bandwidth = c.otherChannels;
    MeasurementData.Set.Channel[2].Bandwidth = c.otherChannels;
    RefreshWith(7);  // even with an unknown wiring
    EXPECT_EQ(host.status[1].toStdString(), c.text);
  }
}

void FillValues(MeasurementRecord& r) {
  // Only these fields get values; the rest keep what InitMeasurementRecord gave them.
  r.Set.Channel[0].VoltageTrms = 230.4567f;
  r.Set.Channel[1].VoltagePhase = -123.45f;
  r.Set.Channel[0].CurrentPhase = 45.25f;
  r.Set.Channel[2].CurrentTrms = 5.125f;
  r.Set.Channel[0].PowerFactor = 0.866f;
  r.Set.Channel[1].ActivePower = 2500000.0f;
  r.Set.ThreePhase.LineVoltageAB = 400.123f;
  r.Set.ThreePhase.LineVoltageCA = 0.0f;
  r.Set.ThreePhase.TotalReactivePower = 1234.5f;
  r.Set.ThreePhase.VoltageUnbalanceVuf = 0.0234f;
  r.Set.ThreePhase.CurrentUnbalancePcur = 0.5f;
  r.Set.ThreePhase.CurrentZeroSeq = 1.5f;
  r.Set.ThreePhase.DemandApparentPower = 0.0f;
  r.Set.ThreePhase.EnergyWp = 12345.678;
  r.Set.ThreePhase.EnergyKvarh = -2.5;
}

TEST_F(ThreePhasePageTest, FourWireShowsEveryValueWithLineVoltagesInVWithoutSpace) {
  FillValues(MeasurementData);
  RefreshWith(3);
  struct LabelCase {
    const char* label;
    const char* caption;
  };
  // Large values are scaled: 2500000 W shows as "2500.0 K W" and 1234.5 as "1.235 K VAR".
  // Unbalance fractions show as percentages, so 0.0234 reads "2.3 %" and 0.5 reads "50.0 %". In
  // four-wire mode the line voltages have no space before V.
  const LabelCase cases[] = {
      {"Label68", "230.45 V"}, {"Label132", "-123. deg"},  {"Label122", "45.2 deg"},
      {"Label83", "5.125 A"},  {"Label91", "0.866 "},      {"Label88", "2500.0 K W"},
      {"Label115", "400.12V"}, {"Label119", "0.0V"},       {"Label60", "1.235 K VAR"},
      {"Label109", "2.3 %"},   {"Label166", "50.0 %"},     {"Label107", "1.5 A"},
      {"Label178", "0.0 VA"},  {"Label181", "12345.678 "}, {"Label190", "-2.5 "},
      {"Label187", "0.0 "},    {"Label56", "0.0 W"},       {"Label59", "0.0 VA"},
      {"Label175", "0.0 W"},   {"Label179", "0.0 VAR"},
  };
  for (const LabelCase& c : cases) EXPECT_EQ(Text(c.label).toStdString(), c.caption) << c.label;
  // Four-wire leaves every unbalance label enabled.
  for (const char* name : kUnbalanceLabels) EXPECT_TRUE(Enabled(name)) << name;
}

TEST_F(ThreePhasePageTest, ThreeWireShowsNsfInTheDisabledUnbalanceLabels) {
  FillValues(MeasurementData);
  for (uint8_t wiring : {1, 2}) {
    RefreshWith(wiring);
    for (const char* name : kUnbalanceLabels) {
      EXPECT_EQ(Text(name), "NSF") << name;
      EXPECT_FALSE(Enabled(name)) << name;
    }
    const QLabel* vuf = page->findChild<QLabel*>("Label109");
    // The disabled labels carry grey for the disabled state and blue for the active one in their
    // palettes.
    EXPECT_EQ(vuf->palette().color(QPalette::Disabled, QPalette::WindowText),
              QColor(128, 128, 128));
    EXPECT_EQ(vuf->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
    // Three-wire wirings put a space before the line voltage's V, unlike four-wire, and still fill
    // the other groups.
    EXPECT_EQ(Text("Label115"), "400.12 V");
    EXPECT_EQ(Text("Label68"), "230.45 V");
    EXPECT_EQ(Text("Label181"), "12345.678 ");
  }
  RefreshWith(3);  // back to four-wire: values and enabled again
  EXPECT_EQ(Text("Label109"), "2.3 %");
  EXPECT_TRUE(Enabled("Label109"));
}

TEST_F(ThreePhasePageTest, SinglePhaseAndUnknownWiringsLeaveTheLabelsAsTheyWere) {
  FillValues(MeasurementData);
  RefreshWith(3);
  // The data change after the four-wire refresh. Wirings 0, 4 and 9 must not show the change, so
  // the captions still read the earlier values.
  MeasurementData.Set.Channel[0].VoltageTrms = 1.0f;
  MeasurementData.Set.ThreePhase.VoltageUnbalanceVuf = 0.5f;
  for (uint8_t wiring : {0, 4, 9}) {
    RefreshWith(wiring);
    EXPECT_EQ(Text("Label68"), "230.45 V") << int{wiring};
    EXPECT_EQ(Text("Label109"), "2.3 %") << int{wiring};
  }
}

TEST_F(ThreePhasePageTest, WiringRuleHidesAndUnchecksUcAndIcInBothPanels) {
  SignalPanel* panels[2] = {&page->SamplingSelection, &page->PhasorSelection};
  // Uc is ticked first, so the test sees the wiring rule untick it as well as hide it.
  for (SignalPanel* p : panels) p->CheckBoxes[kUc]->setChecked(true);
  RefreshWith(1);
  for (SignalPanel* p : panels) {
    for (int s : {kUc, kIc}) {
      EXPECT_TRUE(p->CheckBoxes[s]->isHidden());
      EXPECT_TRUE(p->Labels[s]->isHidden());
      EXPECT_FALSE(p->CheckBoxes[s]->isChecked());
    }
    EXPECT_FALSE(p->CheckBoxes[kUb]->isHidden());
  }
  // Label74 and Label172 are the Uc label of the sampling panel and the Ic label of the phasor
  // panel.
  EXPECT_TRUE(page->findChild<QLabel*>("Label74")->isHidden());
  EXPECT_TRUE(page->findChild<QLabel*>("Label172")->isHidden());
  RefreshWith(5);  // unknown: still hidden
  EXPECT_TRUE(page->SamplingSelection.CheckBoxes[kIc]->isHidden());
  for (uint8_t wiring : {0, 2, 3}) {
    // Each wiring is reached from the three-wire state, so this checks showing again after hiding.
    RefreshWith(1);
    RefreshWith(wiring);
    for (SignalPanel* p : panels) {
      EXPECT_FALSE(p->CheckBoxes[kUc]->isHidden()) << int{wiring};
      EXPECT_FALSE(p->Labels[kIc]->isHidden()) << int{wiring};
      EXPECT_FALSE(p->CheckBoxes[kUc]->isChecked()) << "shown again, not checked";
    }
  }
}

TEST_F(ThreePhasePageTest, HiddenUcAndIcAreNeverDrawnEvenWhenTicked) {
  MeasurementData = KnownReading();
  // Ticked before the wiring rule runs, so wiring 1 unticks it.
  page->SamplingSelection.CheckBoxes[kIc]->setChecked(true);
  RefreshWith(1);
  RefreshWith(6);  // the wiring rule does nothing now; tick them while hidden
  for (SignalPanel* p : {&page->SamplingSelection, &page->PhasorSelection}) {
    p->CheckBoxes[kUc]->setChecked(true);
    p->CheckBoxes[kIc]->setChecked(true);
  }
  RefreshWith(6);
  // Even when ticked, a hidden Uc or Ic leaves no pixel of its colour in either plot, while Ub
  // still draws.
  const QRect plot = PlotRect;
  for (const QImage* image : {&SamplingImage, &PhasorImage}) {
    const auto colours = Colours(*image, plot);
    EXPECT_FALSE(Has(colours, kUc));
    EXPECT_FALSE(Has(colours, kIc));
    EXPECT_TRUE(Has(colours, kUb));
  }
  RefreshWith(3);  // shown again, and still ticked
  for (const QImage* image : {&SamplingImage, &PhasorImage}) {
    const auto colours = Colours(*image, plot);
    EXPECT_TRUE(Has(colours, kUc));
    EXPECT_TRUE(Has(colours, kIc));
  }
}

TEST_F(ThreePhasePageTest, TheSamplingPlotDrawsOnlyTickedTracesAndTheButtonsTickByKind) {
  MeasurementData = KnownReading();
  RefreshWith(3);
  // Gives one bool per signal, in the order Ua, Ub, Uc, Ia, Ib, Ic, true when that colour appears
  // in the plot area.
  auto shownIn = [&](const QImage& image) {
    const auto colours = Colours(image, PlotRect);
    std::vector<bool> shown;
    for (int s = 0; s < kPhaseSignalCount; ++s) shown.push_back(Has(colours, s));
    return shown;
  };
  // At start: voltages in the sampling plot, all six in the phasor diagram.
  EXPECT_EQ(shownIn(SamplingImage), (std::vector<bool>{true, true, true, false, false, false}));
  EXPECT_EQ(shownIn(PhasorImage), std::vector<bool>(6, true));

  page->SamplingSelection.CurrentButton->click();  // "I" refreshes by itself
  EXPECT_EQ(shownIn(SamplingImage), (std::vector<bool>{false, false, false, true, true, true}));
  page->SamplingSelection.BothButton->click();
  EXPECT_EQ(shownIn(SamplingImage), std::vector<bool>(6, true));
  page->PhasorSelection.VoltageButton->click();
  EXPECT_EQ(shownIn(PhasorImage), (std::vector<bool>{true, true, true, false, false, false}));
  page->PhasorSelection.CheckBoxes[kUb]->click();  // a click on a check box refreshes too
  EXPECT_EQ(shownIn(PhasorImage), (std::vector<bool>{true, false, true, false, false, false}));
  EXPECT_EQ(page->PhasorSelection.VoltageButton->text(), "U");
  EXPECT_EQ(page->PhasorSelection.CurrentButton->text(), "I");
  EXPECT_EQ(page->PhasorSelection.BothButton->text(), "UI");
}

TEST_F(ThreePhasePageTest, RefreshDrawsAtTheSizeOfPic1IntoTheImagesItWasGiven) {
  QWidget pic1;
  pic1.resize(301, 201);
  // Pic1 sets the plot size from now on, so the refresh makes PlotRect 301 by 201.
  page->SetPlotSizeReference(&pic1);
  const uchar* sampling = SamplingImage.constBits();
  const uchar* phasor = PhasorImage.constBits();
  RefreshWith(3);
  EXPECT_EQ(PlotRect, QRect(0, 0, 301, 201));
  // The phasor diagram of a 299 x 199 plot: the outer circle's right edge at cx + R.
  const int cx = 299 / 2, cy = 199 / 2, R = cy - 5;
  // With cx = 149, cy = 99 and R = 94, the scale colour sits at x 243 and the background at 244,
  // six rows above the centre.
  EXPECT_EQ(PhasorImage.pixelColor(cx + R, cy - 6), ScaleColor);
  EXPECT_EQ(PhasorImage.pixelColor(cx + R + 1, cy - 6), WaveBackground);
  // These are the same pixel buffers as before, so the page redraws the images it was given rather
  // than replacing them.
  EXPECT_EQ(SamplingImage.constBits(), sampling);
  EXPECT_EQ(PhasorImage.constBits(), phasor);
}

TEST_F(ThreePhasePageTest, AClickOnAPlotShowsItsPanelSlidingDownAndRollsItAfterwards) {
  page->show();
  RollPanel* panel = page->SamplingSelection.Panel;
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(panel->Expanded());
  // At start the sampling panel is hidden and rolled up at x 358, y 0.
  EXPECT_EQ(panel->pos(), QPoint(483 - 125, 0));
  page->PaintBox7Click();
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(panel->Expanded());
  // The first click shows the panel, expanded to 100 by 169, at y 12.
  EXPECT_EQ(panel->size(), QSize(100, 169));
  EXPECT_EQ(panel->y(), 12);
  page->PaintBox7Click();  // shown already: only rolls up
  EXPECT_FALSE(panel->Expanded());
  EXPECT_EQ(panel->height(), RollPanel::kTitleHeight);
  EXPECT_EQ(panel->y(), 12);
  EXPECT_TRUE(page->PhasorSelection.Panel->isHidden());
  page->PaintBox8Click();
  // The phasor panel expands wider, to 116 by 169.
  EXPECT_EQ(page->PhasorSelection.Panel->size(), QSize(116, 169));
  EXPECT_TRUE(sleeps.empty());  // sliding down does not pause
}

TEST_F(ThreePhasePageTest, AMouseMoveOverBackgroundFrameOrStripSlidesThePanelsUpAndHidesThem) {
  page->show();
  // Sends a synthetic move at (2, 2) in the widget's own coordinates, with no button pressed.
  auto move = [](QWidget* widget) {
    QMouseEvent event(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  QWidget* targets[] = {page.get(), page->GroupBox14, page->ComprehensiveBox.Strip,
                        page->UnbalanceBox.Strip, page->IntegrationBox.Strip};
  for (QWidget* target : targets) {
    // Each target is tried from the same state, with both panels shown and slid down by the
    // clicks.
    page->PaintBox7Click();
    page->PaintBox8Click();
    // Only the pauses of the slide up are counted.
    sleeps.clear();
    move(page->PaintBox7);  // moves over the plots do nothing
    move(page->PaintBox8);
    EXPECT_FALSE(page->SamplingSelection.Panel->isHidden());
    move(target);
    for (SignalPanel* p : {&page->SamplingSelection, &page->PhasorSelection}) {
      EXPECT_TRUE(p->Panel->isHidden()) << target->objectName().toStdString();
      EXPECT_EQ(p->Panel->y(), 0);
    }
    // Twelve steps each; only the phasor panel pauses, 3 ms a step.
    EXPECT_EQ(sleeps, std::vector<uint32_t>(12, 3));
  }
  sleeps.clear();
  move(page.get());  // nothing shown: nothing slides
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(ThreePhasePageTest, ARepaintOfAPlotAppliesTheWiringRuleToItsPanel) {
  page->show();
  // Waits until the window is on screen, so repaint really runs the paint handlers.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  MeasurementData.Set.Channel[0].Wiring = 1;  // no refresh
  // Repainting the sampling plot applies the wiring rule to the sampling panel only; the phasor
  // panel waits for its own repaint.
  page->PaintBox7->repaint();
  EXPECT_TRUE(page->SamplingSelection.CheckBoxes[kUc]->isHidden());
  EXPECT_FALSE(page->PhasorSelection.CheckBoxes[kUc]->isHidden());
  page->PaintBox8->repaint();
  EXPECT_TRUE(page->PhasorSelection.CheckBoxes[kIc]->isHidden());
  MeasurementData.Set.Channel[0].Wiring = 3;
  // A click on the phasor plot applies the rule too, bringing Ic back for wiring 3.
  page->PaintBox8Click();
  EXPECT_FALSE(page->PhasorSelection.CheckBoxes[kIc]->isHidden());
}

TEST_F(ThreePhasePageTest, ArbitraryBytesInTheRecordNeitherCrashNorDrawOutsideTheImages) {
  // Random records and records of one repeated byte: NaN, infinities, huge and negative
  // values, every wiring, bandwidth and trigger byte.
  std::vector<MeasurementRecord> records;
  // One-byte fills give records in which every field has the same byte pattern.
  for (uint8_t fill : {0x00, 0x7F, 0x80, 0xFF, 0x01}) {
    MeasurementRecord r;
    std::memset(&r, fill, sizeof r);
    records.push_back(r);
  }
  uint32_t seed = 12345;
  for (int i = 0; i < 8; ++i) {
    MeasurementRecord r;
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    for (size_t k = 0; k < sizeof r; ++k) {
      // A fixed linear congruential sequence keeps the random records the same on every run, and
      // each byte takes the bits above the lowest 16.
      seed = seed * 1103515245u + 12345u;
      bytes[k] = static_cast<uint8_t>(seed >> 16);
    }
    records.push_back(r);
  }
  const QSize imageSize = SamplingImage.size();
  for (const MeasurementRecord& r : records) {
    MeasurementData = r;
    page->RefreshThreePhasePage(MeasurementData);
    // For each record, the Both button ticks every sampling trace and the phasor click shows its
    // panel.
    page->SamplingSelection.BothButton->click();
    page->PaintBox8Click();
  }
  // The images must keep the size that CreatePlotImages gave them.
  EXPECT_EQ(SamplingImage.size(), imageSize);
  EXPECT_EQ(PhasorImage.size(), imageSize);
}

TEST_F(ThreePhasePageTest, ControlsCarryTheirNamesCaptionsAndColours) {
  EXPECT_EQ(page->GroupBox13->title(), " Sampling ");
  EXPECT_EQ(page->GroupBox14->title(), " Phasor diagram  ");
  EXPECT_EQ(page->SamplingSelection.Panel->objectName(), "SeSkinPanel1");
  EXPECT_EQ(page->SamplingSelection.Panel->Caption(), QString::fromUtf8("显示通道选择 "));
  EXPECT_EQ(page->PhasorSelection.Panel->objectName(), "SeSkinPanel2");
  EXPECT_EQ(page->PhasorSelection.Panel->Caption(), "Signal selection");
  const char* names[] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
  const QColor backs[] = {QColor(255, 255, 0), QColor(0, 128, 0), QColor(255, 0, 0),
                          QColor(0, 255, 255), QColor(0, 0, 255), QColor(0, 255, 0)};
  for (int s = 0; s < kPhaseSignalCount; ++s) {
    for (int p = 0; p < 2; ++p) {
      const SignalPanel& panel = p == 0 ? page->SamplingSelection : page->PhasorSelection;
      // Check boxes are numbered across both panels in signal order: 1 to 6 in the sampling panel
      // and 7 to 12 in the phasor panel.
      EXPECT_EQ(panel.CheckBoxes[s]->objectName(), QString("SeSkinCheckBox%1").arg(1 + 6 * p + s));
      EXPECT_EQ(panel.Labels[s]->text(), names[s]);
      // Each signal's label has its own background colour, the same in both panels.
      EXPECT_EQ(panel.Labels[s]->palette().color(QPalette::Window), backs[s]);
    }
  }
  EXPECT_EQ(page->SamplingSelection.Labels[kUc]->objectName(), "Label74");
  EXPECT_EQ(page->SamplingSelection.Labels[kIc]->objectName(), "Label77");
  EXPECT_EQ(page->PhasorSelection.Labels[kUc]->objectName(), "Label169");
  EXPECT_EQ(page->PhasorSelection.Labels[kIc]->objectName(), "Label172");
  EXPECT_EQ(page->SamplingSelection.BothButton->objectName(), "SeSkinButton3");
  EXPECT_EQ(page->PhasorSelection.VoltageButton->objectName(), "SeSkinButton5");

  const ValueBox* boxes[] = {&page->ComprehensiveBox, &page->UnbalanceBox, &page->IntegrationBox};
  const char* boxNames[] = {"SeSkinScrollBox1", "SeSkinScrollBox2", "SeSkinScrollBox4"};
  const char* strips[] = {"PaintBox9", "PaintBox10", "PaintBox12"};
  const char* titles[] = {"Comprehensive", "Unbalance", "Integration"};
  // The comprehensive box has 8 rows, the unbalance box 4 and the integration box 3.
  const size_t rows[] = {8, 4, 3};
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(boxes[b]->Box->objectName(), boxNames[b]);
    EXPECT_EQ(boxes[b]->Strip->objectName(), strips[b]);
    EXPECT_EQ(boxes[b]->Strip->Title(), titles[b]);
    EXPECT_EQ(boxes[b]->Strip->FillColour(), QColor(0, 128, 128));
    EXPECT_EQ(boxes[b]->Strip->TextColour(), QColor(Qt::white));
    EXPECT_EQ(boxes[b]->Rows.size(), rows[b]);
  }
  EXPECT_EQ(page->ComprehensiveBox.Rows[4].Caption->text(), "VoltagePhase");
  // A row holds a caption plus caption pairs; here, the fifth comprehensive row's second pair
  // reads ΦU2.
  EXPECT_EQ(page->ComprehensiveBox.Rows[4].Pairs[1].Caption->text(), QString::fromUtf8("ΦU2"));
  EXPECT_EQ(page->IntegrationBox.Rows[2].Caption->text(), "VAH  VARH");
  EXPECT_EQ(page->IntegrationBox.Rows[2].Pairs.size(), 2u);
  EXPECT_EQ(page->ComprehensiveBox.Rows[7].Panel->objectName(), "Panel50");
  EXPECT_EQ(page->UnbalanceBox.Rows[3].Panel->objectName(), "Panel58");
  // Every value label of the page, by name.
  const char* labels[] = {"Label68",  "Label71",  "Label72",  "Label79",  "Label82",  "Label83",
                          "Label85",  "Label88",  "Label89",  "Label91",  "Label94",  "Label95",
                          "Label129", "Label132", "Label133", "Label122", "Label125", "Label126",
                          "Label115", "Label118", "Label119", "Label56",  "Label59",  "Label60",
                          "Label175", "Label178", "Label179", "Label181", "Label184", "Label185",
                          "Label187", "Label190"};
  for (const char* name : labels) EXPECT_NE(page->findChild<QLabel*>(name), nullptr) << name;
  for (const char* name : kUnbalanceLabels) EXPECT_NE(page->findChild<QLabel*>(name), nullptr);
}

}  // namespace
