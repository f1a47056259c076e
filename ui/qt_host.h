// The engine's host inside the desktop program: status texts in the main panel's status line,
// the busy pictures, pending events let run so that Halt and the tabs stay usable, the dialog
// service for questions and messages, and the live option controls.
#ifndef TRELMOX_UI_QT_HOST_H_
#define TRELMOX_UI_QT_HOST_H_

#include "engine/host.h"

namespace trelmox {

class TFrmMain;

class QtHost final : public Host {
 public:
  explicit QtHost(TFrmMain& window) : window_(window) {}

  void ShowStatus(std::string_view text) override;
  void SetBusyPictures(bool firstVisible, bool secondVisible) override;
  void LetEventsRun() override;
  bool AskYesNo(std::string_view question) override;
  void ShowMessage(std::string_view text) override;
  bool HaltRequested() const override;
  void SetHaltRequested(bool on) override;
  bool FmvlChecked() override;
  std::string UdcTag() override;
  std::string UdcEmbedded() override;

 private:
  TFrmMain& window_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_QT_HOST_H_
