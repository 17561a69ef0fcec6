// The report pages drawn onto images at the sizes whose geometry is worked out by hand,
// and into real PDFs whose text is read back with pdftotext.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "files/MeasurementFile.h"
#include "model/PageValueTable.h"
#include "platform/Errors.h"
#include "print/ChannelReport.h"
#include "print/PrintInfo.h"
#include "print/RecordReport.h"
#include "print/ReportDocument.h"
#include "print/ReportFrame.h"
#include "print/ThreePhaseReport.h"

namespace {

const QColor kPageBlack(0, 0, 0);
const QColor kPageGray(128, 128, 128);
const QColor kPageMediumGray(160, 160, 164);

std::unique_ptr<MeasurementRecord> KnownReading() {
  auto record = std::make_unique<MeasurementRecord>();
  ReadMeasurementFile(QStringLiteral(RXM_FIXTURES_DIR "/known-reading.qvm"), *record);
  return record;
}

QImage WhitePage(int W, int H) {
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The number a value text begins with ("2.34 %" gives 2.34).
double Number(const QString& text) {
  return text.section(' ', 0, 0).toDouble();
}

// Pixels in the rectangle that are drawn on (not white), dark, and coloured.
struct Ink {
  int marked = 0, dark = 0, coloured = 0;
};
Ink InkIn(const QImage& image, const QRect& area) {
  Ink ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      ink.marked += c != QColor(Qt::white);
      ink.dark += c.lightness() < 128;
      const int spread =
          std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
      ink.coloured += spread > 40;
    }
  return ink;
}

int CountInRow(const QImage& image, int y, int x1, int x2, const QColor& colour) {
  int n = 0;
  for (int x = x1; x <= x2; ++x) n += image.pixelColor(x, y) == colour;
  return n;
}

TEST(ReportFrame, MarginsAndNumberTexts) {
  const PageFrame page = MakePageFrame(4800, 6800);
  EXPECT_EQ(page.L, 266);
  EXPECT_EQ(page.T, 261);
  EXPECT_EQ(page.R, 4534);
  EXPECT_EQ(page.B, 6539);
  EXPECT_TRUE(page.Portrait());
  EXPECT_FALSE(MakePageFrame(6800, 4800).Portrait());
  EXPECT_FALSE(MakePageFrame(500, 500).Portrait());
  struct Case {
    double v;
    QString (*format)(double);
    const char* text;
  };
  const Case cases[] = {{230, D2, "230"},        {230.5, D2, "230.5"}, {123.125, D2, "123.12"},
                        {123.135, D2, "123.14"}, {-0.04, D1, "0"},     {49.987, D2, "49.99"},
                        {0.0015, D3, "0.002"},   {0.0025, D3, "0.002"}};
  for (const Case& c : cases) EXPECT_EQ(c.format(c.v), c.text) << c.v;
}

TEST(ChannelReport, GeometryOfAPortraitPageOf4800By6800) {
  const auto record = KnownReading();
  QImage image = WhitePage(4800, 6800);
  {
    QPainter painter(&image);
    DrawChannelReport(painter, 4800, 6800, record->Set.Channel[0], 1, PrintInfo{});
  }
  // Waveform box (266, 489)–(2906, 1509): its top, right and bottom edges.
  EXPECT_EQ(image.pixelColor(2000, 489), kPageBlack);
  EXPECT_EQ(image.pixelColor(2906, 1000), kPageBlack);
  EXPECT_EQ(image.pixelColor(2000, 1509), kPageBlack);
  EXPECT_EQ(image.pixelColor(2910, 1000), Qt::white);
  // Header rule at y = 430, 9 pixels wide, across the printable width.
  EXPECT_EQ(image.pixelColor(4000, 430), kPageGray);
  EXPECT_EQ(image.pixelColor(4000, 425), Qt::white);
  EXPECT_EQ(image.pixelColor(4000, 435), Qt::white);
  // Voltage chart (266, 1564)–(2906, 2584), baseline at 2431; between two bars (column
  // step 49) the baseline shows.
  EXPECT_EQ(image.pixelColor(2000, 1564), kPageBlack);
  EXPECT_EQ(image.pixelColor(266 + 24 + 20 * 49 + 10, 2431), kPageGray);
  // Value panel (2952, 489)–(4534, 2529), rows 127 apart.
  EXPECT_EQ(image.pixelColor(2952, 1500), kPageBlack);
  EXPECT_EQ(image.pixelColor(4500, 489 + 127), kPageBlack);
  EXPECT_EQ(image.pixelColor(4500, 489 + 127 + 3), Qt::white);
  EXPECT_EQ(image.pixelColor(4534, 2529 - 5), kPageBlack);
  // Harmonic table (266, 3841)–(4534, 6154), columns of 285 and rows of 122 pixels.
  EXPECT_EQ(image.pixelColor(266 + 285, 5000), kPageGray);
  EXPECT_EQ(image.pixelColor(4400, 3841 + 122), kPageGray);
  EXPECT_EQ(image.pixelColor(4534, 5000).lightness(), 0);
  EXPECT_EQ(image.pixelColor(266 + 285 + 3, 5000), Qt::white);
}

TEST(ChannelReport, FractionsPrintAsThePercentagesTheChannelPageShows) {
  ChannelBlock block{};
  block.VoltageTrms = 230.4567f;
  block.CurrentTrms = 5;
  block.VoltageThdF = block.CurrentThdF = 0.0234f;
  block.VoltageThdR = block.CurrentThdR = 0.0012f;
  block.VoltageThf = block.CurrentThf = 0.12344f;
  block.VoltageFfcr = block.CurrentFfcr = 1;
  struct Case {
    int row;
    const char *voltage, *current;
  };
  // Row 1 holds no fraction and prints as stored.
  const Case cases[] = {
      {1, "230.46 V", "5.0 A"},    {10, "2.34 %", "2.34 %"},   {11, "0.12 %", "0.12 %"},
      {13, "12.34 %", "12.344 %"}, {14, "100.0 %", "100.0 %"},
  };
  for (const Case& c : cases) {
    const ReportPanelRow row = ChannelReportPanelRow(block, c.row);
    EXPECT_EQ(row.voltage, c.voltage) << c.row;
    EXPECT_EQ(row.current, c.current) << c.row;
  }

  // Each fraction cell gives the channel page's number, to the page's one decimal.
  for (int k : {10, 11, 13, 14}) {
    const ReportPanelRow row = ChannelReportPanelRow(block, k);
    int compared = 0;
    for (const ChannelValueField& field : ChannelValueFields()) {
      if (row.label != field.caption || field.box > 1) continue;
      const QString screen = ChannelValueText(field, block, 2);
      ASSERT_TRUE(screen.endsWith('%')) << field.name;
      EXPECT_NEAR(Number(field.box == 0 ? row.voltage : row.current), Number(screen), 0.05)
          << field.name << " " << screen.toStdString();
      ++compared;
    }
    EXPECT_EQ(compared, 2) << row.label.toStdString();
  }
}

TEST(ChannelReport, HarmonicRmsCellsPrintTheStoredRms) {
  struct Case {
    float rms;
    const char* text;
  };
  const Case cases[] = {
      {230, "230.00"}, {230.25f, "230.25"}, {29.7f, "29.7"}, {0.004f, "0.00"}, {1.235f, "1.24"}};
  for (const Case& c : cases) EXPECT_EQ(HarmonicRmsText(c.rms), c.text) << c.rms;
}

TEST(ChannelReport, TracesOfABlockWithoutSamplesStandOnTheLeftEdge) {
  ChannelBlock block{};
  block.WaveSampleCount = 0;
  for (int k = 0; k < 512; ++k) block.VoltageWave[k] = static_cast<int16_t>(k % 2 ? 1000 : -1000);
  QImage image = WhitePage(4800, 6800);
  {
    QPainter painter(&image);
    DrawChannelReport(painter, 4800, 6800, block, 2, PrintInfo{});
  }
  // Nothing of the traces between the edges, except the grid rows.
  int coloured = 0;
  for (int y = 495; y < 1505; y += 7) coloured += image.pixelColor(1500, y) == QColor(0, 128, 0);
  EXPECT_EQ(coloured, 0);
  EXPECT_EQ(image.pixelColor(266, 700), QColor(0, 128, 0));
}

TEST(ThreePhaseReport, GeometryOfAPortraitPageOf4800By6800) {
  const auto record = KnownReading();
  QImage image = WhitePage(4800, 6800);
  {
    QPainter painter(&image);
    VectorChoice none{};
    DrawThreePhaseReport(painter, 4800, 6800, *record, 4, none, PrintInfo{});
  }
  // Sampling box (266, 489)–(2906, 4909).
  EXPECT_EQ(image.pixelColor(1500, 489), kPageBlack);
  EXPECT_EQ(image.pixelColor(1500, 4909), kPageBlack);
  EXPECT_EQ(image.pixelColor(2906, 3000), kPageBlack);
  // Strip centre lines at 857, 1594, …, 4540: solid medium gray but where a trace crosses.
  for (int y : {857, 1594, 2330, 3067, 3804, 4540})
    EXPECT_GT(CountInRow(image, y, 300, 2600, kPageMediumGray), 2000) << y;
  // Vector box (266, 4977)–(2906, 6201): centre (1586, 5589), radius 582. A column 300
  // pixels right of the centre meets the outer circle at 5589 − √(582² − 300²) ≈ 5090.
  EXPECT_EQ(image.pixelColor(1500, 4977), kPageBlack);
  EXPECT_EQ(image.pixelColor(1500, 6201), kPageBlack);
  int circle = -1;
  for (int y = 4980; y < 5589 && circle < 0; ++y)
    if (image.pixelColor(1886, y) == kPageMediumGray) circle = y;
  EXPECT_NEAR(circle, 5090 - 5 / 2, 2);  // the pen is 5 pixels wide
  // No vector is chosen: nothing orange, the colour of Ua.
  int orange = 0;
  for (int y = 4980; y < 6200; y += 3)
    for (int x = 270; x < 2900; x += 3) orange += image.pixelColor(x, y) == QColor(255, 128, 0);
  EXPECT_EQ(orange, 0);
  // Value rows 238 pixels apart from 510: labels from x = 3026, values from 3914.
  auto ink = [&](int x1, int x2, int y) {
    int n = 0;
    for (int yy = y; yy < y + 14; ++yy)
      for (int x = x1; x <= x2; ++x) n += image.pixelColor(x, yy).lightness() < 128;
    return n;
  };
  for (int k : {0, 1, 23}) {
    const int y = 510 + 238 * k;
    EXPECT_GT(ink(3026, 3060, y), 0) << k;
    EXPECT_EQ(ink(2950, 3025, y), 0) << k;
    EXPECT_GT(ink(3914, 3950, y), 0) << k;
  }
}

TEST(ThreePhaseReport, UnbalanceFactorsPrintAsThePercentagesThePageShows) {
  auto record = std::make_unique<MeasurementRecord>();
  ThreePhaseBlock& block = record->Set.ThreePhase;
  block.LineVoltageAB = 400.125f;
  block.VoltageUnbalanceVuf = 0.0234f;
  block.VoltageUnbalancePvur = 0.5f;
  block.CurrentUnbalanceCuf = 0.001f;
  block.CurrentUnbalancePcur = 0;
  struct Case {
    int row;
    const char* field;  // the three-phase page's field it agrees with; none for row 0
    const char* text;
  };
  const Case cases[] = {
      {0, nullptr, "400.12 V"},  // not a fraction: as stored
      {9, "VoltageUnbalanceVuf", "2.34 %"},
      {10, "VoltageUnbalancePvur", "50 %"},
      {14, "CurrentUnbalanceCuf", "0.1 %"},
      {15, "CurrentUnbalancePcur", "0 %"},
  };
  for (const Case& c : cases) {
    const QString text = ThreePhaseReportRow(block, c.row).value;
    EXPECT_EQ(text, c.text) << c.row;
    if (!c.field) continue;
    for (const ThreePhaseValueField& field : ThreePhaseValueFields()) {
      if (QString(field.name) != c.field) continue;
      const QString screen = ThreePhaseValueText(field, record->Set, kWiringFourWire);
      EXPECT_NEAR(Number(text), Number(screen), 0.05) << c.field << " " << screen.toStdString();
    }
  }
}

TEST(ThreePhaseReport, StripLabelsAndVectorTextsAreBlack) {
  auto record = std::make_unique<MeasurementRecord>();
  for (ChannelBlock& c : record->Set.Channel) {
    c.WaveSampleCount = 512;
    c.VoltagePeak = 325;
    c.CurrentPeak = 7;
  }
  record->Set.Channel[1].VoltagePhase = record->Set.Channel[1].CurrentPhase = -120;
  record->Set.Channel[2].VoltagePhase = record->Set.Channel[2].CurrentPhase = 120;
  QImage image = WhitePage(4800, 6800);
  {
    QPainter painter(&image);
    DrawThreePhaseReport(painter, 4800, 6800, *record, 4, kAllVectors, PrintInfo{});
  }
  // The label of each strip (736 pixels high from y = 489) stands at its top right, from
  // x = 2510; the flat traces run far below on the strips' centre lines.
  for (int i = 0; i < 6; ++i) {
    const Ink label = InkIn(image, QRect(2510, 504 + 736 * i, 390, 20));
    EXPECT_GT(label.dark, 20) << i;
    EXPECT_EQ(label.coloured, 0) << i;
  }
  // The twelve vector texts stand left of the diagram, whose outer circle begins at
  // x = 1004.
  const Ink texts = InkIn(image, QRect(300, 4980, 600, 1215));
  EXPECT_GT(texts.dark, 200);
  EXPECT_EQ(texts.coloured, 0);
  // The vectors keep their colours: Ua runs right from the centre (1586, 5589) to 2168,
  // beyond Ia.
  EXPECT_EQ(image.pixelColor(2100, 5589), QColor(255, 128, 0));
}

// At the preview's page size (and so on paper, whose pixels per point grow with the
// page), each caption of the value column ends before its value begins.
TEST(ThreePhaseReport, EveryCaptionEndsBeforeItsValue) {
  const auto record = KnownReading();
  const int W = 800, H = 1131;
  QImage image = WhitePage(W, H);
  {
    QPainter painter(&image);
    DrawThreePhaseReport(painter, W, H, *record, 4, VectorChoice{}, PrintInfo{});
  }
  const PageFrame page = MakePageFrame(W, H);
  const int label = page.L + TruncToInt(W * 0.55) + TruncToInt(W * 0.025);
  const int value = label + TruncToInt(W * 0.185);
  auto ink = [&](int x1, int x2, int y) {
    int n = 0;
    for (int yy = y; yy < y + 12; ++yy)
      for (int x = x1; x <= x2; ++x) n += image.pixelColor(x, yy).lightness() < 160;
    return n;
  };
  for (int k = 0; k < 24; ++k) {
    const int y = TruncToInt(H * 0.075) + k * TruncToInt(H * 0.035);
    EXPECT_GT(ink(label, label + 10, y), 0) << "row " << k << ": its caption";
    EXPECT_EQ(ink(value - 3, value - 1, y), 0) << "row " << k << ": the caption reaches its value";
    EXPECT_GT(ink(value, value + 10, y), 0) << "row " << k << ": its value";
  }
}

// A recording of `count` samples whose channels hold `values[c]` throughout.
struct Recording {
  explicit Recording(int count, std::array<float, kRecordChannels> values) {
    for (int c = 0; c < kRecordChannels; ++c) {
      channels[c].assign(static_cast<size_t>(count), values[static_cast<size_t>(c)]);
      buffers.Values[c] = channels[c].data();
    }
    times.assign(static_cast<size_t>(count), 46366.0);
    buffers.Times = times.data();
    data.Data.Buffers = &buffers;
    data.Data.Count = count - 1;
    data.Data.Last = count - 1;
    data.Data.FileReady = true;
    data.Data.ViewMode = 1;
  }
  std::vector<float> channels[kRecordChannels];
  std::vector<double> times;
  SampleBuffers buffers;
  RecordReportData data;
};

TEST(RecordReport, GridAndScaleOfAPreviewPageOf800By565) {
  QImage image = WhitePage(800, 565);
  RecordChartState state;
  Recording none(1, {0, 0, 0, 0, 0, 0});
  none.data.Data.FileReady = false;
  {
    QPainter painter(&image);
    DrawRecordReport(painter, 800, 565, 1, state, none.data, PrintInfo{});
  }
  // L = 44, CW = 655, CH = 353, Yg = 48: the scale's line at x = 720 from 48 to 401, grid
  // lines every 20 pixels.
  EXPECT_EQ(image.pixelColor(720, 200), kPageBlack);
  EXPECT_EQ(image.pixelColor(720, 410), Qt::white);
  const QColor light(221, 221, 221);
  int dots = 0;
  for (int y = 48; y <= 401; ++y) dots += image.pixelColor(64, y) == light;
  EXPECT_GT(dots, 100);
  EXPECT_EQ(image.pixelColor(74, 200), Qt::white);
}

TEST(RecordReport, CurvesAndOverflowMarksOnPaperOf6800By4800) {
  // A constant 100 at scale 3: v = RoundHalfEven(100 × 3 × 2992 / 500) = 1795, so the curve runs
  // at y = 405 + 2992 − 1795 = 1602, at most 556 points 10 pixels apart from x = 377.
  Recording recording(1000, {100, 1e6f, 0, 0, 0, 0});
  RecordChartState state;
  for (int c = 2; c < kRecordChannels; ++c) state.ChannelVisible[c] = false;
  QImage image = WhitePage(6800, 4800);
  {
    QPainter painter(&image);
    DrawRecordReport(painter, 6800, 4800, 10, state, recording.data, PrintInfo{});
  }
  const QColor green(0, 128, 0), red(255, 0, 0);
  EXPECT_EQ(image.pixelColor(1000, 1602), green);
  EXPECT_EQ(image.pixelColor(377 + 555 * 10 - 5, 1602), green);
  EXPECT_NE(image.pixelColor(377 + 555 * 10 + 20, 1602), green);
  EXPECT_FALSE(state.OverflowHigh[0]);
  // Channel B leaves the top: its curve runs along nothing, its up mark is drawn at
  // x = R − 1320 = 5103.
  EXPECT_TRUE(state.OverflowHigh[1]);
  EXPECT_FALSE(state.OverflowLow[1]);
  EXPECT_EQ(image.pixelColor(5137, 405), red);
  EXPECT_EQ(CountInRow(image, 1000, 400, 5000, red), 0);
}

// Zoomed out, a spike of one sample that no column shows is drawn by the envelope up to its
// height, and a value beyond the page sets the mark; without the envelope neither.
TEST(RecordReport, TheEnvelopeKeepsASpikeTheColumnsSkip) {
  // Preview page: L = 44, Yc = 46, CH = 353, unit 0.706. At scale 1, 100 lies at
  // y = 399 − 71 = 328 and 400 at 399 − 282 = 117. Zoom 20 from newest 19999: column 100
  // shows sample 17999 and covers 17980 to 17999.
  for (const bool envelope : {true, false}) {
    SCOPED_TRACE(envelope);
    Recording recording(20000, {100, 0, 50, 0, 0, 0});
    recording.channels[0][17980] = 400;
    recording.channels[2][17980] = 10000;
    RecordChartState state;
    for (double& scale : state.ChannelScale) scale = 1;
    state.Opened.Zoom = 20;
    state.Envelope = envelope;
    state.ChannelVisible[2] = false;  // its mark is drawn all the same
    QImage image = WhitePage(800, 565);
    {
      QPainter painter(&image);
      DrawRecordReport(painter, 800, 565, 1, state, recording.data, PrintInfo{});
    }
    const QColor green(0, 128, 0);
    const QColor tint = EnvelopeColour(green, Qt::white);
    const QColor top = image.pixelColor(144, 117);
    EXPECT_EQ(top == tint || top == green, envelope);
    EXPECT_NE(image.pixelColor(144, 115), tint);
    EXPECT_EQ(state.OverflowHigh[2], envelope);
  }
}

TEST(RecordReport, TheTwoNoteLinesDoNotOverlapOnPaper) {
  // A printer's page: 6800 × 4800 pixels at 600 dpi, where an 8-point line is taller than
  // a hundredth of the page. The note stands from x = 1125 between y = 4184 and the
  // information block's rule, 6 pixels wide about y = 4350.
  QImage image = WhitePage(6800, 4800);
  image.setDotsPerMeterX(23622);
  image.setDotsPerMeterY(23622);
  RecordChartState state;
  Recording none(1, {0, 0, 0, 0, 0, 0});
  none.data.Data.FileReady = false;
  {
    QPainter painter(&image);
    DrawRecordReport(painter, 6800, 4800, 10, state, none.data, PrintInfo{});
  }
  std::vector<int> bands;  // the first row of each run of rows with ink
  bool inked = false;
  for (int y = 4184; y < 4347; ++y) {
    const bool ink = InkIn(image, QRect(1125, y, 2900, 1)).marked > 0;
    if (ink && !inked) bands.push_back(y);
    inked = ink;
  }
  EXPECT_EQ(bands.size(), 2u);
}

class ReportPdf : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("RXM5620_CONFIG_DIR", dir.path().toUtf8()); }
  void TearDown() override { qunsetenv("RXM5620_CONFIG_DIR"); }

  QString Text(const QString& pdf) {
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
  }
  QTemporaryDir dir;
};

TEST_F(ReportPdf, TheTextOfAPdfReportCanBeSearched) {
  auto record = KnownReading();
  record->Set.Channel[0].VoltageTrms = 1234.5f;
  record->Set.ThreePhase.EnergyWp = 123.125;
  record->Set.Channel[0].VoltageThdF = 0.0234f;
  record->Set.Channel[0].VoltageHarmonics[1] = 234.56f;
  MeasurementReport report;
  report.Record = record.get();

  // Without EnterInfo.ini every value is "2" and the unit "F ".
  report.Info = ReadPrintInfo();
  const QString defaults = dir.filePath("defaults.pdf");
  SaveReportPdf(defaults, report, "2TestReport");
  const QString plain = Text(defaults);
  EXPECT_TRUE(plain.contains("Power Analysis Report"));
  EXPECT_TRUE(plain.contains("Channel 1 /Page 1"));
  EXPECT_TRUE(plain.contains("Three-phase analysis /Page 4"));
  EXPECT_TRUE(plain.contains(QString::fromUtf8("Project Name：2"))) << plain.toStdString();
  EXPECT_TRUE(plain.contains(QString::fromUtf8("Temperature：2F"))) << plain.toStdString();
  EXPECT_TRUE(plain.contains("1.23 K V")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("123.12 KWH")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("2.34 %")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("234.56")) << plain.toStdString();

  IniFile info = PrintInfoFile();
  info.WriteString("PrintInfo", "ProjectName", QString::fromUtf8("变电站三号线"));
  info.WriteString("PrintInfo", "company", QString::fromUtf8("电力测试中心"));
  info.WriteString("PrintInfo", "temperature", "23.5");
  info.WriteString("PrintInfo", "units", "1");
  report.Info = ReadPrintInfo();
  report.Pages = {1};
  const QString chinese = dir.filePath("chinese.pdf");
  SaveReportPdf(chinese, report, report.Info.ProjectName + "TestReport");
  const QString text = Text(chinese);
  EXPECT_TRUE(text.contains(QString::fromUtf8("Project Name：变电站三号线"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Licenser：电力测试中心"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Temperature：23.5℃"))) << text.toStdString();
  EXPECT_FALSE(text.contains("Three-phase analysis"));
}

TEST_F(ReportPdf, AFailureLeavesNoFileAndKeepsTheOldOne) {
  const QString path = dir.filePath("report.pdf");
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old report");
  old.close();
  EXPECT_THROW(SavePdf(path, "t", QPageLayout::Portrait,
                       [](QPainter& painter, QPagedPaintDevice& device) {
                         painter.drawLine(0, 0, 100, 100);
                         device.newPage();
                         throw EConvertError("'x' is not a valid integer value");
                       }),
               EConvertError);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old report");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});

  // A units value that is not a number stops before anything is drawn.
  PrintInfoFile().WriteString("PrintInfo", "units", "Celsius");
  EXPECT_THROW(ReadPrintInfo(), EConvertError);
}

}  // namespace
