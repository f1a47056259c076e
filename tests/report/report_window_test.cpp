// The report step inside whole runs: headers of later pairs, identical and equal-stamped pairs,
// and a report list that fills up, on in-memory files.
#include "report/report_window.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "run/driver.h"
#include "tests/fake_env.h"
#include "tests/report/report_fixture.h"

namespace trelmox {
namespace {

using Lines = std::vector<std::string>;

// Runs whole compares through RunCompare on in-memory files and checks the main report they leave.
// A test sets the list type and options, registers its pairs with AddPair and then starts the run;
// expected lines are built with Matched and Field and looked up with HasRun, so totals elsewhere
// in the report do not matter.
std::string Matched(const std::string& text, const char* numbers) {
  return "    " + Field(text) + numbers;
}

const std::string kRuler =
    "ID  ----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8"
    " N-REF#  CHG-TYPE   O-REF# LEN ";

class ReportWindowTest : public ReportTest {
 protected:
  ReportWindowTest() {
    // The header dates are local times. With UTC the stamps of the fake files fall on midnight and
    // print as "01/01/25" alone; another zone could add a time or change the day.
    setenv("TZ", "UTC0", 1);
    tzset();
    ctx.env = &env;
    ctx.inputs.NewInputDir = "/n";
    ctx.inputs.OldInputDir = "/o";
  }

  void AddPair(const std::string& name, const std::string& newText, const std::string& oldText) {
    env.AddFile("/n/" + name, newText);
    env.AddFile("/o/" + name, oldText);
    ctx.inputs.NewPairNames.push_back(name);
    ctx.inputs.OldPairNames.push_back(name);
  }

  void Check(const char* keyword) {
    // The keyword must equal a box caption exactly; an unknown one checks nothing and raises no
    // error.
    for (PreferenceBox& box : ctx.options.preferences)
      if (box.caption == keyword) box.checked = true;
  }

  // True when expected appears in the report as consecutive lines.
  ::testing::AssertionResult HasRun(const Lines& expected) {
    const Lines lines = MainLines();
    if (std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) != lines.end())
      return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& line : lines) all += "\n[" + line + "]";
    return ::testing::AssertionFailure() << "report:" << all;
  }

  FakeEnv env;
};

TEST_F(ReportWindowTest, LaterPairsHeaderFollowsAnEmptyLine) {
  ctx.options.listType = "Long";
  AddPair("a.txt", "x\r\ny\r\n", "x\r\n");
  AddPair("b.txt", "p\r\nq\r\n", "p\r\nq\r\n");
  RunCompare(ctx);
  EXPECT_EQ(ctx.MainReport.Line(0), "New File = /n/a.txt  01/01/25");
  EXPECT_TRUE(HasRun({kRuler, Matched("x", " 00001              00001   1    "),
                      "I - " + Field("y") + " 00002 INSERT(NEW)          1    "}));
  // The group length stands on the first line of a matching group only: 2 after "p", nothing after
  // "q".
  EXPECT_TRUE(HasRun({" ", "New File = /n/b.txt  01/01/25", "Old File = /o/b.txt  01/01/25", kRuler,
                      Matched("p", " 00001              00001   2    "),
                      Matched("q", " 00002              00002")}));
}

TEST_F(ReportWindowTest, ChngRunOfIdenticalFilesHasNoListing) {
  ctx.options.listType = "Chng";
  AddPair("a.txt", "x\r\ny\r\n", "x\r\ny\r\n");
  RunCompare(ctx);
  // rfind with position 0 is a prefix test. The totals write "New File(2) = ", which does not
  // match, so this looks for the listing header alone.
  for (const std::string& line : MainLines()) EXPECT_NE(line.rfind("New File = ", 0), 0u) << line;
}

TEST_F(ReportWindowTest, EqualStampedPairIsListedFromTheNewFileAlone) {
  ctx.options.listType = "Long";
  Check("Aeqf");
  // The texts differ in case, so a real comparison would not list them as plain matches; the
  // lower-case lines show that the new file was the source.
  AddPair("a.txt", "one\r\ntwo\r\n", "ONE\r\nTWO\r\n");  // same length and stamp
  RunCompare(ctx);
  EXPECT_TRUE(HasRun({"New File = /n/a.txt  01/01/25", "Old File = /o/a.txt  01/01/25", kRuler, " ",
                      Matched("one", " 00001              00001   2    "),
                      Matched("two", " 00002              00002")}));
}

TEST_F(ReportWindowTest, FullReportStopsThePairButTheRunGoesOn) {
  ctx.options.listType = "Long";
  // Three header lines and two listing lines fill the list, so the third line of a.txt is refused.
  ctx.MainReport.SetCapacity(5);
  AddPair("a.txt", "1\r\n2\r\n3\r\n4\r\n", "1\r\n");
  AddPair("b.txt", "5\r\n", "6\r\n");
  RunCompare(ctx);
  EXPECT_EQ(ctx.MainReport.size(), 5u);
  EXPECT_EQ(host.messages.size(), 2u);  // each text pair tries again
  EXPECT_EQ(host.messages[0],
            "Results exceeded StingList maximum number of \" 5 \".\r\nOutput results "
            "prematurely suspended.");
}

}  // namespace
}  // namespace trelmox
