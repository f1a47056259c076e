// The engine's host inside the desktop program: status texts in the main panel's status line,
// the busy pictures, pending events let run so that Halt and the tabs stay usable, the dialog
// service for questions and messages, and the live option controls.
//
// A run calls the host at every progress step, thousands of times a second. While a run is in
// progress the host keeps the latest status text and busy state and hands them to the window,
// and lets events run, at most once per repaint interval; a question or a message first shows
// what is pending, so the user always sees the texts in the run's order.
#ifndef TRELMOX_UI_QT_HOST_H_
#define TRELMOX_UI_QT_HOST_H_

#include <chrono>
#include <string>

#include "engine/host.h"

namespace trelmox {

class TFrmMain;

class QtHost final : public Host {
 public:
  // How often a run repaints the window and lets its events run: often enough that the status
  // line reads as live and Halt is answered at once, rare enough that painting costs the run
  // a few per cent at most.
  static constexpr std::chrono::milliseconds kRepaintInterval{30};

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

  // Hands the pending status text and busy state to the window now.
  void Flush();

 private:
  using Clock = std::chrono::steady_clock;
  bool Deferring() const;

  TFrmMain& window_;
  std::string pendingStatus_;
  bool statusPending_ = false;
  bool busyFirst_ = false, busySecond_ = false;    // as the run last set them
  bool shownFirst_ = false, shownSecond_ = false;  // as the window shows them
  bool busyMoved_ = false;
  Clock::time_point lastEvents_{};
};

}  // namespace trelmox

#endif  // TRELMOX_UI_QT_HOST_H_
