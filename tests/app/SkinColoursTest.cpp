/*
 * Renders the main window and checks colours and text layout on the display pages, then status bar
 * texts. Each test points RXM5620_CONFIG_DIR at a fresh temporary folder so no stored settings are
 * read, and calls FormCreate before showing the window. Colours are checked by counting exactly
 * matching pixels in a grabbed image. Layout is checked by comparing a caption's text extent,
 * measured with its own font, against the x position of the widget to its right.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/TMainForm.h"
#include "display/PageWidgets.h"
#include "display/PlotImages.h"
#include "model/MeasurementModel.h"

namespace {

// Pixel tallies for the two colours a value box must keep.
struct Counts {
  int valueBlue = 0;
  int skyBlue = 0;
};

// Grabs the widget as rendered and counts pixels exactly equal to each colour; anti-aliased edge
// pixels do not count, so callers test against lower bounds.
Counts CountColours(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  Counts counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      counts.valueBlue += c == kValueBlue;
      counts.skyBlue += c == kSkyBlue;
    }
  }
  return counts;
}

// The voltage box of channel 1 keeps its sky-blue background and its blue values whichever
// skin styles the rest of the window.
TEST(SkinColours, ValueBoxesKeepTheirColoursUnderEverySkin) {
  QTemporaryDir configDir;
  qputenv("RXM5620_CONFIG_DIR", configDir.path().toLocal8Bit());
  InitMeasurementRecord(MeasurementData);
  // Gives every channel nonzero voltages so the value labels draw digits in kValueBlue.
  for (ChannelBlock& block : MeasurementData.Set.Channel) {
    block.VoltageTrms = 230.25f;
    block.VoltagePeak = 325.5f;
  }
  TMainForm main;
  main.FormCreate({"rxm5620"});
  main.show();
  main.RefreshAllPages();
  // Skins 0 to 6 are applied in turn to the same window, so each must set the box colours itself,
  // not rely on the previous skin.
  for (int skin = 0; skin <= 6; ++skin) {
    SCOPED_TRACE("skin " + std::to_string(skin));
    main.ApplySkin(skin);
    // Lets the restyle reach the widgets before the grab.
    QApplication::processEvents();
    const Counts counts = CountColours(main.SeCustomTabSheet1->VoltageBox.Box);
    EXPECT_GT(counts.valueBlue, 300);
    EXPECT_GT(counts.skyBlue, 2000);
  }
  // Puts skin 0 back so the application-wide style does not carry into later tests.
  main.ApplySkin(0);
  qunsetenv("RXM5620_CONFIG_DIR");
}

}  // namespace

namespace {

// At the default window size and at the smallest, no caption runs into its value.
TEST(PageTexts, CaptionsEndBeforeTheirValues) {
  QTemporaryDir configDir;
  qputenv("RXM5620_CONFIG_DIR", configDir.path().toLocal8Bit());
  TMainForm main;
  main.FormCreate({"rxm5620"});
  // Both sizes are applied in turn to the same window, each followed by event processing so
  // layouts settle.
  for (const QSize size : {QSize(1000, 768), QSize(100, 100)}) {
    main.resize(size);
    main.show();
    QApplication::processEvents();
    for (ChannelPage* page :
         {main.SeCustomTabSheet1, main.SeCustomTabSheet2, main.SeCustomTabSheet3}) {
      for (ValueBox* box : {&page->VoltageBox, &page->CurrentBox, &page->PowerBox}) {
        for (const ValueRow& row : box->Rows) {
          for (const ValuePair& pair : row.Pairs) {
            const QString text = pair.Caption->text();
            // The right edge is the caption's x plus the advance of its text, not the label's
            // width, so only the visible text has to end before the value.
            const int right =
                pair.Caption->x() + QFontMetrics(pair.Caption->font()).horizontalAdvance(text);
            EXPECT_LT(right, pair.Value->x()) << text.toStdString();
            // U+2026 is the ellipsis; a caption containing it was elided to fit.
            EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString() << " is cut";
          }
        }
      }
    }
    ThreePhasePage* three = main.SeCustomTabSheet4;
    for (const ValueBox* box :
         {&three->ComprehensiveBox, &three->UnbalanceBox, &three->IntegrationBox}) {
      for (const ValueRow& row : box->Rows) {
        // Only rows with their own caption and at least one pair are checked; that caption must
        // end before the first pair's caption.
        if (row.Caption && !row.Pairs.empty()) {
          const int right =
              row.Caption->x() +
              QFontMetrics(row.Caption->font()).horizontalAdvance(row.Caption->text());
          EXPECT_LT(right, row.Pairs[0].Caption->x()) << row.Caption->text().toStdString();
        }
        for (const ValuePair& pair : row.Pairs) {
          const QString text = pair.Caption->text();
          const int right =
              pair.Caption->x() + QFontMetrics(pair.Caption->font()).horizontalAdvance(text);
          EXPECT_LT(right, pair.Value->x()) << text.toStdString();
        }
      }
    }
  }
  qunsetenv("RXM5620_CONFIG_DIR");
}

// Every text the status bar's panels are given shows whole at the default window size.
TEST(PageTexts, StatusPanelsShowTheirTextsWholeAtTheDefaultSize) {
  QTemporaryDir configDir;
  qputenv("RXM5620_CONFIG_DIR", configDir.path().toLocal8Bit());
  TMainForm main;
  main.FormCreate({"rxm5620"});
  main.show();
  QApplication::processEvents();
  // Pairs of panel index and text; panel 0 gets two texts in turn, and each replaces the one
  // before.
  const std::pair<int, const char*> texts[] = {
      {0, "Status: synchronization with the instrument"},
      {0, "Communication failure, re-connect!"},
      {1, "Bandwidth: narrowband"},
      {2, "Wiring: Three-phase Three-wire(3VT3CT)"},
      {3, "Communication"},
      {5, "Date: 10 Dec 2026 21:15:07"},
      {7, "Professional electrical measuring"},
  };
  for (const auto& [panel, text] : texts) {
    main.SetStatusText(panel, text);
    QApplication::processEvents();
    // ShownPanelText is what the panel actually displays, so any elision makes it differ from the
    // text that was set.
    EXPECT_EQ(main.StatusBar->ShownPanelText(panel).toStdString(), text) << panel;
  }
  qunsetenv("RXM5620_CONFIG_DIR");
}

}  // namespace
