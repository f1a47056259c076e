// The host of trelmox-cli.
#include "cli/cli_host.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace trelmox {
namespace {

volatile std::sig_atomic_t gHaltRequested = 0;

void OnInterrupt(int) { gHaltRequested = 1; }

}  // namespace

CliHost::CliHost(const OptionSnapshot& options, bool quiet)
    : options_(options), progress_(!quiet && ::isatty(STDERR_FILENO)) {}

CliHost::~CliHost() { EndProgress(); }

void CliHost::InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

void CliHost::ShowStatus(std::string_view text) {
  if (!progress_) return;
  std::string line(text);
  if (line.size() < shownWidth_) line.append(shownWidth_ - line.size(), ' ');
  shownWidth_ = text.size();
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
}

void CliHost::EndProgress() {
  if (progress_ && shownWidth_ > 0) {
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownWidth_), "");
    std::fflush(stderr);
  }
  shownWidth_ = 0;
}

bool CliHost::AskYesNo(std::string_view question) {
  EndProgress();
  std::fprintf(stderr, "%.*s [answered No]\n", static_cast<int>(question.size()), question.data());
  return false;
}

void CliHost::ShowMessage(std::string_view text) {
  EndProgress();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

bool CliHost::HaltRequested() const { return gHaltRequested != 0; }

void CliHost::SetHaltRequested(bool on) { gHaltRequested = on ? 1 : 0; }

}  // namespace trelmox
