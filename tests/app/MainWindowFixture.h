#pragma once
// The main window with its file dialogs and message boxes answered by the test: each
// dialog is noted as "name|filter" and answered with `answer`, each box as
// "caption|text" and answered with `reply`.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/TMainForm.h"
#include "model/MeasurementModel.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("RXM5620_CONFIG_DIR", dir.path().toLocal8Bit());
    previousDialog_ = FileDialog::SetHandler([this](const FileDialog& d) {
      dialogs << d.FileName + "|" + d.Filter;
      return answer;
    });
    previousBox_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes << r.caption + "|" + r.text;
      return reply;
    });
    InitMeasurementRecord(MeasurementData);
  }
  void TearDown() override {
    FileDialog::SetHandler(previousDialog_);
    SetMessageBoxHandler(previousBox_);
    qunsetenv("RXM5620_CONFIG_DIR");
    InitMeasurementRecord(MeasurementData);
  }

  QTemporaryDir dir;
  TMainForm form;
  QString answer;
  QMessageBox::StandardButton reply = QMessageBox::Yes;
  QStringList dialogs;
  QStringList boxes;

 private:
  FileDialog::Handler previousDialog_;
  MessageBoxHandler previousBox_;
};
