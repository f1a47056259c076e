// The listing line emitters on hand-built line tables, the Chng context rule and the Delta
// block line.
#include <string>
#include <vector>

#include "report/listing.h"
#include "report/report_output.h"
#include "tests/report/report_fixture.h"

namespace trelmox {
namespace {

// Line tables filled by hand, so that the emitters can be tested without reader or matcher. The
// index of an entry is its line number within the window, and with WinStart at 0 it is the
// reference number listed: entry 3 shows as 00003.
class ListingEmitTest : public ReportTest {
 protected:
  ListingEmitTest() {
    EditConfig(ctx).ListLong = 1;  // emitters pass straight through to the report
    LineTable& nt = ctx.newTable;
    LineTable& ot = ctx.oldTable;
    SetText(nt, 3, "alpha");
    // The run length stands on the first line of a run; entry 4, the second line, has none.
    nt[3].RunLength = 2;
    SetText(nt, 4, "beta");
    SetText(nt, 5, "gamma");
    nt[5].Moved = 1;
    nt[5].Partner = 2;
    SetText(ot, 7, "delta");
    ot[7].RunLength = 3;
    SetText(ot, 8, "eps");
    SetText(ot, 9, "zeta");
    ot[9].Moved = 1;
    ot[9].Partner = 4;
    // Entries 10 and 11 form one reformatted pair, 12 and 13 the next. Their texts differ only in
    // blanks.
    SetText(nt, 10, "eta");
    nt[10].RunLength = 2;
    SetText(ot, 11, "e ta");
    SetText(nt, 12, "theta");
    SetText(ot, 13, "the ta");
    SetText(nt, 14, "// c");
    nt[15].DpLine = 1;  // a Dp line without text
    // Longer than the 128 characters that a line holds under Fscl, to show the cut.
    SetText(nt, 16, std::string(200, 'w'));
  }

  // The last argument is 0 for the first line of a run and 1 for a later one. It decides between
  // "INSERT(NEW)" with the run length and a bare "INSERT", and likewise for deleted and
  // reformatted lines.
  void EmitAll() {
    ListInsertedLine(*ctx.config, Listing(), 3, 0);
    ListInsertedLine(*ctx.config, Listing(), 4, 1);
    ListInsertedLine(*ctx.config, Listing(), 5, 0);
    ListDeletedLine(*ctx.config, Listing(), 7, 0);
    ListDeletedLine(*ctx.config, Listing(), 8, 1);
    ListDeletedLine(*ctx.config, Listing(), 9, 0);
    ListReformatPair(*ctx.config, Listing(), 10, 11, 0);
    ListReformatPair(*ctx.config, Listing(), 12, 13, 1);
    ListDpLine(*ctx.config, Listing(), 14);
  }
};

// With Lorl on, both sides of a reformatted pair are listed. The run length stands on the RN line
// alone, even for the first pair of the run.
TEST_F(ListingEmitTest, EveryLineKindWithReferenceColumns) {
  EditConfig(ctx).Lorl = 1;
  EmitAll();
  EXPECT_EQ(MainLines(), (std::vector<std::string>{
                             "I - " + Field("alpha") + " 00003 INSERT(NEW)          2    ",
                             "I - " + Field("beta") + " 00004 INSERT",
                             "IM- " + Field("gamma") + " 00005 MOVE(N TO O) 00002",
                             "D - " + Field("delta") + "       DELETED(OLD) 00007   3    ",
                             "D - " + Field("eps") + "       DELETED      00008",
                             "DM- " + Field("zeta") + " 00004 MOVE(O TO N) 00009",
                             "RN- " + Field("eta") + " 00010 REFORM(NEW)  00011   2    ",
                             "RO- " + Field("e ta") + " 00010 REFORM(OLD)  00011",
                             "RN- " + Field("theta") + " 00012 REFORM       00013",
                             "RO- " + Field("the ta") + " 00012 REFORM       00013",
                             "    " + Field("// c") + " 00014 DPLINE(NEW) ",
                         }));
  for (const std::string& line : MainLines()) {
    SCOPED_TRACE(line.substr(0, 10));
    // The prefix takes 4 columns and the text field 80. A bare "INSERT" adds 13 for a total of 97,
    // "DPLINE(NEW)" 19 for 103, two reference numbers without a run length 25 for 109, and with
    // one 33 for 117.
    EXPECT_TRUE(line.size() == 97 || line.size() == 103 || line.size() == 109 ||
                line.size() == 117);
  }
}

TEST_F(ListingEmitTest, EveryLineKindUnderFscl) {
  EditConfig(ctx).Lorl = 1;
  EditConfig(ctx).Fscl = 1;
  EmitAll();
  ListDpLine(*ctx.config, Listing(), 15);
  ListInsertedLine(*ctx.config, Listing(), 16, 0);
  EXPECT_EQ(MainLines(),
            (std::vector<std::string>{"I - alpha", "I - beta", "IM- gamma", "D - delta", "D - eps",
                                      "DM- zeta", "RN- eta", "RO- e ta", "RN- theta", "RO- the ta",
                                      "    // c", "    " + std::string(128, ' '),
                                      "I - " + std::string(128, 'w')}));
}

// Lorl is left off here: the old text is not listed, but its number, 00011, still stands on the RN
// line.
TEST_F(ListingEmitTest, ReformatWithoutLorlListsTheNewSideOnly) {
  ListReformatPair(*ctx.config, Listing(), 10, 11, 0);
  EXPECT_EQ(MainLines(), (std::vector<std::string>{"RN- " + Field("eta") +
                                                   " 00010 REFORM(NEW)  00011   2    "}));
}

TEST_F(ListingEmitTest, SixDigitLineNumbersWidenTheirFields) {
  ctx.newInput.WinStart = 99997;
  ctx.oldInput.WinStart = 99993;
  ListInsertedLine(*ctx.config, Listing(), 3, 0);
  ListDeletedLine(*ctx.config, Listing(), 7, 0);
  ListDeletedLine(*ctx.config, Listing(), 9, 0);
  ListReformatPair(*ctx.config, Listing(), 10, 11, 0);
  EXPECT_EQ(MainLines(), (std::vector<std::string>{
                             "I - " + Field("alpha") + " 100000 INSERT(NEW)          2    ",
                             "D - " + Field("delta") + "       DELETED(OLD) 100000   3    ",
                             "DM- " + Field("zeta") + " 100001 MOVE(O TO N) 100002",
                             "RN- " + Field("eta") + " 100007 REFORM(NEW)  100004   2    ",
                         }));
}

// The Chng context rule on a stream of unchanged lines ("    n") and changes ("RN- n").
class ContextRuleTest : public ReportTest {
 protected:
  ContextRuleTest() { EditConfig(ctx).ListChng = 1; }

  // Sends the numbers 1 to lines through the filter, those in changes as changed lines, and
  // returns what reached the report without the header.
  std::vector<std::string> Run(int lines, const std::vector<int>& changes) {
    PairHeader(*ctx.config, Out());
    for (int n = 1; n <= lines; ++n) {
      bool change = std::find(changes.begin(), changes.end(), n) != changes.end();
      ContextFilter(*ctx.config, Listing(), (change ? "RN- " : "    ") + std::to_string(n));
    }
    // Lines held back after the last change get their "Not Shown" count only here, when it is
    // known that no further change follows.
    ChngEndOfPair(*ctx.config, Listing());
    std::vector<std::string> lines_ = MainLines();
    // The three header lines come first in each run, so a caller that runs more than once has to
    // clear the report in between.
    return std::vector<std::string>(lines_.begin() + 3, lines_.end());  // after the header
  }

  // Both ends are included: Unchanged(14, 19) gives six lines.
  static std::vector<std::string> Unchanged(int from, int to) {
    std::vector<std::string> out;
    for (int n = from; n <= to; ++n) out.push_back("    " + std::to_string(n));
    return out;
  }
  static std::string NotShown(int n) {
    return "   ************* " + std::to_string(n) +
           " New File Lines Not Shown *****************************";
  }
  static std::vector<std::string> Cat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  }
};

TEST_F(ContextRuleTest, FortyLinesWithOneChangeAtLineTwenty) {
  // Six lines are kept on either side of the change: 14 to 19 and 21 to 26. That leaves 1 to 13,
  // thirteen lines, and 27 to 40, fourteen; with the change itself all 40 are accounted for.
  EXPECT_EQ(
      Run(40, {20}),
      Cat({{NotShown(13)}, Unchanged(14, 19), {"RN- 20"}, Unchanged(21, 26), {NotShown(14)}}));
}

TEST_F(ContextRuleTest, ChangesTwelveAndThirteenLinesApart) {
  struct Case {
    const char* name;
    int lines;
    std::vector<int> changes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"12 apart, all shown",
       20,
       {1, 14},
       Cat({{"RN- 1"}, Unchanged(2, 13), {"RN- 14"}, Unchanged(15, 20)})},
      {"13 apart, one left out",
       21,
       {1, 15},
       Cat({{"RN- 1"},
            Unchanged(2, 7),
            {NotShown(1)},
            Unchanged(9, 14),
            {"RN- 15"},
            Unchanged(16, 21)})},
      {"change last, six before", 10, {10}, Cat({{NotShown(3)}, Unchanged(4, 9), {"RN- 10"}})},
      {"change first, seven after", 8, {1}, Cat({{"RN- 1"}, Unchanged(2, 7), {NotShown(1)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the state that Run leaves behind, so that each case starts with a header of its
    // own; the offset of 3 in Run depends on it.
    ctx.MainReport.Clear();
    ctx.pair = PairControl{};
    ctx.run.HeaderPending = 0;
    EXPECT_EQ(Run(c.lines, c.changes), c.expected);
  }
}

// The counts are matches, inserts, deletes and reformats, in that order. A count of zero leaves
// its field blank but keeps the width, so the others stay in their columns: 16 characters for the
// first field and 12 for each of the other three make 52. A six-digit count widens its field by
// one.
TEST_F(ReportTest, DeltaBlockLineFields) {
  DeltaBlockLine(*ctx.config, Listing(), 3, 3, 3, 0);
  DeltaBlockLine(*ctx.config, Listing(), 0, 2, 0, 1);
  DeltaBlockLine(*ctx.config, Listing(), 123456, 0, 0, 0);
  EXPECT_EQ(MainLines(), (std::vector<std::string>{
                             "   MATCH = 3    "
                             " INS = 3    "
                             " DEL = 3    "
                             "            ",
                             "                "
                             " INS = 2    "
                             "            "
                             " RFM = 1    ",
                             "   MATCH = 123456"
                             "            "
                             "            "
                             "            ",
                         }));
  EXPECT_EQ(ctx.MainReport.Line(0).size(), 52u);
}

TEST_F(ReportTest, DeltaBlockLineLevelsSideBySideLists) {
  EditConfig(ctx).Sbsl = 1;
  EditConfig(ctx).ListDelta = 1;
  AppendListingLine(*ctx.config, Out(), "I - a");
  AppendListingLine(*ctx.config, Out(), "I - b");
  DeltaBlockLine(*ctx.config, Listing(), 1, 0, 0, 0);
  // The two inserted lines went to the main list alone. Before the block line goes to both lists,
  // the old side gets two lines of one blank, so that it stands in row 3 on each side.
  EXPECT_EQ(OldLines(),
            (std::vector<std::string>{" ", " ", "   MATCH = 1" + std::string(40, ' ')}));
  EXPECT_EQ(ctx.MainReport.size(), 3u);
}

}  // namespace
}  // namespace trelmox
