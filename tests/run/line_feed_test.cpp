// A text pair read through the line feed (its lines read and prepared on workers) against the
// same pair read on the run's thread: the same report lists, end message, return code and host
// calls, for inputs whose lines the reader cuts in every way it can and for the option sets that
// change how a line is prepared, over windows that the matcher cuts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/driver.h"
#include "tests/fake_host.h"
#include "tests/mem_env.h"

namespace trelmox {
namespace {

// Program-like lines over several windows: comments that open on one line and close lines
// later (also across a window's end), strings, TABs, COBOL comment marks, HTML comments, and
// every few hundred lines a change, an insertion or a deletion; a block moved far away.
std::string CodeLines(int count, int seed, bool edited) {
  std::string text;
  std::uint32_t state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int k = 0; k < count; ++k) {
    const std::uint32_t r = next() >> 8;
    std::string line = std::string((r % 4) * 4, ' ');
    switch (r % 11) {
      case 0:
        line += "/* opens a comment " + std::to_string(k);
        break;
      case 1:
        line += "closes it */ int after_" + std::to_string(k) + ";";
        break;
      case 2:
        line += "x = \"a /* not a comment\" + y; // tail " + std::to_string(k);
        break;
      case 3:
        line += "\tTabbed\tLine " + std::to_string(k % 97);
        break;
      case 4:
        line = "000100* COBOL COMMENT " + std::to_string(k % 13);
        break;
      case 5:
        line += "<p>text <!-- note " + std::to_string(k) + " --> more</p>";
        break;
      case 6:
        line += "rem A Remark " + std::to_string(k % 7);
        break;
      case 7:
        line += "(* pascal *) { brace " + std::to_string(k) + " }";
        break;
      case 8:
        line += "";
        break;
      default:
        line += "Value_" + std::to_string(k) + " = Compute(" + std::to_string(r % 1000) + ");";
    }
    // Every line changed near the first window's end: the window is cut before them.
    if (edited && ((k % 331 == seed) || (k >= 7850 && k < 8050))) {
      line += " EDITED";
    } else if (edited && k % 587 == seed) {
      continue;  // a deletion
    } else if (edited && k % 443 == seed) {
      text += "inserted line " + std::to_string(k) + "\n";
    }
    text += line + (k % 3 == 0 ? "\r\n" : "\n");
  }
  if (edited) {
    // A block of the file's start again at its end: moved lines under Fmvl.
    text += text.substr(0, 4000);
  }
  return text;
}

// Lines the reader cuts in its own ways: a lone CR, a line longer than the reader's line limit
// (cut into pieces), empty lines, an end-of-text mark inside the file, no newline at the end.
std::string RawLines(bool edited) {
  std::string text;
  for (int k = 0; k < 12000; ++k) {
    text += "row " + std::to_string(k) + (k % 7 == 0 ? "\r" : "\n");
    if (k % 500 == 0) text += std::string(5000 + k % 3000, static_cast<char>('a' + k % 26)) + "\n";
    if (k % 250 == 3) text += "\n\n";
    if (edited && k % 400 == 9) text += "new row\n";
    if (k == 9000) text += "before the mark \x1A after the mark\n";
  }
  return text + "last line without a newline";
}

struct Shape {
  const char* name;
  std::string newBytes, oldBytes;
};

struct OptionSet {
  const char* name;
  const char* listType;
  std::vector<const char*> keywords;
  int dpItem;  // the Dp radio item: 0 None, 2 Drem, 4 Ddlc, 6 Dcpp, 8 Dhtm, 9 Dcob
};

const OptionSet kOptionSets[] = {
    {"Delta", "Delta", {}, 0},
    {"Chng Icas Fmvl", "Chng", {"Icas", "Fmvl"}, 0},
    {"Long Sbsl Xtab", "Long", {"Sbsl", "Xtab"}, 0},
    {"Chng Dcpp", "Chng", {}, 6},
    {"Long Dcpp Xdpl Icas", "Long", {"Xdpl", "Icas"}, 6},
    {"Delta Ddlc Ieof", "Delta", {"Ieof"}, 4},
    {"Chng Dhtm Noss", "Chng", {"Noss"}, 8},
    {"Long Dcob", "Long", {}, 9},
    {"Chng Drem Xtab", "Chng", {"Xtab"}, 2},
};

struct Seen {
  std::vector<std::string> mainReport, oldReport;
  std::string message;
  int returnCode = 0;
  std::vector<std::string> statuses;
  std::vector<int> busyStates;
  int eventRuns = 0;
};

Seen RunPair(const Shape& shape, const OptionSet& set, int jobs, int haltAtEventRun) {
  MemEnv env;
  env.AddFile("/new/pair.txt", shape.newBytes);
  env.AddFile("/old/pair.txt", shape.oldBytes);
  FakeHost host;
  if (haltAtEventRun > 0) {
    host.onEvents = [haltAtEventRun](FakeHost& h) {
      if (h.eventRuns == haltAtEventRun) h.halt = true;
    };
  }
  RunContext ctx(host);
  ctx.env = &env;
  ctx.jobs = jobs;
  ctx.feedMinBytes = 0;
  ctx.options.listType = set.listType;
  ctx.options.dpItemIndex = set.dpItem;
  for (PreferenceBox& box : ctx.options.preferences)
    for (const char* keyword : set.keywords)
      if (box.caption == keyword) box.checked = true;
  ctx.inputs.NewInputDir = "/new";
  ctx.inputs.OldInputDir = "/old";
  ctx.inputs.NewPairNames = ctx.inputs.OldPairNames = {"pair.txt"};
  const RunResult result = RunCompare(ctx);
  return {ctx.MainReport.Lines(), ctx.OldSideReport.Lines(), result.message, result.returnCode,
          host.statuses,          host.busyStates,           host.eventRuns};
}

TEST(LineFeedTest, EveryWorkerCountGivesTheOneThreadRun) {
  const std::vector<Shape> shapes = {
      {"code over windows", CodeLines(17500, 5, true), CodeLines(17500, 5, false)},
      {"lines cut by the reader", RawLines(true), RawLines(false)},
      {"one side empty", CodeLines(9000, 1, false), ""},
  };
  for (const Shape& shape : shapes) {
    for (const OptionSet& set : kOptionSets) {
      for (int halt : {0, 25}) {
        SCOPED_TRACE(std::string(shape.name) + ", " + set.name + ", Halt at event run " +
                     std::to_string(halt));
        const Seen serial = RunPair(shape, set, 1, halt);
        ASSERT_GT(serial.mainReport.size(), halt == 0 ? 10u : 1u);
        for (int jobs : {2, 3, 5}) {
          SCOPED_TRACE("jobs " + std::to_string(jobs));
          const Seen fed = RunPair(shape, set, jobs, halt);
          EXPECT_EQ(serial.mainReport, fed.mainReport);
          EXPECT_EQ(serial.oldReport, fed.oldReport);
          EXPECT_EQ(serial.message, fed.message);
          EXPECT_EQ(serial.returnCode, fed.returnCode);
          EXPECT_EQ(serial.statuses, fed.statuses);
          EXPECT_EQ(serial.busyStates, fed.busyStates);
          EXPECT_EQ(serial.eventRuns, fed.eventRuns);
        }
      }
    }
  }
}

// Lines of some 650 characters: the feed reads fewer lines ahead than a window, held back by the
// bytes it holds, and the run's thread must still get every line of each window.
TEST(LineFeedTest, ReadingAheadHeldBackByItsBytesGivesTheOneThreadRun) {
  std::string newBytes, oldBytes;
  for (int k = 0; k < 12000; ++k) {
    std::string line = "record " + std::to_string(k) + ":";
    while (line.size() < 640) line += " field" + std::to_string((k + line.size()) % 1000);
    newBytes += line + "\n";
    if (k % 997 == 5) continue;  // a deletion
    oldBytes += (k % 1499 == 7 ? line + " edited" : line) + "\n";
  }
  const Shape shape{"wide lines", newBytes, oldBytes};
  const Seen serial = RunPair(shape, kOptionSets[0], 1, 0);
  for (int jobs : {2, 4}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const Seen fed = RunPair(shape, kOptionSets[0], jobs, 0);
    EXPECT_EQ(serial.mainReport, fed.mainReport);
    EXPECT_EQ(serial.statuses, fed.statuses);
  }
}

// The code shape's windows are cut by the matcher, so that lines read ahead for one window are
// taken by the next.
TEST(LineFeedTest, TheCodeShapeCutsItsWindows) {
  const Shape shape{"code", CodeLines(17500, 5, true), CodeLines(17500, 5, false)};
  const Seen run = RunPair(shape, kOptionSets[0], 3, 0);
  bool cut = false;
  for (const std::string& s : run.statuses) {
    const std::size_t at = s.find("Start Line = ");
    if (s.rfind("Reading", 0) != 0 || at == std::string::npos) continue;
    const int line = std::stoi(s.substr(at + 13));
    cut = cut || (line > 1 && (line - 1) % 7999 != 0);
  }
  EXPECT_TRUE(cut);
}

}  // namespace
}  // namespace trelmox
