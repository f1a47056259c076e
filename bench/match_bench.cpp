// Times the line matcher on full windows: two windows of 7999 lines with scattered edits (changed,
// inserted, deleted and moved lines), with and without the moved-line pass, and the shapes that
// make the moved-line pass work hardest (few texts drawn on each side, shuffled text whose lines
// half repeat), and short repeated groups whose ends differ, also apart by stretches of Dp lines.
// Prints the median of several rounds in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/matcher.h"
#include "engine/reader.h"
#include "engine/run_context.h"
#include "tests/fake_host.h"
#include "tests/stage_calls.h"

namespace trelmox {
namespace {

// Load also fills the entry after the last line, so with a full window the tables are indexed up
// to 8000.
constexpr int kWindowLines = 7999;
// An odd count, so the sorted times have one middle element: index 9 / 2 = 4, with four rounds on
// either side.
constexpr int kRounds = 9;

// One draw per line decides its kind: on average 1 in 20 is empty, 1 in 20 is a lone brace, and
// the rest carry their index k, which makes each of them unique. The generator is passed by
// reference and goes on to Edited, so the order of the calls in main decides what each text
// contains.
std::vector<std::string> BaseText(std::mt19937& rng) {
  std::vector<std::string> lines;
  for (int k = 0; k < kWindowLines; ++k) {
    switch (rng() % 20) {
      case 0:
        lines.emplace_back("");  // blank lines repeat throughout a real file
        break;
      case 1:
        lines.emplace_back("    }");
        break;
      default:
        lines.push_back("    value_" + std::to_string(k) + " = compute(" + std::to_string(k % 97) +
                        ");  // step " + std::to_string(k));
    }
  }
  return lines;
}

// Works on its own copy of the lines, so the caller's text stays available as the other side. Each
// of the 300 edits picks its place in the text as the earlier edits left it.
std::vector<std::string> Edited(std::mt19937& rng, std::vector<std::string> lines) {
  for (int e = 0; e < 300; ++e) {
    // The modulo needs a text that is not empty. An edit removes at most one line for good, since
    // a moved block is put back, so 300 edits cannot use up 7999 lines.
    const std::size_t at = rng() % lines.size();
    switch (rng() % 4) {
      case 0:
        lines[at] += " changed";
        break;
      case 1:
        lines.erase(lines.begin() + static_cast<long>(at));
        break;
      case 2:
        lines.insert(lines.begin() + static_cast<long>(at), "inserted " + std::to_string(e));
        break;
      default: {
        // A block has 1 to 8 lines, clipped at the end of the text: at index 7996 of 7999 lines at
        // most 3 are taken.
        const std::size_t length = std::min<std::size_t>(1 + rng() % 8, lines.size() - at);
        std::vector<std::string> block(lines.begin() + static_cast<long>(at),
                                       lines.begin() + static_cast<long>(at + length));
        lines.erase(lines.begin() + static_cast<long>(at),
                    lines.begin() + static_cast<long>(at + length));
        // Drawn after the erase, because the target is an index into the shortened text. The + 1
        // lets the block land behind the last line.
        const std::size_t to = rng() % (lines.size() + 1);
        lines.insert(lines.begin() + static_cast<long>(to), block.begin(), block.end());
      }
    }
  }
  // Insertions can outnumber deletions, so the text is cut back to one window. The minimum keeps
  // resize from padding a shorter text with empty lines.
  lines.resize(std::min<std::size_t>(lines.size(), kWindowLines));
  return lines;
}

// Table entries count from 1 while the vector counts from 0, so entry k takes lines[k - 1].
void Fill(LineTable& table, InputFile& input, const std::vector<std::string>& lines) {
  const int count = static_cast<int>(lines.size());
  for (int k = 1; k <= count; ++k) {
    // An empty line is stored as one blank, so Len is at least 1 for each entry loaded here.
    const std::string text = lines[k - 1].empty() ? std::string(" ") : lines[k - 1];
    LineEntry& e = table[k];
    e.Len = static_cast<std::int16_t>(text.size());
    e.Text = table.AllocText(e.Len + 4);
    std::memcpy(e.Text, text.data(), text.size());
  }
  input.WinCount = input.WinLast = count;
}

void Load(RunContext& ctx, const std::vector<std::string>& newLines,
          const std::vector<std::string>& oldLines) {
  ctx.newTable.Clear();
  ctx.oldTable.Clear();
  Fill(ctx.newTable, ctx.newInput, newLines);
  Fill(ctx.oldTable, ctx.oldInput, oldLines);
  const int j = ctx.newInput.WinCount, i = ctx.oldInput.WinCount;
  ctx.newTable[j + 1].RunStart = ctx.newTable[j + 1].EndMark = 1;
  ctx.newTable[j + 1].Partner = static_cast<std::int16_t>(i + 1);
  ctx.oldTable[i + 1].RunStart = ctx.oldTable[i + 1].EndMark = 1;
  ctx.oldTable[i + 1].Partner = static_cast<std::int16_t>(j + 1);
  ctx.pair.NewCount = j;
  ctx.pair.OldCount = i;
  PrepareWindowOf(ctx);
}

void Measure(const char* name, bool fmvl, bool lastWindow, const std::vector<std::string>& newLines,
             const std::vector<std::string>& oldLines, bool blankLinesOut = false) {
  FakeHost host;
  RunContext ctx(host);
  EditConfig(ctx).Fmvl = fmvl;
  if (blankLinesOut) {
    EditConfig(ctx).DpActive = 1;
    EditConfig(ctx).Dblk = 1;
  }
  ctx.pair.Finished = lastWindow;
  std::vector<double> times;
  int matched = 0, moved = 0, kept = 0;
  for (int round = 0; round < kRounds; ++round) {
    Load(ctx, newLines, oldLines);
    const auto start = std::chrono::steady_clock::now();
    MatchWindow(*ctx.config, ctx.pair, WindowOf(ctx), ctx.match, StageHost(ctx));
    const auto stop = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    matched = moved = 0;
    kept = ctx.newInput.WinCount;
    for (int n = 1; n <= ctx.newInput.WinCount; ++n) {
      matched += ctx.newTable[n].Matched;
      moved += ctx.newTable[n].Moved;
    }
  }
  std::sort(times.begin(), times.end());
  std::printf("%-34s %8.2f ms   (%d new lines kept, %d matched, %d moved)\n", name,
              times[times.size() / 2], kept, matched, moved);
}

}  // namespace
}  // namespace trelmox

int main() {
  using namespace trelmox;
  std::mt19937 rng(20261222);
  const std::vector<std::string> newLines = BaseText(rng);
  const std::vector<std::string> oldLines = Edited(rng, newLines);
  std::printf("MatchWindow on %zu new and %zu old lines, median of %d rounds\n", newLines.size(),
              oldLines.size(), kRounds);
  Measure("last window", false, true, newLines, oldLines);
  Measure("last window, Fmvl", true, true, newLines, oldLines);
  Measure("window with a successor (cut)", false, false, newLines, oldLines);
  Measure("identical windows", false, true, newLines, newLines);
  // Few distinct lines: long classes of equal lines, the hard case for the candidate scans.
  std::vector<std::string> repetitive;
  for (int k = 0; k < kWindowLines; ++k) repetitive.push_back(std::to_string(rng() % 30) + " x");
  const std::vector<std::string> repetitiveOld = Edited(rng, repetitive);
  Measure("30 distinct lines", false, true, repetitive, repetitiveOld);
  Measure("30 distinct lines, Fmvl", true, true, repetitive, repetitiveOld);
  // Log and table rows drawn from fifty texts, independently on each side: most lines move, in
  // short runs, over thousands of sweeps.
  std::vector<std::string> rows;
  for (int k = 0; k < 50; ++k)
    rows.push_back(k % 2 ? std::to_string(rng() % 100) + "," + std::to_string(rng() % 100) + ",blue"
                         : "INFO [worker-" + std::to_string(k) + "] GET /api/item/" +
                               std::to_string(rng() % 1000) + " status=200");
  std::vector<std::string> newRows, oldRows;
  for (int k = 0; k < kWindowLines; ++k) newRows.push_back(rows[rng() % rows.size()]);
  for (int k = 0; k < kWindowLines; ++k) oldRows.push_back(rows[rng() % rows.size()]);
  Measure("50 texts drawn on each side", false, true, newRows, oldRows);
  Measure("50 texts drawn on each side, Fmvl", true, true, newRows, oldRows);
  // Program text in a random order, half of its lines blank lines, braces and other repeats.
  const std::vector<std::string> common = {"",           "    }", "  });", "    return result;",
                                           "  } else {", "  /**", "   */", "    var index = -1;"};
  std::vector<std::string> program;
  for (int k = 0; k < kWindowLines; ++k)
    program.push_back(k % 2 ? "    statement_" + std::to_string(k) + "(value);"
                            : common[rng() % common.size()]);
  std::vector<std::string> shuffled = program;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  Measure("shuffled, half repeated", false, true, shuffled, program);
  Measure("shuffled, half repeated, Fmvl", true, true, shuffled, program);
  // Short groups of repeated lines whose last line differs on each side: each normal cycle
  // accepts one group and would scan the rest of the window again. Then the same groups apart
  // by stretches of Dp lines (blank lines, as every Dp code leaves out).
  std::vector<std::string> newGroups, oldGroups;
  for (int group = 0; static_cast<int>(newGroups.size()) + 4 <= kWindowLines; ++group) {
    for (const char* text : {"a;", "b;", "c;"}) {
      newGroups.emplace_back(text);
      oldGroups.emplace_back(text);
    }
    newGroups.push_back("new " + std::to_string(group));
    oldGroups.push_back("old " + std::to_string(group));
  }
  Measure("short groups ending otherwise", false, true, newGroups, oldGroups);
  Measure("short groups ending otherwise, Fmvl", true, true, newGroups, oldGroups);
  std::vector<std::string> newSpread, oldSpread;
  for (std::size_t k = 0; k < newGroups.size() && newSpread.size() + 24 <= kWindowLines; ++k) {
    newSpread.push_back(newGroups[k]);
    oldSpread.push_back(oldGroups[k]);
    if (k % 4 == 3) {
      newSpread.insert(newSpread.end(), 20, "");
      oldSpread.insert(oldSpread.end(), 20, "");
    }
  }
  Measure("short groups apart by Dp lines", false, true, newSpread, oldSpread, true);
  return 0;
}
