#pragma once
// What the dispatcher must ask of the windows: the progress bar, status texts and the
// configuration windows' fields. A reading is not an order to anybody: it is announced
// through LinkEvents. The main window implements this and wires the other windows behind
// it; tests hand in a recording fake.

#include <QString>

class LinkView {
 public:
  virtual ~LinkView() = default;

  // Main window: the progress bar (maximum 50), shown and repainted at once.
  virtual void ShowProgressBar(int position) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void SetStatusText(int panel, const QString& text) = 0;

  // The communication window's speed box: item index 0 to 7, 4.8 to 115.2 kbit/s.
  virtual int SpeedIndex() const = 0;

  // The configuration windows; a view without them (a test, the batch tool) does nothing.
  // Alarm window: refill the controls from AlarmBlock; its status panel 0.
  virtual void AlarmFormCreate() {}
  virtual void SetAlarmStatusText(const QString&) {}
  // Instrument settings window: fill from InstrumentSetup; its status panel 0.
  virtual void ShowInstrumentSetup() {}
  virtual void SetInstrumentStatusText(const QString&) {}
  // Calibration window: the text of Edit7 to Edit12.
  virtual void SetCalibrationEditText(int, const QString&) {}
};

// The view of a link without windows (the batch tool, benchmarks): nothing to show.
class SilentLinkView : public LinkView {
 public:
  explicit SilentLinkView(int speedIndex) : speedIndex_(speedIndex) {}
  void ShowProgressBar(int) override {}
  void SetProgressPosition(int) override {}
  void SetStatusText(int, const QString&) override {}
  int SpeedIndex() const override { return speedIndex_; }

 private:
  int speedIndex_;
};
