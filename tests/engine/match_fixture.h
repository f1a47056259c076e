// Fills the two line tables of a window directly, prepared as the reader prepares a plain line,
// so that the matcher and the moved-line pass can be tested without files.
#ifndef TRELMOX_TESTS_ENGINE_MATCH_FIXTURE_H_
#define TRELMOX_TESTS_ENGINE_MATCH_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/matcher.h"
#include "engine/run_context.h"
#include "tests/fake_host.h"

namespace trelmox {

// One line of a test window; a Dp line takes no part in the compare.
struct TestLine {
  std::string text;
  bool dp = false;
  TestLine() = default;
  TestLine(const char* t) : text(t) {}  // NOLINT: lines are written as plain literals
  TestLine(std::string t, bool isDp = false) : text(std::move(t)), dp(isDp) {}
};

inline TestLine Dp(const char* text) { return TestLine(text, true); }

// Blank squeezing and key as the reader computes them for a line without Dp code or Ccol.
inline void PrepareTestLine(LineTable& table, int k, const TestLine& line) {
  LineEntry& e = table[k];
  std::string text = line.text.empty() ? std::string(" ") : line.text;
  e.Len = static_cast<std::int16_t>(text.size());
  e.Text = table.AllocText(static_cast<int>(text.size()) + 4);
  std::memcpy(e.Text, text.data(), text.size());
  if (line.dp) {
    e.DpLine = 1;
    return;
  }
  int kept = 0;
  for (char c : text)
    if (c != ' ') e.Text[kept++] = c;
  if (kept == 0) {
    e.Text[0] = e.Text[1] = 0;
    e.CmpLen = 1;
  } else if (kept % 2 == 1) {
    e.Text[kept] = 0;
    e.CmpLen = static_cast<std::int16_t>(kept + 1);
  } else {
    e.CmpLen = static_cast<std::int16_t>(kept);
  }
  unsigned sum = 0;
  for (int w = 0; w < (e.CmpLen + 1) / 2; ++w) {
    const unsigned lo = static_cast<unsigned char>(e.Text[2 * w]);
    const unsigned hi = static_cast<unsigned char>(e.Text[2 * w + 1]);
    sum += lo | (hi << 8);
  }
  e.Key = static_cast<std::uint16_t>(sum & 0xFFFF);
  if (e.Key == 0) e.Key = 65535;
}

// Loads both windows with the end sentinels the reader builds.
inline void LoadWindows(RunContext& ctx, const std::vector<TestLine>& newLines,
                        const std::vector<TestLine>& oldLines) {
  ctx.newTable.Clear();
  ctx.oldTable.Clear();
  const int j = static_cast<int>(newLines.size());
  const int i = static_cast<int>(oldLines.size());
  for (int k = 0; k < j; ++k) PrepareTestLine(ctx.newTable, k + 1, newLines[k]);
  for (int k = 0; k < i; ++k) PrepareTestLine(ctx.oldTable, k + 1, oldLines[k]);
  ctx.newInput.WinCount = ctx.newInput.WinLast = j;
  ctx.oldInput.WinCount = ctx.oldInput.WinLast = i;
  ctx.pair.NewCount = j;
  ctx.pair.OldCount = i;
  for (auto [table, end, other] :
       {std::tuple{&ctx.newTable, j + 1, i + 1}, std::tuple{&ctx.oldTable, i + 1, j + 1}}) {
    LineEntry& e = (*table)[end];
    e.RunStart = e.EndMark = 1;
    e.Partner = static_cast<std::int16_t>(other);
  }
}

class MatchFixture : public ::testing::Test {
 protected:
  // Matches the two windows; by default the window is the pair's last, so it is never cut.
  void Match(const std::vector<TestLine>& newLines, const std::vector<TestLine>& oldLines,
             bool lastWindow = true) {
    LoadWindows(ctx, newLines, oldLines);
    ctx.pair.Finished = lastWindow ? 1 : 0;
    MatchWindow(ctx);
  }

  // Old partner of every new line of the window (0 when not Matched), from line 1 on.
  std::vector<int> Partners() const {
    std::vector<int> result;
    for (int n = 1; n <= ctx.newInput.WinCount; ++n)
      result.push_back(ctx.newTable[n].Matched ? ctx.newTable[n].Partner : 0);
    return result;
  }
  // Old partner of every new line marked Moved (0 otherwise).
  std::vector<int> MovedPartners() const {
    std::vector<int> result;
    for (int n = 1; n <= ctx.newInput.WinCount; ++n)
      result.push_back(ctx.newTable[n].Moved ? ctx.newTable[n].Partner : 0);
    return result;
  }
  std::vector<int> OldFlags(Switch LineEntry::*flag) const {
    std::vector<int> result;
    for (int o = 1; o <= ctx.oldInput.WinCount; ++o) result.push_back(ctx.oldTable[o].*flag);
    return result;
  }
  std::vector<int> NewFlags(Switch LineEntry::*flag) const {
    std::vector<int> result;
    for (int n = 1; n <= ctx.newInput.WinCount; ++n) result.push_back(ctx.newTable[n].*flag);
    return result;
  }

  FakeHost host;
  RunContext ctx{host};
};

// Lines numbered from a prefix: Lines("a", 3) gives a1 a2 a3.
inline std::vector<TestLine> Lines(const std::string& prefix, int count, int first = 1) {
  std::vector<TestLine> lines;
  for (int k = 0; k < count; ++k) lines.emplace_back(prefix + std::to_string(first + k));
  return lines;
}

inline std::vector<TestLine> Join(std::initializer_list<std::vector<TestLine>> parts) {
  std::vector<TestLine> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace trelmox

#endif  // TRELMOX_TESTS_ENGINE_MATCH_FIXTURE_H_
