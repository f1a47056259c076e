// The Qt host of the compare run.
#include "ui/qt_host.h"

#include <QCoreApplication>

#include "ui/dialog_service.h"
#include "ui/frm_main.h"
#include "ui/report_text.h"

namespace trelmox {

bool QtHost::Deferring() const { return window_.RunInProgress(); }

void QtHost::ShowStatus(std::string_view text) {
  pendingStatus_.assign(text);
  statusPending_ = true;
  if (!Deferring()) Flush();
}

void QtHost::SetBusyPictures(bool firstVisible, bool secondVisible) {
  busyMoved_ = busyMoved_ || firstVisible != busyFirst_ || secondVisible != busySecond_;
  busyFirst_ = firstVisible;
  busySecond_ = secondVisible;
  // Hiding both ends the busy time: it is shown at once.
  if (!Deferring() || (!firstVisible && !secondVisible)) Flush();
}

void QtHost::Flush() {
  if (statusPending_) {
    window_.ShowStatus(DecodeReportBytes(pendingStatus_));
    statusPending_ = false;
  }
  if (busyMoved_) {
    bool first = busyFirst_, second = busySecond_;
    // The run swapped the pictures an even number of times since the last repaint: they still
    // move on the screen, one step per repaint.
    if (first == shownFirst_ && second == shownSecond_ && first != second) {
      first = !first;
      second = !second;
    }
    window_.SetBusy(first, second);
    shownFirst_ = first;
    shownSecond_ = second;
    busyMoved_ = false;
  }
}

void QtHost::LetEventsRun() {
  const Clock::time_point now = Clock::now();
  if (Deferring() && now - lastEvents_ < kRepaintInterval) return;
  Flush();
  QCoreApplication::processEvents();
  lastEvents_ = Clock::now();
}

bool QtHost::AskYesNo(std::string_view question) {
  Flush();
  return window_.Dialogs().AskYesNo(&window_, MessageBoxText(question));
}

void QtHost::ShowMessage(std::string_view text) {
  Flush();
  window_.Dialogs().ShowMessage(&window_, MessageBoxText(text));
}

bool QtHost::HaltRequested() const { return window_.HaltIsRequested(); }

void QtHost::SetHaltRequested(bool on) { window_.SetHaltRequested(on); }

bool QtHost::FmvlChecked() { return window_.FmvlChecked(); }

std::string QtHost::UdcTag() { return window_.UdcTag().toStdString(); }

std::string QtHost::UdcEmbedded() { return window_.UdcEmbedded().toStdString(); }

}  // namespace trelmox
