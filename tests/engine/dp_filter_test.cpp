// The Dp filters: which lines become Dp and part-Dp, what compare text is left, how comments
// carry across lines and windows, and what the listing pass gives back.
#include "engine/dp_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/fake_host.h"
#include "tests/stage_calls.h"

namespace trelmox {
namespace {

using Code = Switch RunConfig::*;

// Drives the line filter without the reader. A test turns on one code with Use, loads lines into
// the new table, runs them through the filter, then reads the outcome as a mark string and a list
// of remaining texts. The filter changes both the entry's text in place and the carry held in the
// input record, so lines must go through in order, and a test that runs several cases has to put
// back whatever state the earlier case could leave behind.
class DpFilterTest : public ::testing::Test {
 protected:
  // The run creates its input records zeroed; so does the fixture.
  DpFilterTest() {
    ctx_.newInput.Reset();
    ctx_.oldInput.Reset();
  }

  // EditConfig copies the present configuration, so options set before stay on. A loop over
  // several codes therefore installs a fresh RunConfig first; otherwise the codes would add up
  // from one case to the next.
  void Use(Code code) {
    RunConfig& config = EditConfig(ctx_);
    config.DpActive = 1;
    config.*code = 1;
  }

  // Puts the lines into entries 1..n of the new table as the reader does (an empty line is one
  // blank). Each text gets exactly Len bytes, so a read past the line end shows under ASan.
  void Load(const std::vector<std::string>& lines, LineTable& table) {
    for (std::size_t i = 0; i < lines.size(); ++i) Put(table[static_cast<int>(i) + 1], lines[i]);
  }
  void Put(LineEntry& entry, std::string line) {
    if (line.empty()) line = " ";
    // The entry holds only a raw pointer; texts_ owns the buffer until the fixture goes. When the
    // vector grows it moves the unique_ptrs, not the arrays, so pointers already stored in the
    // table stay valid.
    texts_.push_back(std::make_unique<char[]>(line.size()));
    std::memcpy(texts_.back().get(), line.data(), line.size());
    entry.Text = texts_.back().get();
    // Len is 16 bits wide, so a test line must not exceed 32767 characters.
    entry.Len = static_cast<std::int16_t>(line.size());
  }

  DpPass PassOf() { return DpPassOf(ctx_); }
  void Filter(InputFile& input, LineEntry& entry, int k) {
    // The side is chosen by the address of the input record, so callers must pass the context's
    // own record; any record other than oldInput counts as the new side.
    DpSideRecord& side = &input == &ctx_.oldInput ? ctx_.dp.oldSide : ctx_.dp.newSide;
    DpFilterLine(*ctx_.config, PassOf(), input, side, entry, k);
  }

  // Lines run in ascending order because a comment left open on line k decides how line k + 1 is
  // read. ListingPass keeps its value afterwards, so tests that call Filter directly set it
  // themselves.
  void Pass(bool listing, InputFile& input, LineTable& table, int first, int last) {
    ctx_.pair.ListingPass = listing ? 1 : 0;
    for (int k = first; k <= last; ++k) Filter(input, table[k], k);
  }
  void ComparePass(int n) { Pass(false, ctx_.newInput, ctx_.newTable, 1, n); }

  // "D" Dp line, "P" part-Dp, "B" both, "." neither, one letter a line.
  std::string Marks(const LineTable& table, int n) const {
    std::string marks;
    for (int k = 1; k <= n; ++k) {
      const LineEntry& e = table[k];
      marks += e.DpLine ? (e.PartDp ? 'B' : 'D') : (e.PartDp ? 'P' : '.');
    }
    return marks;
  }
  // The entry's text with trailing blanks left off.
  static std::string TextOf(const LineEntry& e) {
    std::string text(e.Text, e.Len);
    // For a text of blanks only, find_last_not_of gives npos; npos + 1 wraps to 0 and the whole
    // text is erased, so a fully blanked line reads as "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::vector<std::string> Texts(const LineTable& table, int n) const {
    std::vector<std::string> texts;
    for (int k = 1; k <= n; ++k) texts.push_back(TextOf(table[k]));
    return texts;
  }

  // Must stay declared before ctx_, which is constructed from it: members are initialized in the
  // order of their declaration.
  FakeHost host_;
  RunContext ctx_{host_};
  std::vector<std::unique_ptr<char[]>> texts_;
};

// One code with its input and expected result. The marks string needs one letter for each line,
// and compareTexts one entry for each line, without trailing blanks.
struct FilterCase {
  const char* name;
  Code code;
  std::vector<std::string> lines;
  const char* marks;
  std::vector<std::string> compareTexts;
};

const std::string kB(9, ' ');  // nine blanks

std::vector<FilterCase> FilterCases() {
  return {
      {"Dsem: column 1 Dp, indented part-Dp",
       &RunConfig::Dsem,
       {"; all comment", "  ; indented", "x = 1 ; not first", "", "   "},
       "DP.DD",
       {";", "  ;", "x = 1 ; not first", "", ""}},
      {"Drem: any character then rem; rem itself not caught",
       &RunConfig::Drem,
       {"Xrem note", "  Crem note", "rem not caught", "XREM upper", "Xre"},
       "DP...",
       {"X", "  C", "rem not caught", "XREM upper", "Xre"}},
      {"Dblk: only blank lines",
       &RunConfig::Dblk,
       {"", "    ", "; x", "// y", "{ z }"},
       "DD...",
       {"", "", "; x", "// y", "{ z }"}},
      {"Ddlc: braces and paren-star, spanning lines",
       &RunConfig::Ddlc,
       {"a := 1; (* note *) b := 2;", "{$I include}", "  { opens", "inside", "inside too",
        "} x := 3;", "x = 1 { a", "b", "c", "d }  ", "(* whole *)", "'{' in quotes", "}", "x{c}",
        "y := ("},
       "P.DDDPPDDDDDDD.",
       {"a := 1;" + std::string(11, ' ') + " b := 2;", "{$I include}", "", "", "", "  x := 3;",
        "x = 1", "", "", "", "", "'", "", "x", "y := ("}},
      {"Ddl2: braces, paren-star and slashes",
       &RunConfig::Ddl2,
       {"x := 1; // note", "// whole", "a (* b *) c { d } e", "x /* y *) z", "{ open", "more",
        "done } x", "p := 0"},
       "PDPPDDP.",
       {"x := 1;", "", "a" + kB + "c" + std::string(7, ' ') + "e", "x" + kB + "z", "", "",
        "       x", "p := 0"}},
      {"Dcpp: slashes, blocks, strings",
       &RunConfig::Dcpp,
       {"int a; // note", "// all", "s = \"//\"; x", "b = 1; /* open", "middle", "",
        "end */ c = 2;", "d = 3;", "e = 4; /*", "f", "*/", "g /* h */ i", "c = '\"'; // q"},
       "PD.PDDP.PDDPP",
       {"int a;", "", "s = \"//\"; x", "b = 1;", "", "", "       c = 2;", "d = 3;", "e = 4;", "",
        "", "g" + kB + "i", "c = '\"';"}},
      {"Dvbc: apostrophe and backslash",
       &RunConfig::Dvbc,
       {"x = 1 ' note", "' all", "s = \"it's\"", "p = \"a\\b\" \\ c", "y = 2"},
       "PDPP.",
       {"x = 1", "", "s = \"it", "p = \"a\\b\"", "y = 2"}},
      {"Dhtm: a comment over four lines stays open to its end",
       &RunConfig::Dhtm,
       {"<!-- only -->", "text <!-- c --> more", "head <!--", "line two", "line three",
        "end --> tail", "after", "<!---->"},
       "DPPDDP.D",
       {"", "text" + std::string(11, ' ') + " more", "head", "", "", "        tail", "after", ""}},
      {"Dcob: only blank lines; the reader marks the comment lines",
       &RunConfig::Dcob,
       {"      * comment", "", "x"},
       ".D.",
       {"      * comment", "", "x"}},
      {"Dudc with the default tag and No",
       &RunConfig::Dudc,
       {"x = 1 # note", "# all", "   # indented", "y = 2", "z#"},
       ".DD.D",
       {"x = 1", "", "", "y = 2", "z"}},
  };
}

TEST_F(DpFilterTest, EachCodeMarksLinesAndLeavesCompareText) {
  for (const FilterCase& c : FilterCases()) {
    SCOPED_TRACE(c.name);
    ctx_.run = CompareRun{};
    ctx_.config = std::make_shared<const RunConfig>();
    // Clears the carry too, so that no row starts inside a comment left by the one before.
    ctx_.newInput.Reset();
    ctx_.newTable.Clear();
    Use(c.code);
    Load(c.lines, ctx_.newTable);
    ComparePass(static_cast<int>(c.lines.size()));
    EXPECT_EQ(Marks(ctx_.newTable, static_cast<int>(c.lines.size())), c.marks);
    EXPECT_EQ(Texts(ctx_.newTable, static_cast<int>(c.lines.size())), c.compareTexts);
  }
}

// The third line guards against a filter that marks everything. None of the lines opens a comment,
// so the input record needs no reset between the codes.
TEST_F(DpFilterTest, BlankLinesAreDpUnderEveryCode) {
  const Code codes[] = {&RunConfig::Dsem, &RunConfig::Drem, &RunConfig::Dblk, &RunConfig::Ddlc,
                        &RunConfig::Ddl2, &RunConfig::Dcpp, &RunConfig::Dvbc, &RunConfig::Dhtm,
                        &RunConfig::Dcob, &RunConfig::Dudc};
  for (Code code : codes) {
    ctx_.run = CompareRun{};
    ctx_.config = std::make_shared<const RunConfig>();
    ctx_.newTable.Clear();
    Use(code);
    Load({"", "      ", "x"}, ctx_.newTable);
    ComparePass(3);
    EXPECT_EQ(Marks(ctx_.newTable, 3), "DD.");
  }
}

// A comment starting at index 1 makes a Dp line although a character stands before it. That
// character is still left in the compare text.
TEST_F(DpFilterTest, CommentOpenerInSecondColumnGivesDpLine) {
  struct {
    Code code;
    const char* line;
  } cases[] = {{&RunConfig::Ddlc, "a{ note }"},
               {&RunConfig::Dcpp, "a// note"},
               {&RunConfig::Dhtm, "a<!-- c -->"},
               {&RunConfig::Dvbc, "a' note"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ctx_.run = CompareRun{};
    ctx_.config = std::make_shared<const RunConfig>();
    ctx_.newTable.Clear();
    Use(c.code);
    Load({c.line}, ctx_.newTable);
    ComparePass(1);
    EXPECT_EQ(Marks(ctx_.newTable, 1), "D");
    EXPECT_EQ(TextOf(ctx_.newTable[1]), "a");
  }
}

TEST_F(DpFilterTest, DudcEmbeddedYesCountsPartDpAndTagIsReadAtEveryLine) {
  Use(&RunConfig::Dudc);
  host_.udcEmbedded = "Yes";
  Load({"x = 1 # note", "a ; b", "c / d", "e # f"}, ctx_.newTable);
  ctx_.pair.ListingPass = 0;
  Filter(ctx_.newInput, ctx_.newTable[1], 1);
  host_.udcTag = ";";
  Filter(ctx_.newInput, ctx_.newTable[2], 2);
  host_.udcTag = "//";  // only the first character counts
  Filter(ctx_.newInput, ctx_.newTable[3], 3);
  host_.udcTag = "";  // nothing to search for: nothing is blanked
  Filter(ctx_.newInput, ctx_.newTable[4], 4);
  EXPECT_EQ(Marks(ctx_.newTable, 4), "PPP.");
  EXPECT_EQ(Texts(ctx_.newTable, 4), (std::vector<std::string>{"x = 1", "a", "c", "e # f"}));
}

// The tail ends exactly at the last column. An opener cut short there, such as "/" or "<!-", must
// neither match nor make the filter look at the character after it, while a complete one still
// counts.
TEST_F(DpFilterTest, LineOfFullLengthIsScannedWithinItsText) {
  struct {
    Code code;
    std::string tail;
    const char* marks;
  } cases[] = {{&RunConfig::Dcpp, "/", "."},   {&RunConfig::Dcpp, "//", "P"},
               {&RunConfig::Ddlc, "(", "."},   {&RunConfig::Ddlc, "{", "P"},
               {&RunConfig::Ddl2, "'", "."},   {&RunConfig::Dhtm, "<!--", "P"},
               {&RunConfig::Dhtm, "<!-", "."}, {&RunConfig::Drem, "r", "."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    ctx_.run = CompareRun{};
    ctx_.config = std::make_shared<const RunConfig>();
    // The "{" and "<!--" cases end with an open comment; without the reset the next case could
    // begin inside it and be blanked from its first column.
    ctx_.newInput.Reset();
    ctx_.newTable.Clear();
    Use(c.code);
    std::string line = std::string(kLineLimit - c.tail.size(), 'a') + c.tail;
    Load({line}, ctx_.newTable);
    ComparePass(1);
    EXPECT_EQ(Marks(ctx_.newTable, 1), c.marks);
    // Blanking overwrites characters and never shortens the entry.
    EXPECT_EQ(ctx_.newTable[1].Len, kLineLimit);
  }
}

TEST_F(DpFilterTest, BlankRangeSetsOneMarkAndKeepsTheOther) {
  Load({"ab cd ef"}, ctx_.newTable);
  LineEntry& e = ctx_.newTable[1];
  // The last argument is an end position, not a count: from index 3 up to 5 only "cd" goes,
  // whereas five characters from index 3 would take "ef" as well.
  BlankRange(*ctx_.config, PassOf(), e, e.Text, 3, e.Len, 5);
  EXPECT_EQ(TextOf(e), "ab    ef");
  EXPECT_EQ(Marks(ctx_.newTable, 1), "P");
  BlankRange(*ctx_.config, PassOf(), e, e.Text, 1, e.Len,
             2);  // a comment from index 1 makes the line Dp
  EXPECT_EQ(Marks(ctx_.newTable, 1), "B");
  // From index 0 the whole line is comment, and here the part-Dp mark is dropped, not kept beside
  // the Dp mark.
  BlankToEnd(*ctx_.config, PassOf(), e, e.Text, 0, e.Len);
  EXPECT_EQ(Marks(ctx_.newTable, 1), "D");
}

TEST_F(DpFilterTest, CommentCarriesAcrossWindowsFromTheLastKeptLine) {
  Use(&RunConfig::Dcpp);
  Load({"a = 1;", "b = 2; /* open", "c", "d */ e = 3;"}, ctx_.newTable);
  ComparePass(4);
  EXPECT_EQ(Marks(ctx_.newTable, 4), ".PDP");
  EXPECT_EQ(ctx_.newInput.carry.CBlockOpen, 0);

  // The matcher kept two lines: the next window starts inside the comment.
  ctx_.newInput.WinCount = 2;
  DpRestoreCarry(ctx_.PairIndex, ctx_.newInput, ctx_.dp.newSide, 3);
  EXPECT_EQ(ctx_.newInput.carry.CBlockOpen, 1);

  ctx_.newInput.WinStart = 2;
  ctx_.newTable.Clear();
  Load({"c", "d */ e = 3;", "/* again"}, ctx_.newTable);
  ComparePass(3);
  EXPECT_EQ(Marks(ctx_.newTable, 3), "DPD");
  EXPECT_EQ(Texts(ctx_.newTable, 3), (std::vector<std::string>{"", "     e = 3;", ""}));
  DpRestoreCarry(ctx_.PairIndex, ctx_.newInput, ctx_.dp.newSide, 4);
  EXPECT_EQ(ctx_.newInput.carry.CBlockOpen, 1);
}

TEST_F(DpFilterTest, RestoreWithoutRecordLeavesCarryAlone) {
  ctx_.newInput.carry.ParenStarOpen = 1;
  DpRestoreCarry(ctx_.PairIndex, ctx_.newInput, ctx_.dp.newSide, 1);
  EXPECT_EQ(ctx_.newInput.carry.ParenStarOpen, 1);
}

// A window that ends inside a comment: the listing pass must see the window's first lines as
// the compare pass did, not from the state left after the last line.
class DpListingPassTest : public DpFilterTest {
 protected:
  // Read from inside the comment, the first line would lose its "x */" and become a Dp line.
  const std::vector<std::string> lines_ = {"x */ // z", "b = 2;", "c = 3; /* open", "still"};
  // Leaves the marks, the per-line record and an open comment behind, which is the state the
  // listing pass starts from.
  void SetUp() override {
    Use(&RunConfig::Dcpp);
    Load(lines_, ctx_.newTable);
    ComparePass(4);
  }
  // The listing pass reads the lines again and filters the marked ones.
  void ListingPass() {
    ctx_.pair.ListingPass = 1;
    for (int k = 1; k <= 4; ++k) {
      LineEntry& e = ctx_.newTable[k];
      // The compare pass blanked this same buffer, so the original characters are put back first.
      // The length has not changed, so they fit.
      std::memcpy(e.Text, lines_[k - 1].data(), e.Len);
      // Unmarked lines are skipped, as "b = 2;" is here, so the filter does not see an unbroken
      // sequence of lines in this pass.
      if (e.DpLine || e.PartDp) Filter(ctx_.newInput, e, k);
    }
  }
};

TEST_F(DpListingPassTest, SameMarksAndTextGivenBackWithXdplOff) {
  ASSERT_EQ(Marks(ctx_.newTable, 4), "P.PD");
  ListingPass();
  EXPECT_EQ(Marks(ctx_.newTable, 4), "P.PD");
  EXPECT_EQ(Texts(ctx_.newTable, 4), lines_);
  DpRestoreCarry(ctx_.PairIndex, ctx_.newInput, ctx_.dp.newSide, 5);
  EXPECT_EQ(ctx_.newInput.carry.CBlockOpen, 1);
}

TEST_F(DpListingPassTest, XdplOnLeavesTheCommentsBlanked) {
  // The edit works on a copy of the present configuration, so Dcpp stays on from SetUp.
  EditConfig(ctx_).Xdpl = 1;
  ListingPass();
  EXPECT_EQ(Marks(ctx_.newTable, 4), "P.PD");
  EXPECT_EQ(Texts(ctx_.newTable, 4), (std::vector<std::string>{"x */", "b = 2;", "c = 3;", ""}));
}

// Only a comment that runs to the end of a matched part-Dp line stays blanked for the listing's
// equality test; a comment inside the line is given back and takes part in it.
TEST_F(DpListingPassTest, MatchedPartDpLinesKeepOnlyAnEndOfLineCommentBlanked) {
  const std::vector<std::string> lines = {"a = 1; // x", "g /* h */ i", "j /* k */ l"};
  ctx_.newTable.Clear();
  Load(lines, ctx_.newTable);
  ComparePass(3);
  ctx_.newTable[1].Matched = 1;
  ctx_.newTable[2].Matched = 1;
  ctx_.pair.ListingPass = 1;
  for (int k = 1; k <= 3; ++k) {
    std::memcpy(ctx_.newTable[k].Text, lines[k - 1].data(), lines[k - 1].size());
    Filter(ctx_.newInput, ctx_.newTable[k], k);
  }
  EXPECT_EQ(Texts(ctx_.newTable, 3),
            (std::vector<std::string>{"a = 1;", "g /* h */ i", "j /* k */ l"}));
  EXPECT_EQ(Marks(ctx_.newTable, 3), "PPP");
}

TEST_F(DpFilterTest, ListingPassWithoutCompareRecordClassifiesAndCarries) {
  Use(&RunConfig::Dcpp);
  ctx_.pair.ListingPass = 1;
  Load({"/* a", "b", "*/ c"}, ctx_.newTable);
  for (int k = 1; k <= 3; ++k) Filter(ctx_.newInput, ctx_.newTable[k], k);
  EXPECT_EQ(Marks(ctx_.newTable, 3), "DDP");
  EXPECT_EQ(Texts(ctx_.newTable, 3), (std::vector<std::string>{"/* a", "b", "*/ c"}));
}

TEST_F(DpFilterTest, CcolExaminesOnlyTheCompareColumns) {
  Use(&RunConfig::Dcpp);
  EditConfig(ctx_).Ccol = 1;
  // Lines as read "1234 x = 1 // c", "12// b" and "1234     // z"; columns 6 to the end.
  Load({"x = 1 // c // c", "12// b", "    // z // z"}, ctx_.newTable);
  ctx_.newTable[1].ColLen = 10;
  ctx_.newTable[2].ColLen = 0;  // shorter than the first column
  // Set by hand, since the reader does not run here; the filter must keep the mark and leave the
  // text untouched.
  ctx_.newTable[2].DpLine = 1;
  ctx_.newTable[2].ShortLine = 1;
  ctx_.newTable[3].ColLen = 8;
  ComparePass(3);
  EXPECT_EQ(Marks(ctx_.newTable, 3), "PDD");
  // Only indexes 6 to 9, the "// c" within ColLen, are blanked; the second "// c" lies beyond the
  // compare columns and stays.
  EXPECT_EQ(std::string(ctx_.newTable[1].Text, 15), "x = 1      // c");
  EXPECT_EQ(std::string(ctx_.newTable[2].Text, 6), "12// b");
  EXPECT_EQ(std::string(ctx_.newTable[3].Text, 13), "         // z");
}

}  // namespace
}  // namespace trelmox
