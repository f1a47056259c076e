// A host for tests: records every call and gives scripted answers, so that a test can see what
// the run showed and asked without any window.
#ifndef TRELMOX_TESTS_FAKE_HOST_H_
#define TRELMOX_TESTS_FAKE_HOST_H_

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/host.h"

namespace trelmox {

class FakeHost final : public Host {
 public:
  void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
  void SetBusyPictures(bool first, bool second) override {
    busyStates.push_back((first ? 1 : 0) | (second ? 2 : 0));
  }
  void LetEventsRun() override {
    ++eventRuns;
    if (onEvents) onEvents(*this);
  }
  bool AskYesNo(std::string_view question) override {
    questions.emplace_back(question);
    if (answers.empty()) return false;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  bool HaltRequested() const override { return halt; }
  void SetHaltRequested(bool on) override { halt = on; }
  bool FmvlChecked() override { return fmvl; }
  std::string UdcTag() override { return udcTag; }
  std::string UdcEmbedded() override { return udcEmbedded; }

  std::vector<std::string> statuses;
  std::vector<int> busyStates;  // bit 0 first picture visible, bit 1 second
  int eventRuns = 0;
  std::function<void(FakeHost&)> onEvents;  // e.g. press Halt after the n-th event run
  std::vector<std::string> questions;
  std::deque<bool> answers;  // Yes is true; No once they run out
  std::vector<std::string> messages;
  bool halt = false;
  bool fmvl = false;
  std::string udcTag = "#";
  std::string udcEmbedded = "No";
};

}  // namespace trelmox

#endif  // TRELMOX_TESTS_FAKE_HOST_H_
