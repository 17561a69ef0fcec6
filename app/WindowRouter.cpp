#include "app/WindowRouter.h"

#include "app/TMainForm.h"

void WindowRouter::ShowProgressBar(int position) {
  main_.ShowProgressBar(position);
}
void WindowRouter::SetProgressPosition(int position) {
  main_.SetProgressPosition(position);
}
void WindowRouter::SetStatusText(int panel, const QString& text) {
  main_.SetStatusText(panel, text);
}
void WindowRouter::RefreshAllPages() {
  main_.RefreshAllPages();
}
void WindowRouter::SetControlEnabled(SamplingControlId control, bool enabled) {
  main_.SetControlEnabled(control, enabled);
}

void WindowRouter::SetSamplingStartEnabled(bool enabled) {
  main_.Sampling->SetConnectedControlsEnabled(enabled);
}

int WindowRouter::SpeedIndex() const {
  return comm_ ? comm_->SpeedIndex() : -1;
}
