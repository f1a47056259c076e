// The outputs built beside the report lists, driven by the real run driver over in-memory files:
// the unified diff of a pair the run stopped in, and the JSON report's texts.
#include <gtest/gtest.h>

#include <string>

#include "engine/run_context.h"
#include "report/json_report.h"
#include "report/unified_diff.h"
#include "run/driver.h"
#include "tests/fake_host.h"
#include "tests/mem_env.h"

namespace trelmox {
namespace {

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

class ObserverOutputTest : public ::testing::Test {
 protected:
  ObserverOutputTest() : ctx(host) {
    ctx.env = &env;
    ctx.inputs.NewInputDir = "n";
    ctx.inputs.OldInputDir = "o";
    ctx.inputs.CompareType = 4;  // a directory run: each pair's patch opens with a diff line
  }
  void AddPair(const std::string& name, const std::string& newBytes, const std::string& oldBytes) {
    env.AddFile("n/" + name, newBytes);
    env.AddFile("o/" + name, oldBytes);
    ctx.inputs.NewPairNames.push_back(name);
    ctx.inputs.OldPairNames.push_back(name);
  }
  // Runs the pairs with a unified diff writer; gives what it wrote.
  std::string RunUnified() {
    struct Collected final : ReportLineSink {
      void TakeLine(std::string_view line) override { text.append(line).append("\n"); }
      std::string text;
    } out;
    UnifiedDiffWriter writer(env, out, 3);
    ctx.observers.push_back(&writer);
    RunCompare(ctx);
    writer.Finish(ctx);
    return out.text;
  }

  FakeHost host;
  MemEnv env;
  RunContext ctx;
};

// Halt in the second window: the first window's hunk is whole and written; nothing is said of
// the lines the run never matched.
TEST_F(ObserverOutputTest, PairStoppedByHaltGetsNoPatchForItsUnmatchedRest) {
  const std::string oldBytes = Lines(1, 12000);
  const std::string newBytes = Lines(1, 99) + "inserted\n" + Lines(100, 9999) + Lines(10001, 12000);
  AddPair("f.txt", newBytes, oldBytes);
  int windowsStarted = 0;
  host.onEvents = [&windowsStarted](FakeHost& h) {
    if (!h.statuses.empty() && h.statuses.back().rfind("Reading Data File", 0) == 0 &&
        ++windowsStarted == 2)
      h.halt = true;
  };
  const std::string patch = RunUnified();
  EXPECT_EQ(patch.substr(patch.find("@@")),
            "@@ -97,6 +97,7 @@\n line 97\n line 98\n line 99\n+inserted\n line 100\n line 101\n"
            " line 102\n");
}

TEST_F(ObserverOutputTest, FinishedPairGetsItsWholePatch) {
  AddPair("f.txt", Lines(1, 5) + "added\n", Lines(1, 5));
  EXPECT_EQ(RunUnified(),
            "diff -u o/f.txt n/f.txt\n"
            "--- o/f.txt\t" +
                DiffStamp(1735689600, 0) +
                "\n"
                "+++ n/f.txt\t" +
                DiffStamp(1735689600, 0) +
                "\n"
                "@@ -3,3 +3,4 @@\n line 3\n line 4\n line 5\n+added\n");
}

TEST(JsonStringTest, EscapesWhatJsonMustAndKeepsUtf8) {
  struct Case {
    std::string text, json;
  } cases[] = {
      {"plain name.txt", "\"plain name.txt\""},
      {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
      {"tab\tcr\rlf\n", "\"tab\\tcr\\rlf\\n\""},
      {std::string("nul\0bell\x07"
                   "del\x7f",
                   13),
       "\"nul\\u0000bell\\u0007del\\u007f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Not UTF-8: a lone Latin-1 byte, a cut sequence, an overlong form, a surrogate.
      {"caf\xe9", "\"caf\xc3\xa9\""},
      {"\xe2\x82", "\"\xc3\xa2\xc2\x82\""},
      {"\xc0\xaf", "\"\xc3\x80\xc2\xaf\""},
      {"\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xc2\x80\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonString(c.text), c.json);
  }
}

}  // namespace
}  // namespace trelmox
