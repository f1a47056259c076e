// The individual totals of a pair and the grouped summary of a run, compared line by line.
#include "report/totals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/report_output.h"
#include "tests/edit_config.h"
#include "tests/fake_host.h"
#include "tests/mem_env.h"

namespace trelmox {
namespace {

using Lines = std::vector<std::string>;

// Checks the text of the two totals reports by filling a run context by hand, with no comparison
// run behind it. A test sets counts, flags and names in ctx_, calls IndividualTotals or
// GroupedSummary with Out(), and compares what Report() returns with the expected lines, blanks
// included. The reports read several sources that the tests must keep in step themselves: the
// option boxes, the config flags, the run totals, the pair lists and PairCount. Reset() replaces
// the context but not host_, so host settings carry over within a test. Out() has to be called
// after Reset() and the set-up, as it is built from the current context.
class TotalsTest : public ::testing::Test {
 protected:
  TotalsTest() {
    // The file times below are written as local times; make local time UTC.
    setenv("TZ", "UTC", 1);
    // Makes the C library take over the new TZ value; changing the environment variable alone does
    // not have to affect local time conversions.
    tzset();
    Reset();
  }

  // A finished text pair of a one-pair Chng run with no option checked.
  void Reset() {
    // A fresh context drops the report lines, counts and flags of the case before. out_ still
    // holds the output made from the old context until the next call of Out().
    ctx_ = std::make_unique<RunContext>(host_);
    ctx_->newInput.Reset();
    ctx_->oldInput.Reset();
    std::strcpy(EditConfig(*ctx_).ListType, "Chng");
    ctx_->newInput.FileName = "/n/a.txt";
    ctx_->oldInput.FileName = "/o/a.txt";
    ctx_->newInput.Handle = OpenFileModifiedAt(1709647628);  // 2024-03-05 14:07:08
    // Midnight is chosen on purpose: the report then shows the date alone, "03/05/24", while the
    // new file's line also carries "14:07:08".
    ctx_->oldInput.Handle = OpenFileModifiedAt(1709596800);  // 2024-03-05 00:00:00
    // Tests that do not set PairCount rely on this 1; AddPair does not raise it.
    ctx_->PairCount = 1;
  }
  // Gives an open in-memory file to which no contents are added; just its modification time is
  // set, for the date and time in the "New File(2)" and "Old File(2)" lines.
  static std::unique_ptr<File> OpenFileModifiedAt(std::int64_t epochSeconds) {
    auto data = std::make_shared<MemFileData>();
    data->modifiedTime = epochSeconds;
    return std::make_unique<MemFile>(data);
  }
  // Ticks the box whose caption equals the keyword; a keyword that matches no caption changes
  // nothing and raises no failure. The matching config flag is left alone. The OPTIONS text
  // follows the boxes, so a test that also needs the option's effect sets the flag through
  // EditConfig.
  void Check(RunContext& ctx, const char* keyword) {
    for (PreferenceBox& box : ctx.options.preferences)
      if (box.caption == keyword) box.checked = true;
  }
  // Appends to three parallel lists, so one index finds a pair's new name, old name and summary.
  // Both sides get the same name; a test with differing names fills the lists itself.
  void AddPair(const std::string& name, const PairSummary& summary) {
    ctx_->inputs.NewPairNames.push_back(name);
    ctx_->inputs.OldPairNames.push_back(name);
    ctx_->summaries.push_back(summary);
  }
  // Hands back a copy, so lines taken earlier do not grow when a later call adds to the report.
  Lines Report() const { return ctx_->MainReport.Lines(); }
  // The report output as a report step makes it, from the context as it stands.
  ReportOutput& Out() { return out_.emplace(ReportOutputOf(*ctx_)); }

  // Declared before ctx_, which is built from it: members are destroyed in reverse order, so the
  // host outlives the context.
  FakeHost host_;
  std::unique_ptr<RunContext> ctx_;
  // Optional so that Out() can rebuild the output in place and return a reference to it. A later
  // call of Out() ends the object that an earlier reference named.
  std::optional<ReportOutput> out_;
};

TEST(ShortenNameTest, LongNamesKeepTheirFirstTenAndLastFourCharacters) {
  // The joint is two dots, and the third belongs to the extension: "a_very_lon" + ".." + ".cpp"
  // makes 10 + 2 + 4 = 16 characters.
  EXPECT_EQ(ShortenName("a_very_long_file_name.cpp", 16), "a_very_lon...cpp");
  // The limit is inclusive: a name of exactly 16 characters comes back whole.
  EXPECT_EQ(ShortenName("exactly_16_chars", 16), "exactly_16_chars");
  // At 17 characters, one over the limit, the last four are "rs.c", which shows that the tail is
  // counted in characters and not taken from the extension.
  EXPECT_EQ(ShortenName("seventeen_chars.c", 16), "seventeen_..rs.c");
  // The shortened form does not grow with the limit: 55 characters against a limit of 40 still
  // give 16.
  EXPECT_EQ(ShortenName("new_only_with_a_really_long_name_beyond_forty_chars.txt", 40),
            "new_only_w...txt");
}

// One row of the table below: a change to the fresh context and the lines that a single
// IndividualTotals call must then add.
struct TotalsCase {
  const char* name;
  // A std::function rather than a plain function pointer, because several set-ups capture the
  // fixture to reach Check and host_.
  std::function<void(RunContext&)> setUp;
  Lines expected;
};

// The cases differ in which conditional lines appear: Dp counts, moved lines, compare columns,
// binary sizes and warnings. The four lines of match and change counts are there in every case,
// even when they are zero.
TEST_F(TotalsTest, IndividualTotalsLinesUnderTheirConditions) {
  const TotalsCase cases[] = {
      {"one-pair run of identical files",
       [](RunContext& ctx) {
         // Five matches out of five lines on either side and no change counts. With no box ticked
         // and no filter set, the options read "None".
         ctx.pair.counts.Matches = ctx.pair.counts.NewLines = ctx.pair.counts.OldLines = 5;
         ctx.newInput.LongestLine = ctx.oldInput.LongestLine = 12;
       },
       {
           "New File(2) = /n/a.txt  03/05/24 14:07:08",
           "Old File(2) = /o/a.txt  03/05/24",
           " ",
           "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
           "      5 Number Of Line Matches          0 Total Changes (Paired+NonPaired Chg) ",
           "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
           "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
           "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
           "      5 New File Lines Processed ",
           "      5 Old File Lines Processed ",
           "LISTING-TYPE = Chng  OPTIONS = None  LONGEST-LINE = (12/12)",
       }},
      {"changes, Dp counts, moved lines, columns and every warning",
       [this](RunContext& ctx) {
         // With a line already in the report, the totals begin with a separating " "; the other
         // cases start from an empty report and have none.
         ctx.MainReport.Add("listing line");
         // Set so that the check after the call has something to prove: IndividualTotals must
         // leave HeaderPending at 0.
         ctx.run.HeaderPending = 1;
         std::strcpy(EditConfig(ctx).ListType, "Long");
         ctx.PairCount = 2;
         EditConfig(ctx).DpActive = EditConfig(ctx).Dudc = 1;
         ctx.options.dpItemIndex = 10;
         // This text is repeated as EMBEDDED-USE in the DUDC line. It lives in the host, which
         // Reset() does not touch, so the loop puts it back to "No".
         host_.udcEmbedded = "Yes";
         // These flags are set without ticking their boxes, and the LISTING-TYPE line has no
         // OPTIONS part. Fmvl goes with the moved-line count and Ccol with the column lines. Ieof
         // picks the "allowed ... to be ignored" wording for an EOF character; without it the
         // report says "prematurely terminated".
         EditConfig(ctx).Fmvl = EditConfig(ctx).Ccol = EditConfig(ctx).Ieof = 1;
         PairControl& p = ctx.pair;
         // A paired change is one insert and one delete counted together, so the total is 2 + 3 +
         // 4 - 1 = 8. Paired changes are 2 + 1 = 3, non-paired inserts 3 - 1 = 2 and non-paired
         // deletes 4 - 1 = 3.
         p.counts.Matches = 10, p.counts.Reformats = 2, p.counts.Inserts = 3, p.counts.Deletes = 4,
         p.counts.PairedChanges = 1;
         // Whole Dp lines are taken off the lines processed, partial ones are not: 20 - 4 = 16,
         // with the 2 merely listed beside it.
         p.counts.NewLines = 20, p.counts.NewDp = 4, p.counts.NewPartDp = 2;
         // The same sum on the old side: 21 - 3 = 18.
         p.counts.OldLines = 21, p.counts.OldDp = 3, p.counts.OldPartDp = 1;
         // The count and the flag give separate lines: the number of moved lines, then the remark
         // that detection was sub optimal.
         p.counts.MovedLines = 2, p.MovedSubOptimal = 1;
         // Short lines on one side are enough for the CCOL warning, which then prints both counts,
         // here 2 and 0.
         p.NewShortLines = 2;
         InputFile& n = ctx.newInput;
         n.LongestLine = 80, n.MaxColLen = 6, n.ShortLineSeen = 1, n.EofCharSeen = 1;
         ColumnRanges& nc = EditConfig(ctx).newColumns;
         // A stop column of 0 prints as "eol", and Range2Valid brings in the second range: "(3:5)
         // + (8:eol)".
         nc.ColStart1 = 3, nc.ColStop1 = 5, nc.ColStart2 = 8, nc.ColStop2 = 0, nc.Range2Valid = 1;
         InputFile& o = ctx.oldInput;
         o.LongestLine = 79, o.MaxColLen = 40;
         // One open range: Range2Valid is not set here, so the old side prints "(1:eol)" with no
         // "+" part.
         EditConfig(ctx).oldColumns.ColStart1 = 1, EditConfig(ctx).oldColumns.ColStop1 = 0;
         // A split line on one side is enough for the warning about lines over 2048 characters,
         // which names neither file.
         o.EofCharSeen = 1, o.LineSplit = 1;
       },
       {
           " ",
           "New File(2) = /n/a.txt  03/05/24 14:07:08",
           "Old File(2) = /o/a.txt  03/05/24",
           " ",
           "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
           "     10 Number Of Line Matches          8 Total Changes (Paired+NonPaired Chg) ",
           "      2 Reformatted Lines               3 Paired Changes (Refm+Paired Ins/Del)",
           "      3 New File Line Insertions        2 Non-Paired Inserts (Ins Paired-Chg)",
           "      4 Old File Line Deletions         3 Non-Paired Deletes (Del Paired-Chg)",
           "     16 New File Lines Processed        4 New Dp/Cmt + 2 Part New Dp/Comments",
           "     18 Old File Lines Processed        3 Old Dp/Cmt + 1 Part Old Dp/Comments",
           "      2 Number of Moved lines detected",
           "Moved Line detection sub optimal due to compare set size.",
           "LISTING-TYPE = Long  LONGEST-LINE = (80/79)",
           "NEW-COMPARE-COLUMNS (3:5) + (8:eol)  MAX-NEW-COMP-LEN = 6",
           "OLD-COMPARE-COLUMNS (1:eol) MAX-OLD-COMP-LEN = 40",
           "WARN: \"CCOL\" start value < some line lengths. New Lines = 2  Old Lines = 0 treated "
           "as null blank lines.",
           "DUDC-DP-OPTION-LEADING-COMMENT-TEXT = \"#\". EMBEDDED-USE = \"Yes\".",
           "WARN: \"Ieof\" opt allowed premature new file EOF char(26) to be ignored.",
           "WARN: \"Ieof\" opt allowed premature old file EOF char(26) to be ignored.",
           "WARN: Lines GT. 2048 characters were split off into separate lines before being "
           "processed.",
       }},
      {"binary pair of a one-pair run",
       [this](RunContext& ctx) {
         Check(ctx, "Txal");
         // With binary pairs counted and sizes present, the line of file sizes is added below the
         // line counts. No longest line is set, and the LONGEST-LINE part is missing.
         ctx.run.BinaryPairs = 1;
         ctx.pair.Binary = 1;
         ctx.pair.counts.NewBinSize = 1000, ctx.pair.counts.OldBinSize = 1200;
       },
       {
           "New File(2) = /n/a.txt  03/05/24 14:07:08",
           "Old File(2) = /o/a.txt  03/05/24",
           " ",
           "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
           "      0 Number Of Line Matches          0 Total Changes (Paired+NonPaired Chg) ",
           "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
           "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
           "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
           "      0 New File Lines Processed ",
           "      0 Old File Lines Processed ",
           "   1000 New Bin File Size Processed    1200 Old Bin File Size Processed",
           "LISTING-TYPE = Chng  OPTIONS = Txal",
       }},
      {"equal-stamped one-pair run with EOF characters",
       [this](RunContext& ctx) {
         Check(ctx, "Aeqf");
         // This gives the line saying that the old file's comparison was suppressed. The counts
         // are still printed as for a compared pair.
         ctx.pair.EqualStamps = 1;
         ctx.pair.counts.Matches = ctx.pair.counts.NewLines = ctx.pair.counts.OldLines = 7;
         // One side with a length is enough to show LONGEST-LINE; the other prints as 0, giving
         // "(9/0)".
         ctx.newInput.LongestLine = 9;
         // Ieof is not set here, so the same flags that gave "allowed" warnings above now report
         // that the input was cut short.
         ctx.newInput.EofCharSeen = ctx.oldInput.EofCharSeen = 1;
       },
       {
           "New File(2) = /n/a.txt  03/05/24 14:07:08",
           "Old File(2) = /o/a.txt  03/05/24",
           " ",
           "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
           "      7 Number Of Line Matches          0 Total Changes (Paired+NonPaired Chg) ",
           "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
           "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
           "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
           "      7 New File Lines Processed ",
           "      7 Old File Lines Processed ",
           "LISTING-TYPE = Chng  OPTIONS = Aeqf  LONGEST-LINE = (9/0)",
           "AEqF option & equal \"Time-Date-Length\" suppressed \"Old File\" comparison.",
           "WARN: New file EOF char(26) prematurely terminated text input.",
           "WARN: Old file EOF char(26) prematurely terminated text input.",
       }},
      {"binary pair of a run of three with columns",
       [this](RunContext& ctx) {
         Check(ctx, "Ccol");
         std::strcpy(EditConfig(ctx).ListType, "Ovsum");
         ctx.PairCount = 3;
         // Box and flag are both set: the box puts "Ccol" into the options, the flag brings the
         // two compare-column lines.
         EditConfig(ctx).Ccol = 1;
         ctx.run.BinaryPairs = 1;
         // pair.Binary is not set in this case, and the size line is still expected, from
         // BinaryPairs and the sizes.
         ctx.pair.counts.NewBinSize = ctx.pair.counts.OldBinSize = 4;
         EditConfig(ctx).newColumns.ColStart1 = 2, EditConfig(ctx).newColumns.ColStop1 = 9;
         ColumnRanges& oc = EditConfig(ctx).oldColumns;
         // A closed second range prints both ends, "(1:4) + (6:10)". Two blanks follow a two-range
         // text where one follows a single range.
         oc.ColStart1 = 1, oc.ColStop1 = 4, oc.ColStart2 = 6, oc.ColStop2 = 10, oc.Range2Valid = 1;
       },
       {
           "New File(2) = /n/a.txt  03/05/24 14:07:08",
           "Old File(2) = /o/a.txt  03/05/24",
           " ",
           "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
           "      0 Number Of Line Matches          0 Total Changes (Paired+NonPaired Chg) ",
           "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
           "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
           "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
           "      0 New File Lines Processed ",
           "      0 Old File Lines Processed ",
           "      4 New Bin File Size Processed       4 Old Bin File Size Processed",
           "LISTING-TYPE = Ovsum  OPTIONS = Ccol",
           "NEW-COMPARE-COLUMNS (2:9) MAX-NEW-COMP-LEN = 0",
           "OLD-COMPARE-COLUMNS (1:4) + (6:10)  MAX-OLD-COMP-LEN = 0",
       }},
  };
  // The fixture is shared by the table's cases, so context and host are put back before a case
  // applies its own changes.
  for (const TotalsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    host_.udcEmbedded = "No";
    c.setUp(*ctx_);
    // Taken after setUp, so lines the case itself put into the report are not counted as output of
    // the call.
    std::size_t before = ctx_->MainReport.size();
    // Out() is called here and not before setUp, so that the output is made from the context the
    // case has prepared.
    IndividualTotals(*ctx_->config, ctx_->run, ctx_->pair, ctx_->options, ctx_->PairCount, Out());
    Lines report = Report();
    // The cast turns the unsigned count into the signed offset that iterator arithmetic works
    // with.
    Lines added(report.begin() + static_cast<long>(before), report.end());
    EXPECT_EQ(added, c.expected);
    EXPECT_EQ(ctx_->run.HeaderPending, 0);
  }
}

// With Noss, pairs of a longer run get no totals, just a " " that separates their listings, and
// even that is left out while the report is empty.
TEST_F(TotalsTest, NossInARunOfThreeLeavesOnlyAnEmptyLineForEachPair) {
  ctx_->PairCount = 3;
  EditConfig(*ctx_).Noss = 1;
  // The pair has a change, so the totals are held back because of Noss and not because there was
  // nothing to tell.
  ctx_->pair.counts.Inserts = 1;
  IndividualTotals(*ctx_->config, ctx_->run, ctx_->pair, ctx_->options, ctx_->PairCount,
                   Out());  // nothing yet in the report: not even the empty line
  ctx_->MainReport.Add("I - first listing line");
  IndividualTotals(*ctx_->config, ctx_->run, ctx_->pair, ctx_->options, ctx_->PairCount, Out());
  // The second call adds its own blank line after the first one's: separators are not merged.
  IndividualTotals(*ctx_->config, ctx_->run, ctx_->pair, ctx_->options, ctx_->PairCount, Out());
  EXPECT_EQ(Report(), (Lines{"I - first listing line", " ", " "}));
}

// One pair of each kind of row: changed text, equal text, binary, equal-stamped text and
// equal-stamped binary. A row stops at its *Bin* or *T/D=* marks instead of filling the remaining
// columns.
TEST_F(TotalsTest, LikeNameSelectionRunWithBinaryAndEqualStampedRows) {
  // A report that is not empty gets a line of two blanks before the summary; the tests that start
  // empty open with "New Dir".
  ctx_->MainReport.Add("x");
  ctx_->inputs.NewInputText = "/data/new";
  ctx_->inputs.OldInputText = "/data/old";
  // Adds the user-selection heading and the pair names at the end. Names are written in full
  // there, although the table shortens the 25-character one.
  ctx_->inputs.LikeNamedDialogOpen = 1;
  Check(*ctx_, "Aeqf");
  EditConfig(*ctx_).Aeqf = 1;
  CompareRun& run = ctx_->run;
  ctx_->PairCount = 5;
  // The pair counts follow from these: 5 - 2 = 3 text pairs, 5 - 1 = 4 without changes, and 2 x 5
  // = 10 files.
  run.ChangedPairs = 1, run.BinaryPairs = 2, run.EqualStampPairs = 2;
  // Total changes are 2 + 3 - 1 = 4, leaving 1 non-paired insert and 2 non-paired deletes.
  run.totals.Matches = 108, run.totals.Inserts = 2, run.totals.Deletes = 3,
  run.totals.PairedChanges = 1;
  // Set by hand to agree with the rows below: 10 + 100 + 7 = 117 new lines and 11 + 100 = 111 old
  // lines.
  run.totals.NewLines = 117, run.totals.OldLines = 111;
  run.totals.NewBinSize = run.totals.OldBinSize = 2560;
  PairSummary changed{}, same{}, bin{}, stamped{}, stampedBin{};
  changed.Changed = 1, changed.counts.NewLines = 10, changed.counts.OldLines = 11,
  changed.counts.Matches = 8;
  // TotalChanges is stored in the summary and shown in the row as it stands, so the test must
  // supply the 4 itself.
  changed.counts.Inserts = 2, changed.counts.Deletes = 3, changed.counts.TotalChanges = 4;
  same.counts.NewLines = same.counts.OldLines = same.counts.Matches = 100;
  // For a binary pair the two "Proc" columns hold byte sizes in place of line counts.
  bin.Binary = 1, bin.counts.NewBinSize = bin.counts.OldBinSize = 2048;
  // The old file of an equal-stamped pair is not checked, so *T/D=* stands where its line count
  // would be.
  stamped.EqualStamps = 1, stamped.counts.NewLines = 7;
  // With both flags set, the new size is followed by *T/D=* and then *Bin*.
  stampedBin.Binary = stampedBin.EqualStamps = 1, stampedBin.counts.NewBinSize = 512;
  AddPair("alpha.txt", changed);
  AddPair("a_very_long_file_name.cpp", same);
  AddPair("logo.bin", bin);
  AddPair("same.txt", stamped);
  AddPair("pic.bin", stampedBin);
  GroupedSummary(*ctx_->config, ctx_->run, ctx_->inputs, ctx_->summaries, ctx_->options,
                 ctx_->PairCount, Out());
  Lines expected = {
      "x",
      "  ",
      "New Dir = /data/new ",
      "Old Dir = /data/old ",
      "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
      " ",
      "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del Num-Refm "
      "Tot-Chg N-DpLns O-DpLns",
      "*  alpha.txt          alpha.txt             10       11       8       2       3        0    "
      "   4       0       0",
      "   a_very_lon...cpp   a_very_lon...cpp     100      100     100       0       0        0    "
      "   0       0       0",
      "   logo.bin           logo.bin            2048     2048   *Bin*",
      "   same.txt           same.txt               7   *T/D=* ",
      "   pic.bin            pic.bin              512   *T/D=*   *Bin*",
      "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len Equal(Old File "
      "Not Checked).",
      " ",
      "      3 Total New/Old Paired Text Files Processed.",
      "      2 Total New/Old Paired Binary Files Processed.",
      "      1 Total New/Old Paired Files Processed had Changes.",
      "      4 Total New/Old Paired Files Processed had No Changes.",
      "     10 Total New + Old Files Processed.",
      "      2 Total New/Old Paired Files Processed as Equal-Time-Date-Len Equivalent.",
      " ",
      "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
      "    108 Number Of Line Matches         4 Total Changes (Paired+NonPaired Chg)",
      "      0 Total Reformatted Lines        1 Paired Changes (Refm+Paired Ins/Del)",
      "      2 New File Line Insertions       1 Non-Paired Inserts (Extra Ins in Seq.)",
      "      3 Old File Line Deletions        2 Non-Paired Deletes (Extra Del in Seq.)",
      "    117 New File Lines Processed ",
      "    111 Old File Lines Processed ",
      "   2560 New Bin Size Processed      2560 Old Bin File Size Processed",
      "LISTING TYPE = Chng  OPTIONS = Aeqf",
      " USER SELECT FROM LIKE-NAME FILE LIST -- COMPARE OPTION (3)",
      "  alpha.txt",
      "  a_very_long_file_name.cpp",
      "  logo.bin",
      "  same.txt",
      "  pic.bin",
  };
  EXPECT_EQ(Report(), expected);
  // Index 6 is the title line itself, after "x", the two-blank line, two directories, the heading
  // and a blank line. The row below it is held to the same width by the full comparison above.
  EXPECT_EQ(Report()[6].size(), 112u);  // a text row is as wide as the titles
}

// With Chgo and no changed pair, the titles, the rows and the legend are all missing, while the
// counts and grand totals remain.
TEST_F(TotalsTest, ChgoWithNoChangedPairLeavesOutTheTable) {
  ctx_->inputs.NewInputText = "n";
  ctx_->inputs.OldInputText = "o";
  ctx_->options.dpItemIndex = 6;
  Check(*ctx_, "Chgo");
  // The options print as "Fmvl Chgo" although Chgo was ticked first: the order is not that of
  // ticking. Dcpp comes before them without a call of Check.
  Check(*ctx_, "Fmvl");
  RunConfig& config = EditConfig(*ctx_);
  config.Chgo = config.Fmvl = config.DpActive = config.Dcpp = 1;
  ctx_->PairCount = 2;
  CompareRun& run = ctx_->run;
  run.totals.Matches = 45, run.totals.MovedLines = 3;
  // Whole Dp lines come off the grand totals as they do for a single pair: 50 - 5 = 45 new and 48
  // - 3 = 45 old lines.
  run.totals.NewLines = 50, run.totals.NewDp = 5, run.totals.NewPartDp = 2;
  run.totals.OldLines = 48, run.totals.OldDp = 3;
  PairSummary same{};
  same.counts.NewLines = 25;
  AddPair("p.c", same);
  AddPair("q.c", same);
  GroupedSummary(*ctx_->config, ctx_->run, ctx_->inputs, ctx_->summaries, ctx_->options,
                 ctx_->PairCount, Out());
  EXPECT_EQ(Report(),
            (Lines{
                "New Dir = n ",
                "Old Dir = o ",
                "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
                " ",
                "      2 Total New/Old Paired Text Files Processed.",
                "      0 Total New/Old Paired Binary Files Processed.",
                "      0 Total New/Old Paired Files Processed had Changes.",
                "      2 Total New/Old Paired Files Processed had No Changes.",
                "      4 Total New + Old Files Processed.",
                " ",
                "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
                "     45 Number Of Line Matches         0 Total Changes (Paired+NonPaired Chg)",
                "      0 Total Reformatted Lines        0 Paired Changes (Refm+Paired Ins/Del)",
                "      0 New File Line Insertions       0 Non-Paired Inserts (Extra Ins in Seq.)",
                "      0 Old File Line Deletions        0 Non-Paired Deletes (Extra Del in Seq.)",
                "     45 New File Lines Processed       5 New Dp/Cmt + 2 Part New Dp/Comments",
                "     45 Old File Lines Processed       3 Old Dp/Cmt + 0 Part Old Dp/Comments",
                "      3 Number of Inserted/Deleted (Moved lines) detected",
                "LISTING TYPE = Chng  OPTIONS = Dcpp Fmvl Chgo",
            }));
}

TEST_F(TotalsTest, LikeNamedRunWithTxfoAndUnpairedFiles) {
  RunInputs& in = ctx_->inputs;
  in.NewInputText = "/n";
  in.OldInputText = "/o";
  // Brings in the directory counts, the unpaired counts and the list of unpaired files.
  in.AllLikeNamedRun = 1;
  // 2 + 84 + 4 = 90 characters. In the unpaired list this name is not shortened with dots; it
  // loses its ".txt" at the end of the line.
  std::string longOld = "g_" + std::string(84, 'x') + ".txt";
  // b.txt, c.bin and d.txt stand in both directories and form the pairs. What is left over, two
  // new and three old names, is listed side by side until the longer side runs out.
  in.NewDirFiles = {"a.txt", "b.txt", "c.bin", "d.txt",
                    "new_only_with_a_really_long_name_beyond_forty_chars.txt"};
  in.OldDirFiles = {"b.txt", "c.bin", "d.txt", "e_old.txt", "f_old.txt", longOld};
  // Must agree with the directory lists above: 5 - 3 = 2 and 6 - 3 = 3.
  in.UnpairedNewCount = 2, in.UnpairedOldCount = 3;
  std::strcpy(EditConfig(*ctx_).ListType, "Delta");
  Check(*ctx_, "Inpn");
  Check(*ctx_, "Txfo");
  RunConfig& config = EditConfig(*ctx_);
  config.Inpn = config.Txfo = 1;
  ctx_->PairCount = 3;
  CompareRun& run = ctx_->run;
  // The omitted pair is kept out of the unchanged pairs, 3 - 1 - 1 = 1, and out of the files
  // processed, 2 x (3 - 1) = 4.
  run.ChangedPairs = 1, run.BinaryOmitted = 1;
  run.totals.Matches = 13, run.totals.Inserts = 1, run.totals.Deletes = 2;
  run.totals.NewLines = 14, run.totals.OldLines = 15;
  PairSummary changed{}, omitted{}, same{};
  changed.Changed = 1, changed.counts.NewLines = 5, changed.counts.OldLines = 6,
  changed.counts.Matches = 4;
  changed.counts.Inserts = 1, changed.counts.Deletes = 2, changed.counts.TotalChanges = 3;
  // An omitted pair keeps its place in the parallel lists but gets no row in the table.
  omitted.Binary = 1;
  same.counts.NewLines = same.counts.OldLines = same.counts.Matches = 9;
  AddPair("b.txt", changed);
  AddPair("c.bin", omitted);
  AddPair("d.txt", same);
  GroupedSummary(*ctx_->config, ctx_->run, ctx_->inputs, ctx_->summaries, ctx_->options,
                 ctx_->PairCount, Out());
  EXPECT_EQ(Report(),
            (Lines{
                "New Dir = /n ",
                "Old Dir = /o ",
                "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
                " ",
                "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del "
                "Num-Refm Tot-Chg N-DpLns O-DpLns",
                "*  b.txt              b.txt                  5        6       4       1       2   "
                "     0       3       0       0",
                "   d.txt              d.txt                  9        9       9       0       0   "
                "     0       0       0       0",
                "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len "
                "Equal(Old File Not Checked).",
                " ",
                "      3 Total New/Old Paired Text Files Processed.",
                "      1 Total Paired New/Old Binary Files Not Processed due to Txfo option.",
                "      1 Total New/Old Paired Files Processed had Changes.",
                "      1 Total New/Old Paired Files Processed had No Changes.",
                "      5 Total Files in New Directory.",
                "      6 Total Files in Old Directory.",
                "      4 Total New + Old Files Processed.",
                "      2 Total UnPaired New Files Not Processed.",
                "      3 Total UnPaired Old Files Not Processed.",
                " ",
                "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
                "     13 Number Of Line Matches         3 Total Changes (Paired+NonPaired Chg)",
                "      0 Total Reformatted Lines        0 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions       1 Non-Paired Inserts (Extra Ins in Seq.)",
                "      2 Old File Line Deletions        2 Non-Paired Deletes (Extra Del in Seq.)",
                "     14 New File Lines Processed ",
                "     15 Old File Lines Processed ",
                " ",
                " LIST OF UNPAIRED NEW AND OLD FILES NOT PROCESSED ",
                " New File Name (2)                    Old File Name (3)",
                " a.txt                                    : e_old.txt",
                " new_only_w...txt                         : f_old.txt",
                "                                           :       "
                "g_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                "LISTING TYPE = Delta  OPTIONS = Inpn Txfo",
            }));
}

// The pair table stays when every pair changed: that is the run whose rows a user needs most.
TEST_F(TotalsTest, AllPairedLikeNamedRunWithEveryPairChanged) {
  RunInputs& in = ctx_->inputs;
  in.NewInputText = "n";
  in.OldInputText = "o";
  // No directory lists are filled here, yet one file is expected in either directory: that agrees
  // with pairs plus unpaired files, 1 + 0. With nothing unpaired, a single sentence replaces the
  // list.
  in.AllLikeNamedRun = 1;
  std::strcpy(EditConfig(*ctx_).ListType, "Long");
  Check(*ctx_, "Inpn");
  EditConfig(*ctx_).Inpn = 1;
  CompareRun& run = ctx_->run;
  // ChangedPairs equals the PairCount of 1 left by Reset(), the case in which no unchanged pair
  // remains.
  run.ChangedPairs = 1, run.totals.Inserts = 3, run.totals.NewLines = 3;
  PairSummary changed{};
  changed.Changed = 1, changed.counts.NewLines = 3, changed.counts.Inserts = 3,
  changed.counts.TotalChanges = 3;
  AddPair("only.txt", changed);
  GroupedSummary(*ctx_->config, ctx_->run, ctx_->inputs, ctx_->summaries, ctx_->options,
                 ctx_->PairCount, Out());
  EXPECT_EQ(Report(),
            (Lines{
                "New Dir = n ",
                "Old Dir = o ",
                "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
                " ",
                "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del "
                "Num-Refm Tot-Chg N-DpLns O-DpLns",
                "*  only.txt           only.txt               3        0       0       3       0 "
                "       0       3       0       0",
                "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len "
                "Equal(Old File Not Checked).",
                " ",
                "      1 Total New/Old Paired Text Files Processed.",
                "      0 Total New/Old Paired Binary Files Processed.",
                "      1 Total New/Old Paired Files Processed had Changes.",
                "      0 Total New/Old Paired Files Processed had No Changes.",
                "      1 Total Files in New Directory.",
                "      1 Total Files in Old Directory.",
                "      2 Total New + Old Files Processed.",
                "      0 Total UnPaired New Files Not Processed.",
                "      0 Total UnPaired Old Files Not Processed.",
                " ",
                "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
                "      0 Number Of Line Matches         3 Total Changes (Paired+NonPaired Chg)",
                "      0 Total Reformatted Lines        0 Paired Changes (Refm+Paired Ins/Del)",
                "      3 New File Line Insertions       3 Non-Paired Inserts (Extra Ins in Seq.)",
                "      0 Old File Line Deletions        0 Non-Paired Deletes (Extra Del in Seq.)",
                "      3 New File Lines Processed ",
                "      0 Old File Lines Processed ",
                " ",
                " LIST OF UNPAIRED NEW AND OLD FILES NOT PROCESSED ",
                "  All New Dir Files and Old Dir Files were Like-Named Paired",
                "LISTING TYPE = Long  OPTIONS = Inpn",
            }));
}

// A row shows a directory run's names lower-cased with control characters as "?", cut to ten
// and four characters when longer than their column; counts wider than their column push the
// rest of the row on.
TEST_F(TotalsTest, PairRowsShowNamesAsTheListingDoesAndWideCountsPushOn) {
  ctx_->inputs.NewInputText = "n";
  ctx_->inputs.OldInputText = "o";
  ctx_->inputs.CompareType = 2;
  PairSummary wide{}, narrow{};
  // Count columns are seven characters wide behind their separating blanks. Longer numbers are
  // printed whole with the blanks kept, so 1234567890 moves what follows by three characters.
  wide.Changed = 1, wide.counts.NewLines = 123456789, wide.counts.OldLines = 1234567890;
  // A negative count is printed as it is, right-aligned like the others.
  wide.counts.Matches = -5, wide.counts.Inserts = 99999999, wide.counts.Deletes = 1000000000;
  wide.counts.Reformats = 7, wide.counts.TotalChanges = 2147483647, wide.counts.NewDp = 10000000;
  wide.counts.OldDp = 1;
  narrow.counts.NewLines = narrow.counts.OldLines = narrow.counts.Matches = 3;
  // The literals are split after the hex escapes because "C" and "A" are hex digits themselves and
  // would otherwise be read as part of the escape.
  ctx_->inputs.NewPairNames = {
      "Mixed\x01"
      "Case.TXT",
      "Sub\x7f"
      "A_Very_Long_Name.CPP"};
  // A tab becomes "?" too, while the slash stays. The second name has 20 characters and becomes
  // "sub/exactl" + ".." + "hars".
  ctx_->inputs.OldPairNames = {"mixed\tcase.txt", "sub/exactly_16_chars"};
  ctx_->summaries = {wide, narrow};
  ctx_->PairCount = 2;
  GroupedSummary(*ctx_->config, ctx_->run, ctx_->inputs, ctx_->summaries, ctx_->options,
                 ctx_->PairCount, Out());
  const Lines report = Report();
  // The row is found by its change mark, so the test does not depend on how many lines precede the
  // table.
  auto row = std::find_if(report.begin(), report.end(),
                          [](const std::string& line) { return line.rfind("*  ", 0) == 0; });
  ASSERT_NE(row, report.end());
  // Guards the reading of the unchanged pair's row, which has no mark of its own to search for and
  // is taken as the next line.
  ASSERT_NE(row + 1, report.end());
  EXPECT_EQ(*row,
            "*  mixed?case.txt     mixed?case.txt   123456789  1234567890      -5 99999999 "
            "1000000000        7 2147483647 10000000       1");
  EXPECT_EQ(
      *(row + 1),
      "   sub?a_very...cpp   sub/exactl..hars       3        3       3       0       0        0 "
      "      0       0       0");
}

// In a run of pairs picked one by one the closing list shows both names, "new  :  old", under a
// heading of its own.
TEST_F(TotalsTest, PairSelectionListsNewAndOldNames) {
  ctx_->inputs.PairDialogOpen = 1;
  ctx_->inputs.NewPairNames = {"x.c", "m.h"};
  ctx_->inputs.OldPairNames = {"y.c", "n.h"};
  // Two blank summaries to match the two names per side, since the lists share one index.
  ctx_->summaries.resize(2);
  ctx_->PairCount = 2;
  GroupedSummary(*ctx_->config, ctx_->run, ctx_->inputs, ctx_->summaries, ctx_->options,
                 ctx_->PairCount, Out());
  Lines report = Report();
  // Stops the test before end() - 3 could reach in front of the first line.
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(Lines(report.end() - 3, report.end()),
            (Lines{" USER SELECT FROM UNLIKE/LIKE-NAME FILE LIST -- COMPARE OPTION (4)",
                   "  x.c  :  y.c", "  m.h  :  n.h"}));
}

// Both sizes share one width, 7, 8 or 9, chosen from either value. A new size of exactly 10000000
// or 100000000 still has the narrower layout and 100000001 the wider one, whereas an old size
// widens at exactly those values.
TEST_F(TotalsTest, ByteTotalsWidenAtTenAndOneHundredMillion) {
  struct {
    std::int32_t newBytes, oldBytes;
    const char* line;
  } cases[] = {
      {100000000, 99999999,
       "100000000 New Bin Size Processed   99999999 Old Bin File Size Processed"},
      {100000001, 5, "100000001 New Bin Size Processed           5 Old Bin File Size Processed"},
      {5, 100000000, "        5 New Bin Size Processed   100000000 Old Bin File Size Processed"},
      {10000000, 5, "10000000 New Bin Size Processed         5 Old Bin File Size Processed"},
      {5, 10000000, "       5 New Bin Size Processed   10000000 Old Bin File Size Processed"},
      {1234, 5678, "   1234 New Bin Size Processed      5678 Old Bin File Size Processed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The summary is appended to the report, so without a fresh context the lines of earlier cases
    // would remain.
    Reset();
    ctx_->PairCount = 2;
    ctx_->run.BinaryPairs = 2;
    // No names or summaries are added: the byte line is built from the run totals alone.
    ctx_->run.totals.NewBinSize = c.newBytes;
    ctx_->run.totals.OldBinSize = c.oldBytes;
    GroupedSummary(*ctx_->config, ctx_->run, ctx_->inputs, ctx_->summaries, ctx_->options,
                   ctx_->PairCount, Out());
    Lines report = Report();
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[report.size() - 2], c.line);  // the listing-type line follows it
  }
}

}  // namespace
}  // namespace trelmox
