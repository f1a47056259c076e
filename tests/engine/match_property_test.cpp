// Rules every matching result keeps, checked on many seeded random window pairs: pairs never
// cross, links are symmetric, partners are equal lines, moved lines are apart from matched ones,
// the result is reproducible, a cut window ends with valid end sentinels, and the result is the
// one the plain matcher gives, also on the shapes that make the fast paths work hardest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/matcher.h"
#include "tests/engine/match_fixture.h"
#include "tests/engine/reference_match.h"
#include "tests/read_all.h"

namespace trelmox {
namespace {

struct Scenario {
  std::vector<TestLine> newLines, oldLines;
  bool dpActive = false, fmvl = false, lastWindow = true;
  // Lines shorter than the first compare column are Dp lines with no Dp code in force.
  bool ccol = false;
};

// Lines from a small alphabet, so that duplicates, crossings and moves are common; some texts
// differ only in blanks, and two share their key while one is the front of the other.
std::string RandomText(std::mt19937& rng, int alphabet) {
  const int pick = static_cast<int>(rng() % static_cast<unsigned>(alphabet + 3));
  if (pick == alphabet) return "abcd";
  // Added as 16-bit words, low byte first, VU, UU and UU make 0x5556 + 0x5555 + 0x5555 = 0x10000,
  // which a 16-bit key drops. The key therefore equals that of abcd, and only the length, 10
  // against 4, separates them.
  if (pick == alphabet + 1) return "abcdVUUUUU";
  if (pick == alphabet + 2) return rng() % 2 ? "" : "   ";
  std::string text = "t" + std::to_string(pick);
  // The position runs from 1 to the text's size, so t1 becomes "t 1" or "t1 "; blank squeezing
  // makes both equal to t1 again.
  if (rng() % 4 == 0) text.insert(1 + rng() % text.size(), " ");
  return text;
}

std::vector<TestLine> RandomLines(std::mt19937& rng, int count, int alphabet, bool dp) {
  std::vector<TestLine> lines;
  for (int k = 0; k < count; ++k) {
    const bool isDp = dp && rng() % 8 == 0;
    lines.emplace_back(RandomText(rng, alphabet), isDp);
  }
  return lines;
}

// An edited copy: the old window is the new one with lines changed, dropped, added and blocks
// moved, so that long runs exist next to the noise.
std::vector<TestLine> Edit(std::mt19937& rng, std::vector<TestLine> lines, int alphabet, bool dp) {
  // 40 lines get 3 edits and 7999 lines get 400, so long unchanged stretches remain.
  const int edits = 1 + static_cast<int>(lines.size() / 20);
  for (int e = 0; e < edits && !lines.empty(); ++e) {
    const std::size_t at = rng() % lines.size();
    switch (rng() % 4) {
      case 0:
        lines[at] = TestLine(RandomText(rng, alphabet), dp && rng() % 8 == 0);
        break;
      case 1:
        lines.erase(lines.begin() + static_cast<long>(at));
        break;
      case 2:
        lines.insert(lines.begin() + static_cast<long>(at), TestLine(RandomText(rng, alphabet)));
        break;
      default: {
        const std::size_t length = std::min<std::size_t>(1 + rng() % 6, lines.size() - at);
        std::vector<TestLine> block(lines.begin() + static_cast<long>(at),
                                    lines.begin() + static_cast<long>(at + length));
        lines.erase(lines.begin() + static_cast<long>(at),
                    lines.begin() + static_cast<long>(at + length));
        // The position is drawn after the erase, on the shortened vector; the + 1 lets the block
        // land behind the last line.
        const std::size_t to = lines.empty() ? 0 : rng() % (lines.size() + 1);
        lines.insert(lines.begin() + static_cast<long>(to), block.begin(), block.end());
      }
    }
  }
  return lines;
}

Scenario RandomScenario(std::mt19937& rng, int minLines, int maxLines, int alphabet) {
  Scenario s;
  s.dpActive = rng() % 3 == 0;
  s.fmvl = rng() % 2 == 0;
  s.lastWindow = rng() % 2 == 0;
  const int count =
      minLines + static_cast<int>(rng() % static_cast<unsigned>(maxLines - minLines + 1));
  s.newLines = RandomLines(rng, count, alphabet, s.dpActive);
  if (rng() % 5 == 0)
    s.oldLines = RandomLines(rng, static_cast<int>(rng() % (maxLines + 1)), alphabet, s.dpActive);
  else
    s.oldLines = Edit(rng, s.newLines, alphabet, s.dpActive);
  if (s.oldLines.size() > 7999) s.oldLines.resize(7999);
  return s;
}

bool SameCompareText(const LineEntry& a, const LineEntry& b) {
  // Equal keys do not prove equal texts, and the lengths must agree before memcmp may read CmpLen
  // bytes from both.
  return a.Key == b.Key && a.CmpLen == b.CmpLen &&
         std::memcmp(a.Text, b.Text, static_cast<std::size_t>(a.CmpLen)) == 0;
}

class MatchPropertyTest : public MatchFixture {
 protected:
  void Run(const Scenario& s) {
    EditConfig(ctx).DpActive = s.dpActive;
    EditConfig(ctx).Ccol = s.ccol;
    EditConfig(ctx).Fmvl = s.fmvl;
    Match(s.newLines, s.oldLines, s.lastWindow);
  }

  // The plain matcher's result on the same prepared windows, in the form of Outcome.
  std::vector<int> ReferenceOutcome(const Scenario& s) {
    EditConfig(ctx).DpActive = s.dpActive;
    EditConfig(ctx).Ccol = s.ccol;
    EditConfig(ctx).Fmvl = s.fmvl;
    LoadWindows(ctx, s.newLines, s.oldLines);
    reference::PlainWindow window;
    window.stepOverDp = s.dpActive || s.ccol;
    window.fmvl = s.fmvl;
    window.lastWindow = s.lastWindow;
    for (auto [table, count, lines] :
         {std::tuple{&ctx.newTable, ctx.newInput.WinCount, &window.newLines},
          std::tuple{&ctx.oldTable, ctx.oldInput.WinCount, &window.oldLines}}) {
      for (int k = 1; k <= count; ++k) {
        const LineEntry& e = (*table)[k];
        lines->push_back({std::string(e.Text, static_cast<std::size_t>(e.CmpLen)), e.DpLine != 0});
      }
    }
    const reference::PlainResult plain = reference::MatchPlainly(window);
    std::vector<int> out{static_cast<int>(plain.newLines.size()) - 1,
                         static_cast<int>(plain.oldLines.size()) - 1};
    for (const auto* side : {&plain.newLines, &plain.oldLines}) {
      for (const reference::PlainLineResult& e : *side) {
        out.push_back(e.matched | e.noPartner << 1 | e.moved << 2 | e.runStart << 3);
        out.push_back(e.matched || e.moved ? e.partner : -1);
      }
    }
    return out;
  }

  // Everything the listing reads from a matched window.
  std::vector<int> Outcome() const {
    std::vector<int> out{ctx.newInput.WinCount, ctx.oldInput.WinCount};
    for (const LineTable* table : {&ctx.newTable, &ctx.oldTable}) {
      const int count = table == &ctx.newTable ? ctx.newInput.WinCount : ctx.oldInput.WinCount;
      for (int k = 1; k <= count + 1; ++k) {
        const LineEntry& e = (*table)[k];
        // One bit per switch: a matched line that starts a run gives 1 + 8 = 9.
        out.push_back(e.Matched | e.NoPartner << 1 | e.Moved << 2 | e.RunStart << 3);
        // Partner of an unpaired line can hold leftovers, as the moved-line pass chains old lines
        // through it, so -1 is recorded instead.
        out.push_back(e.Matched || e.Moved ? e.Partner : -1);
      }
    }
    return out;
  }

  void CheckRules(const Scenario& s) {
    const int newCount = ctx.newInput.WinCount, oldCount = ctx.oldInput.WinCount;
    ASSERT_LE(newCount, static_cast<int>(s.newLines.size()));
    ASSERT_LE(oldCount, static_cast<int>(s.oldLines.size()));
    // Old partners of matched lines must grow strictly, which rules out both crossings and an old
    // line used twice: 2, 4, 3 and 2, 4, 4 both fail at the third.
    int lastOld = 0;
    for (int n = 1; n <= newCount; ++n) {
      const LineEntry& a = ctx.newTable[n];
      if (a.DpLine) {
        EXPECT_FALSE(a.Matched || a.Moved) << "Dp line " << n;
        continue;
      }
      if (!a.Matched && !a.Moved) continue;
      // These are ASSERTs because Partner is used as an index right after.
      ASSERT_GE(a.Partner, 1) << n;
      ASSERT_LE(a.Partner, oldCount) << n;
      const LineEntry& b = ctx.oldTable[a.Partner];
      EXPECT_EQ(b.Partner, n) << "partner link of new " << n;
      EXPECT_TRUE(SameCompareText(a, b)) << "pair " << n << "-" << a.Partner;
      EXPECT_FALSE(b.DpLine);
      if (a.Matched) {
        EXPECT_TRUE(b.Matched);
        EXPECT_FALSE(a.Moved || b.Moved) << n;
        EXPECT_GT(a.Partner, lastOld) << "pairs cross at new " << n;
        lastOld = a.Partner;
      } else {
        EXPECT_TRUE(s.fmvl);
        EXPECT_TRUE(b.Moved);
        EXPECT_TRUE(a.NoPartner) << "moved new " << n;
      }
    }
    // The way back finds old lines that are flagged although no new line points to them, which the
    // first loop cannot see.
    for (int o = 1; o <= oldCount; ++o) {
      const LineEntry& b = ctx.oldTable[o];
      if (!b.Matched && !b.Moved) continue;
      ASSERT_GE(b.Partner, 1);
      ASSERT_LE(b.Partner, newCount);
      const LineEntry& a = ctx.newTable[b.Partner];
      EXPECT_EQ(a.Partner, o) << "partner link of old " << o;
      EXPECT_EQ(a.Matched, b.Matched) << o;
      EXPECT_EQ(a.Moved, b.Moved) << o;
    }
    // After a cut this entry may have held an ordinary line, so its flags and key must have been
    // cleared.
    for (auto [table, end, other] : {std::tuple{&ctx.newTable, newCount + 1, oldCount + 1},
                                     std::tuple{&ctx.oldTable, oldCount + 1, newCount + 1}}) {
      const LineEntry& e = (*table)[end];
      EXPECT_TRUE(e.RunStart && e.EndMark);
      EXPECT_FALSE(e.Matched || e.NoPartner || e.DpLine || e.Moved);
      EXPECT_EQ(e.Partner, other);
      EXPECT_EQ(e.Key, 0);
    }
    EXPECT_EQ(ctx.newInput.WinLast, newCount);
    EXPECT_EQ(ctx.oldInput.WinLast, oldCount);
    if (s.lastWindow) {
      EXPECT_EQ(newCount, static_cast<int>(s.newLines.size()));
      EXPECT_EQ(oldCount, static_cast<int>(s.oldLines.size()));
    }
  }

  // Matched twice: as a run matches it, and with the block names built at once, so that the
  // shortcuts they carry meet the small windows' edge cases too; the second run also shows that
  // the same input gives the same result.
  void CheckScenario(const Scenario& s) {
    const std::vector<int> expected = ReferenceOutcome(s);
    Run(s);
    CheckRules(s);
    EXPECT_TRUE(Outcome() == expected) << "differs from the plain matcher";
    ctx.match.ladderAtOnce = true;
    Run(s);
    ctx.match.ladderAtOnce = false;
    CheckRules(s);
    EXPECT_TRUE(Outcome() == expected) << "differs from the plain matcher, block names at once";
  }
};

TEST_F(MatchPropertyTest, SmallWindowsWithSmallAlphabets) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int alphabet = 2 + static_cast<int>(seed % 7);
    CheckScenario(RandomScenario(rng, 0, seed % 4 == 0 ? 300 : 40, alphabet));
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

// Windows on either side of the size that has a long-run cycle, from two or three texts, so that
// the cycle's threshold, its bridged gaps (with more than one pattern that fits) and the cut of
// the window all decide the result.
TEST_F(MatchPropertyTest, WindowsNearTheLongRunSize) {
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    CheckScenario(RandomScenario(rng, 14, 24, 2 + static_cast<int>(seed % 2)));
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

// A few texts on each side, drawn independently, Fmvl on: classes of a hundred or two free
// members whose short runs tie, end at taken lines and reach back to either side's first lines.
TEST_F(MatchPropertyTest, FewTextsDrawnOnEachSideWithFmvl) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Scenario s;
    s.fmvl = true;
    s.dpActive = seed % 3 == 0;
    s.lastWindow = seed % 4 != 0;
    const int alphabet = 1 + static_cast<int>(seed % 3);
    s.newLines = RandomLines(rng, 600 + static_cast<int>(rng() % 400), alphabet, s.dpActive);
    s.oldLines = RandomLines(rng, 600 + static_cast<int>(rng() % 400), alphabet, s.dpActive);
    CheckScenario(s);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

TEST_F(MatchPropertyTest, FullWindowsWithScatteredEdits) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Scenario s;
    s.dpActive = seed == 2;
    s.fmvl = seed != 3;
    s.lastWindow = seed == 1;
    for (int k = 0; k < 7999; ++k)
      s.newLines.emplace_back(rng() % 50 == 0 ? RandomText(rng, 20) : "line " + std::to_string(k),
                              s.dpActive && rng() % 40 == 0);
    s.oldLines = Edit(rng, s.newLines, 20, s.dpActive);
    // Insertions may have grown the copy past the 7999 lines a window holds.
    if (s.oldLines.size() > 7999) s.oldLines.resize(7999);
    CheckScenario(s);
  }
}

// Shapes that once made the matching passes crawl: every line moved, real code shuffled and
// edited, a few texts everywhere, one long text repeated (as a huge line cut into segments
// gives), short repeated groups with changed ends, long runs and turns of a few lines, the same
// with Dp lines and with a window that is cut.
TEST_F(MatchPropertyTest, AdversarialShapesGiveThePlainResult) {
  std::mt19937 rng(11);
  const std::string longText(300, 'q');
  auto repeated = [](const std::string& text, int count) {
    return std::vector<TestLine>(static_cast<std::size_t>(count), TestLine(text));
  };
  struct Case {
    const char* name;
    Scenario s;
  };
  std::vector<Case> cases;
  {
    Scenario s;
    s.newLines = Lines("shuffled line ", 3000);
    s.oldLines = s.newLines;
    std::shuffle(s.oldLines.begin(), s.oldLines.end(), rng);
    s.fmvl = true;
    cases.push_back({"shuffled, Fmvl", s});
    s.fmvl = false;
    s.lastWindow = false;
    cases.push_back({"shuffled, cut window", s});
  }
  {
    // Real code repeats its braces, blank lines and idioms everywhere.
    Scenario s;
    for (const char* file : {"/report/listing.cpp", "/engine/reader.cpp"}) {
      std::istringstream text(ReadAll(std::string(TRELMOX_SOURCE_DIR) + file));
      for (std::string line; std::getline(text, line);) s.newLines.emplace_back(line);
    }
    ASSERT_GT(s.newLines.size(), 1000u);
    s.oldLines = s.newLines;
    std::shuffle(s.oldLines.begin(), s.oldLines.end(), rng);
    s.fmvl = true;
    cases.push_back({"real code shuffled, Fmvl", s});
    s.oldLines = Edit(rng, s.newLines, 6, false);
    cases.push_back({"real code edited, Fmvl", s});
    s.lastWindow = false;
    s.fmvl = false;
    cases.push_back({"real code edited, cut window", s});
  }
  // Classes of hundreds of free members on both sides, whose runs are short and tie often;
  // with Dp lines (also on line 1, or right after it, where no run reaches back to) and a cut.
  for (int alphabet : {1, 2, 3, 4, 8, 16}) {
    Scenario s;
    const int count = alphabet < 8 ? 1200 : 150 * alphabet;
    s.newLines = RandomLines(rng, count, alphabet, false);
    s.oldLines = RandomLines(rng, count, alphabet, false);
    s.fmvl = true;
    cases.push_back({"few distinct texts, Fmvl", s});
    s.dpActive = true;
    for (auto* side : {&s.newLines, &s.oldLines})
      for (TestLine& line : *side) line.dp = rng() % 9 == 0;
    s.newLines[0].dp = alphabet % 2 == 0;
    s.oldLines[0].dp = alphabet % 3 == 0;
    s.newLines[1].dp = !s.newLines[0].dp;
    s.lastWindow = false;
    cases.push_back({"few distinct texts, Dp lines, cut window, Fmvl", s});
    s.dpActive = false;
    s.ccol = true;
    s.lastWindow = true;
    cases.push_back({"few distinct texts, short lines under Ccol, Fmvl", s});
  }
  // Log and table rows drawn from fifty texts, independently on each side: most lines end up
  // moved, in short runs, many sweeps long.
  {
    std::vector<std::string> texts;
    for (int k = 0; k < 50; ++k)
      texts.push_back(k % 2 ? "row," + std::to_string(k * 37 % 101) + ",blue"
                            : "INFO worker-" + std::to_string(k) + " GET /item status=200");
    auto draw = [&rng, &texts](int count) {
      std::vector<TestLine> lines;
      for (int k = 0; k < count; ++k) lines.emplace_back(texts[rng() % texts.size()]);
      return lines;
    };
    Scenario s;
    s.newLines = draw(1500);
    s.oldLines = draw(1500);
    s.fmvl = true;
    cases.push_back({"fifty texts drawn on each side, Fmvl", s});
    s.dpActive = true;
    for (auto* side : {&s.newLines, &s.oldLines})
      for (TestLine& line : *side) line.dp = rng() % 11 == 0;
    cases.push_back({"fifty texts drawn on each side, Dp lines, Fmvl", s});
  }
  // Program text shuffled: half of the lines are blank lines, braces and other texts that repeat.
  {
    Scenario s;
    const std::vector<std::string> common = {"", "}", "});", "return result;", "} else {", "/**"};
    for (int k = 0; k < 1500; ++k)
      s.oldLines.emplace_back(k % 2 ? "statement " + std::to_string(k)
                                    : common[rng() % common.size()]);
    s.newLines = s.oldLines;
    std::shuffle(s.newLines.begin(), s.newLines.end(), rng);
    s.fmvl = true;
    cases.push_back({"shuffled, half of the lines repeated, Fmvl", s});
  }
  {
    Scenario s;
    s.newLines = repeated(longText, 2500);
    s.oldLines = Join({repeated(longText, 2500), {"the end"}});
    cases.push_back({"one long text repeated, old ends otherwise", s});
    s.newLines.push_back(TestLine(std::string(200, 'q')));
    s.fmvl = true;
    cases.push_back({"one long text repeated, both end with a shorter one, Fmvl", s});
    s.lastWindow = false;
    s.fmvl = false;
    cases.push_back({"one long text repeated, cut window", s});
  }
  // Short groups of repeated lines whose last line mostly differs on each side: every normal
  // cycle accepts one group and scans the rest of the region again, trying every candidate of
  // every line. The groups vary in length and text, so that the runs tried differ in length
  // and reach; long stretches of Dp lines (or a window that is almost all Dp lines) lie between.
  for (int dpStretch : {0, 40, 900}) {
    Scenario s;
    const std::vector<std::string> common = {"a;", "b;", "c;", "d;"};
    int group = 0;
    auto stretch = [&](int length) {
      for (int k = 0; k < length; ++k) {
        s.newLines.emplace_back(" note " + std::to_string(k), true);
        s.oldLines.emplace_back(" note " + std::to_string(k), true);
      }
    };
    while (s.newLines.size() < 1400) {
      const int length = 2 + static_cast<int>(rng() % 4);
      for (int k = 0; k < length; ++k) {
        const std::string& text = common[(k + (rng() % 5 == 0 ? 1 : 0)) % common.size()];
        s.newLines.emplace_back(text);
        s.oldLines.emplace_back(text);
      }
      const bool same = rng() % 6 == 0;
      s.newLines.emplace_back((same ? "end " : "new ") + std::to_string(group));
      s.oldLines.emplace_back((same ? "end " : "old ") + std::to_string(group));
      ++group;
      if (dpStretch == 900 && group == 3) stretch(dpStretch);
      if (dpStretch == 40) stretch(static_cast<int>(rng() % dpStretch));
    }
    s.dpActive = dpStretch > 0;
    cases.push_back({"short groups ending otherwise", s});
    s.fmvl = true;
    cases.push_back({"short groups ending otherwise, Fmvl", s});
    s.fmvl = false;
    s.lastWindow = false;
    cases.push_back({"short groups ending otherwise, cut window", s});
  }
  // Long runs of one line, two values taking turns and one block repeated, each edited here and
  // there: every candidate's run walks the same long stretch again, so the walks measure
  // stretches by block names; with Dp lines in between, a cut window and Fmvl. The runs that
  // are longer or shorter on one side give candidates whose runs end at either side's stretch
  // end, and start inside a stretch, so that their runs reach back too.
  struct Shape {
    char kind;
    const char *plain, *fmvl, *dp, *cut;
  };
  for (const Shape& shape :
       {Shape{'r', "runs of one line", "runs of one line, Fmvl", "runs of one line, Dp lines, Fmvl",
              "runs of one line, Dp lines, cut window"},
        Shape{'t', "two values taking turns", "two values taking turns, Fmvl",
              "two values taking turns, Dp lines, Fmvl",
              "two values taking turns, Dp lines, cut window"},
        Shape{'b', "a block repeated", "a block repeated, Fmvl", "a block repeated, Dp lines, Fmvl",
              "a block repeated, Dp lines, cut window"},
        Shape{'l', "runs of other lengths", "runs of other lengths, Fmvl",
              "runs of other lengths, Dp lines, Fmvl",
              "runs of other lengths, Dp lines, cut window"}}) {
    Scenario s;
    const std::vector<std::string> texts = {"INFO worker GET /item status=200", "state=off",
                                            "    return value;", "}", "x = y;"};
    for (int k = 0; s.newLines.size() < 2400; ++k) {
      if (shape.kind == 'r')
        for (unsigned n = 40 + rng() % 600; n > 0; --n) s.newLines.emplace_back(texts[k % 2]);
      else if (shape.kind == 't')
        s.newLines.emplace_back(texts[k % 2]);
      else if (shape.kind == 'b')
        s.newLines.emplace_back(texts[k % texts.size()]);
      else
        for (unsigned n = 20 + rng() % 300, o = n - 10 + rng() % 21, t = (k + rng() % 2) % 3;
             n + o > 0; n -= n > 0, o -= o > 0) {
          if (n > 0) s.newLines.emplace_back(texts[t]);
          if (o > 0) s.oldLines.emplace_back(texts[t]);
        }
    }
    if (shape.kind != 'l') s.oldLines = Edit(rng, s.newLines, 3, false);
    cases.push_back({shape.plain, s});
    s.fmvl = true;
    cases.push_back({shape.fmvl, s});
    s.dpActive = true;
    for (auto* side : {&s.newLines, &s.oldLines})
      for (std::size_t k = 0; k < side->size(); k += 1 + rng() % 30)
        side->insert(side->begin() + static_cast<long>(k), TestLine("// note", true));
    cases.push_back({shape.dp, s});
    s.fmvl = false;
    s.lastWindow = false;
    cases.push_back({shape.cut, s});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckScenario(c.s);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

// An old side that repeats itself (values taking turns, long runs of one line, a block over and
// over) and a new side edited from it with more of the same texts, as a log or a state dump is:
// the candidates of a scan line lie one period apart and most of their runs are the same run
// shifted, bridged gaps included, up to where the window, the region's limit or the end of the
// repeats cuts them short. Sizes and edit rates vary so that runs reach the window's end, the
// table fills with runs of one length, and later cycles work inside a cut window.
std::vector<TestLine> EditWith(std::mt19937& rng, const std::vector<TestLine>& lines,
                               const std::vector<std::string>& texts, int startsPerThousand) {
  std::vector<TestLine> out;
  for (std::size_t k = 0; k < lines.size();) {
    if (static_cast<int>(rng() % 1000) >= startsPerThousand) {
      out.push_back(lines[k++]);
      continue;
    }
    const unsigned size = 1 + rng() % 5;
    const unsigned kind = rng() % 3;
    if (kind != 1)
      for (unsigned n = 0; n < size; ++n) out.emplace_back(texts[rng() % texts.size()]);
    if (kind != 2) k += size;
  }
  return out;
}

// One repeating side from a seed: turns of two, three or five values, runs of one line of
// other lengths, or a block repeated; the other side edited from it, or both edited apart.
Scenario RepeatingScenario(std::mt19937& rng) {
  const std::vector<std::string> texts = {"state=on", "state=off",         "state=idle",
                                          "}",        "    return value;", "x = y;"};
  const int lines = 150 + static_cast<int>(rng() % 2200);
  std::vector<TestLine> repeating;
  std::vector<std::string> used;
  switch (rng() % 4) {
    case 0:
    case 1: {
      const int values = std::vector<int>{2, 2, 3, 5}[rng() % 4];
      used.assign(texts.begin(), texts.begin() + values);
      for (int k = 0; k < lines; ++k)
        repeating.emplace_back(used[static_cast<std::size_t>(k % values)]);
      break;
    }
    case 2: {
      used.assign(texts.begin(), texts.begin() + 3);
      const unsigned longest = 5 + rng() % 400;
      while (static_cast<int>(repeating.size()) < lines)
        repeating.insert(repeating.end(), 1 + rng() % longest, TestLine(used[rng() % used.size()]));
      repeating.resize(static_cast<std::size_t>(lines));
      break;
    }
    default: {
      const int block = 4 + static_cast<int>(rng() % 10);
      for (int k = 0; k < block; ++k)
        used.push_back(k < 4 ? texts[static_cast<std::size_t>(k)] : "line " + std::to_string(k));
      for (int k = 0; k < lines; ++k)
        repeating.emplace_back(used[static_cast<std::size_t>(k % block)]);
    }
  }
  const int rate = 3 + static_cast<int>(rng() % 80);
  Scenario s;
  const unsigned sides = rng() % 3;  // 0: the old side repeats, 1: the new side, 2: neither
  s.oldLines = sides == 0 ? repeating : EditWith(rng, repeating, used, rate);
  s.newLines = sides == 1 ? repeating : EditWith(rng, repeating, used, rate);
  s.fmvl = rng() % 3 == 0;
  s.lastWindow = rng() % 2 == 0;
  s.dpActive = rng() % 3 == 0;
  if (s.dpActive)
    for (auto* side : {&s.newLines, &s.oldLines})
      for (std::size_t k = rng() % 40; k < side->size(); k += 1 + rng() % 60)
        side->insert(side->begin() + static_cast<long>(k), TestLine("// note", true));
  return s;
}

TEST_F(MatchPropertyTest, RepeatingSidesGiveThePlainResult) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    CheckScenario(RepeatingScenario(rng));
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

}  // namespace
}  // namespace trelmox
