// Fills the two line tables of a window directly and prepares them with the reader, so that
// the matcher and the moved-line pass can be tested without files.
#ifndef TRELMOX_TESTS_ENGINE_MATCH_FIXTURE_H_
#define TRELMOX_TESTS_ENGINE_MATCH_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/matcher.h"
#include "engine/reader.h"
#include "engine/run_context.h"
#include "tests/fake_host.h"
#include "tests/stage_calls.h"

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

// A line as the reader stores it before preparation.
inline void StoreTestLine(LineTable& table, int k, const TestLine& line) {
  LineEntry& e = table[k];
  const std::string text = line.text.empty() ? std::string(" ") : line.text;
  e.Len = static_cast<std::int16_t>(text.size());
  e.Text = table.AllocText(static_cast<int>(text.size()) + 4);
  std::memcpy(e.Text, text.data(), text.size());
}

// Loads both windows with the end sentinels the reader builds.
inline void LoadWindows(RunContext& ctx, const std::vector<TestLine>& newLines,
                        const std::vector<TestLine>& oldLines) {
  ctx.newTable.Clear();
  ctx.oldTable.Clear();
  const int j = static_cast<int>(newLines.size());
  const int i = static_cast<int>(oldLines.size());
  for (int k = 0; k < j; ++k) StoreTestLine(ctx.newTable, k + 1, newLines[k]);
  for (int k = 0; k < i; ++k) StoreTestLine(ctx.oldTable, k + 1, oldLines[k]);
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
  // Plain preparation (blank squeezing and keys); the lines a test marks as Dp lines are then
  // taken out of the compare as the Dp filter would.
  const std::shared_ptr<const RunConfig> saved = ctx.config;
  RunConfig& plain = EditConfig(ctx);
  plain.DpActive = plain.Ccol = plain.Icas = 0;
  PrepareWindowOf(ctx);
  ctx.config = saved;
  for (int k = 0; k < j; ++k) ctx.newTable[k + 1].DpLine = newLines[k].dp;
  for (int k = 0; k < i; ++k) ctx.oldTable[k + 1].DpLine = oldLines[k].dp;
}

class MatchFixture : public ::testing::Test {
 protected:
  // Matches the two windows; by default the window is the pair's last, so it is never cut.
  void Match(const std::vector<TestLine>& newLines, const std::vector<TestLine>& oldLines,
             bool lastWindow = true) {
    LoadWindows(ctx, newLines, oldLines);
    ctx.pair.Finished = lastWindow ? 1 : 0;
    MatchWindow(*ctx.config, ctx.pair, WindowOf(ctx), ctx.match, StageHost(ctx));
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
