// File > "Export Waveforms (COMTRADE)…" of the main window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "MainWindowFixture.h"
#include "app/TMainForm.h"
#include "files/MeasurementFile.h"
#include "model/MeasurementModel.h"
#include "platform/IniFile.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "support/ComtradeReader.h"

namespace {

class ComtradeMenu : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ReadMeasurementFile(RXM_FIXTURES_DIR "/known-reading.qvm", MeasurementData);
  }
};

TEST_F(ComtradeMenu, TheEntryWritesTheReadingWithTheProjectNameAsStation) {
  ASSERT_EQ(form.File1->actions().at(2), form.ExportComtrade1);
  EXPECT_EQ(form.ExportComtrade1->text(), "Export Waveforms (COMTRADE)…");
  IniFile(QDir(dir.path()).filePath("EnterInfo.ini"))
      .WriteString("PrintInfo", "ProjectName", "Feeder 4");
  answer = dir.filePath("wave.cfg");
  form.ExportComtrade1->trigger();
  EXPECT_EQ(dialogs, QStringList{"TestFile.cfg|COMTRADE configuration(.cfg)|*.cfg"});
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
  const ComtradeRead r = ReadComtrade(dir.filePath("wave"));
  ASSERT_EQ(r.Error, "");
  EXPECT_EQ(r.Station, "Feeder 4");
  EXPECT_EQ(r.Format, "BINARY");
  EXPECT_NEAR(r.Value(0, 0), MeasurementData.Set.Channel[0].VoltageWave[0] * 1234.5 / 28000, 1e-3);
}

TEST_F(ComtradeMenu, AReadingWithoutPeaksIsRefusedInAMessageAndNothingIsWritten) {
  InitMeasurementRecord(MeasurementData);
  answer = dir.filePath("empty");
  form.ExportComtrade1->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("cannot be exported as COMTRADE")) << boxes[0].toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("empty.cfg")));
  EXPECT_FALSE(QFile::exists(dir.filePath("empty.dat")));
}

TEST_F(ComtradeMenu, AnsweringNoToFileExistsKeepsTheOldFiles) {
  QFile old(dir.filePath("old.dat"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  ASSERT_EQ(old.write("older"), 5);
  old.close();
  answer = dir.filePath("old.cfg");
  reply = QMessageBox::No;
  form.ExportComtrade1->trigger();
  EXPECT_EQ(boxes, QStringList{"File exists|The file already exists, overwrite?"});
  EXPECT_FALSE(QFile::exists(dir.filePath("old.cfg")));
  reply = QMessageBox::Yes;
  form.ExportComtrade1->trigger();
  EXPECT_EQ(ReadComtrade(dir.filePath("old")).Error, "");
}

}  // namespace
