// The host of trelmox-cli.
#include "cli/cli_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace trelmox {
namespace {

volatile std::sig_atomic_t gHaltRequested = 0;
// The signal that asked for the halt; 0 when none did.
volatile std::sig_atomic_t gHaltSignal = 0;

// The temporary report files a hard interrupt removes; the handler reads a path only while its
// slot is marked in use.
constexpr int kRemovalSlots = 8;
char gRemovalPaths[kRemovalSlots][PATH_MAX];
volatile std::sig_atomic_t gRemovalInUse[kRemovalSlots];

// The signals that ask the run to stop: Ctrl-C, kill's default and the terminal going away.
constexpr int kHaltSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveTemporaryFiles() {
  for (int i = 0; i < kRemovalSlots; ++i)
    if (gRemovalInUse[i] != 0) ::unlink(gRemovalPaths[i]);
}

void OnInterrupt(int signalNumber) {
  // The run polls the flag only at its progress steps; a second signal must not wait for one.
  if (gHaltRequested != 0) {
    RemoveTemporaryFiles();
    ::_exit(128 + signalNumber);
  }
  gHaltSignal = signalNumber;
  gHaltRequested = 1;
}

// The reader of standard output went away (trelmox-cli | head): the program ends as it would
// without the handler, but leaves no temporary file behind.
void OnBrokenPipe(int signalNumber) {
  RemoveTemporaryFiles();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signalNumber, &fallback, nullptr);
  // Delivered once the handler returns, as the signal is blocked inside it.
  ::raise(signalNumber);
}

}  // namespace

int RemoveOnHardInterrupt(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kRemovalSlots; ++i) {
    if (gRemovalInUse[i] != 0) continue;
    std::memcpy(gRemovalPaths[i], path.c_str(), path.size() + 1);
    gRemovalInUse[i] = 1;
    return i;
  }
  return -1;
}

void ForgetHardInterruptRemoval(int slot) {
  if (slot >= 0 && slot < kRemovalSlots) gRemovalInUse[slot] = 0;
}

// A CR LF pair is consumed together, so "a\r\nb" gives "a b" with a single blank.
std::string OneLine(std::string_view text) {
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += text[i];
    }
  }
  return line;
}

// Keeps a reference to the options, so the caller's snapshot must outlive the host.
CliHost::CliHost(const OptionSnapshot& options, bool quiet)
    : options_(options), progress_(!quiet && ::isatty(STDERR_FILENO)) {
  struct winsize size {};
  // One column stays free: a terminal of 80 columns gives lines of at most 79.
  if (progress_ && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
    columns_ = size.ws_col - 1;
}

CliHost::~CliHost() { EndProgress(); }

void CliHost::InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // One handler at a time: a second signal during the first must see its flag set.
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kHaltSignals) sigaddset(&action.sa_mask, signalNumber);
  for (int signalNumber : kHaltSignals) {
    // A signal the program was started ignoring (nohup, a background job of a plain shell)
    // stays ignored.
    struct sigaction before {};
    if (::sigaction(signalNumber, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signalNumber, &action, nullptr);
  }
  struct sigaction before {};
  if (::sigaction(SIGPIPE, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
    struct sigaction brokenPipe {};
    brokenPipe.sa_handler = OnBrokenPipe;
    sigemptyset(&brokenPipe.sa_mask);
    ::sigaction(SIGPIPE, &brokenPipe, nullptr);
  }
}

int CliHost::HaltSignal() { return gHaltSignal; }

void CliHost::ShowStatus(std::string_view text) {
  if (!progress_) return;
  std::string line = OneLine(text);
  // A line that wrapped could not be overwritten by the next one.
  if (columns_ > 0 && line.size() > columns_) line.resize(columns_);
  // Taken before the padding. If "abc" follows "abcdef", three blanks wipe the rest and the
  // remembered width becomes 3.
  const std::size_t width = line.size();
  if (line.size() < shownWidth_) line.append(shownWidth_ - line.size(), ' ');
  shownWidth_ = width;
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
}

// Resetting the width makes a repeated call do nothing, so callers and the destructor need not
// coordinate.
void CliHost::EndProgress() {
  if (progress_ && shownWidth_ > 0) {
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownWidth_), "");
    std::fflush(stderr);
  }
  shownWidth_ = 0;
}

bool CliHost::AskYesNo(std::string_view question) {
  EndProgress();
  std::fprintf(stderr, "%s [answered No]\n", OneLine(question).c_str());
  return false;
}

void CliHost::ShowMessage(std::string_view text) {
  EndProgress();
  std::fprintf(stderr, "%s\n", OneLine(text).c_str());
}

bool CliHost::HaltRequested() const { return gHaltRequested != 0; }

// Clearing the flag also makes the next Ctrl-C count as a first one again.
void CliHost::SetHaltRequested(bool on) { gHaltRequested = on ? 1 : 0; }

}  // namespace trelmox
