// A text pair read through the line feed (its lines read and prepared on workers, or once on the
// run's thread for the tails of windows the matcher cuts early) against the same pair read again
// from its files at every window: the same report lists, end message, return code and host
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

// A log of a dozen distinct lines, edited at about one line in a hundred: the matcher cuts its
// windows early, so that most of a window is its predecessor's tail. Among the texts a comment
// and a string that open and others that close them, so the Dp carry crosses the cuts; TABs,
// CR LF ends, long lines cut by the reader and no newline at the end.
std::string LogLines(int count, bool edited, std::uint32_t seed = 777) {
  static const char* const kTexts[] = {"INFO  request served in 12 ms",
                                       "WARN  slow disk\tqueue",
                                       "INFO  user logged in /* audit",
                                       "DEBUG cache hit */ key=alpha",
                                       "ERROR Timeout waiting for lock",
                                       "INFO  msg = \"a string left open",
                                       "DEBUG \t\tnested\tvalue",
                                       "INFO  closed\" here // and a note",
                                       "TRACE x = \"/* not a comment\" // tail",
                                       "INFO  <!-- html --> note",
                                       "WARN  retry 3 of 5 # noted",
                                       "INFO  shutdown requested"};
  std::string text;
  std::uint32_t state = seed;
  auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
  for (int k = 0; k < count; ++k) {
    std::string line = kTexts[next() % 12];
    if (edited && next() % 100 == 0) line = kTexts[next() % 12];
    if (k % 2999 == 17) line += std::string(2100 + k % 50, 'z');
    text += line + (k % 5 == 0 ? "\r\n" : "\n");
  }
  return text + "end without a newline";
}

struct Shape {
  const char* name;
  std::string newBytes, oldBytes;
};

struct OptionSet {
  const char* name;
  const char* listType;
  std::vector<const char*> keywords;
  int dpItem;  // the Dp radio item: 0 None, 2 Drem, 4 Ddlc, 6 Dcpp, 8 Dhtm, 9 Dcob, 10 Dudc
  const char* columns = nullptr;  // both sides' Ccol range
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

// Where and how a pair is run: jobs, the event run at which Halt is pressed (0: never), whether
// cut tails are kept, and the files that cannot be opened a second time.
struct Way {
  int jobs = 1;
  int haltAtEventRun = 0;
  bool keepCutTails = true;
  bool denyReopen = false;
};

struct Seen {
  std::vector<std::string> mainReport, oldReport;
  std::string message;
  int returnCode = 0;
  std::vector<std::string> statuses;
  std::vector<int> busyStates;
  int eventRuns = 0;
  int opens = 0;
};

Seen RunPair(const Shape& shape, const OptionSet& set, const Way& way) {
  MemEnv env;
  env.AddFile("/new/pair.txt", shape.newBytes);
  env.AddFile("/old/pair.txt", shape.oldBytes);
  if (way.denyReopen) {
    env.SetOpenHook([&env](const std::string& path) {
      if (env.opens > 2) env.Data(path)->denyOpen = true;
    });
  }
  const int haltAtEventRun = way.haltAtEventRun;
  FakeHost host;
  if (haltAtEventRun > 0) {
    host.onEvents = [haltAtEventRun](FakeHost& h) {
      if (h.eventRuns == haltAtEventRun) h.halt = true;
    };
  }
  RunContext ctx(host);
  ctx.env = &env;
  ctx.jobs = way.jobs;
  ctx.feedMinBytes = 0;
  ctx.keepCutTails = way.keepCutTails;
  if (set.columns != nullptr) ctx.options.ccolNew1 = ctx.options.ccolOld1 = set.columns;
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
          host.statuses,          host.busyStates,           host.eventRuns, env.opens};
}

// The pair read again from its files at every window, on one thread.
Seen Reread(const Shape& shape, const OptionSet& set, int halt) {
  return RunPair(shape, set, Way{1, halt, false});
}

void ExpectSameRun(const Seen& expected, const Seen& seen) {
  EXPECT_EQ(expected.mainReport, seen.mainReport);
  EXPECT_EQ(expected.oldReport, seen.oldReport);
  EXPECT_EQ(expected.message, seen.message);
  EXPECT_EQ(expected.returnCode, seen.returnCode);
  EXPECT_EQ(expected.statuses, seen.statuses);
  EXPECT_EQ(expected.busyStates, seen.busyStates);
  EXPECT_EQ(expected.eventRuns, seen.eventRuns);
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
        const Seen serial = Reread(shape, set, halt);
        ASSERT_GT(serial.mainReport.size(), halt == 0 ? 10u : 1u);
        for (int jobs : {1, 2, 3, 5}) {
          SCOPED_TRACE("jobs " + std::to_string(jobs));
          ExpectSameRun(serial, RunPair(shape, set, Way{jobs, halt}));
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
  const Seen serial = Reread(shape, kOptionSets[0], 0);
  for (int jobs : {2, 4}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const Seen fed = RunPair(shape, kOptionSets[0], Way{jobs});
    EXPECT_EQ(serial.mainReport, fed.mainReport);
    EXPECT_EQ(serial.statuses, fed.statuses);
  }
}

// The code shape's windows are cut by the matcher, so that lines read ahead for one window are
// taken by the next.
TEST(LineFeedTest, TheCodeShapeCutsItsWindows) {
  const Shape shape{"code", CodeLines(17500, 5, true), CodeLines(17500, 5, false)};
  const Seen run = RunPair(shape, kOptionSets[0], Way{3});
  bool cut = false;
  for (const std::string& s : run.statuses) {
    const std::size_t at = s.find("Start Line = ");
    if (s.rfind("Reading", 0) != 0 || at == std::string::npos) continue;
    const int line = std::stoi(s.substr(at + 13));
    cut = cut || (line > 1 && (line - 1) % 7999 != 0);
  }
  EXPECT_TRUE(cut);
}

// The option sets a kept tail must give exactly as a re-read does, beyond those of the feed:
// compare columns and Dudc keep the re-read (their preparation needs the run's thread per line);
// the others take their lines from the kept tails.
const OptionSet kTailOptionSets[] = {
    {"Delta", "Delta", {}, 0},
    {"Chng Lorl Rovr Fmvl", "Chng", {"Lorl", "Rovr", "Fmvl"}, 0},
    {"Long Sbsl Xtab Icas", "Long", {"Sbsl", "Xtab", "Icas"}, 0},
    {"Chng Dcpp Xdpl", "Chng", {"Xdpl"}, 6},
    {"Long Dcpp Xtab", "Long", {"Xtab"}, 6},
    {"Delta Dhtm Ieof", "Delta", {"Ieof"}, 8},
    {"Chng Dudc", "Chng", {}, 10},
    {"Delta Ccol", "Delta", {"Ccol"}, 0, "1:20"},
    {"Long Ccol Dcpp Icas", "Long", {"Ccol", "Icas"}, 6, "3:30"},
};

// Windows cut a few hundred lines in, window after window: read once with their tails kept, the
// pair reports as when each window reads its lines again, with Halt pressed or not. Logs drawn
// from other seeds are cut elsewhere, with a comment open or closed where the tails start.
TEST(LineFeedTest, KeptTailsOfEarlyCutWindowsGiveTheRereadingRun) {
  for (std::uint32_t seed : {777u, 2024u}) {
    const Shape shape{"log", LogLines(17000, true, seed), LogLines(17000, false, seed)};
    for (const OptionSet& set : kTailOptionSets) {
      for (int halt : {0, 40}) {
        if (halt != 0 && seed != 777u) continue;
        SCOPED_TRACE(std::string(set.name) + ", seed " + std::to_string(seed) +
                     ", Halt at event run " + std::to_string(halt));
        const Seen reread = Reread(shape, set, halt);
        ASSERT_GT(reread.mainReport.size(), halt == 0 ? 10u : 1u);
        ExpectSameRun(reread, RunPair(shape, set, Way{1, halt}));
      }
    }
  }
}

// The log shape is cut early, so its tails are kept: the files are opened once more for them;
// under compare columns they are read again from the open files.
TEST(LineFeedTest, EarlyCutWindowsKeepTheirTails) {
  const Shape shape{"log", LogLines(17000, true), LogLines(17000, false)};
  EXPECT_EQ(RunPair(shape, kTailOptionSets[0], Way{1}).opens, 4);
  EXPECT_EQ(RunPair(shape, kTailOptionSets[0], Way{1, 0, false}).opens, 2);
  EXPECT_EQ(RunPair(shape, kTailOptionSets[7], Way{1}).opens, 2);
}

// Files that cannot be opened a second time: the tails are read again from the open files.
TEST(LineFeedTest, TailsThatCannotBeKeptAreReadAgain) {
  const Shape shape{"log", LogLines(17000, true), LogLines(17000, false)};
  const Seen denied = RunPair(shape, kTailOptionSets[3], Way{1, 0, true, true});
  EXPECT_GT(denied.opens, 2);
  ExpectSameRun(Reread(shape, kTailOptionSets[3], 0), denied);
}

}  // namespace
}  // namespace trelmox
