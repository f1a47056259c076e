// The marks of changed characters: the columns two texts do not share, the text field of a
// listing line, and which rows of a listing are put together, read at random and as a stream.
#include "report/char_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/paired_rows.h"

namespace trelmox {
namespace {

// One pair of texts with the marks expected on each side. Both lists empty means that no change is
// shown at all, which is the expected answer for equal texts, for an empty side and for texts with
// too little in common.
struct MarksCase {
  const char* what;
  std::string newText, oldText;
  // Ranges are zero-based and half-open, counted in display columns and not in bytes. In "counter
  // = total + 1" against "count = total + 1" the added "er" is {5, 7}, and the old side has no
  // mark because it lost nothing of its own. Two wide characters fill columns 0 to 3, so the digit
  // after " = " is {7, 8} although it starts at byte 9.
  ColumnMarks newMarks, oldMarks;
};

TEST(ChangedColumnsTest, MarksWhatTheTextsDoNotShare) {
  const std::vector<MarksCase> cases = {
      {"one digit changed", "x = 1;", "x = 2;", {{4, 5}}, {{4, 5}}},
      {"a word grows", "counter = total + 1", "count = total + 1", {{5, 7}}, {}},
      {"letters inside a changed word",
       "alpha beta gamma",
       "alpha delta gamma",
       {{6, 7}},
       {{6, 7}, {8, 9}}},
      {"the blanks between changed words are marked with them",
       "let a be b",
       "let c be d",
       {{4, 5}, {9, 10}},
       {{4, 5}, {9, 10}}},
      {"several words changed in a row read as one",
       "result = first + second + sum of all",
       "result = first + second + total",
       {{26, 36}},
       {{26, 31}}},
      {"a word with little in common is marked whole",
       "size = area * 2",
       "size = mass * 2",
       {{7, 11}},
       {{7, 11}}},
      {"words and punctuation added", "call(a, b);", "call(a);", {{6, 9}}, {}},
      {"blanks moved (a reformatted pair)", "a  =b", "a = b", {{2, 3}}, {{3, 4}}},
      {"trailing blanks take no part", "same text   ", "same text", {}, {}},
      {"equal texts", "unchanged", "unchanged", {}, {}},
      {"lines sharing under half their characters",
       "completely different",
       "nothing alike",
       {},
       {}},
      {"an empty side", "", "something", {}, {}},
      {"wide characters take two columns",
       "\xE5\x90\x8D\xE5\x89\x8D = 1",
       "\xE5\x90\x8D\xE5\x89\x8D = 2",
       {{7, 8}},
       {{7, 8}}},
      {"a byte that is not UTF-8 is one character",
       "caf\xE9 au lait",
       "cafe au lait",
       {{3, 4}},
       {{3, 4}}},
  };
  for (const MarksCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The new text goes first here and in ListingLineMarks; swapping the arguments would swap the
    // two mark lists.
    PairMarks marks = ChangedColumns(c.newText, c.oldText);
    EXPECT_EQ(marks.newMarks, c.newMarks);
    EXPECT_EQ(marks.oldMarks, c.oldMarks);
  }
}

TEST(ChangedColumnsTest, VeryLongTextsThatDifferThroughoutGetNoMarks) {
  std::string a, b;
  // No word is common to both texts, yet "a12 " and "b12 " still share their digits and blank, so
  // well over half of the characters agree. The empty result therefore covers something other than
  // the short case of texts with little in common.
  for (int i = 0; i < 3000; ++i) {
    a += "a" + std::to_string(i) + " ";
    b += "b" + std::to_string(i) + " ";
  }
  PairMarks marks = ChangedColumns(a, b);
  EXPECT_TRUE(marks.newMarks.empty());
  EXPECT_TRUE(marks.oldMarks.empty());
}

// Listing lines as the listing writes them: the flag, the text padded to 80, the reference
// columns.
std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
// `first` chooses the reference that opens a run. Two rows in a row with it set are two runs, not
// one, which the case with the window before depends on.
std::string Inserted(const std::string& text, int number, bool first = true) {
  char reference[64];
  std::snprintf(reference, sizeof reference, " %05d INSERT%s", number,
                first ? "(NEW)          1    " : "");
  return "I - " + Padded(text) + reference;
}
// The old line number stands 20 columns into the reference, where Matched puts its second number;
// an inserted row has its number right after the text.
std::string Deleted(const std::string& text, int number, bool first = true) {
  char reference[64];
  std::snprintf(reference, sizeof reference,
                first ? "       DELETED(OLD) %05d   1    " : "       DELETED      %05d", number);
  return "D - " + Padded(text) + reference;
}
std::string Matched(const std::string& text, int number) {
  char reference[64];
  std::snprintf(reference, sizeof reference, " %05d              %05d", number, number);
  return "    " + Padded(text) + reference;
}
// The flag is blank as in a matched line, so only the reference columns tell the two apart. The
// pairing needs that difference: a Dp line leaves the inserted run open, a matched line ends it.
std::string DpLine(const std::string& text, int number) {
  char reference[64];
  std::snprintf(reference, sizeof reference, " %05d DPLINE(NEW) ", number);
  return "    " + Padded(text) + reference;
}

TEST(ListingLineMarksTest, TheTextFieldAloneIsCompared) {
  // The line numbers differ in the reference columns; only the text is marked, in columns of
  // the whole line.
  PairMarks marks = ListingLineMarks(Inserted("x = 1;", 12), Deleted("x = 2;", 345));
  // The digit is column 4 of the text, and the four columns of the flag move it to 8.
  EXPECT_EQ(marks.newMarks, (ColumnMarks{{8, 9}}));
  EXPECT_EQ(marks.oldMarks, (ColumnMarks{{8, 9}}));
  // Fscl: no reference columns, the text runs past 80 columns.
  const std::string tail(90, 't');
  // Built without Padded, which takes at most 80 bytes: for a longer text its unsigned subtraction
  // would wrap. The change starts at 4 + 90 = 94.
  marks = ListingLineMarks("I - " + tail + "new", "D - " + tail + "old");
  EXPECT_EQ(marks.newMarks, (ColumnMarks{{94, 97}}));
  // A moved line stands unchanged elsewhere.
  marks = ListingLineMarks("IM- " + Padded("x = 1;") + " 00012 MOVE(N TO O) 00003",
                           Deleted("x = 2;", 3));
  // With an "I - " flag the same texts would give {8, 9} on both sides, so it is the move flag
  // that suppresses the marks.
  EXPECT_TRUE(marks.newMarks.empty());
  EXPECT_TRUE(marks.oldMarks.empty());
  EXPECT_EQ(ListingText(Matched("text  ", 1)), "text");
}

struct PairingCase {
  const char* what;
  std::vector<std::string> rows;
  // Entry i is the index of the row paired with row i, or kNone, and pairs point at each other.
  // Rows pair by their place in the run: with three inserted rows before two deleted ones, 0 meets
  // 3, 1 meets 4, and row 2 is left over.
  std::vector<std::size_t> partners;
};

constexpr std::size_t kNone = kNoPartner;

// Shared by the random-access and the streamed test, so both must find the same partners. The
// streamed test also expects marks on both rows of a pair, so a new case needs paired texts that
// each have a changed part.
std::vector<PairingCase> PairingCases() {
  return {
      {"equal runs interleaved (Chng, Long, Delta)",
       {Inserted("a = 1", 1), Deleted("a = 2", 1), Inserted("b = 1", 2, false),
        Deleted("b = 2", 2, false)},
       {1, 0, 3, 2}},
      {"an inserted run of three before a deleted run of two",
       {Inserted("a = 1", 1), Inserted("b = 1", 2, false), Inserted("c = 1", 3, false),
        Deleted("a = 2", 1), Deleted("b = 2", 2, false)},
       {3, 4, kNone, 0, 1}},
      {"a Dp line inside the inserted run",
       {Inserted("a = 1", 1), DpLine("// note", 2), Inserted("b = 1", 3, false),
        Deleted("a = 2", 1), Deleted("b = 2", 2, false)},
       {3, kNone, 4, 0, 2}},
      {"an inserted run of the window before stands alone",
       {Inserted("a = 1", 1), Inserted("b = 1", 2), Deleted("b = 2", 1)},
       {kNone, 2, 1}},
      {"a matched line between",
       {Inserted("a = 1", 1), Matched("same", 2), Deleted("a = 2", 1)},
       {kNone, kNone, kNone}},
      {"a second deleted run has no inserted run before it",
       {Inserted("a = 1", 1), Deleted("a = 2", 1), Deleted("b = 2", 2)},
       {1, 0, kNone}},
      {"reformatted pairs with and without their old line",
       {"RN- " + Padded("a  =b") + " 00001 REFORM(NEW)  00001   1    ",
        "RO- " + Padded("a = b") + " 00001 REFORM(OLD)  00001",
        "RN- " + Padded("c  =d") + " 00002 REFORM(NEW)  00002   1    ", Matched("x", 3)},
       {1, 0, kNone, kNone}},
  };
}

TEST(ListingPartnersTest, RowsPairAsTheListingCountsThem) {
  for (const PairingCase& c : PairingCases()) {
    SCOPED_TRACE(c.what);
    // The callback hands out views into c.rows, which stays unchanged while `partners` is in use.
    ListingPartners partners([&c](std::size_t i) { return std::string_view(c.rows[i]); },
                             c.rows.size());
    // Filled from the front, because the rows are asked for in descending order and the comparison
    // needs them ascending.
    std::vector<std::size_t> found;
    // Asked from the last row up, so a block kept from one row serves the others.
    for (std::size_t i = c.rows.size(); i-- > 0;)
      found.insert(found.begin(), partners.PartnerOf(i));
    EXPECT_EQ(found, c.partners);
  }
}

TEST(MarkedRowsTest, StreamedLinesGetTheMarksOfTheirPartners) {
  for (const PairingCase& c : PairingCases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> emitted;
    std::vector<ColumnMarks> marks;
    // An inserted row arrives here together with its marks, which depend on a deleted row added
    // later, so calls lag behind Add. Copies are kept for the checks after Finish.
    MarkedRows rows(false, [&](bool, std::string_view line, const ColumnMarks& lineMarks) {
      emitted.emplace_back(line);
      marks.push_back(lineMarks);
    });
    for (const std::string& row : c.rows) rows.Add(false, row);
    rows.Finish();
    // Must stop the test on a mismatch, since the loop below indexes `marks` by row number.
    ASSERT_EQ(emitted, c.rows);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(marks[i].empty(), c.partners[i] == kNone);
      if (c.partners[i] != kNone) {
        EXPECT_EQ(marks[i], MarksAgainst(c.rows[i], c.rows[c.partners[i]]));
      }
    }
  }
}

TEST(MarkedRowsTest, SideBySideRowsFaceEachOther) {
  // The left list runs ahead of the right one, as the listing appends inserted lines first.
  std::vector<std::pair<bool, ColumnMarks>> emitted;
  // In this mode Add's flag names the list a row belongs to, and the callback gets it back as
  // oldSide.
  MarkedRows rows(true, [&](bool oldSide, std::string_view, const ColumnMarks& marks) {
    emitted.emplace_back(oldSide, marks);
  });
  rows.Add(false, Inserted("x = 1;", 1));
  rows.Add(false, Inserted("unpaired", 2, false));
  rows.Add(true, Deleted("x = 2;", 1));
  // A blank row on the old side faces "unpaired", which therefore gets no marks.
  rows.Add(true, " ");
  rows.Add(false, Matched("tail", 3));
  rows.Finish();
  // Rows come out alternately, left before right: three new rows and two old ones make five calls.
  // The last left row has nothing facing it and still comes out, alone and unmarked.
  ASSERT_EQ(emitted.size(), 5u);
  EXPECT_EQ(emitted[0], (std::pair<bool, ColumnMarks>{false, {{8, 9}}}));
  EXPECT_EQ(emitted[1], (std::pair<bool, ColumnMarks>{true, {{8, 9}}}));
  EXPECT_EQ(emitted[2], (std::pair<bool, ColumnMarks>{false, {}}));
  EXPECT_EQ(emitted[3], (std::pair<bool, ColumnMarks>{true, {}}));
  EXPECT_EQ(emitted[4], (std::pair<bool, ColumnMarks>{false, {}}));
}

}  // namespace
}  // namespace trelmox
