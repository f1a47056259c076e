// The host of trelmox-cli: status texts on one self-overwriting line of standard error (only on a
// terminal), questions printed and answered No, Ctrl-C, SIGTERM and SIGHUP as the halt request.
#ifndef TRELMOX_CLI_CLI_HOST_H_
#define TRELMOX_CLI_CLI_HOST_H_

#include <string>
#include <string_view>

#include "engine/host.h"
#include "engine/options.h"

namespace trelmox {

class CliHost final : public Host {
 public:
  CliHost(const OptionSnapshot& options, bool quiet);
  ~CliHost() override;

  void ShowStatus(std::string_view text) override;
  bool WantsStatus() const override { return progress_; }
  void SetBusyPictures(bool, bool) override {}
  void LetEventsRun() override {}
  bool AskYesNo(std::string_view question) override;
  void ShowMessage(std::string_view text) override;
  bool HaltRequested() const override;
  void SetHaltRequested(bool on) override;
  bool FmvlChecked() override { return options_.fmvlLive; }
  std::string UdcTag() override { return options_.udcTag; }
  std::string UdcEmbedded() override { return options_.udcEmbedded; }

  // Ends the self-overwriting progress line so that what follows starts on a line of its own.
  void EndProgress();
  // Makes the first Ctrl-C, SIGTERM or SIGHUP set the halt request instead of ending the
  // program; a second one ends it at once with status 128 + its number (130 for Ctrl-C), after
  // removing the temporary report files. A broken pipe on standard output still ends the
  // program, without leaving them.
  static void InstallInterruptHandler();
  // The signal that set the halt request, or 0.
  static int HaltSignal();

 private:
  const OptionSnapshot& options_;
  bool progress_;
  std::size_t shownWidth_ = 0;
  std::size_t columns_ = 0;  // room on the terminal's line; 0 when unknown
};

// A file to remove when a second halt signal ends the program at once (a report's temporary file):
// gives the slot to forget it by, or -1 when no slot is free or the path is too long.
int RemoveOnHardInterrupt(const std::string& path);
// REQUIRES: slot is -1 or was given by RemoveOnHardInterrupt.
void ForgetHardInterruptRemoval(int slot);

// A message of the system on one line: each line break (CR LF or a lone CR or LF) becomes one
// blank.
std::string OneLine(std::string_view text);

}  // namespace trelmox

#endif  // TRELMOX_CLI_CLI_HOST_H_
