// What the fuzz targets share: a reader of the fuzzer's bytes, a host that can look at the run
// between its steps, an independent model of how a file splits into lines, and the check that
// stops a target with a message when an invariant does not hold.
#ifndef TRELMOX_FUZZ_FUZZ_SUPPORT_H_
#define TRELMOX_FUZZ_FUZZ_SUPPORT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/host.h"
#include "engine/run_context.h"

namespace trelmox::fuzz {

// An invariant failed: say which and abort, so libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "INVARIANT FAILED: %s %s\n", what, detail.c_str());
  std::abort();
}
#define FUZZ_CHECK(cond, ...)                                 \
  do {                                                        \
    if (!(cond)) ::trelmox::fuzz::Fail(#cond, ##__VA_ARGS__); \
  } while (0)

// Takes option bytes from the front of the fuzzer's input; the rest is file content.
class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// True for about one input in eight, decided by all of its bytes: a costly variant of an input
// (stretched to several windows) is then run for a few of its mutants only, so that it cannot
// take most of the fuzzer's time, yet the same input always runs the same way.
inline bool OneInEight(const std::uint8_t* data, std::size_t size) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return (h >> 29) == 0;
}

// Checks or clears the preference box of the caption, as a click on the option page does.
inline void SetBox(OptionSnapshot& options, const char* caption, bool on) {
  for (PreferenceBox& box : options.preferences)
    if (box.caption == caption) box.checked = on;
}

// The fuzzer's file bytes cut at a point the input chose: the new file before it, the old after.
inline std::pair<std::string, std::string> CutAt(const std::string& bytes, std::uint16_t split) {
  const std::size_t cut = bytes.empty() ? 0 : split % (bytes.size() + 1);
  return {bytes.substr(0, cut), bytes.substr(cut)};
}

// A host that answers No, never halts, and calls onStatus with every status text, so a target
// can inspect the line tables at a given step of the driver.
class FuzzHost final : public Host {
 public:
  void ShowStatus(std::string_view text) override {
    if (onStatus) onStatus(text);
  }
  void SetBusyPictures(bool, bool) override {}
  void LetEventsRun() override {}
  bool AskYesNo(std::string_view) override { return false; }
  void ShowMessage(std::string_view) override {}
  bool HaltRequested() const override { return halt; }
  void SetHaltRequested(bool on) override { halt = on; }
  bool FmvlChecked() override { return fmvl; }
  std::string UdcTag() override { return udcTag; }
  std::string UdcEmbedded() override { return udcEmbedded; }

  std::function<void(std::string_view)> onStatus;
  bool halt = false;
  bool fmvl = false;
  std::string udcTag = "#";
  std::string udcEmbedded = "No";
};

// One host and one run context for the whole fuzzing process, as the desktop program keeps one
// context from run to run: building the tables and buffers anew cost more than most inputs.
// Each input starts from a fresh run's options, inputs and report and a host in its first state;
// what the run itself resets is left to the run, so that reuse is tested too.
struct ReusedRun {
  FuzzHost host;
  RunContext ctx{host};
  const OptionSnapshot pristine = ctx.options;

  RunContext& Fresh(Env& env) {
    host.onStatus = nullptr;
    host.halt = false;
    host.fmvl = false;
    host.udcTag = "#";
    host.udcEmbedded = "No";
    ctx.env = &env;
    ctx.options = pristine;
    ctx.inputs = RunInputs{};
    ctx.MainReport.Clear();
    ctx.OldSideReport.Clear();
    return ctx;
  }
};

// Built on first use and never destroyed, so nothing runs after the fuzzer's own exit handlers.
inline ReusedRun& Reused() {
  static ReusedRun* run = new ReusedRun;
  return *run;
}

// The lines of a file as the reader must deliver them in its compare pass: ends at CR, LF or
// CR LF, an empty line as one blank, character 26 ends the text unless ieof, tabs as blanks,
// segments of at most 2048 characters. Written from the rules, not from the reader's code.
inline std::vector<std::string> ModelLines(std::string_view bytes, bool ieof) {
  std::vector<std::string> lines;
  lines.reserve(bytes.size() / 8 + 1);
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    // The plain characters of the line are taken in one piece; only the byte that stops them
    // (a line end, 26, a tab or the segment length) is looked at on its own.
    std::string line;
    for (;;) {
      std::size_t plain = i;
      const std::size_t room = i + (2048 - line.size());
      while (plain < n && plain < room) {
        const char c = bytes[plain];
        if (c == 13 || c == 10 || c == 26 || c == 9) break;
        ++plain;
      }
      line.append(bytes.substr(i, plain - i));
      i = plain;
      if (i >= n) break;
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (line.size() == 2048) break;
      if (c == 13) {
        ++i;
        if (i < n && bytes[i] == 10) ++i;
        if (line.empty()) line = " ";
        break;
      }
      if (c == 10) {
        ++i;
        if (line.empty()) line = " ";
        break;
      }
      if (c == 26 && !ieof) {
        if (line.empty()) return lines;
        break;
      }
      line.push_back(c == 9 ? ' ' : static_cast<char>(c));
      ++i;
      if (line.size() == 2048) break;
    }
    lines.push_back(std::move(line));  // a 26 that ended it is left unread and ends the input next time
  }
  return lines;
}

// The compare text and key of a line: blanks squeezed out, padded to an even length with a zero
// byte, a line without non-blanks giving one word of zeros; the key sums the 16-bit words.
struct ModelCompare {
  std::string text;  // CmpLen bytes (two zero bytes for an empty compare text, CmpLen 1)
  int cmpLen = 0;
  std::uint16_t key = 0;
};
inline ModelCompare ModelSqueeze(std::string_view columns) {
  ModelCompare m;
  for (char c : columns)
    if (c != ' ') m.text.push_back(c);
  std::size_t k = m.text.size();
  if (k == 0) {
    m.text.assign(2, '\0');
    m.cmpLen = 1;
  } else if (k % 2 == 1) {
    m.text.push_back('\0');
    m.cmpLen = static_cast<int>(k + 1);
  } else {
    m.cmpLen = static_cast<int>(k);
  }
  std::uint32_t sum = 0;
  for (int w = 0; w < (m.cmpLen + 1) / 2; ++w) {
    sum += static_cast<unsigned char>(m.text[2 * w]) |
           (static_cast<unsigned char>(m.text[2 * w + 1]) << 8);
  }
  m.key = static_cast<std::uint16_t>(sum & 0xFFFF);
  if (m.key == 0) m.key = 65535;
  if (m.cmpLen == 1) m.text.resize(1);
  return m;
}

}  // namespace trelmox::fuzz

#endif  // TRELMOX_FUZZ_FUZZ_SUPPORT_H_
