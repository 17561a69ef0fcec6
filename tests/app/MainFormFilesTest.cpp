/*
 * Tests saving and opening a measurement file, the help entries and the window's first state,
 * using the MainWindowTest fixture. That fixture records each file dialog and message box and
 * answers it from `answer` and `reply`. Each test sets those answers first, then clicks a button
 * or triggers an action. It then compares what was recorded, and the raw bytes of the global
 * MeasurementData, with what it expects. A saved file must equal the record's memory byte for
 * byte, so a save and open round trip is checked by comparing record bytes.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstring>

#include "MainWindowFixture.h"
#include "app/Pictures.h"
#include "app/TMainForm.h"
#include "model/MeasurementModel.h"
#include "platform/DataFolders.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

namespace {

// An unopenable or missing file gives an empty array, so it never equals expected non-empty
// content.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the whole global record as raw bytes; tests compare these directly with file contents and
// with the record after an open.
QByteArray RecordBytes() {
  return QByteArray(reinterpret_cast<const char*>(&MeasurementData), sizeof MeasurementData);
}

using MainFormFiles = MainWindowTest;

// Button 2 saves the record; after the record is reset, button 1 must load back exactly the saved
// bytes.
TEST_F(MainFormFiles, SaveThenOpenRestoresTheReading) {
  MeasurementData.Set.Channel[1].VoltageTrms = 231.5f;
  std::memcpy(MeasurementData.DateTimeText, "2026-12-10 10:00:00", 19);
  const QByteArray saved = RecordBytes();
  // The name has no .qvm ending, and the file is then read from exactly this path, so no extension
  // may be appended.
  answer = dir.filePath("reading");  // typed without extension: used as typed
  form.SeSkinSpeedButton2->click();
  EXPECT_EQ(dialogs, QStringList{"TestFile.qvm|Quvex measurement file(.qvm)|*.qvm"});
  EXPECT_EQ(Read(answer), saved);
  EXPECT_TRUE(boxes.isEmpty()) << "a new file needs no question";

  // Resets the record so that the following open has a visible effect to check.
  InitMeasurementRecord(MeasurementData);
  form.SeSkinSpeedButton1->click();
  EXPECT_EQ(dialogs.last(), "|Quvex measurement file(.qvm)|*.qvm|AllFile|*.*");
  EXPECT_EQ(RecordBytes(), saved);
  EXPECT_EQ(form.SaveDialog1.FileName, answer) << "the dialog offers the last name again";
}

// The overwrite question appears only for an existing file; No keeps the old bytes, Yes replaces
// them with the record.
TEST_F(MainFormFiles, AnsweringNoToFileExistsLeavesTheFileUntouched) {
  const QString path = dir.filePath("old.qvm");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("older content");
  file.close();
  answer = path;
  // The first trigger is answered No, the second (below) Yes.
  reply = QMessageBox::No;
  form.Save1->trigger();
  EXPECT_EQ(boxes, QStringList{"File exists|The file already exists, overwrite?"});
  EXPECT_EQ(Read(path), "older content");
  reply = QMessageBox::Yes;
  form.Save1->trigger();
  EXPECT_EQ(Read(path), RecordBytes());
}

TEST_F(MainFormFiles, CancelledDialogsDoNothingAndAShortFileIsRefused) {
  // An empty answer stands for a cancelled dialog; both actions must then return without any
  // message box.
  answer.clear();
  form.Open1->trigger();
  form.Save1->trigger();
  EXPECT_TRUE(boxes.isEmpty());

  answer = dir.filePath("short.qvm");
  QFile file(answer);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 8385 bytes is expected to fall short of a full record, so the open must report reading past
  // the end.
  file.write(QByteArray(8385, 'x'));
  file.close();
  const QByteArray before = RecordBytes();
  reply = QMessageBox::Ok;
  form.Open1->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("Quvex RXM5620|Read beyond end of file"));
  // The failed open must leave the record exactly as it was, not partly overwritten.
  EXPECT_EQ(RecordBytes(), before);
}

// Collects the URLs QDesktopServices hands over; the handler is invoked by slot name, which is why
// Open is a slot and the moc output is included at the end.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QStringList urls;
 public slots:
  void Open(const QUrl& url) { urls << url.toString(); }
};

TEST_F(MainFormFiles, HelpEntriesGoToTheDesktopsOpenAction) {
  UrlRecorder recorder;
  // Both schemes are routed here so neither help entry starts a real browser or viewer.
  QDesktopServices::setUrlHandler("https", &recorder, "Open");
  QDesktopServices::setUrlHandler("file", &recorder, "Open");
  form.Website1->trigger();
  form.Manual1->trigger();
  // The handlers are removed before any assertion, so a failed ASSERT cannot leave them registered
  // for later tests.
  QDesktopServices::unsetUrlHandler("https");
  QDesktopServices::unsetUrlHandler("file");
  // The handbook the build made, in the data folder.
  ASSERT_TRUE(QFileInfo::exists(DataFile("Handbook.pdf")));
  // The website entry is expected first and the manual, as a file URL of the data-folder handbook,
  // second.
  EXPECT_EQ(recorder.urls,
            (QStringList{kMakerWebsite, QUrl::fromLocalFile(DataFile("Handbook.pdf")).toString()}));
}

TEST_F(MainFormFiles, TheManualSaysWhereItIsWhenNoViewerOpensIt) {
  // A desktop without a program that opens files: nothing on the PATH, no BROWSER.
  const QByteArray path = qgetenv("PATH");
  const QByteArray browser = qgetenv("BROWSER");
  QTemporaryDir nothing;
  // An empty temporary folder as PATH means no viewer program can be found; the form must then
  // report the handbook's path instead.
  qputenv("PATH", nothing.path().toLocal8Bit());
  qunsetenv("BROWSER");
  reply = QMessageBox::Ok;
  form.Manual1->trigger();
  qputenv("PATH", path);
  if (!browser.isNull()) qputenv("BROWSER", browser);
  EXPECT_EQ(boxes, QStringList{"Quvex RXM5620|No PDF viewer is set up to open the user's "
                               "manual; it is at " +
                               DataFile("Handbook.pdf")});
}

// Checks the window as constructed by the fixture, without FormCreate having been called.
TEST_F(MainFormFiles, MenusAndButtonsStartAsTheyShould) {
  EXPECT_EQ(form.windowTitle(), "QUVEX Technologies,Inc.");
  EXPECT_FALSE(form.SeSkinSpeedButton7->isEnabled());
  EXPECT_FALSE(form.SeSkinButton4->isEnabled());
  EXPECT_FALSE(form.SeSkinSpeedButton9->isEnabled());
  EXPECT_FALSE(form.N14->isEnabled());
  EXPECT_TRUE(form.N12->isEnabled());
  EXPECT_TRUE(form.N13->isEnabled());
  EXPECT_FALSE(form.N10->isVisible());
  EXPECT_FALSE(form.N9->isVisible());
  EXPECT_EQ(form.N10->text(), "校准 ");
  EXPECT_EQ(form.PageControl1->count(), 5);
  EXPECT_EQ(form.PageControl1->tabText(3), "Three-phase Analysis");
  EXPECT_EQ(form.PageControl1->tabPosition(), QTabWidget::South);
  EXPECT_EQ(form.StatusBar->PanelText(0), "连接：正在连接");
  EXPECT_EQ(form.StatusBar->PanelText(3), "Communication");
  EXPECT_EQ(form.StatusBar->ProgressBar1->maximum(), 50);
  EXPECT_EQ(form.SeSkinSpeedButton7->toolTip(), "Single Sampling ");
}

}  // namespace

#include "MainFormFilesTest.moc"
