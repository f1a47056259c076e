// Totals and summaries: written from the counters once a pair is finished and after the last pair.
#include "report/totals.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/host.h"
#include "engine/options.h"
#include "platform/local_time.h"
#include "report/report_output.h"

namespace trelmox {
namespace {

// printf into a string; report lines are built with the formats of the report texts.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
  // The first pass formats on the stack and also measures, because vsnprintf returns the full
  // length even when the text was cut to the buffer.
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // A negative count is a formatting error and gives an empty string; it must be caught before n
  // is used as a length below.
  if (n < 0) return std::string();
  // The terminating null needs a byte too, so 511 characters still fit in line, while 512 go on to
  // the second pass.
  if (n < static_cast<int>(sizeof line)) return std::string(line, n);
  // One byte more than the text, since vsnprintf ends it with a null; the resize at the end drops
  // that byte from the string's length again.
  std::string longer(static_cast<std::size_t>(n) + 1, '\0');
  // The first vsnprintf used up args, so the list has to be started again before it can be read a
  // second time.
  va_start(args, format);
  std::vsnprintf(longer.data(), longer.size(), format, args);
  va_end(args);
  longer.resize(static_cast<std::size_t>(n));
  return longer;
}

// Where the totals' lines go.
struct Lines {
  // Both members are references, so a Lines or Summary must not outlive the call whose arguments
  // it was built from.
  const RunConfig& config;
  ReportOutput& out;
};

// What the grouped summary reads besides.
struct Summary : Lines {
  const CompareRun& run;  // the run's tallies
  const RunInputs& inputs;
  const PairSummaryList& summaries;
  const OptionSnapshot& options;
  // Counts binary and omitted pairs too: FileCounts subtracts BinaryPairs or BinaryOmitted from it
  // wherever a line excludes them.
  std::int32_t PairCount;
};

// The one caller of AppendReportLine here, so the cut to kReportLineLimit bytes holds for the
// lines of both sections. A shorter line passes whole, as substr stops at its end.
void Append(const Lines& ctx, std::string_view line) {
  AppendReportLine(ctx.config, ctx.out, line.substr(0, kReportLineLimit));
}

std::string ListTypeText(const RunConfig& config) {
  // ListType is a fixed array, and strnlen keeps the read inside it even when the text fills it
  // with no null at its end.
  return std::string(config.ListType, strnlen(config.ListType, sizeof config.ListType));
}

// The file's name and last-write date and time, as the pair header writes them.
std::string FileLine(const char* title, const InputFile& input) {
  // A file with no open handle and one whose time cannot be read both come out as -1, so the line
  // is written in either case.
  std::int64_t modified = input.Handle ? input.Handle->ModifiedTime().value_or(-1) : -1;
  return title + ReportName(input.FileName) + "  " + LocalDateTimeText(modified);
}

// "eol" for a stop column of 0 (to the end of the line), else the column.
std::string StopText(std::int32_t stop) { return stop == 0 ? "eol" : std::to_string(stop); }

// With two ranges only the last one can run to the end of the line, so only its stop goes through
// StopText. Columns 1 to 8 and 20 to 0 give "(1:8) + (20:eol)"; a single range from 5 to 0 gives
// "(5:eol)".
void CompareColumnsLine(const Lines& ctx, const ColumnRanges& ranges, const InputFile& input,
                        const char* side) {
  if (ranges.Range2Valid)
    Append(ctx, Format("%s-COMPARE-COLUMNS (%d:%d) + (%d:%s)  MAX-%s-COMP-LEN = %d", side,
                       ranges.ColStart1, ranges.ColStop1, ranges.ColStart2,
                       StopText(ranges.ColStop2).c_str(), side, input.MaxColLen));
  else
    Append(ctx, Format("%s-COMPARE-COLUMNS (%d:%s) MAX-%s-COMP-LEN = %d", side, ranges.ColStart1,
                       StopText(ranges.ColStop1).c_str(), side, input.MaxColLen));
}

const std::string& NameAt(const std::vector<std::string>& names, std::size_t i) {
  // The function returns a reference, so the empty name for an index past the end has to be an
  // object that outlives the call.
  static const std::string kNone;
  return i < names.size() ? names[i] : kNone;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A directory list holds the names that take part lower-cased and the case duplicates that
// take part in nothing in their real case, so only a lower-cased name can have been paired.
bool Paired(const std::string& name, const std::vector<std::string>& otherSide) {
  // The case test matters when both directories hold the same left-over spelling: "Readme.TXT" on
  // both sides would be found by Contains, yet it was not compared. Only A to Z count as upper
  // case. UnpairedNames applies the same rule and must change together with this one.
  const bool lowerCased =
      std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  return lowerCased && Contains(otherSide, name);
}

// A row of the pair table, written into room of its own: a directory run writes a row per
// pair, and a string grown piece by piece (each piece's room checked, each number formatted
// apart and copied) cost more than the row's characters. The row is cut to a report line as
// any line is.
class TableRow {
 public:
  // Put, Blanks and ShownName each stop at kRoom, so size_ never passes it and kRoom - size_
  // cannot wrap round. Text that does not fit is dropped without a sign.
  void Put(std::string_view text) {
    const std::size_t n = std::min(text.size(), kRoom - size_);
    std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
  }
  void Blanks(std::size_t n) {
    n = std::min(n, kRoom - size_);
    std::memset(text_ + size_, ' ', n);
    size_ += n;
  }
  // "%*d": the value right-aligned in width columns, or as wide as it is.
  void Right(std::int32_t value, std::size_t width) {
    char digits[16];
    // The error code needs no test: the longest 32-bit value, -2147483648, has 11 characters and
    // digits holds 16.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<std::size_t>(end - digits);
    // The comparison comes before the subtraction because both are unsigned; a number wider than
    // its column would otherwise ask for a huge count of blanks. A value of 42 in width 7 gets
    // five blanks, and one of eight digits gets none and pushes the rest of the row right.
    if (length < width) Blanks(width - length);
    Put(std::string_view(digits, length));
  }
  // ShortenName(ReportName(PairDisplayName(name)), width) padded to width: the three copies of
  // each name were most of the row's cost once.
  void ShownName(const RunInputs& inputs, std::string_view name, std::size_t width) {
    const bool fold = inputs.CompareType != 1;
    // Remembered so that the padding below counts what was really written for this name.
    const std::size_t start = size_;
    const auto put = [this, fold](std::string_view part) {
      for (char c : part) {
        if (size_ == kRoom) return;
        // The cast keeps the bytes of UTF-8 names: where char is signed, bytes from 128 up are
        // negative and would pass for control characters and become "?".
        if (static_cast<unsigned char>(c) < 32 || c == 127)
          c = '?';
        else if (fold && c >= 'A' && c <= 'Z')
          c = static_cast<char>(c - 'A' + 'a');
        text_[size_++] = c;
      }
    };
    // The same cut as ShortenName, done in place: with width 16, a name of 24 bytes is written as
    // its first 10, two dots and its last 4, which fills the column exactly. The width must be at
    // least 3, or name.size() - 4 could wrap round.
    if (name.size() <= width) {
      put(name);
    } else {
      put(name.substr(0, 10));
      Put("..");
      put(name.substr(name.size() - 4));
    }
    const std::size_t shown = size_ - start;
    if (shown < width) Blanks(width - shown);
  }
  // The view points into the row itself, so it has to be used before the row goes out of scope.
  std::string_view Text() const { return std::string_view(text_, size_); }

 private:
  // Wider than any row: two names of 16 columns and ten numbers of at most 11 characters.
  static constexpr std::size_t kRoom = 256;
  // Left unset on purpose of speed and rule alike: only the first size_ bytes have been written,
  // and Text gives out no more than those.
  char text_[kRoom];
  std::size_t size_ = 0;
};

// Summaries and the two name lists run in step by pair index, so a skipped pair still uses up its
// index. A missing name shows as blanks through NameAt.
void PairTable(const Summary& ctx) {
  const RunConfig& config = ctx.config;
  Append(ctx,
         "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del "
         "Num-Refm Tot-Chg N-DpLns O-DpLns");
  for (std::size_t i = 0; i < ctx.summaries.size(); ++i) {
    const PairSummary& s = ctx.summaries[i];
    if (config.Chgo && !s.Changed) continue;
    // Under Txfo binary pairs are not processed, so they get no row; FileCounts reports their
    // number instead.
    if (s.Binary && config.Txfo) continue;
    TableRow row;
    // Both marks are three characters wide, which keeps the names in line under the heading.
    row.Put(s.Changed ? "*  " : "   ");
    row.ShownName(ctx.inputs, NameAt(ctx.inputs.NewPairNames, i), 16);
    row.Put("   ");
    row.ShownName(ctx.inputs, NameAt(ctx.inputs.OldPairNames, i), 16);
    row.Put(" ");
    if (s.Binary) {
      row.Right(s.counts.NewBinSize, 7);
      // With equal stamps the old file was not checked, so a mark stands in place of its size
      // here, and in place of all the remaining counts for a text pair below.
      if (s.EqualStamps) {
        row.Put("   *T/D=*");
      } else {
        row.Put("  ");
        row.Right(s.counts.OldBinSize, 7);
      }
      row.Put("   *Bin*");
    } else {
      row.Right(s.counts.NewLines, 7);
      if (s.EqualStamps) {
        row.Put("   *T/D=* ");
      } else {
        // The order must follow the heading from Old-Proc to O-DpLns, since the loop knows the
        // values only by position. Index 0 is the old line count and index 4 the reformats, the
        // two that take the wider gap; a value added or moved means changing that test too.
        const std::int32_t counts[] = {s.counts.OldLines, s.counts.Matches,   s.counts.Inserts,
                                       s.counts.Deletes,  s.counts.Reformats, s.counts.TotalChanges,
                                       s.counts.NewDp,    s.counts.OldDp};
        for (std::size_t k = 0; k < std::size(counts); ++k) {
          // The old line count and the reformat count stand one blank further off.
          row.Put(k == 0 || k == 4 ? "  " : " ");
          row.Right(counts[k], 7);
        }
      }
    }
    Append(ctx, row.Text());
  }
  Append(ctx,
         "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len "
         "Equal(Old File Not Checked).");
  Append(ctx, " ");
}

void FileCounts(const Summary& ctx) {
  const RunConfig& config = ctx.config;
  const CompareRun& run = ctx.run;
  const RunInputs& in = ctx.inputs;
  const std::int32_t pairs = ctx.PairCount;
  // The lines below split the pair count several ways. With 10 pairs, 3 of them binary and omitted
  // under Txfo, and 4 changed: 7 text pairs, 3 not processed, 4 with changes, 10 - 4 - 3 = 3
  // without, and (10 - 3) * 2 = 14 files processed.
  Append(ctx, Format("%7d Total New/Old Paired Text Files Processed.", pairs - run.BinaryPairs));
  if (config.Txfo)
    Append(ctx, Format("%7d Total Paired New/Old Binary Files Not Processed due to Txfo option.",
                       run.BinaryOmitted));
  else
    Append(ctx, Format("%7d Total New/Old Paired Binary Files Processed.",
                       run.BinaryPairs - run.BinaryOmitted));
  Append(ctx, Format("%7d Total New/Old Paired Files Processed had Changes.", run.ChangedPairs));
  Append(ctx, Format("%7d Total New/Old Paired Files Processed had No Changes.",
                     pairs - run.ChangedPairs - run.BinaryOmitted));
  // A directory's total is its paired files plus its unpaired ones: 10 pairs and 2 unpaired new
  // files make 12. Other kinds of run do not get these lines.
  if (in.AllLikeNamedRun) {
    Append(ctx, Format("%7d Total Files in New Directory.", pairs + in.UnpairedNewCount));
    Append(ctx, Format("%7d Total Files in Old Directory.", pairs + in.UnpairedOldCount));
  }
  Append(ctx, Format("%7d Total New + Old Files Processed.", (pairs - run.BinaryOmitted) * 2));
  if (in.AllLikeNamedRun) {
    Append(ctx, Format("%7d Total UnPaired New Files Not Processed.", in.UnpairedNewCount));
    Append(ctx, Format("%7d Total UnPaired Old Files Not Processed.", in.UnpairedOldCount));
  }
  if (config.Aeqf)
    Append(ctx,
           Format("%7d Total New/Old Paired Files Processed as Equal-Time-Date-Len Equivalent.",
                  run.EqualStampPairs));
  Append(ctx, " ");
}

void GrandTotals(const Summary& ctx) {
  const RunConfig& config = ctx.config;
  const CompareRun& run = ctx.run;
  const PairCounts& totals = run.totals;
  Append(ctx, "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ");
  // A paired change is one insertion matched with one deletion, counted once, so PairedChanges is
  // taken off the sum. With 2 reformats, 5 inserts, 3 deletes and 3 paired, the total is 2 + 5 + 3
  // - 3 = 7. The other lines agree: 2 + 3 = 5 paired changes, 2 extra inserts and no extra
  // deletes.
  Append(ctx, Format("%7d Number Of Line Matches   %7d Total Changes (Paired+NonPaired Chg)",
                     totals.Matches,
                     totals.Reformats + totals.Inserts + totals.Deletes - totals.PairedChanges));
  Append(ctx, Format("%7d Total Reformatted Lines  %7d Paired Changes (Refm+Paired Ins/Del)",
                     totals.Reformats, totals.Reformats + totals.PairedChanges));
  Append(ctx, Format("%7d New File Line Insertions %7d Non-Paired Inserts (Extra Ins in Seq.)",
                     totals.Inserts, totals.Inserts - totals.PairedChanges));
  Append(ctx, Format("%7d Old File Line Deletions  %7d Non-Paired Deletes (Extra Del in Seq.)",
                     totals.Deletes, totals.Deletes - totals.PairedChanges));
  // NewLines includes the lines a Dp filter left out, so they are subtracted here and shown as a
  // count of their own when DpActive is set.
  std::string line = Format("%7d New File Lines Processed ", totals.NewLines - totals.NewDp);
  if (config.DpActive)
    line += Format("%7d New Dp/Cmt + %d Part New Dp/Comments", totals.NewDp, totals.NewPartDp);
  Append(ctx, line);
  line = Format("%7d Old File Lines Processed ", totals.OldLines - totals.OldDp);
  if (config.DpActive)
    line += Format("%7d Old Dp/Cmt + %d Part Old Dp/Comments", totals.OldDp, totals.OldPartDp);
  Append(ctx, line);
  if (config.Fmvl)
    Append(ctx, Format("%7d Number of Inserted/Deleted (Moved lines) detected", totals.MovedLines));
  if (run.BinaryPairs > 0) {
    int width = 7;
    if (totals.NewBinSize > 100000000 || totals.OldBinSize >= 100000000)
      width = 9;
    else if (totals.NewBinSize > 10000000 || totals.OldBinSize >= 10000000)
      width = 8;
    Append(ctx, Format("%*d New Bin Size Processed   %*d Old Bin File Size Processed", width,
                       totals.NewBinSize, width, totals.OldBinSize));
  }
}

void UnpairedList(const Summary& ctx) {
  const RunInputs& in = ctx.inputs;
  Append(ctx, " ");
  Append(ctx, " LIST OF UNPAIRED NEW AND OLD FILES NOT PROCESSED ");
  // This test and the heading use the counts, while the rows below are worked out from the
  // directory lists, so the two must describe the same names.
  if (in.UnpairedNewCount == 0 && in.UnpairedOldCount == 0) {
    Append(ctx, "  All New Dir Files and Old Dir Files were Like-Named Paired");
    return;
  }
  Append(ctx, Format(" New File Name (%d)                    Old File Name (%d)",
                     in.UnpairedNewCount, in.UnpairedOldCount));
  const std::vector<std::string>& olds = in.OldDirFiles;
  // j moves through the old names across the whole loop, so each unpaired old name is shown once.
  // Names share a row by position, not likeness: unpaired new a and b with old x, y and z give a :
  // x, b : y, and then z alone.
  std::size_t j = 0;
  for (const std::string& name : in.NewDirFiles) {
    if (Paired(name, olds)) continue;
    std::string line = Format(" %-40s", ShortenName(ReportName(name), 40).c_str());
    while (j < olds.size() && Paired(olds[j], in.NewDirFiles)) ++j;
    // When the old names have run out first, the new name stands alone on its row.
    if (j < olds.size()) {
      line += " : " + ShortenName(ReportName(olds[j]), 40);
      ++j;
    }
    Append(ctx, line);
  }
  // Only old names left over after the last new one come here; paired ones among them still have
  // to be skipped.
  for (; j < olds.size(); ++j)
    if (!Paired(olds[j], in.NewDirFiles))
      Append(ctx, Format(" %-40s  :       %-40s", " ", ReportName(olds[j]).c_str()));
}

// The entries of a like-named run's directories that took part in nothing, each side's in
// one column of names fitted as the unpaired list fits them, the reason beside it. Written only
// when there is one, so that the reports of runs without any stay as they were.
void LeftOutList(const Summary& ctx) {
  const RunInputs& in = ctx.inputs;
  Append(ctx, " ");
  Append(ctx, " LIST OF NEW AND OLD DIRECTORY ENTRIES NOT COMPARED ");
  for (const bool newSide : {true, false}) {
    const std::vector<LeftOutEntry>& entries = newSide ? in.NewLeftOut : in.OldLeftOut;
    // A side with no entries gets no title either, so a title never shows a count of 0.
    if (entries.empty()) continue;
    // Formatted on its own first, so that the name and its count are padded as one 40-column field
    // and the reason column lines up with the rows below.
    const std::string title =
        Format(newSide ? "New Dir Entry Name (%d)" : "Old Dir Entry Name (%d)",
               static_cast<int>(entries.size()));
    Append(ctx, Format(" %-40s  %s", title.c_str(), "Not Compared Because"));
    for (const LeftOutEntry& entry : entries) {
      // A directory that could not be listed carries a "/", as a directory of one side does.
      const std::string name =
          ShortenName(ReportName(entry.name + (entry.listingFailed ? "/" : "")), 40);
      const std::string reason =
          (entry.listingFailed ? "cannot be listed: " : "") + ReportName(entry.reason);
      Append(ctx, Format(" %-40s  %s", name.c_str(), reason.c_str()));
    }
  }
}

void SelectionList(const Summary& ctx) {
  const RunInputs& in = ctx.inputs;
  Append(ctx, in.LikeNamedDialogOpen
                  ? " USER SELECT FROM LIKE-NAME FILE LIST -- COMPARE OPTION (3)"
                  : " USER SELECT FROM UNLIKE/LIKE-NAME FILE LIST -- COMPARE OPTION (4)");
  // Old names are looked up by the new name's index, and one that is missing leaves its place
  // empty. Without the pair dialog the new name stands alone.
  for (std::size_t i = 0; i < in.NewPairNames.size(); ++i) {
    std::string line = "  " + ReportName(PairDisplayName(in, in.NewPairNames[i]));
    if (in.PairDialogOpen)
      line += "  :  " + ReportName(PairDisplayName(in, NameAt(in.OldPairNames, i)));
    Append(ctx, line);
  }
}

}  // namespace

void IndividualTotals(const RunConfig& config, const CompareRun& run, const PairControl& pair,
                      const OptionSnapshot& options, std::int32_t pairCount, ReportOutput& out) {
  const Lines ctx{config, out};
  const InputFile& newIn = out.newInput;
  const InputFile& oldIn = out.oldInput;
  // Cleared ahead of the Noss return, so the header is dropped even when no totals follow.
  out.HeaderPending = 0;
  // The separating line is left out at the start of the report, and it comes before the Noss
  // return so that pairs stay apart there too.
  if (!out.MainReport.empty()) Append(ctx, " ");
  if (config.Noss && pairCount > 1) return;

  Append(ctx, FileLine("New File(2) = ", newIn));
  Append(ctx, FileLine("Old File(2) = ", oldIn));
  Append(ctx, " ");
  Append(ctx, "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION");
  Append(ctx, Format("%7d Number Of Line Matches    %7d Total Changes (Paired+NonPaired Chg) ",
                     pair.counts.Matches,
                     pair.counts.Reformats + pair.counts.Inserts + pair.counts.Deletes -
                         pair.counts.PairedChanges));
  Append(ctx, Format("%7d Reformatted Lines         %7d Paired Changes (Refm+Paired Ins/Del)",
                     pair.counts.Reformats, pair.counts.Reformats + pair.counts.PairedChanges));
  Append(ctx, Format("%7d New File Line Insertions  %7d Non-Paired Inserts (Ins Paired-Chg)",
                     pair.counts.Inserts, pair.counts.Inserts - pair.counts.PairedChanges));
  Append(ctx, Format("%7d Old File Line Deletions   %7d Non-Paired Deletes (Del Paired-Chg)",
                     pair.counts.Deletes, pair.counts.Deletes - pair.counts.PairedChanges));
  // Lines left out by a Dp filter are not counted as processed: 100 lines read with 12 of them
  // left out give 88.
  std::string line =
      Format("%7d New File Lines Processed ", pair.counts.NewLines - pair.counts.NewDp);
  if (config.DpActive)
    line += Format(" %7d New Dp/Cmt + %d Part New Dp/Comments", pair.counts.NewDp,
                   pair.counts.NewPartDp);
  Append(ctx, line);
  line = Format("%7d Old File Lines Processed ", pair.counts.OldLines - pair.counts.OldDp);
  if (config.DpActive)
    line += Format(" %7d Old Dp/Cmt + %d Part Old Dp/Comments", pair.counts.OldDp,
                   pair.counts.OldPartDp);
  Append(ctx, line);
  if (config.Fmvl) {
    Append(ctx, Format("%7d Number of Moved lines detected", pair.counts.MovedLines));
    if (pair.MovedSubOptimal)
      Append(ctx, "Moved Line detection sub optimal due to compare set size.");
  }
  // This tests the run's tally and not the pair's own kind, so a text pair that follows a binary
  // one gets the line as well.
  if (run.BinaryPairs > 0)
    Append(ctx, Format("%7d New Bin File Size Processed %7d Old Bin File Size Processed",
                       pair.counts.NewBinSize, pair.counts.OldBinSize));

  const std::string typeText = ListTypeText(config);
  // Points into typeText, which must stay unchanged until the last line that prints it.
  const char* listType = typeText.c_str();
  const std::string optionsText = OptionsUsedText(options);
  // No longest line on either side, in a run that has met a binary pair, means there is no length
  // worth showing, so the options are printed without it. Otherwise a run of several pairs leaves
  // the options out here, and GroupedSummary prints them in its closing lines.
  bool noLongestLine = newIn.LongestLine == 0 && oldIn.LongestLine == 0 && run.BinaryPairs > 0;
  if (noLongestLine)
    Append(ctx, Format("LISTING-TYPE = %s  OPTIONS = %s", listType, optionsText.c_str()));
  else if (pairCount > 1)
    Append(ctx, Format("LISTING-TYPE = %s  LONGEST-LINE = (%d/%d)", listType, newIn.LongestLine,
                       oldIn.LongestLine));
  else
    Append(ctx, Format("LISTING-TYPE = %s  OPTIONS = %s  LONGEST-LINE = (%d/%d)", listType,
                       optionsText.c_str(), newIn.LongestLine, oldIn.LongestLine));
  // In a run of several pairs the table row's *T/D=* mark says this instead.
  if (pairCount <= 1 && pair.EqualStamps)
    Append(ctx, "AEqF option & equal \"Time-Date-Length\" suppressed \"Old File\" comparison.");

  if (config.Ccol) {
    CompareColumnsLine(ctx, config.newColumns, newIn, "NEW");
    CompareColumnsLine(ctx, config.oldColumns, oldIn, "OLD");
  }
  // One side with short lines is enough for the warning, and both counts are printed, so the other
  // may be 0.
  if (newIn.ShortLineSeen || oldIn.ShortLineSeen)
    Append(ctx, Format("WARN: \"CCOL\" start value < some line lengths. New Lines = %d  Old Lines "
                       "= %d treated as null blank lines.",
                       pair.NewShortLines, pair.OldShortLines));
  if (config.Dudc)
    Append(ctx, Format("DUDC-DP-OPTION-LEADING-COMMENT-TEXT = \"%s\". EMBEDDED-USE = \"%s\".",
                       out.host.host().UdcTag().c_str(), out.host.host().UdcEmbedded().c_str()));
  // The same character gives opposite outcomes: with Ieof reading went on past it, without Ieof
  // the text ended there and later lines were not compared.
  if (newIn.EofCharSeen)
    Append(ctx, config.Ieof
                    ? "WARN: \"Ieof\" opt allowed premature new file EOF char(26) to be ignored."
                    : "WARN: New file EOF char(26) prematurely terminated text input.");
  if (oldIn.EofCharSeen)
    Append(ctx, config.Ieof
                    ? "WARN: \"Ieof\" opt allowed premature old file EOF char(26) to be ignored."
                    : "WARN: Old file EOF char(26) prematurely terminated text input.");
  if (newIn.LineSplit || oldIn.LineSplit)
    Append(ctx,
           "WARN: Lines GT. 2048 characters were split off into separate lines before being "
           "processed.");
}

void GroupedSummary(const RunConfig& config, const CompareRun& run, const RunInputs& inputs,
                    const PairSummaryList& summaries, const OptionSnapshot& options,
                    std::int32_t pairCount, ReportOutput& out) {
  // The inner braces fill the Lines base, and the rest follow in the order Summary declares them.
  const Summary ctx{{config, out}, run, inputs, summaries, options, pairCount};
  const RunInputs& in = ctx.inputs;
  if (!out.MainReport.empty()) Append(ctx, "  ");
  Append(ctx, Format("New Dir = %s ", ReportName(in.NewInputText).c_str()));
  Append(ctx, Format("Old Dir = %s ", ReportName(in.OldInputText).c_str()));
  Append(ctx, "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION");
  Append(ctx, " ");
  // Kept when every pair changed too: that is the run whose rows a user reads most.
  if (!config.Chgo || run.ChangedPairs > 0) PairTable(ctx);
  FileCounts(ctx);
  GrandTotals(ctx);
  if (in.AllLikeNamedRun && config.Inpn) UnpairedList(ctx);
  if (in.AllLikeNamedRun && (!in.NewLeftOut.empty() || !in.OldLeftOut.empty())) LeftOutList(ctx);
  Append(ctx, Format("LISTING TYPE = %s  OPTIONS = %s", ListTypeText(config).c_str(),
                     OptionsUsedText(ctx.options).c_str()));
  if (in.LikeNamedDialogOpen || in.PairDialogOpen) SelectionList(ctx);
}

std::string ShortenName(const std::string& name, int width) {
  if (static_cast<int>(name.size()) <= width) return name;
  // Keeps the subtraction below from wrapping round when a width under 4 meets a name shorter than
  // 4 bytes. For "configuration_report.cpp" at width 16 the result is "configurat", "..", ".cpp"
  // joined, 16 bytes.
  std::size_t tail = std::min<std::size_t>(4, name.size());
  return name.substr(0, 10) + ".." + name.substr(name.size() - tail);
}

std::vector<std::string> UnpairedNames(const std::vector<std::string>& side,
                                       const std::vector<std::string>& otherSide) {
  // As Paired, with the other side looked up in a set: a large tree has many names.
  const std::unordered_set<std::string> others(otherSide.begin(), otherSide.end());
  std::vector<std::string> unpaired;
  for (const std::string& name : side) {
    const bool lowerCased =
        std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    // A name with an upper-case letter counts as unpaired without a lookup, even if the other side
    // has the same spelling.
    if (!lowerCased || others.count(name) == 0) unpaired.push_back(name);
  }
  return unpaired;
}

}  // namespace trelmox
