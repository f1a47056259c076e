// Report output: display clean-up, side-by-side routing and levelling, the pair header and its
// rulers, cutting at 132 characters, the progress text and the full-list path.
#include "report/report_output.h"

#include "tests/report/report_fixture.h"

namespace trelmox {
namespace {

// Drives the listing writer on a fake run and compares what lands in the main list and the
// old-side list. The clean-up and the ruler are tested through the strings they return; the other
// tests look at shared run state. PairHeader only arms a header, which the next listing or report
// line then writes ahead of itself. With Sbsl on, listing lines are split between the two lists,
// while report lines go to both. googletest builds a new fixture for each test, so options and
// lists carry over only between the cases of one table.
class ReportOutputTest : public ReportTest {};

// Without Xtab a TAB is replaced just as a form feed is: by "." or, with Subc on, by SubcChar. The
// byte 0xE9 must pass unchanged, so a test for printable ASCII alone would break accented text.
TEST_F(ReportOutputTest, CleanUpOfListingText) {
  struct Case {
    const char* name;
    bool xtab;
    int mod;
    bool subc;
    std::string text;      // the text handed in (padded to 80 by the case)
    std::string expected;  // the text field as stored
  };
  const Case cases[] = {
      // A TAB at column c stands for XtabMod - c mod XtabMod blanks, columns counted from 1 on
      // the whole line: at column 6 with 4 it is 2 blanks, so "b" lands in column 8.
      {"tab mod 4", true, 4, false, "a\tb", "a  b"},
      {"tab at text start", true, 4, false, "\tb", "   b"},
      {"tab mod 3", true, 3, false, "ab\tc", "ab  c"},
      {"tab without Xtab", false, 4, false, "a\tb", "a.b"},
      {"form feed", false, 4, false, "x\fy", "x.y"},
      {"form feed Subc", false, 4, true, "x\fy", "x#y"},
      {"high byte kept", false, 4, false, "\xe9t\xe9", "\xe9t\xe9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one context, so each sets all the options. SubcChar is set even where Subc
    // is off, which proves that "." is used then.
    EditConfig(ctx).Xtab = c.xtab;
    EditConfig(ctx).XtabMod = c.mod;
    EditConfig(ctx).Subc = c.subc;
    EditConfig(ctx).SubcChar = '#';
    // Four characters of prefix, 80 of text, then the reference columns. The expected text is
    // padded to 80 again, so blanks gained from a TAB must come off the end of the field: "a\tb"
    // grows from 3 to 4 characters and one trailing blank goes.
    std::string line = "I - " + Field(c.text) + " 00001 INSERT";
    EXPECT_EQ(CleanListingLine(*ctx.config, line, true),
              "I - " + Field(c.expected) + " 00001 INSERT");
  }
}

TEST_F(ReportOutputTest, TabsNeverMoveTheReferenceColumns) {
  EditConfig(ctx).Xtab = 1;
  EditConfig(ctx).XtabMod = 8;
  // 75 characters, well inside the field before expansion; afterwards "end" no longer fits and is
  // dropped.
  std::string text = std::string(70, 'x') + "\t\tend";
  std::string stored = CleanListingLine(*ctx.config, "    " + Field(text) + " 00001", true);
  // The first TAB (column 75) stands for 5 blanks, the second (column 80) would run past the
  // text field, which it fills to column 84.
  EXPECT_EQ(stored, "    " + std::string(70, 'x') + std::string(10, ' ') + " 00001");
}

TEST_F(ReportOutputTest, FreeTextLineStaysWithin132) {
  EditConfig(ctx).Xtab = 1;
  EditConfig(ctx).XtabMod = 4;
  // With false there is no text field to hold to, only the line limit. The TAB in column 5 gives 4
  // - 5 mod 4 = 3 blanks, so 4 + 3 + 127 = 134 characters, and the last two y are cut.
  std::string stored = CleanListingLine(*ctx.config, "    \t" + std::string(127, 'y'), false);
  EXPECT_EQ(stored, "       " + std::string(125, 'y'));
}

TEST_F(ReportOutputTest, WithoutSbslEveryLineGoesToTheMainList) {
  AppendListingLine(*ctx.config, Out(), "I - one");
  AppendListingLine(*ctx.config, Out(), "D - two");
  EXPECT_EQ(MainLines(), (std::vector<std::string>{"I - one", "D - two"}));
  EXPECT_TRUE(ctx.OldSideReport.empty());
}

TEST_F(ReportOutputTest, SideBySideRoutingAndLevelling) {
  struct Case {
    const char* name;
    bool lorl;
    std::vector<std::string> lines;
    std::vector<std::string> main, old;
  };
  // Inserts and deletes leave the other list short until a later line needs both sides level;
  // blank lines then fill the gap, so "    m" gets the same row in both. An RN line without Lorl
  // has no RO partner and gets its blank without waiting for a match. In the last case the blank
  // for the insert must come before the RN/RO pair, or "RO- b" would stand one row above "RN- b".
  const Case cases[] = {
      {"inserts then match",
       false,
       {"I - a", "I - b", "IM- c", "    m"},
       {"I - a", "I - b", "IM- c", "    m"},
       {" ", " ", " ", "    m"}},
      {"deletes then match",
       false,
       {"D - a", "DM- b", "    m"},
       {" ", " ", "    m"},
       {"D - a", "DM- b", "    m"}},
      {"reformat without Lorl", false, {"RN- a", "RN- b"}, {"RN- a", "RN- b"}, {" ", " "}},
      {"reformat with Lorl",
       true,
       {"RN- a", "RO- a", "RN- b", "RO- b"},
       {"RN- a", "RN- b"},
       {"RO- a", "RO- b"}},
      {"insert then reformat",
       true,
       {"I - a", "RN- b", "RO- b"},
       {"I - a", "RN- b"},
       {" ", "RO- b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Levelling depends on the lengths of both lists, so rows left from the previous case would
    // change the result.
    ctx.MainReport.Clear();
    ctx.OldSideReport.Clear();
    EditConfig(ctx).Sbsl = 1;
    EditConfig(ctx).Lorl = c.lorl;
    for (const std::string& line : c.lines) AppendListingLine(*ctx.config, Out(), line);
    EXPECT_EQ(MainLines(), c.main);
    EXPECT_EQ(OldLines(), c.old);
  }
}

// The insert leaves the old side one row short, and the report line does not fill that gap: it
// becomes row 2 of the main list but row 1 of the old one. Of its 138 characters 132 stay, the 130
// x and "ab".
TEST_F(ReportOutputTest, ReportLinesGoToBothListsUnlevelledAndCutAt132) {
  EditConfig(ctx).Sbsl = 1;
  AppendListingLine(*ctx.config, Out(), "I - a");
  std::string longLine = std::string(130, 'x') + "abcdefgh";
  AppendReportLine(*ctx.config, Out(), longLine);
  EXPECT_EQ(MainLines(), (std::vector<std::string>{"I - a", std::string(130, 'x') + "ab"}));
  EXPECT_EQ(OldLines(), (std::vector<std::string>{std::string(130, 'x') + "ab"}));
}

// The list is still empty when the header is written, so no separating line comes first.
TEST_F(ReportOutputTest, HeaderIsArmedThenWrittenBeforeTheFirstLine) {
  PairHeader(*ctx.config, Out());
  EXPECT_TRUE(ctx.MainReport.empty());
  EXPECT_EQ(ctx.run.HeaderArmed, 1);
  EXPECT_EQ(ctx.pair.ChngSkipping, 1);
  AppendListingLine(*ctx.config, Out(), "I - x");
  EXPECT_EQ(MainLines(),
            (std::vector<std::string>{
                "New File = new.txt  ", "Old File = old.txt  ",
                "ID  ----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+"
                "----8 N-REF#  CHG-TYPE   O-REF# LEN ",
                "I - x"}));
  EXPECT_EQ(ctx.run.HeaderPending, 0);
}

// A report line releases the armed header just as a listing line does. The six lines are the
// earlier one, the separator, three header lines and the total; the separator is stored as one
// blank, not as an empty string.
TEST_F(ReportOutputTest, LaterHeaderIsPrecededByAnEmptyLine) {
  AppendReportLine(*ctx.config, Out(), "earlier pair");
  PairHeader(*ctx.config, Out());
  AppendReportLine(*ctx.config, Out(), "total");
  ASSERT_EQ(ctx.MainReport.size(), 6u);
  EXPECT_EQ(ctx.MainReport.Line(1), " ");
  EXPECT_EQ(ctx.MainReport.Line(2), "New File = new.txt  ");
  EXPECT_EQ(ctx.MainReport.Line(5), "total");
}

TEST_F(ReportOutputTest, RulerVariants) {
  const std::string base =
      "ID  ----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8";
  struct Case {
    const char* name;
    bool fscl;
    int newLongest, oldLongest;
    std::string expected;
  };
  // Without Fscl the line lengths do not matter, even at 200. With it, the ruler is extended as
  // soon as either side has a line over 80: 80 and 80 stay short, 81 on the old side alone is
  // enough.
  const Case cases[] = {
      {"references", false, 200, 10, base + " N-REF#  CHG-TYPE   O-REF# LEN "},
      {"Fscl short lines", true, 80, 80, base},
      {"Fscl long old line", true, 3, 81,
       base + "----+----9----+----10---+----11---+----12---+---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditConfig(ctx).Fscl = c.fscl;
    ctx.newInput.LongestLine = c.newLongest;
    ctx.oldInput.LongestLine = c.oldLongest;
    EXPECT_EQ(RulerLine(*ctx.config, ctx.newInput, ctx.oldInput), c.expected);
  }
  // The lengths 3 and 81 of the last case still hold here, so Fscl selects the long ruler: 84 + 48
  // = 132. With references it is 84 + 31 = 115.
  EditConfig(ctx).Fscl = 0;
  EXPECT_EQ(RulerLine(*ctx.config, ctx.newInput, ctx.oldInput).size(), 115u);
  EditConfig(ctx).Fscl = 1;
  EXPECT_EQ(RulerLine(*ctx.config, ctx.newInput, ctx.oldInput).size(), 132u);
}

TEST_F(ReportOutputTest, ProgressEverySixtyListingLines) {
  ctx.PairIndex = 1;
  ctx.PairCount = 3;
  // 59 lines stop one short of the first progress text. Had the report line below been counted, it
  // would have been the 60th and the status list would not be empty.
  for (int i = 0; i < 59; ++i) AppendListingLine(*ctx.config, Out(), "    x");
  AppendReportLine(*ctx.config, Out(), "totals do not count");
  EXPECT_TRUE(host.statuses.empty());
  AppendListingLine(*ctx.config, Out(), "    x");
  ASSERT_EQ(host.statuses.size(), 1u);
  EXPECT_EQ(host.statuses[0], "Writing Report lines Output Line = 60    - Proc File(1) of (3).");
  EXPECT_EQ(host.eventRuns, 1);
  EXPECT_EQ(host.busyStates.size(), 1u);
}

// The three header lines use up the capacity of 3. The first refused line suspends the report and
// shows the message; the later two calls must neither add a line nor repeat it.
TEST_F(ReportOutputTest, FullListSuspendsTheReport) {
  ctx.MainReport.SetCapacity(3);
  PairHeader(*ctx.config, Out());
  AppendListingLine(*ctx.config, Out(),
                    "I - a");  // the header fills the list; this line is refused
  AppendListingLine(*ctx.config, Out(), "I - b");
  AppendReportLine(*ctx.config, Out(), "total");
  EXPECT_EQ(ctx.MainReport.size(), 3u);
  EXPECT_EQ(ctx.run.ReportSuspended, 1);
  EXPECT_EQ(host.messages,
            (std::vector<std::string>{"Results exceeded StingList maximum number of \" 3 \".\r\n"
                                      "Output results prematurely suspended."}));
  // Both refused listing lines are counted, though neither was stored; the header lines and the
  // total are not.
  EXPECT_EQ(ctx.OutputLineCount, 2);
}

// The main list still has room, yet a refusal on the old side stops both. The two inserts need no
// old-side row until the match arrives; its levelling then fails on the second blank, and "    m"
// is kept out of the main list too.
TEST_F(ReportOutputTest, FullOldSideListSuspendsToo) {
  EditConfig(ctx).Sbsl = 1;
  ctx.OldSideReport.SetCapacity(1);
  AppendListingLine(*ctx.config, Out(), "I - a");
  AppendListingLine(*ctx.config, Out(), "I - b");
  AppendListingLine(*ctx.config, Out(), "    m");  // levelling needs a second old-side line
  EXPECT_EQ(ctx.run.ReportSuspended, 1);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(MainLines(), (std::vector<std::string>{"I - a", "I - b"}));
}

}  // namespace
}  // namespace trelmox
