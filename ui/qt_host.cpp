// The Qt host of the compare run.
#include "ui/qt_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include "ui/dialog_service.h"
#include "ui/frm_main.h"
#include "ui/report_text.h"

namespace trelmox {

// Carries the compare run's calls over to the main window: texts go out decoded to the status line
// or the dialog service, option values are read from the controls at the moment of the call. The
// host keeps nothing but a reference, so the window must outlive it.
void QtHost::ShowStatus(std::string_view text) {
  window_.MnCurrStatus->setText(DecodeReportBytes(text));
}

void QtHost::SetBusyPictures(bool firstVisible, bool secondVisible) {
  window_.SetBusy(firstVisible, secondVisible);
}

// Handlers run inside this call, so window state such as HaltRequested may differ once it returns.
void QtHost::LetEventsRun() { QCoreApplication::processEvents(); }

bool QtHost::AskYesNo(std::string_view question) {
  return window_.dialogs_.AskYesNo(&window_, MessageBoxText(question));
}

void QtHost::ShowMessage(std::string_view text) {
  window_.dialogs_.ShowMessage(&window_, MessageBoxText(text));
}

bool QtHost::HaltRequested() const { return window_.HaltRequested; }

void QtHost::SetHaltRequested(bool on) { window_.HaltRequested = on; }

bool QtHost::FmvlChecked() { return window_.PrCkFmvl->isChecked(); }

std::string QtHost::UdcTag() { return window_.DpEdUdc->text().toStdString(); }

std::string QtHost::UdcEmbedded() { return window_.DpCbUdcYN->currentText().toStdString(); }

}  // namespace trelmox
