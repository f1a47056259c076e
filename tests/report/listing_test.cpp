// The listing pass on small file pairs read through the real reader from an in-memory Env, with
// the matches set by hand so that each case shows one listing rule.
#include "report/listing.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "engine/reader.h"
#include "report/report_output.h"
#include "report/report_window.h"
#include "tests/fake_env.h"
#include "tests/report/report_fixture.h"
#include "tests/stage_calls.h"

namespace trelmox {
namespace {

using Lines = std::vector<std::string>;
using Pairs = std::vector<std::pair<int, int>>;

// Ends each line with CR LF, the last one too, so the reader does not meet an unfinished last line
// here.
std::string Join(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

Lines Cat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The header of a pair whose files carry the fake Env's default stamp (midnight, 1 Jan 2025).
const Lines kHeader = {
    "New File = new.txt  01/01/25", "Old File = old.txt  01/01/25",
    "ID  ----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8"
    " N-REF#  CHG-TYPE   O-REF# LEN "};

// Takes the place of the driver. Files puts a pair into the in-memory Env and opens it, Read loads
// a window and enters the matches a test gives, and List runs the listing step and returns the
// main list. Options have to be set before Read, since reading and preparing the window already
// depend on them.
class ListingTest : public ReportTest {
 protected:
  ListingTest() {
    // The header shows the files' stamps as dates, so the zone is fixed: in another one midnight
    // UTC could fall on the day before.
    setenv("TZ", "UTC0", 1);
    tzset();
    ctx.env = &env;
    ctx.summaries.resize(1);
    ctx.PairCount = 2;  // a first pair of two: no totals or summary follow a finished window
  }
  // The open files point into env, which goes before the context does.
  ~ListingTest() override {
    ctx.newInput.Handle.reset();
    ctx.oldInput.Handle.reset();
  }

  void Files(const Lines& newLines, const Lines& oldLines) {
    env.AddFile("new.txt", Join(newLines));
    env.AddFile("old.txt", Join(oldLines));
    Open(ctx.newInput, "new.txt");
    Open(ctx.oldInput, "old.txt");
  }

  // Sets by hand what the reader needs of an open file: the handle, its two buffers and the size
  // of the file in bytes.
  void Open(InputFile& input, const std::string& name) {
    input.FileName = name;
    input.Handle = env.OpenForRead(name).value();
    input.ReadBuf = std::make_unique<char[]>(kReadBufSize);
    input.LineBuf = std::make_unique<char[]>(kLineLimit);
    input.BufCount = static_cast<std::int32_t>(input.Handle->Size().value());
  }

  // A fresh pair: options, counters, report lists and inputs back to zero.
  void Restart() {
    ctx.run = CompareRun{};
    ctx.config = std::make_shared<const RunConfig>();
    ctx.pair = PairControl{};
    ctx.MainReport.Clear();
    ctx.OldSideReport.Clear();
    ctx.newInput.Reset();
    ctx.oldInput.Reset();
  }

  // The compare pass of one window as the driver runs it, with the matcher's result given.
  void Read(const Pairs& matches) {
    ctx.newInput.WinStart = ctx.newInput.LinesDone;
    ctx.oldInput.WinStart = ctx.oldInput.LinesDone;
    ReadWindowOf(ctx);
    // An identical window is prepared only when Dp is active without Dcob; otherwise its lines go
    // on as they were read.
    if (ctx.pair.Differs || (ctx.config->DpActive && !ctx.config->Dcob)) PrepareWindowOf(ctx);
    // A match is entered on both sides, each entry naming the other, since the listing walks both
    // tables.
    for (auto [n, o] : matches) {
      ctx.newTable[n].Matched = 1;
      ctx.newTable[n].Partner = static_cast<std::int16_t>(o);
      ctx.oldTable[o].Matched = 1;
      ctx.oldTable[o].Partner = static_cast<std::int16_t>(n);
    }
  }

  // The listing part of the report step for a window that differs.
  Lines List() {
    ctx.pair.ListingPass = 1;
    // The same conditions under which a pair gets its header: not when one is armed already, not
    // for an identical window and not for Ovsum.
    if (!ctx.run.HeaderArmed && ctx.pair.Differs && !ctx.config->ListOvsum)
      PairHeader(*ctx.config, Out());
    ListWindow(*ctx.config, Listing());
    // In a window that does not finish the pair, the held lines stay held: they may turn out to be
    // the context of a change in the next window.
    if (ctx.config->ListChng && ctx.pair.Finished) ChngEndOfPair(*ctx.config, Listing());
    ctx.pair.ListingPass = 0;
    // Returns the whole main list so far, not just this window's part, so the tests with two
    // windows expect the header in the second result.
    return MainLines();
  }

  // New a, b, c, x, d against old a, b, c, d, the first window ending after line 3 of each
  // file as if the matcher had cut it there: it lists nothing yet; the next window starts at 4.
  void ListFirstWindowCutAtLine3() {
    Files({"a", "b", "c", "x", "d"}, {"a", "b", "c", "d"});
    Read({{1, 1}, {2, 2}, {3, 3}});
    // Read has taken in all the lines; shortening the counts to 3 makes the listing believe that
    // the window ended there, and Finished is taken back to match.
    ctx.newInput.WinCount = ctx.newInput.WinLast = 3;
    ctx.oldInput.WinCount = ctx.oldInput.WinLast = 3;
    ctx.pair.Finished = 0;
    // Not even the header may appear, although List has called for it: it waits for the first line
    // that is listed.
    EXPECT_EQ(List(), Lines{});
    ctx.newInput.LinesDone = ctx.oldInput.LinesDone = 3;
  }

  // Turns one type on and the other three off, so a test may change the type without a Restart.
  void Type(const std::string& type) {
    EditConfig(ctx).ListLong = type == "Long";
    EditConfig(ctx).ListChng = type == "Chng";
    EditConfig(ctx).ListDelta = type == "Delta";
    EditConfig(ctx).ListOvsum = type == "Ovsum";
  }

  // An unchanged line as listed with its two reference numbers. The run length belongs to the
  // first line of a run of matches; for the others run stays 0 and nothing follows the old number.
  static std::string Matched(const std::string& text, int n, int o, int run = 0) {
    std::string line = "    " + Field(text) + Number(n, " ") + "              " + Number(o, "");
    if (run > 0) line += "   " + Left5(run);
    return line;
  }
  // Pads to at least five digits and leaves longer numbers whole: 7 gives 00007 and 100001 stays
  // as it is.
  static std::string Number(int n, const char* before) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%.5d", before, n);
    return text;
  }
  // Left-aligned in five columns, 2 giving "2    ". Taking the larger of 5 and the length keeps
  // resize from cutting a longer number.
  static std::string Left5(int n) {
    std::string text = std::to_string(n);
    text.resize(std::max<std::size_t>(5, text.size()), ' ');
    return text;
  }

  FakeEnv env;
};

// new: alpha beta gamma(inserted) delta "eps  ilon"(reformatted) zeta; old adds omega (deleted).
class SmallPairTest : public ListingTest {
 protected:
  void SetUpPair() {
    Files({"alpha", "beta", "gamma", "delta", "eps  ilon", "zeta"},
          {"alpha", "beta", "delta", "eps ilon", "zeta", "omega"});
    Read({{1, 1}, {2, 2}, {4, 3}, {5, 4}, {6, 5}});
  }
};

TEST_F(SmallPairTest, EachListingType) {
  const std::string insert = "I - " + Field("gamma") + " 00003 INSERT(NEW)          1    ";
  const std::string reform = "RN- " + Field("eps  ilon") + " 00005 REFORM(NEW)  00004   1    ";
  const std::string remove = "D - " + Field("omega") + "       DELETED(OLD) 00006   1    ";
  const Lines ordered =
      Cat({kHeader,
           {"    " + Field("alpha") + " 00001              00001   2    ",
            "    " + Field("beta") + " 00002              00002", insert,
            "    " + Field("delta") + " 00004              00003   1    ", reform,
            "    " + Field("zeta") + " 00006              00005   1    ", remove}});
  struct Case {
    const char* type;
    Lines expected;
  };
  // Long and Chng agree here because no unchanged line is more than six lines from a change. In
  // Delta the matches are counts, and each block line stands before the changed lines it counts.
  const Case cases[] = {
      {"Long", ordered},
      {"Chng", ordered},
      {"Delta", Cat({kHeader,
                     {"   MATCH = 2    "
                      " INS = 1    "
                      "            "
                      "            ",
                      insert,
                      "   MATCH = 1    "
                      "            "
                      "            "
                      " RFM = 1    ",
                      reform,
                      "   MATCH = 1    "
                      "            "
                      " DEL = 1    "
                      "            ",
                      remove}})},
      {"Ovsum", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Restart();
    Type(c.type);
    SetUpPair();
    EXPECT_EQ(List(), c.expected);
    // The counts must not depend on the type: Ovsum lists nothing and still needs every one of
    // them.
    EXPECT_EQ(ctx.pair.counts.Matches, 4);
    EXPECT_EQ(ctx.pair.counts.Reformats, 1);
    EXPECT_EQ(ctx.pair.counts.Inserts, 1);
    EXPECT_EQ(ctx.pair.counts.Deletes, 1);
    EXPECT_EQ(ctx.pair.counts.PairedChanges, 0);
  }
}

TEST_F(SmallPairTest, HaltSkipsTheDeltaBlocksButNotTheCounts) {
  Type("Delta");
  SetUpPair();
  // With a halt requested nothing is listed, not even the header, but the window is still counted
  // to its end.
  host.halt = true;
  EXPECT_EQ(List(), Lines{});
  EXPECT_EQ(ctx.pair.counts.Inserts, 1);
  EXPECT_EQ(ctx.pair.counts.Deletes, 1);
  EXPECT_EQ(ctx.pair.counts.Reformats, 1);
}

TEST_F(SmallPairTest, FsclListsTextOnly) {
  Type("Long");
  EditConfig(ctx).Fscl = 1;
  EditConfig(ctx).Lorl = 1;
  SetUpPair();
  Lines lines = List();
  EXPECT_EQ(Lines(lines.begin() + 3, lines.end()),
            (Lines{"    alpha", "    beta", "I - gamma", "    delta", "RN- eps  ilon",
                   "RO- eps ilon", "    zeta", "D - omega"}));
  // The ruler line is cut to 84 characters, the prefix of 4 and the 80 text columns, as there are
  // no reference columns to name.
  EXPECT_EQ(lines[2], kHeader[2].substr(0, 84));
}

TEST_F(ListingTest, FsclCutsLongTextAt128) {
  Type("Long");
  EditConfig(ctx).Fscl = 1;
  const std::string wide(200, 'w');
  Files({wide, "x"}, {wide});
  Read({{1, 1}});
  Lines lines = List();
  // With text longer than 80 the ruler grows to the full text width: 84 characters and 48 more
  // make 132, the prefix and 128 columns.
  EXPECT_EQ(lines[2],
            kHeader[2].substr(0, 84) + "----+----9----+----10---+----11---+----12---+---");
  EXPECT_EQ(Lines(lines.begin() + 3, lines.end()),
            (Lines{"    " + std::string(128, 'w'), "I - x"}));
}

// Both lists must have equal rows side by side. A line found on one side only stands beside a line
// of one blank: gamma on the new side, omega on the old. For the reformatted pair the old side
// shows its text under Lorl and one blank without it.
TEST_F(ListingTest, SideBySideLevellingWithAndWithoutLorl) {
  for (bool lorl : {false, true}) {
    SCOPED_TRACE(lorl ? "Lorl" : "no Lorl");
    Restart();
    EditConfig(ctx).Sbsl = 1;
    EditConfig(ctx).Lorl = lorl;
    Type("Long");
    Files({"alpha", "gamma", "eps  ilon", "zeta"}, {"alpha", "eps ilon", "zeta", "omega"});
    Read({{1, 1}, {3, 2}, {4, 3}});
    List();
    const std::string rn = "RN- " + Field("eps  ilon") + " 00003 REFORM(NEW)  00002   1    ";
    const std::string ro = "RO- " + Field("eps ilon") + " 00003 REFORM(OLD)  00002";
    EXPECT_EQ(MainLines(), Cat({kHeader,
                                {Matched("alpha", 1, 1, 1),
                                 "I - " + Field("gamma") + " 00002 INSERT(NEW)          1    ", rn,
                                 Matched("zeta", 4, 3, 1), " "}}));
    EXPECT_EQ(OldLines(),
              Cat({kHeader,
                   {Matched("alpha", 1, 1, 1), " ", lorl ? ro : " ", Matched("zeta", 4, 3, 1),
                    "D - " + Field("omega") + "       DELETED(OLD) 00004   1    "}}));
  }
}

TEST_F(ListingTest, PairedInsertsAndDeletes) {
  struct Case {
    const char* type;
    int deletes;
    Lines body;
    int paired;
  };
  const std::string i1 = "I - " + Field("n1") + " 00002 INSERT(NEW)          3    ";
  const std::string i2 = "I - " + Field("n2") + " 00003 INSERT";
  const std::string i3 = "I - " + Field("n3") + " 00004 INSERT";
  // The run length of the first deleted line changes with the case; the texts of the others do
  // not.
  auto d1 = [](int run) {
    return "D - " + Field("o1") + "       DELETED(OLD) 00002   " + std::to_string(run) + "    ";
  };
  const std::string d2 = "D - " + Field("o2") + "       DELETED      00003";
  const std::string d3 = "D - " + Field("o3") + "       DELETED      00004";
  // Runs of equal length, three and three, are listed in turn, each inserted line followed by the
  // deleted one at the same place. With three against two, all inserts come first and then all
  // deletes. The number of paired changes is the shorter run in both cases, 3 and 2.
  const Case cases[] = {
      {"Delta",
       3,
       {"   MATCH = 1    "
        " INS = 3    "
        " DEL = 3    "
        "            ",
        i1, d1(3), i2, d2, i3, d3, "   MATCH = 1" + std::string(40, ' ')},
       3},
      {"Delta",
       2,
       {"   MATCH = 1    "
        " INS = 3    "
        " DEL = 2    "
        "            ",
        i1, i2, i3, d1(2), d2, "   MATCH = 1" + std::string(40, ' ')},
       2},
      {"Long", 3, {Matched("a", 1, 1, 1), i1, d1(3), i2, d2, i3, d3, Matched("z", 5, 5, 1)}, 3},
      {"Long", 2, {Matched("a", 1, 1, 1), i1, i2, i3, d1(2), d2, Matched("z", 5, 4, 1)}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " deletes " + std::to_string(c.deletes));
    Restart();
    Type(c.type);
    Lines oldLines = {"a", "o1", "o2", "o3", "z"};
    if (c.deletes == 2) oldLines.erase(oldLines.begin() + 3);
    Files({"a", "n1", "n2", "n3", "z"}, oldLines);
    Read({{1, 1}, {5, c.deletes + 2}});
    EXPECT_EQ(List(), Cat({kHeader, c.body}));
    EXPECT_EQ(ctx.pair.counts.PairedChanges, c.paired);
  }
}

TEST_F(ListingTest, ChngFortyLinesWithOneReformatAtTwenty) {
  Type("Chng");
  Lines newLines, oldLines;
  Pairs matches;
  for (int n = 1; n <= 40; ++n) {
    newLines.push_back("line " + std::to_string(n));
    oldLines.push_back(n == 20 ? "li ne 20" : "line " + std::to_string(n));
    matches.push_back({n, n});
  }
  Files(newLines, oldLines);
  Read(matches);
  Lines expected = kHeader;
  expected.push_back("   ************* 13 New File Lines Not Shown *****************************");
  for (int n = 14; n <= 19; ++n) expected.push_back(Matched("line " + std::to_string(n), n, n));
  expected.push_back("RN- " + Field("line 20") + " 00020 REFORM(NEW)  00020   1    ");
  expected.push_back(Matched("line 21", 21, 21, 20));
  for (int n = 22; n <= 26; ++n) expected.push_back(Matched("line " + std::to_string(n), n, n));
  expected.push_back("   ************* 14 New File Lines Not Shown *****************************");
  EXPECT_EQ(List(), expected);
  EXPECT_EQ(ctx.pair.counts.Matches, 39);
}

// A block line can be written only when its run of matches has ended, and the end of a window does
// not end it. The three matches are carried over and head the block of the insert in the next
// window.
TEST_F(ListingTest, DeltaMatchesCarriedIntoTheNextWindow) {
  Type("Delta");
  ListFirstWindowCutAtLine3();
  EXPECT_EQ(ctx.run.CarriedMatches, 3);
  Read({{2, 1}});
  ASSERT_EQ(ctx.pair.Finished, 1);
  EXPECT_EQ(List(), Cat({kHeader,
                         {"   MATCH = 3    "
                          " INS = 1    "
                          "            "
                          "            ",
                          "I - " + Field("x") + " 00004 INSERT(NEW)          1    ",
                          "   MATCH = 1" + std::string(40, ' ')}}));
  EXPECT_EQ(ctx.run.CarriedMatches, 0);
}

TEST_F(ListingTest, ChngLinesHeldAtAWindowEndAreShownAsTheirWindowHadThem) {
  Type("Chng");
  ListFirstWindowCutAtLine3();  // its matched lines held for context
  // The second window's tables hold other lines at the same places.
  Read({{2, 1}});
  ASSERT_EQ(ctx.pair.Finished, 1);
  // All three held lines lie within six lines of the insert, so they are all shown, with the
  // texts, the numbers and the run length of 3 from their own window.
  EXPECT_EQ(List(), Cat({kHeader,
                         {Matched("a", 1, 1, 3), Matched("b", 2, 2), Matched("c", 3, 3),
                          "I - " + Field("x") + " 00004 INSERT(NEW)          1    ",
                          Matched("d", 5, 4, 1)}}));
}

TEST_F(ListingTest, TabsAndControlCharactersInTheListing) {
  struct Case {
    const char* name;
    bool subc;
    std::string ff;
  };
  // The form feed is listed as a dot, or as SubcChar when Subc is on. The replacement is for
  // display: the two lines that hold it are still a plain match.
  for (const Case& c : {Case{"dot", false, "x.y"}, Case{"Subc", true, "x#y"}}) {
    SCOPED_TRACE(c.name);
    Restart();
    Type("Long");
    EditConfig(ctx).Xtab = 1;
    EditConfig(ctx).XtabMod = 4;
    EditConfig(ctx).Subc = c.subc;
    EditConfig(ctx).SubcChar = '#';
    Files({"a\tb", "x\fy", "n"}, {"a b", "x\fy"});
    Read({{1, 1}, {2, 2}});
    // Both lines are read again for the listing, the TAB kept: it is not the old line's blank,
    // so the pair the compare matched is reformatted.
    EXPECT_EQ(List(), Cat({kHeader,
                           {"RN- " + Field("a  b") + " 00001 REFORM(NEW)  00001   1    ",
                            Matched(c.ff, 2, 2, 1),
                            "I - " + Field("n") + " 00003 INSERT(NEW)          1    "}}));
    EXPECT_EQ(ctx.pair.counts.Reformats, 1);
  }
}

// Under Xtab every line is read again for the listing into the room of its entry, whose compare
// text gave back what the squeeze left over: each line must keep all of its text although the
// lines after it are read before it is listed (Sbsl lists an inserted run beside the deleted run
// after it).
TEST_F(ListingTest, XtabListsEveryLineWholeAfterItsCompareTextWasSqueezed) {
  Type("Long");
  RunConfig& config = EditConfig(ctx);
  config.Xtab = 1;
  config.XtabMod = 4;
  config.Sbsl = 1;
  const Lines added = {"n1 a b c d e f g h i j k l m n o p", "n2 a b c d e f g h i j k l m n o p",
                       "n3 a b c d e f g h i j k l m n o p"};
  const Lines removed = {"o1 q r s t u v w x y z q r s t u v",
                         "o2 q r s t u v w x y z q r s t u v"};
  Files(Cat({{"same line  with   blanks"}, added}), Cat({{"same line  with   blanks"}, removed}));
  Read({{1, 1}});
  // The full text of each inserted line is expected, the first one included, although its
  // neighbours were read after it.
  EXPECT_EQ(List(), Cat({kHeader,
                         {Matched("same line  with   blanks", 1, 1, 1),
                          "I - " + Field(added[0]) + " 00002 INSERT(NEW)          3    ",
                          "I - " + Field(added[1]) + " 00003 INSERT",
                          "I - " + Field(added[2]) + " 00004 INSERT"}}));
  // Three inserts stand beside two deletes, so the old side ends with a line of one blank.
  EXPECT_EQ(OldLines(), Cat({kHeader,
                             {Matched("same line  with   blanks", 1, 1, 1),
                              "D - " + Field(removed[0]) + "       DELETED(OLD) 00002   2    ",
                              "D - " + Field(removed[1]) + "       DELETED      00003", " "}}));
}

TEST_F(ListingTest, TrailingBlanksAreEqualInnerBlanksAreReformatted) {
  Type("Long");
  Files({"abc   ", "a bc", "x"}, {"abc", "ab c"});
  Read({{1, 1}, {2, 2}});
  // Blanks at the end of a line are no difference even for the listing, and the line is shown with
  // its own. Blanks inside the text turn the match into a reformat.
  EXPECT_EQ(List(), Cat({kHeader,
                         {Matched("abc   ", 1, 1, 1),
                          "RN- " + Field("a bc") + " 00002 REFORM(NEW)  00002   1    ",
                          "I - " + Field("x") + " 00003 INSERT(NEW)          1    "}}));
  Restart();
  Type("Long");
  EditConfig(ctx).Rovr = 1;
  Files({"abc   ", "a bc", "x"}, {"abc", "ab c"});
  Read({{1, 1}, {2, 2}});
  EXPECT_EQ(List()[4], Matched("a bc", 2, 2));
}

TEST_F(ListingTest, IcasFoldsOnlyForTheComparison) {
  Type("Long");
  EditConfig(ctx).Icas = 1;
  Files({"Hello", "x"}, {"hELLO"});
  Read({{1, 1}});
  // The matched line is shown in the new file's own letters, and the difference in case does not
  // make it a reformat.
  EXPECT_EQ(List()[3], Matched("Hello", 1, 1, 1));
  EXPECT_EQ(ctx.pair.counts.Reformats, 0);
}

TEST_F(ListingTest, ShortLinesUnderCcolAreListedAsDpLines) {
  Type("Long");
  RunConfig& config = EditConfig(ctx);
  config.Ccol = 1;
  for (ColumnRanges* ranges : {&config.newColumns, &config.oldColumns}) {
    // Compares from column 3 onwards. "x" and "y" do not reach that column and become Dp lines,
    // while "zzXYZ" and "qqXYZ" differ only before it and match.
    ranges->ColStart1 = 3;
    ranges->Range1Valid = 1;
  }
  Files({"abcdef", "x", "ghijkl", "zzXYZ"}, {"abcdef", "y", "ghijkl", "qqXYZ"});
  Read({{1, 1}, {3, 3}, {4, 4}});
  EXPECT_EQ(List(), Cat({kHeader,
                         {Matched("abcdef", 1, 1, 3), "    " + Field("x") + " 00002 DPLINE(NEW) ",
                          Matched("ghijkl", 3, 3), Matched("zzXYZ", 4, 4)}}));
  EXPECT_EQ(ctx.pair.counts.NewDp, 1);
  EXPECT_EQ(ctx.pair.counts.OldDp, 1);
  EXPECT_EQ(ctx.pair.counts.Matches, 3);
}

TEST_F(ListingTest, SixDigitLineNumbers) {
  Type("Long");
  Lines lines;
  for (int n = 1; n <= 100001; ++n) lines.push_back(std::to_string(n));
  Lines newLines = lines;
  newLines.push_back("new");
  Files(newLines, lines);
  ctx.newInput.LinesDone = ctx.oldInput.LinesDone = 99998;
  Read({{1, 1}, {2, 2}, {3, 3}});
  EXPECT_EQ(List(), Cat({kHeader,
                         {Matched("99999", 99999, 99999, 3),
                          "    " + Field("100000") + " 100000              100000",
                          "    " + Field("100001") + " 100001              100001",
                          "I - " + Field("new") + " 100002 INSERT(NEW)          1    "}}));
}

TEST_F(ListingTest, WalksEndOnCrossingPairs) {
  for (const char* type : {"Long", "Chng", "Delta", "Ovsum"}) {
    SCOPED_TRACE(type);
    Restart();
    Type(type);
    Files({"a", "b", "c"}, {"b", "a"});
    // Crossed matches, new 1 with old 2 and new 2 with old 1, cannot both be met in order by a
    // walk down the two files. The listing must still come to an end for every type and count both
    // matches and the insert.
    Read({{1, 2}, {2, 1}});
    List();
    EXPECT_EQ(ctx.pair.counts.Matches, 2);
    EXPECT_EQ(ctx.pair.counts.Inserts, 1);
  }
  // What is left after the loop comes from its last round, since Restart clears the report each
  // time.
  EXPECT_EQ(MainLines().size(), 0u);  // Ovsum lists nothing
}

TEST_F(ListingTest, LongListingOfAnIdenticalWindow) {
  Type("Long");
  EditConfig(ctx).Xtab = 1;
  EditConfig(ctx).XtabMod = 4;
  Files({"a\tb", "c", "d"}, {"a\tb", "c", "d"});
  Read({});
  // Makes sure that the window takes the identical path; otherwise the false marks set next would
  // be used as a real result.
  ASSERT_EQ(ctx.pair.Differs, 0);
  // Whatever a matcher run might have left is replaced by the line-for-line pairing.
  ctx.newTable[1].Matched = ctx.oldTable[3].Matched = 1;
  ctx.newTable[1].Partner = 3;
  ctx.oldTable[2].Moved = 1;
  ctx.newTable[2].NoPartner = 1;
  ReportWindow(*ctx.config, Listing());
  // Three matches in one run with equal numbers: none of the false partners and marks shows.
  EXPECT_EQ(MainLines(),
            Cat({kHeader, {Matched("a  b", 1, 1, 3), Matched("c", 2, 2), Matched("d", 3, 3)}}));
  EXPECT_EQ(ctx.pair.counts.Matches, 3);
  EXPECT_EQ(ctx.pair.counts.Reformats, 0);
  EXPECT_EQ(ctx.pair.counts.NewLines, 3);
  EXPECT_EQ(ctx.pair.counts.OldLines, 3);
}

// Without Long there is nothing to list for an identical pair, not even a header, but its matches
// still go into the counts.
TEST_F(ListingTest, IdenticalWindowWithoutLongOrDpIsCountedUnlisted) {
  for (const char* type : {"Chng", "Delta", "Ovsum"}) {
    SCOPED_TRACE(type);
    Restart();
    Type(type);
    Files({"a", "b"}, {"a", "b"});
    Read({});
    ReportWindow(*ctx.config, Listing());
    EXPECT_TRUE(ctx.MainReport.empty());
    EXPECT_EQ(ctx.pair.counts.Matches, 2);
    EXPECT_EQ(ctx.run.CarriedMatches, 0);  // the last window carries nothing
  }
}

// The line "m" appears where the new file has it, as IM, and where the old file had it, as DM,
// each time with both numbers. It counts as one moved line and also as one insert and one delete.
TEST_F(ListingTest, MovedLinesAreListedAtBothPlaces) {
  Type("Long");
  Files({"a", "m", "z"}, {"a", "z", "m"});
  Read({{1, 1}, {3, 2}});
  // Read enters matches only, so the move is set by hand on both sides, each entry naming the
  // place of the other.
  ctx.newTable[2].Moved = 1;
  ctx.newTable[2].Partner = 3;
  ctx.oldTable[3].Moved = 1;
  ctx.oldTable[3].Partner = 2;
  EXPECT_EQ(List(),
            Cat({kHeader,
                 {Matched("a", 1, 1, 1), "IM- " + Field("m") + " 00002 MOVE(N TO O) 00003",
                  Matched("z", 3, 2, 1), "DM- " + Field("m") + " 00002 MOVE(O TO N) 00003"}}));
  EXPECT_EQ(ctx.pair.counts.MovedLines, 1);
  EXPECT_EQ(ctx.pair.counts.Inserts, 1);
  EXPECT_EQ(ctx.pair.counts.Deletes, 1);
}

TEST_F(ListingTest, CommentLinesAndCommentsUnderDcpp) {
  struct Case {
    const char* name;
    bool xdpl;
    Lines body;
  };
  // Xdpl takes out the comment line and also the comment at the end of "int b; // tail", which is
  // then listed as "int b;". In both cases the pair is a match and not a reformat, the comment
  // line is counted in NewDp and the line with a tail in NewPartDp. The matches form one run of
  // three across the comment line.
  const Case cases[] = {
      {"comments listed",
       false,
       {Matched("int a;", 1, 1, 3), "    " + Field("// note") + " 00002 DPLINE(NEW) ",
        Matched("int b; // tail", 3, 2), Matched("int c;", 4, 3)}},
      {"comments left out (Xdpl)",
       true,
       {Matched("int a;", 1, 1, 3), Matched("int b;", 3, 2), Matched("int c;", 4, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Type("Long");
    EditConfig(ctx).DpActive = EditConfig(ctx).Dcpp = 1;
    EditConfig(ctx).Xdpl = c.xdpl;
    Files({"int a;", "// note", "int b; // tail", "int c;", "int d;"},
          {"int a;", "int b;", "int c;"});
    Read({{1, 1}, {3, 2}, {4, 3}});
    Lines expected = Cat({kHeader, c.body});
    expected.push_back("I - " + Field("int d;") + " 00005 INSERT(NEW)          1    ");
    EXPECT_EQ(List(), expected);
    EXPECT_EQ(ctx.pair.counts.Matches, 3);
    EXPECT_EQ(ctx.pair.counts.Reformats, 0);
    EXPECT_EQ(ctx.pair.counts.NewDp, 1);
    EXPECT_EQ(ctx.pair.counts.NewPartDp, 1);
  }
}

TEST_F(ListingTest, IdenticalWindowUnderDp) {
  struct Case {
    const char* type;
    Lines expected;
  };
  const Case cases[] = {
      {"Long", Cat({kHeader,
                    {Matched("a", 1, 1, 2), "    " + Field(";c") + " 00002 DPLINE(NEW) ",
                     Matched("b", 3, 3)}})},
      {"Chng", {}},  // no change: every line is held back and none is written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Restart();
    Type(c.type);
    EditConfig(ctx).DpActive = EditConfig(ctx).Dsem = 1;
    Files({"a", ";c", "b"}, {"a", ";c", "b"});
    Read({{1, 3}, {3, 1}});  // a matcher result that the identical window must replace
    // Goes through ReportWindow and not List, since it is ReportWindow that replaces the pairing
    // of an identical window.
    ReportWindow(*ctx.config, Listing());
    EXPECT_EQ(MainLines(), c.expected);
    EXPECT_EQ(ctx.pair.counts.Matches, 2);
    EXPECT_EQ(ctx.pair.counts.NewDp, 1);
    EXPECT_EQ(ctx.pair.counts.OldDp, 1);
  }
}

TEST_F(ListingTest, HeaderLinesAreCutAt132) {
  Type("Long");
  const std::string dir = std::string(120, 'd') + "/";
  env.AddFile(dir + "new.txt", "a\r\nb\r\n");
  env.AddFile(dir + "old.txt", "a\r\n");
  Open(ctx.newInput, dir + "new.txt");
  Open(ctx.oldInput, dir + "old.txt");
  Read({{1, 1}});
  Lines lines = List();
  // The prefix "New File = " has 11 characters and the directory 121, so the limit of 132 falls
  // right behind the slash: the file name and the date are gone.
  EXPECT_EQ(lines[0], ("New File = " + dir + "new.txt  01/01/25").substr(0, 132));
  EXPECT_EQ(lines[1].size(), 132u);
}

TEST_F(ListingTest, ChngPairWithoutListedChangeHasNoHeader) {
  Type("Chng");
  // With a single pair, lines about the whole run may follow it, so the test looks for a "New File
  // = " line and does not expect an empty report.
  ctx.PairCount = 1;
  Files({"same", "same"}, {"same", "same "});  // bytes differ, lines are equal
  Read({{1, 1}, {2, 2}});
  ReportWindow(*ctx.config, Listing());
  for (const std::string& line : MainLines()) EXPECT_NE(line.rfind("New File = ", 0), 0u) << line;
  EXPECT_EQ(ctx.pair.counts.Matches, 2);
}

// Pairs whose files have equal stamps. Nothing is read beforehand, so Finished is set by hand. The
// old file holds a text that differs from the new one: if it were read after all, the listed lines
// or the counts would show it.
class EqualStampTest : public ListingTest {
 protected:
  void SetUpPair(const Lines& lines) {
    Files(lines, {"never read"});
    ctx.pair.EqualStamps = 1;
    ctx.pair.Finished = 1;
  }
};

TEST_F(EqualStampTest, LongListsEveryLineWithTheRunLengthOnTheFirst) {
  Type("Long");
  SetUpPair({"l1", "l2", "l3", "l4", "l5"});
  ReportWindow(*ctx.config, Listing());
  // A line of one blank follows the header here, unlike in a compared pair. The old numbers and
  // the count of old lines repeat those of the new file.
  Lines expected = Cat({kHeader, {" "}});
  expected.push_back(Matched("l1", 1, 1, 5));
  for (int n = 2; n <= 5; ++n) expected.push_back(Matched("l" + std::to_string(n), n, n));
  EXPECT_EQ(MainLines(), expected);
  EXPECT_EQ(ctx.pair.counts.Matches, 5);
  EXPECT_EQ(ctx.pair.counts.OldLines, 5);
}

TEST_F(EqualStampTest, DpLinesOfAnEqualStampedFile) {
  struct Case {
    const char* name;
    bool xdpl;
    Lines lines;
    Lines body;
    int matches;
  };
  // Dp lines are listed with both numbers, like matched lines, but are not counted as matches. The
  // run length stands on the first line that is not Dp and counts the matched lines of the file:
  // in ";a", "x", ";b", "y" it is 2 and stands on "x". Under Xdpl the Dp lines are missing, and
  // "x" keeps its number 2.
  const Case cases[] = {
      {"only Dp lines", false, {";a", ";b"}, {Matched(";a", 1, 1), Matched(";b", 2, 2)}, 0},
      {"run length on the matched line",
       false,
       {";a", "x", ";b", "y"},
       {Matched(";a", 1, 1), Matched("x", 2, 2, 2), Matched(";b", 3, 3), Matched("y", 4, 4)},
       2},
      {"Dp lines left out", true, {";a", "x", ";b"}, {Matched("x", 2, 2, 1)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Type("Long");
    EditConfig(ctx).DpActive = EditConfig(ctx).Dsem = 1;
    EditConfig(ctx).Xdpl = c.xdpl;
    SetUpPair(c.lines);
    ReportWindow(*ctx.config, Listing());
    EXPECT_EQ(MainLines(), Cat({kHeader, {" "}, c.body}));
    EXPECT_EQ(ctx.pair.counts.Matches, c.matches);
    // Every line is either a match or a Dp line, so the Dp count is the rest: four lines with two
    // matches leave 2.
    EXPECT_EQ(ctx.pair.counts.NewDp, static_cast<int>(c.lines.size()) - c.matches);
    EXPECT_EQ(ctx.pair.counts.OldDp, ctx.pair.counts.NewDp);
  }
}

TEST_F(EqualStampTest, OtherTypesOnlyCount) {
  Type("Chng");
  SetUpPair({"l1", "l2"});
  ReportWindow(*ctx.config, Listing());
  // Without Long the lines are counted and nothing is written, no header either.
  EXPECT_TRUE(ctx.MainReport.empty());
  EXPECT_EQ(ctx.pair.counts.NewLines, 2);
  EXPECT_EQ(ctx.pair.counts.Matches, 2);
}

}  // namespace
}  // namespace trelmox
