// Directory runs on several workers against the serial run: the same report lists, end message
// and return code, and the same host calls in the same order, for a corpus of pairs of every
// kind, open failures answered either way, Halt at many points and live boxes that disagree
// with the option snapshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/driver.h"
#include "run/pairing.h"
#include "tests/fake_host.h"
#include "tests/mem_env.h"

namespace trelmox {
namespace {

constexpr std::int32_t kStamp = 0x5A216000;

std::string Lines(int count, int seed, int changeEvery) {
  std::string text;
  for (int k = 0; k < count; ++k) {
    const bool changed = changeEvery > 0 && (k + seed) % changeEvery == 0;
    text += "line " + std::to_string(k) + (changed ? " changed " + std::to_string(seed) : "") +
            ((k % 5 == 0) ? "  // note" : "") + "\r\n";
  }
  return text;
}

// Pairs of every kind the driver tells apart, in a fixed order, and files without a partner.
void FillCorpus(MemEnv& env) {
  env.AddDirectory("/new");
  env.AddDirectory("/old");
  for (int i = 0; i < 36; ++i) {
    const std::string name = "f" + std::to_string(100 + i) + ".txt";
    std::string newBytes, oldBytes;
    std::int32_t oldStamp = kStamp;
    switch (i % 7) {
      case 0:  // identical
        newBytes = oldBytes = Lines(40 + i, i, 0);
        break;
      case 1:  // a few changes
        newBytes = Lines(50, i, 17);
        oldBytes = Lines(50, 0, 0);
        break;
      case 2:  // binary, equal or not
        newBytes = std::string(9, '\x02') + std::string(200, 'b');
        oldBytes = newBytes;
        if (i % 2 == 1) oldBytes.back() = 'c';
        break;
      case 3:  // equal stamps and lengths, different bytes
        newBytes = Lines(30, 1, 3);
        oldBytes = Lines(30, 2, 3);
        oldStamp = kStamp;
        break;
      case 4:  // many changes: listing progress texts
        newBytes = Lines(300, i, 2);
        oldBytes = Lines(280, 0, 0);
        oldStamp = kStamp + 2;
        break;
      case 5:  // several windows: one before the first binary pair, one far after it
        newBytes = Lines(i < 10 || i == 26 ? 9000 : 20, i, 997);
        oldBytes = Lines(i < 10 || i == 26 ? 8990 : 20, 0, 0);
        oldStamp = kStamp + 2;
        break;
      default:  // empty, and blank and comment lines only
        newBytes = i % 2 == 0 ? "" : "\r\n// c\r\n\r\n";
        oldBytes = "// d\r\n";
        break;
    }
    if (newBytes.size() != oldBytes.size()) oldStamp = kStamp + 4;
    env.AddFile("/new/" + name, newBytes).dosStamp = kStamp;
    env.AddFile("/old/" + name, oldBytes).dosStamp = oldStamp;
  }
  env.AddFile("/new/only_new.txt", "x\r\n");
  env.AddFile("/old/only_old.txt", "y\r\n");
}

struct OptionSet {
  const char* name;
  const char* listType;
  std::vector<const char*> keywords;
  int dpItem;
};

const OptionSet kOptionSets[] = {
    {"Chng", "Chng", {}, 0},
    {"Delta Fmvl", "Delta", {"Fmvl"}, 0},
    {"Long", "Long", {}, 0},
    {"Long Sbsl", "Long", {"Sbsl"}, 0},
    {"Ovsum Aeqf Txfo Inpn", "Ovsum", {"Aeqf", "Txfo", "Inpn"}, 0},
    {"Delta Dcpp Icas", "Delta", {"Icas"}, 6},
    {"Chng Noss Chgo Aeqf Sbsl", "Chng", {"Noss", "Chgo", "Aeqf", "Sbsl"}, 0},
};

// What a run shows from outside.
struct Seen {
  std::vector<std::string> mainReport, oldReport;
  std::string message;
  int returnCode = 0;
  std::vector<std::string> statuses, questions, messages;
  std::vector<int> busyStates;
  int eventRuns = 0;
  bool halt = false;
};

struct Scenario {
  const char* name;
  std::string deniedFile{};     // opening it fails
  std::vector<bool> answers{};  // to the open-failure question
  int haltAtEventRun = 0;       // 0: never
  bool fmvlBox = false;         // the live Fmvl box, whatever the snapshot says
  std::string udcTag = "#";     // the live Dudc tag
  const char* mask = "*.*";     // the pairs taken
  // Halt pressed, or the Fmvl box checked, in the event run right after the first status text
  // that holds this (none: never); the listing's progress texts come in the middle of a pair's
  // listing lines.
  const char* haltAfterStatus = nullptr;
  const char* fmvlAfterStatus = nullptr;
  std::string failingFile{};  // its reads fail once failAfter bytes are read
  long failAfter = 0;
};

// listed: every pair is opened as the files of a listing on a file system that reads whole.
Seen RunCorpus(const OptionSet& set, const Scenario& scenario, int jobs, bool listed = false) {
  MemEnv env;
  FillCorpus(env);
  if (!scenario.deniedFile.empty()) env.Data(scenario.deniedFile)->denyOpen = true;
  if (!scenario.failingFile.empty())
    env.Data(scenario.failingFile)->failReadAfter = scenario.failAfter;
  FakeHost host;
  for (bool yes : scenario.answers) host.answers.push_back(yes);
  host.fmvl = scenario.fmvlBox;
  host.udcTag = scenario.udcTag;
  host.onEvents = [&scenario](FakeHost& h) {
    const auto after = [&h](const char* text) {
      return text != nullptr && !h.statuses.empty() &&
             h.statuses.back().find(text) != std::string::npos;
    };
    if (h.eventRuns == scenario.haltAtEventRun || after(scenario.haltAfterStatus)) h.halt = true;
    if (after(scenario.fmvlAfterStatus)) h.fmvl = true;
  };
  RunContext ctx(host);
  ctx.env = &env;
  ctx.jobs = jobs;
  ctx.options.listType = set.listType;
  ctx.options.dpItemIndex = set.dpItem;
  for (PreferenceBox& box : ctx.options.preferences)
    for (const char* keyword : set.keywords)
      if (box.caption == keyword) box.checked = true;
  ctx.options.fmvlLive = false;
  PairingResult built = BuildAllLikeNamedPairs(env, "/new", "/old", scenario.mask, &ctx.inputs);
  EXPECT_EQ(built.status, PairingStatus::kReady);
  ctx.inputs.PairReadsWhole.assign(listed ? ctx.inputs.NewPairNames.size() : 0, 1);
  ctx.inputs.NewInputText = "/new";
  ctx.inputs.OldInputText = "/old";
  ctx.inputs.CompareType = 2;
  RunResult result = RunCompare(ctx);

  Seen seen;
  seen.mainReport = ctx.MainReport.Lines();
  seen.oldReport = ctx.OldSideReport.Lines();
  seen.message = result.message;
  seen.returnCode = result.returnCode;
  seen.statuses = host.statuses;
  seen.questions = host.questions;
  seen.messages = host.messages;
  seen.busyStates = host.busyStates;
  seen.eventRuns = host.eventRuns;
  seen.halt = host.halt;
  return seen;
}

void ExpectSame(const Seen& serial, const Seen& parallel) {
  EXPECT_EQ(serial.mainReport, parallel.mainReport);
  EXPECT_EQ(serial.oldReport, parallel.oldReport);
  EXPECT_EQ(serial.message, parallel.message);
  EXPECT_EQ(serial.returnCode, parallel.returnCode);
  EXPECT_EQ(serial.statuses, parallel.statuses);
  EXPECT_EQ(serial.questions, parallel.questions);
  EXPECT_EQ(serial.messages, parallel.messages);
  EXPECT_EQ(serial.busyStates, parallel.busyStates);
  EXPECT_EQ(serial.eventRuns, parallel.eventRuns);
  EXPECT_EQ(serial.halt, parallel.halt);
}

TEST(ParallelRunTest, EveryWorkerCountGivesTheSerialRun) {
  const std::vector<Scenario> scenarios = {
      {"undisturbed", "", {}, 0, false, "#"},
      {"unreadable file answered No", "/new/f117.txt", {false}, 0, false, "#"},
      {"unreadable file answered Yes", "/old/f109.txt", {true}, 0, false, "#"},
      {"Halt at the 2nd event run", "", {}, 2, false, "#"},
      {"Halt at the 9th event run", "", {}, 9, false, "#"},
      {"Halt at the 40th event run", "", {}, 40, false, "#"},
      {"Halt at the 150th event run", "", {}, 150, false, "#"},
      {"Fmvl box checked while the snapshot says off", "", {}, 0, true, "#"},
      {"Dudc tag changed", "", {}, 0, false, "%"},
      {"three pairs, one between", "", {}, 0, false, "#", "f100.txt;f101.txt;f102.txt"},
      {.name = "four pairs, Halt in the second",
       .haltAtEventRun = 3,
       .mask = "f100.txt;f101.txt;f102.txt;f104.txt"},
      {.name = "Halt at a listing progress text in the first of several windows",
       .haltAfterStatus = "- Proc File(26) of (36)."},
      {.name = "Fmvl box checked amid a pair of several windows",
       .fmvlAfterStatus = "Reading Data File(26) - Start Line = 1"},
  };
  for (const OptionSet& set : kOptionSets) {
    for (const Scenario& scenario : scenarios) {
      SCOPED_TRACE(std::string(set.name) + ", " + scenario.name);
      const Seen serial = RunCorpus(set, scenario, 1);
      ASSERT_FALSE(serial.mainReport.empty());
      for (int jobs : {2, 4, 8}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        ExpectSame(serial, RunCorpus(set, scenario, jobs));
      }
    }
  }
}

// Files of a listing are read before their sizes are asked, and the old one too: the run is the
// same, for every kind of pair, with a file that cannot be opened or read, serially and on
// workers.
TEST(ParallelRunTest, ListedPairsGiveTheSameRun) {
  const std::vector<Scenario> scenarios = {
      {.name = "undisturbed"},
      {.name = "unreadable file answered No", .deniedFile = "/new/f117.txt", .answers = {false}},
      {.name = "old file fails at its first read", .failingFile = "/old/f101.txt"},
      {.name = "new file of several windows fails once its bytes are read",
       .failingFile = "/new/f105.txt",
       .failAfter = 60000},
  };
  for (const OptionSet& set : kOptionSets) {
    for (const Scenario& scenario : scenarios) {
      for (int jobs : {1, 4}) {
        SCOPED_TRACE(std::string(set.name) + ", " + scenario.name + ", jobs " +
                     std::to_string(jobs));
        const Seen plain = RunCorpus(set, scenario, jobs);
        ASSERT_FALSE(plain.mainReport.empty());
        ExpectSame(plain, RunCorpus(set, scenario, jobs, true));
      }
    }
  }
}

// The corpus reaches what it is meant to: binary and equal-stamp pairs, several windows, the
// listing progress, the question and the halt.
TEST(ParallelRunTest, TheCorpusReachesEveryKindOfPair) {
  const Seen run = RunCorpus(kOptionSets[4], {"undisturbed", "", {}, 0, false, "#"}, 4);
  auto has = [](const Seen& seen, const std::string& text) {
    for (const std::string& line : seen.mainReport)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(run, "Binary Files Not Processed due to Txfo"));
  EXPECT_TRUE(has(run, "T/D="));
  EXPECT_TRUE(has(run, "only_new.txt"));
  const Seen listed = RunCorpus(kOptionSets[0], {"undisturbed", "", {}, 0, false, "#"}, 4);
  EXPECT_TRUE(has(listed, "*Bin*"));
  bool progress = false, secondWindow = false;
  for (const std::string& s : listed.statuses) {
    progress = progress || s.rfind("Writing Report lines", 0) == 0;
    secondWindow = secondWindow || s.find("Start Line = 8000") != std::string::npos;
  }
  EXPECT_TRUE(progress);
  EXPECT_TRUE(secondWindow);
  const Seen asked = RunCorpus(kOptionSets[0], {"No", "/new/f117.txt", {false}, 0, false, "#"}, 4);
  EXPECT_EQ(asked.questions.size(), 1u);
  const Seen halted = RunCorpus(kOptionSets[0], {"Halt", "", {}, 40, false, "#"}, 4);
  EXPECT_EQ(halted.message, kMsgHalt);
}

}  // namespace
}  // namespace trelmox
