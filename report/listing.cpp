// The listing pass of a window: re-reading, classifying and counting every line, then the
// block walk of Delta and Ovsum or the ordered walk of Chng and Long, the line emitters and the
// Chng context rule.
#include "report/listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compare_columns.h"
#include "engine/dp_filter.h"
#include "engine/host.h"
#include "engine/matcher.h"
#include "engine/reader.h"
#include "report/report_output.h"
#include "report/text_columns.h"

namespace trelmox {
namespace {

// The listing's records with the options it reads and the host it asks for Halt. The options
// are copied: read at every line, they then sit beside the records rather than behind a
// reference.
struct Lister : PairListing {
  Lister(const RunConfig& config, const PairListing& records)
      : PairListing(records), run(config), host(records.out.host.host()) {}
  const RunConfig run;
  Host& host;

  PairWindow Window() const { return {newInput, oldInput, newTable, oldTable}; }
  const ColumnRanges& ColumnsOf(const InputFile& input) const {
    return &input == &oldInput ? run.oldColumns : run.newColumns;
  }
};

DpPass DpPassOf(const Lister& ctx) {
  return {ctx.pair.ListingPass != 0, ctx.out.PairIndex, &ctx.host, ctx.SaveLine};
}

DpSideRecord& DpSideOf(const Lister& ctx, const InputFile& input) {
  return &input == &ctx.oldInput ? ctx.dp.oldSide : ctx.dp.newSide;
}

// The line emitters and the Chng rule, which the walks call once per listed line.
void InsertedLine(Lister& ctx, int i, int k);
void DeletedLine(Lister& ctx, int j, int k);
void ReformatPair(Lister& ctx, int i, int j, int k);
void DpLineOf(Lister& ctx, int i);
void FilterContext(Lister& ctx, std::string_view line);
void NotShown(Lister& ctx);
void EndChngPair(Lister& ctx);
void BlockLine(Lister& ctx, int matches, int inserts, int deletes, int reformats);

constexpr int kFixedTextWidth = 80;
constexpr int kFreeTextWidth = 128;
constexpr int kContextLines = kContextSlots - 1;
// The Cobol comment column (1-based) and mark, tested by the reader in the compare pass.
constexpr int kCobolMarkColumn = 7;

std::string Format(const char* format, int value) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Writes a non-negative value with at least minDigits digits, zero-padded in front, as printf's
// "%.Nd" does; gives the count written (at most 10).
std::size_t WriteDigits(char* out, unsigned value, int minDigits) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count < minDigits) digits[count++] = '0';
  for (int d = 0; d < count; ++d) out[d] = digits[count - 1 - d];
  return static_cast<std::size_t>(count);
}

// A listing line built in place. Inserted, deleted and matched lines come by the hundred
// thousand, where a string per piece and printf per number cost more than the text itself.
class LineText {
 public:
  // A UTF-8 character takes up to four bytes for its column or two; the reference columns
  // after the text take at most 64.
  static constexpr std::size_t kRoom = 4 + 4 * kFreeTextWidth + 64;

  LineText& Add(std::string_view text) {
    std::memcpy(text_ + len_, text.data(), text.size());
    len_ += text.size();
    return *this;
  }
  LineText& Blanks(int count) {
    std::memset(text_ + len_, ' ', static_cast<std::size_t>(count));
    len_ += static_cast<std::size_t>(count);
    return *this;
  }
  // As printf's "%.Nd": at least minDigits digits, a minus sign in front of them.
  LineText& Number(int value, int minDigits) {
    if (value < 0) text_[len_++] = '-';
    len_ += WriteDigits(text_ + len_, Magnitude(value), minDigits);
    return *this;
  }
  // As printf's "%-Nd": the number, then blanks to width columns.
  LineText& LeftNumber(int value, int width) {
    const std::size_t from = len_;
    Number(value, 1);
    const int written = static_cast<int>(len_ - from);
    if (written < width) Blanks(width - written);
    return *this;
  }
  char* End() { return text_ + len_; }
  void Grow(std::size_t bytes) { len_ += bytes; }
  std::string_view View() const { return {text_, len_}; }

 private:
  static unsigned Magnitude(int value) {
    return value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  }

  char text_[kRoom];
  std::size_t len_ = 0;
};

int NewNumber(const Lister& ctx, int i) { return ctx.newInput.WinStart + i; }
int OldNumber(const Lister& ctx, int j) { return ctx.oldInput.WinStart + j; }

// Adds the text field of a listing line: under Fscl the first 128 columns, otherwise the first
// 80 padded to 80 (UTF-8 characters take their display columns, other bytes one each). An entry
// without text gives blanks.
void AddTextField(const Lister& ctx, const LineEntry& entry, LineText& line) {
  const bool free = ctx.run.Fscl;
  const int width = free ? kFreeTextWidth : kFixedTextWidth;
  if (entry.Text == nullptr || entry.Len <= 0) {
    line.Blanks(width);
    return;
  }
  int used = 0;
  const std::string_view whole(entry.Text, static_cast<std::size_t>(entry.Len));
  line.Add(whole.substr(0, FitColumns(whole, width, &used)));
  if (!free) line.Blanks(width - used);
}

// Listing lines of the walks go straight to the report in the Delta form, through the context
// rule otherwise.
void Emit(Lister& ctx, std::string_view line) {
  if (ctx.run.ListDelta) {
    AppendListingLine(ctx.run, ctx.out, line);
  } else {
    FilterContext(ctx, line);
  }
}

// Reads the next line of the input into entry k, keeping the entry's room when it suffices.
void ReadEntry(Lister& ctx, InputFile& input, LineTable& table, int k) {
  LineEntry& entry = table[k];
  char* kept;
  int keptLen;
  // The line as the compare pass read it is still in the table: the entry takes it as it is.
  if (TakeKeptLine(input, &kept, &keptLen)) {
    entry.Text = kept;
    entry.Len = static_cast<std::int16_t>(keptLen);
    return;
  }
  // A kept line's entry may hold a compare text whose room ends with the squeezed text.
  const bool shortRoom = k <= ShortRoomCount(input);
  ReadLine(ctx.run, ctx.pair, ctx.host, input);
  if (input.Eof) {
    // The file gave out early: the entry keeps its compare-pass text, as far as its room goes.
    if (shortRoom && entry.Len > entry.CmpLen) entry.Len = std::max<std::int16_t>(entry.CmpLen, 0);
    return;
  }
  const int len = input.LineLen;
  if (entry.Text == nullptr || len > entry.Len || shortRoom) {
    entry.Text = table.AllocText(len + 4);
    std::memset(entry.Text + len, 0, 4);
  }
  std::memcpy(entry.Text, input.LineBuf.get(), len);
  entry.Len = static_cast<std::int16_t>(len);
}

char* CopyText(LineTable& table, const LineEntry& entry) {
  const int len = std::max<int>(entry.Len, 0);
  char* copy = table.AllocText(len + 4);
  if (entry.Text != nullptr && len > 0) std::memcpy(copy, entry.Text, len);
  std::memset(copy + len, 0, 4);
  return copy;
}

// Puts each TAB of the line as read back into the filtered text, unless it lies inside what the
// filter blanked: after a blanked character and before another one or the end of what was kept.
void RestoreTabs(std::string_view original, char* text) {
  const int len = static_cast<int>(original.size());
  auto blanked = [&](int i) { return original[i] != ' ' && original[i] != '\t' && text[i] == ' '; };
  auto survives = [&](int i) { return original[i] != ' ' && original[i] != '\t' && !blanked(i); };
  std::vector<char> blankedAfter(len + 1, 0), survivorAfter(len + 1, 0);
  for (int i = len - 1; i >= 0; --i) {
    blankedAfter[i] = blankedAfter[i + 1] || blanked(i);
    survivorAfter[i] = survivorAfter[i + 1] || survives(i);
  }
  bool blankedBefore = false;
  for (int i = 0; i < len; ++i) {
    if (original[i] == '\t') {
      const bool inComment = blankedBefore && (blankedAfter[i + 1] || !survivorAfter[i + 1]);
      text[i] = inComment ? ' ' : '\t';
    }
    blankedBefore = blankedBefore || blanked(i);
  }
}

// Line positions of the compare-column text, in its order (as ExtractColumns takes them).
std::vector<int> ColumnPositions(const ColumnRanges& ranges, int len) {
  std::vector<int> at;
  for (const ColumnSpan& span : CompareColumnsOf(ranges, len).spans)
    for (int c = 0; c < span.count; ++c) at.push_back(span.from + c);
  return at;
}

// The listing pass's Dp filter must find the comments the compare pass found. The compare pass
// read TABs as blanks (under Xtab the listing keeps them for the display) and, under Ccol,
// filtered the compare columns alone. So the filter sees that form of the line, and what it
// blanks there is blanked at the same places of the line as read; TABs outside it come back.
// columns: filter the compare columns under Ccol, as a compare pass did for this line.
void FilterAsCompared(Lister& ctx, InputFile& input, LineEntry& entry, int k, bool columns) {
  const int len = entry.Len;
  const bool byColumns = columns && ctx.run.Ccol;
  if (entry.Text == nullptr || len <= 0 ||
      (!byColumns && (!ctx.run.Xtab ||
                      std::memchr(entry.Text, '\t', static_cast<std::size_t>(len)) == nullptr))) {
    DpFilterLine(ctx.run, DpPassOf(ctx), input, DpSideOf(ctx, input), entry, k);
    return;
  }
  std::vector<int> at;
  if (byColumns) {
    at = ColumnPositions(ctx.ColumnsOf(input), len);
    if (at.empty()) return;  // a short line: no compare text to filter
  } else {
    for (int i = 0; i < len; ++i) at.push_back(i);
  }
  std::string original(at.size(), ' ');
  for (std::size_t v = 0; v < at.size(); ++v) original[v] = entry.Text[at[v]];
  std::string view = original;
  std::replace(view.begin(), view.end(), '\t', ' ');
  view.append(4, '\0');
  LineEntry scratch = entry;
  scratch.Text = view.data();
  scratch.Len = static_cast<std::int16_t>(at.size());
  DpFilterLine(ctx.run, DpPassOf(ctx), input, DpSideOf(ctx, input), scratch, k);
  RestoreTabs(original, view.data());
  for (std::size_t v = 0; v < at.size(); ++v) entry.Text[at[v]] = view[v];
  entry.DpLine = scratch.DpLine;
  entry.PartDp = scratch.PartDp;
}

// A Dp or part-Dp line of either side: keep the text as read, let the filter restore or blank it.
// The compare pass's marks stay in charge of how the line is counted and listed.
void RefilterDpLine(Lister& ctx, InputFile& input, LineTable& table, int k,
                    std::int32_t& partDpCount) {
  LineEntry& entry = table[k];
  if (!entry.DpLine && !entry.PartDp) return;
  if (!ctx.run.Xdpl) entry.OrigText = CopyText(table, entry);
  if (entry.PartDp) ++partDpCount;
  if (!ctx.run.DpActive) return;  // a Ccol short line: nothing to filter
  const Switch dpLine = entry.DpLine;
  const Switch partDp = entry.PartDp;
  FilterAsCompared(ctx, input, entry, k, true);
  entry.DpLine = dpLine;
  entry.PartDp = partDp;
}

void RestoreOrigText(LineEntry& entry) {
  if (entry.OrigText != nullptr && entry.Text != nullptr)
    std::memcpy(entry.Text, entry.OrigText, entry.Len);
}

// The text a matched pair is judged on: the compare columns under Ccol, else the whole text.
std::string_view CompareSpan(const Lister& ctx, const InputFile& input, const LineEntry& entry,
                             std::string& columns) {
  if (entry.Text == nullptr || entry.Len <= 0) return std::string_view();
  std::string_view text(entry.Text, entry.Len);
  if (!ctx.run.Ccol) return text;
  columns.clear();
  for (const ColumnSpan& span : CompareColumnsOf(ctx.ColumnsOf(input), entry.Len).spans)
    columns.append(text.substr(span.from, span.count));
  return columns;
}

// The form both sides are compared in: letters fold under Icas, and when the old side still
// holds the compare pass's text (TAB read as a blank) a TAB of the re-read new side counts as
// that blank, so like is compared with like.
char CompareChar(char c, bool icas, bool tabAsBlank) {
  if (tabAsBlank && c == '\t') return ' ';
  if (icas && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

// oldReRead: the old lines were read again for the listing, as the new ones are.
bool PairIsEqual(const Lister& ctx, int i, int p, bool oldReRead) {
  if (ctx.run.Rovr) return true;
  std::string newColumns, oldColumns;
  const LineTable& newTable = ctx.newTable;
  const LineTable& oldTable = ctx.oldTable;
  std::string_view a = CompareSpan(ctx, ctx.newInput, newTable[i], newColumns);
  std::string_view b = CompareSpan(ctx, ctx.oldInput, oldTable[p], oldColumns);
  const std::size_t n = std::min(a.size(), b.size());
  // Most pairs are the same bytes; only the others need the character by character form.
  if (n == 0 || std::memcmp(a.data(), b.data(), n) == 0) return true;
  const bool icas = ctx.run.Icas;
  const bool tabAsBlank = !oldReRead;
  for (std::size_t c = 0; c < n; ++c)
    if (CompareChar(a[c], icas, tabAsBlank) != CompareChar(b[c], icas, tabAsBlank)) return false;
  return true;
}

// Lines that the line-stepping operations pass over are listed as Dp lines by the walks.
bool SteppedDpLines(const Lister& ctx) { return ctx.run.DpActive || ctx.run.Ccol; }

// Flattened: a call for each step of each line (the kept line, the Dp refilter, the compare
// span) cost a small file more than the steps themselves.
__attribute__((flatten)) void PhaseOldLines(Lister& ctx) {
  RewindInputs(ctx.run, ctx.pair, ctx.host, ctx.newInput, ctx.oldInput);
  LineTable& table = ctx.oldTable;
  // Held in locals: the entries' one-byte marks may alias any record behind a reference.
  PairCounts& counts = ctx.pair.counts;
  const int count = ctx.oldInput.WinCount;
  int runFirst = 0;
  for (int k = 1; k <= count; ++k) {
    ReadEntry(ctx, ctx.oldInput, table, k);
    table[k].OrigText = nullptr;
    RefilterDpLine(ctx, ctx.oldInput, table, k, counts.OldPartDp);
    LineEntry& entry = table[k];
    if (entry.Matched) {
      runFirst = 0;
    } else if (entry.DpLine) {
      ++counts.OldDp;
    } else {
      if (runFirst == 0) {
        runFirst = k;
        entry.RunLength = 0;
      }
      ++table[runFirst].RunLength;
      ++counts.Deletes;
      if (entry.Moved) ++counts.MovedLines;
    }
  }
}

__attribute__((flatten)) void PhaseNewLines(Lister& ctx, bool repositioned) {
  if (!repositioned) RewindInputs(ctx.run, ctx.pair, ctx.host, ctx.newInput, ctx.oldInput);
  LineTable& table = ctx.newTable;
  LineTable& old = ctx.oldTable;
  const int oldCount = ctx.oldInput.WinCount;
  int matchFirst = 0;
  int prevPartner = 0;
  int insertFirst = 0;
  PairCounts& counts = ctx.pair.counts;
  const int count = ctx.newInput.WinCount;
  for (int k = 1; k <= count; ++k) {
    table[k].OrigText = nullptr;
    ReadEntry(ctx, ctx.newInput, table, k);
    RefilterDpLine(ctx, ctx.newInput, table, k, counts.NewPartDp);
    LineEntry& entry = table[k];
    if (entry.Matched && (entry.Partner < 1 || entry.Partner > oldCount)) entry.Matched = 0;
    if (entry.Matched) {
      insertFirst = 0;
      const int p = entry.Partner;
      // Under Xtab the lines are read again with their TABs, which the matcher's did not hold.
      const bool knownSame = entry.SameAsRead && !ctx.run.Xtab;
      if (!knownSame && !PairIsEqual(ctx, k, p, repositioned)) {
        entry.Reformatted = 1;
        old[p].Reformatted = 1;
        ++counts.Reformats;
        entry.RunLength = 1;
        matchFirst = 0;
      } else {
        if (matchFirst == 0 || p != NextOldLine(ctx.run, ctx.Window(), prevPartner + 1)) {
          matchFirst = k;
          entry.RunLength = 0;
        }
        prevPartner = p;
        ++counts.Matches;
        ++table[matchFirst].RunLength;
      }
      if (!ctx.run.Xdpl) {
        RestoreOrigText(entry);
        if (ctx.run.Lorl) RestoreOrigText(old[p]);
      }
    } else if (entry.DpLine) {
      ++counts.NewDp;
    } else {
      matchFirst = 0;
      if (insertFirst == 0) {
        insertFirst = k;
        entry.RunLength = 0;
      }
      ++table[insertFirst].RunLength;
      ++counts.Inserts;
    }
  }
}

// A reformatted run is a stretch of reformatted new lines whose partners follow each other too,
// so that stepping through the run on the old side never passes over an unlisted line.
void PhaseReformattedRuns(Lister& ctx) {
  LineTable& table = ctx.newTable;
  const int count = ctx.newInput.WinCount;
  int first = 0;
  int prevPartner = 0;
  for (int i = NextNewLine(ctx.run, ctx.Window(), 1); i <= count;
       i = NextNewLine(ctx.run, ctx.Window(), i + 1)) {
    LineEntry& entry = table[i];
    if (!entry.Reformatted) {
      first = 0;
      continue;
    }
    if (first != 0 && entry.Partner == NextOldLine(ctx.run, ctx.Window(), prevPartner + 1)) {
      ++table[first].RunLength;
    } else {
      first = i;
      entry.RunLength = 1;
    }
    prevPartner = entry.Partner;
  }
}

// Run lengths are read from the first line of each run; a walk that lands elsewhere (only
// possible with inconsistent tables) still moves on by one line.
int RunCount(const LineEntry& entry) { return std::max<int>(entry.RunLength, 1); }

void BlockWalk(Lister& ctx) {
  const LineTable& nt = ctx.newTable;
  const LineTable& ot = ctx.oldTable;
  const int newCount = ctx.newInput.WinCount;
  const int oldCount = ctx.oldInput.WinCount;
  int n = NextNewLine(ctx.run, ctx.Window(), 1);
  int o = NextOldLine(ctx.run, ctx.Window(), 1);
  while (n <= newCount || o <= oldCount) {
    int matches = 0, reformats = 0, inserts = 0, deletes = 0;
    if (n <= newCount && o <= oldCount && nt[n].Matched && ot[o].Matched && !nt[n].Reformatted) {
      for (int want = RunCount(nt[n]); matches < want; ++matches) {
        if (n > newCount || !nt[n].Matched || nt[n].Reformatted) break;
        o = NextOldLine(ctx.run, ctx.Window(), nt[n].Partner + 1);
        n = NextNewLine(ctx.run, ctx.Window(), n + 1);
      }
    }
    const int reformFrom = n;
    if (n <= newCount && o <= oldCount && nt[n].Reformatted && ot[o].Reformatted) {
      for (int want = RunCount(nt[n]); reformats < want; ++reformats) {
        if (n > newCount || !nt[n].Reformatted) break;
        o = NextOldLine(ctx.run, ctx.Window(), nt[n].Partner + 1);
        n = NextNewLine(ctx.run, ctx.Window(), n + 1);
      }
    }
    const int insertFrom = n;
    if (n <= newCount && !nt[n].Matched) {
      for (int want = RunCount(nt[n]); inserts < want; ++inserts) {
        if (n > newCount || nt[n].Matched) break;
        n = NextNewLine(ctx.run, ctx.Window(), n + 1);
      }
    }
    const int deleteFrom = o;
    if (o <= oldCount && !ot[o].Matched) {
      for (int want = RunCount(ot[o]); deletes < want; ++deletes) {
        if (o > oldCount || ot[o].Matched) break;
        o = NextOldLine(ctx.run, ctx.Window(), o + 1);
      }
    }
    ctx.pair.counts.PairedChanges += std::min(inserts, deletes);

    if (matches + reformats + inserts + deletes == 0) {
      // Only a table the matcher could not have left (a matched line facing past the old end)
      // gets here; step over it so the walk ends.
      if (n <= newCount) {
        n = NextNewLine(ctx.run, ctx.Window(), n + 1);
      } else {
        o = NextOldLine(ctx.run, ctx.Window(), o + 1);
      }
      continue;
    }
    if (!ctx.run.ListDelta) continue;

    if (ctx.pair.Finished || inserts + deletes + reformats > 0) {
      matches += ctx.CarriedMatches;
      ctx.CarriedMatches = 0;
      BlockLine(ctx, matches, inserts, deletes, reformats);
    } else {
      ctx.CarriedMatches += matches;
    }
    for (int k = 0, i = reformFrom; k < reformats;
         ++k, i = NextNewLine(ctx.run, ctx.Window(), i + 1))
      ReformatPair(ctx, i, nt[i].Partner, k);
    if (inserts > 0 && inserts == deletes) {
      for (int k = 0, i = insertFrom, j = deleteFrom; k < inserts; ++k,
               i = NextNewLine(ctx.run, ctx.Window(), i + 1),
               j = NextOldLine(ctx.run, ctx.Window(), j + 1)) {
        InsertedLine(ctx, i, k);
        DeletedLine(ctx, j, k);
      }
    } else {
      for (int k = 0, i = insertFrom; k < inserts;
           ++k, i = NextNewLine(ctx.run, ctx.Window(), i + 1))
        InsertedLine(ctx, i, k);
      for (int k = 0, j = deleteFrom; k < deletes;
           ++k, j = NextOldLine(ctx.run, ctx.Window(), j + 1))
        DeletedLine(ctx, j, k);
    }
  }
}

// Writes the listing line of matched new line i with old line j, the k-th line of a run of
// runLength. Most lines of a listing are matched lines.
void MakeMatchedLine(const Lister& ctx, int i, int j, int k, int runLength, LineText& line) {
  line.Blanks(4);
  AddTextField(ctx, ctx.newTable[i], line);
  if (ctx.run.Fscl) return;
  line.Add(" ").Number(NewNumber(ctx, i), 5).Blanks(14).Number(OldNumber(ctx, j), 5);
  if (k == 0) line.Blanks(3).LeftNumber(runLength, 5);
}

// The held line's text, made now if it waits to be.
const std::string& HeldText(const Lister& ctx, HeldLine& held) {
  if (held.pending) {
    LineText line;
    MakeMatchedLine(ctx, held.newLine, held.oldLine, held.runIndex, held.runLength, line);
    held.text.assign(line.View());
    held.pending = false;
  }
  return held.text;
}

// The slot the next line of the Chng rule is held in.
HeldLine& HoldLine(Lister& ctx) {
  PairControl& pair = ctx.pair;
  pair.ChngHeld = std::clamp(pair.ChngHeld, 0, kContextSlots - 1) + 1;
  return ctx.listing.Held(pair.ChngHeld);
}

// The Chng rule for the line just held in slot ChngHeld; changed: it is a change line.
void ContextRule(Lister& ctx, bool changed) {
  PairControl& pair = ctx.pair;
  ListingState& held = ctx.listing;
  if (changed) {
    if (pair.ChngSkipping && pair.ChngSkipped > 0) NotShown(ctx);
    for (int s = 1; s <= pair.ChngHeld; ++s)
      AppendListingLine(ctx.run, ctx.out, HeldText(ctx, held.Held(s)));
    pair.ChngHeld = 0;
    pair.ChngAfterChange = 1;
    pair.ChngSkipping = 0;
    pair.ChngSkipped = 0;
  } else if (pair.ChngHeld == kContextSlots) {
    if (pair.ChngAfterChange) {
      for (int s = 1; s <= kContextLines; ++s)
        AppendListingLine(ctx.run, ctx.out, HeldText(ctx, held.Held(s)));
      // The seventh line is held on as the first.
      held.heldFirst = (held.heldFirst + kContextSlots - 1) % kContextSlots;
      pair.ChngHeld = 1;
      pair.ChngAfterChange = 0;
      pair.ChngSkipping = 1;
    } else {
      held.heldFirst = (held.heldFirst + 1) % kContextSlots;
      pair.ChngHeld = kContextLines;
      ++pair.ChngSkipped;
    }
  }
}

// The held lines are made before the window's tables go: a later window's lines are others.
void MakeHeldLines(Lister& ctx) {
  for (HeldLine& held : ctx.listing.ContextHold) HeldText(ctx, held);
}

void MatchedLine(Lister& ctx, int i, int j, int k, int runLength) {
  if (ctx.run.ListChng) {
    // Held as what it is made from: it is made only if it is shown.
    HeldLine& held = HoldLine(ctx);
    held.pending = true;
    held.newLine = i;
    held.oldLine = j;
    held.runIndex = k;
    held.runLength = runLength;
    ContextRule(ctx, false);
    return;
  }
  LineText line;
  MakeMatchedLine(ctx, i, j, k, runLength, line);
  Emit(ctx, line.View());
}

class OrderedWalk {
 public:
  explicit OrderedWalk(Lister& ctx)
      : ctx_(ctx),
        nt_(ctx.newTable),
        ot_(ctx.oldTable),
        newCount_(ctx.newInput.WinCount),
        oldCount_(ctx.oldInput.WinCount) {}

  void Run() {
    n_ = 1;
    o_ = NextOldLine(ctx_.run, ctx_.Window(), 1);
    while (n_ <= newCount_ || o_ <= oldCount_) {
      const int n0 = n_, o0 = o_;
      DpLines();
      PairedChangeBlock();
      InsertedBlock();
      DeletedBlock();
      MatchedRuns();
      if (n_ == n0 && o_ == o0) {
        // Nothing above applies only to a table the matcher could not have left; move on.
        if (n_ <= newCount_) {
          ++n_;
        } else {
          o_ = NextOldLine(ctx_.run, ctx_.Window(), o_ + 1);
        }
      }
    }
  }

 private:
  bool NewUnmatched() const { return n_ <= newCount_ && !nt_[n_].Matched && !nt_[n_].DpLine; }
  bool OldUnmatched() const { return o_ <= oldCount_ && !ot_[o_].Matched && !ot_[o_].DpLine; }

  void DpLines() {
    if (!SteppedDpLines(ctx_)) return;
    while (n_ <= newCount_ && nt_[n_].DpLine) {
      if (!ctx_.run.Xdpl) {
        RestoreOrigText(nt_[n_]);
        DpLineOf(ctx_, n_);
      }
      ++n_;
    }
  }

  void PairedChangeBlock() {
    if (!NewUnmatched() || !OldUnmatched()) return;
    const int length = nt_[n_].RunLength;
    if (length <= 0 || length != ot_[o_].RunLength) return;
    ctx_.pair.counts.PairedChanges += length;
    for (int k = 0; k < length; ++k) {
      DpLines();
      if (!NewUnmatched() || !OldUnmatched()) break;
      InsertedLine(ctx_, n_, k);
      DeletedLine(ctx_, o_, k);
      ++n_;
      o_ = NextOldLine(ctx_.run, ctx_.Window(), o_ + 1);
    }
  }

  void InsertedBlock() {
    if (!NewUnmatched()) return;
    if (o_ <= oldCount_ && !ot_[o_].Matched)
      ctx_.pair.counts.PairedChanges += std::min(nt_[n_].RunLength, ot_[o_].RunLength);
    const int length = RunCount(nt_[n_]);
    for (int k = 0; k < length; ++k) {
      if (k > 0) DpLines();
      if (!NewUnmatched()) break;
      InsertedLine(ctx_, n_, k);
      ++n_;
    }
  }

  void DeletedBlock() {
    if (!OldUnmatched()) return;
    const int length = RunCount(ot_[o_]);
    for (int k = 0; k < length && OldUnmatched(); ++k) {
      DeletedLine(ctx_, o_, k);
      o_ = NextOldLine(ctx_.run, ctx_.Window(), o_ + 1);
    }
  }

  // A matched new line is listed as matched (or reformatted) whatever stands at the old
  // position, unless deleted old lines wait there to be listed first.
  bool AtMatchedLine() const { return n_ <= newCount_ && nt_[n_].Matched && !OldUnmatched(); }

  void MatchedRuns() {
    while (AtMatchedLine()) {
      const bool reformatted = nt_[n_].Reformatted;
      const int length = RunCount(nt_[n_]);
      for (int k = 0; k < length; ++k) {
        if (!AtMatchedLine() || nt_[n_].Reformatted != reformatted) break;
        const int partner = nt_[n_].Partner;
        if (reformatted) {
          ReformatPair(ctx_, n_, partner, k);
        } else {
          MatchedLine(ctx_, n_, partner, k, length);
        }
        ++n_;
        o_ = NextOldLine(ctx_.run, ctx_.Window(), partner + 1);
        DpLines();
      }
    }
  }

  Lister& ctx_;
  LineTable& nt_;
  const LineTable& ot_;
  const int newCount_;
  const int oldCount_;
  int n_ = 1;
  int o_ = 1;
};

}  // namespace

PairListing PairListingOf(RunContext& ctx, ReportOutput& out) {
  return {ctx.pair, ctx.newInput, ctx.oldInput,           ctx.newTable,        ctx.oldTable,
          ctx.dp,   ctx.listing,  ctx.run.CarriedMatches, ctx.SaveLine.data(), out};
}

namespace {

void InsertedLine(Lister& ctx, int i, int k) {
  const LineEntry& entry = ctx.newTable[i];
  LineText line;
  line.Add(entry.Moved ? "IM- " : "I - ");
  AddTextField(ctx, entry, line);
  if (!ctx.run.Fscl) {
    line.Add(" ").Number(NewNumber(ctx, i), 5);
    if (entry.Moved) {
      line.Add(" MOVE(N TO O) ").Number(OldNumber(ctx, entry.Partner), 5);
    } else {
      line.Add(" INSERT");
      if (k == 0) line.Add("(NEW)          ").LeftNumber(entry.RunLength, 5);
    }
  }
  Emit(ctx, line.View());
}

void DeletedLine(Lister& ctx, int j, int k) {
  const LineEntry& entry = ctx.oldTable[j];
  LineText line;
  line.Add(entry.Moved ? "DM- " : "D - ");
  AddTextField(ctx, entry, line);
  if (!ctx.run.Fscl) {
    if (entry.Moved) {
      line.Add(" ").Number(NewNumber(ctx, entry.Partner), 5).Add(" MOVE(O TO N) ");
      line.Number(OldNumber(ctx, j), 5);
    } else if (k == 0) {
      line.Add("       DELETED(OLD) ").Number(OldNumber(ctx, j), 5).Blanks(3);
      line.LeftNumber(entry.RunLength, 5);
    } else {
      line.Add("       DELETED      ").Number(OldNumber(ctx, j), 5);
    }
  }
  Emit(ctx, line.View());
}

void ReformatPair(Lister& ctx, int i, int j, int k) {
  const LineEntry& entry = ctx.newTable[i];
  LineText line;
  line.Add("RN- ");
  AddTextField(ctx, entry, line);
  if (!ctx.run.Fscl) {
    line.Add(" ").Number(NewNumber(ctx, i), 5).Add(" ");
    if (k == 0) {
      line.Add("REFORM(NEW)  ").Number(OldNumber(ctx, j), 5).Blanks(3);
      line.LeftNumber(entry.RunLength, 5);
    } else {
      line.Add("REFORM       ").Number(OldNumber(ctx, j), 5);
    }
  }
  Emit(ctx, line.View());
  if (!ctx.run.Lorl) return;
  LineText oldLine;
  oldLine.Add("RO- ");
  AddTextField(ctx, ctx.oldTable[j], oldLine);
  if (!ctx.run.Fscl) {
    oldLine.Add(" ").Number(NewNumber(ctx, i), 5).Add(" REFORM");
    oldLine.Add(k == 0 ? "(OLD)  " : "       ").Number(OldNumber(ctx, j), 5);
  }
  Emit(ctx, oldLine.View());
}

void DpLineOf(Lister& ctx, int i) {
  LineText line;
  line.Blanks(4);
  AddTextField(ctx, ctx.newTable[i], line);
  if (!ctx.run.Fscl) line.Add(" ").Number(NewNumber(ctx, i), 5).Add(" DPLINE(NEW) ");
  Emit(ctx, line.View());
}

void FilterContext(Lister& ctx, std::string_view line) {
  if (!ctx.run.ListChng) {
    AppendListingLine(ctx.run, ctx.out, line);
    return;
  }
  HeldLine& held = HoldLine(ctx);
  held.text.assign(line);
  held.pending = false;
  ContextRule(ctx, !line.empty() && line[0] != ' ');
}

void NotShown(Lister& ctx) {
  ctx.pair.ChngSkipping = 0;
  AppendReportLine(
      ctx.run, ctx.out,
      Format("   ************* %d New File Lines Not Shown *****************************",
             ctx.pair.ChngSkipped));
}

void EndChngPair(Lister& ctx) {
  PairControl& pair = ctx.pair;
  if (pair.ChngAfterChange) {
    for (int s = 1; s <= pair.ChngHeld; ++s)
      AppendListingLine(ctx.run, ctx.out, HeldText(ctx, ctx.listing.Held(s)));
    pair.ChngHeld = 0;
  } else if (pair.ChngSkipping) {
    pair.ChngSkipped += pair.ChngHeld;
    pair.ChngHeld = 0;
    NotShown(ctx);
  }
}

void BlockLine(Lister& ctx, int matches, int inserts, int deletes, int reformats) {
  LevelReportLists(ctx.run, ctx.out);
  LineText line;
  auto count = [&line](const char* label, int value, int blanks) {
    if (value > 0) {
      line.Add(label).LeftNumber(value, 5);
    } else {
      line.Blanks(blanks);
    }
  };
  count("   MATCH = ", matches, 16);
  count(" INS = ", inserts, 12);
  count(" DEL = ", deletes, 12);
  count(" RFM = ", reformats, 12);
  AppendReportLine(ctx.run, ctx.out, line.View());
}

}  // namespace

void ListInsertedLine(const RunConfig& config, PairListing& records, int i, int k) {
  Lister ctx(config, records);
  InsertedLine(ctx, i, k);
}

void ListDeletedLine(const RunConfig& config, PairListing& records, int j, int k) {
  Lister ctx(config, records);
  DeletedLine(ctx, j, k);
}

void ListReformatPair(const RunConfig& config, PairListing& records, int i, int j, int k) {
  Lister ctx(config, records);
  ReformatPair(ctx, i, j, k);
}

void ListDpLine(const RunConfig& config, PairListing& records, int i) {
  Lister ctx(config, records);
  DpLineOf(ctx, i);
}

void ContextFilter(const RunConfig& config, PairListing& records, std::string_view line) {
  Lister ctx(config, records);
  FilterContext(ctx, line);
}

void NotShownLine(const RunConfig& config, PairListing& records) {
  Lister ctx(config, records);
  NotShown(ctx);
}

void ChngEndOfPair(const RunConfig& config, PairListing& records) {
  Lister ctx(config, records);
  EndChngPair(ctx);
}

void DeltaBlockLine(const RunConfig& config, PairListing& records, int matches, int inserts,
                    int deletes, int reformats) {
  Lister ctx(config, records);
  BlockLine(ctx, matches, inserts, deletes, reformats);
}

void ListWindow(const RunConfig& config, PairListing& records) {
  Lister ctx(config, records);
  const bool oldPhase = ctx.pair.Differs || ctx.run.DpActive || ctx.run.Ccol;
  if (oldPhase) PhaseOldLines(ctx);
  PhaseNewLines(ctx, oldPhase);
  PhaseReformattedRuns(ctx);
  if (ctx.run.ListDelta || ctx.run.ListOvsum) {
    if (ctx.host.HaltRequested()) return;
    BlockWalk(ctx);
  } else if (ctx.run.ListChng || ctx.run.ListLong) {
    OrderedWalk(ctx).Run();
    MakeHeldLines(ctx);
  }
  LevelReportLists(ctx.run, ctx.out);
}

void FillIdenticalWindow(const RunConfig& config, PairListing& records) {
  Lister ctx(config, records);
  LineTable& nt = ctx.newTable;
  LineTable& ot = ctx.oldTable;
  for (LineTable* table : {&nt, &ot}) {
    const int count = table == &nt ? ctx.newInput.WinCount : ctx.oldInput.WinCount;
    for (int k = 1; k <= count; ++k) {
      LineEntry& entry = (*table)[k];
      entry.Matched = entry.Moved = entry.NoPartner = 0;
      entry.Partner = 0;
    }
  }
  RewindInputs(ctx.run, ctx.pair, ctx.host, ctx.newInput, ctx.oldInput);
  const int count = ctx.newInput.WinCount;
  for (int k = 1; k <= count; ++k) {
    ReadEntry(ctx, ctx.newInput, nt, k);
    LineEntry& entry = nt[k];
    if (ctx.run.DpActive) {
      FilterAsCompared(ctx, ctx.newInput, entry, k, true);
      ot[k].PartDp = entry.PartDp;
      ot[k].DpLine = entry.DpLine;
    }
    if (!entry.DpLine) {
      entry.Matched = 1;
      entry.Partner = static_cast<std::int16_t>(k);
      ot[k].Matched = 1;
      ot[k].Partner = static_cast<std::int16_t>(k);
    }
  }
}

namespace {

// One reading of an equal-stamped file from its start: counts its lines as a compare would and,
// when runLength is given, lists them under Long with the run length on the first matched line.
void ReadEqualStampFile(Lister& ctx, const std::int32_t* runLength) {
  const RunConfig& run = ctx.run;
  PairControl& pair = ctx.pair;
  InputFile& input = ctx.newInput;
  RewindInputs(ctx.run, ctx.pair, ctx.host, ctx.newInput, ctx.oldInput);
  bool remembered = false;
  std::string text;
  for (;;) {
    ReadLine(ctx.run, ctx.pair, ctx.host, input);
    if (input.Eof) break;
    ++pair.counts.NewLines;
    text.assign(input.LineBuf.get(), input.LineLen);
    LineEntry entry{};
    const bool cobolComment =
        run.Dcob && input.LineLen >= kCobolMarkColumn && text[kCobolMarkColumn - 1] == '*';
    // Counted as a compare counts it: under Ccol a line shorter than the first compare column
    // is a Dp line of its own, and the Dp filter sees the compare columns alone.
    const bool shortLine = run.Ccol && !cobolComment && input.LineLen < run.newColumns.ColStart1;
    if (shortLine) {
      entry.DpLine = 1;
      input.ShortLineSeen = 1;
      ++pair.NewShortLines;
      ++pair.counts.NewDp;
    } else if (!run.DpActive) {
      ++pair.counts.Matches;
    } else {
      // No compare pass read this file and its lines are no window's lines (index 0), so the
      // filter runs as in a compare pass, carrying its comment state from line to line; the
      // text as read is kept here for the listing.
      std::string filtered = text;
      filtered.append(4, ' ');
      entry.Text = filtered.data();
      entry.Len = static_cast<std::int16_t>(input.LineLen);
      // A Cobol comment line takes no compare columns: the filter finds it blank, as there.
      if (run.Ccol && !cobolComment)
        entry.ColLen =
            static_cast<std::int16_t>(ColumnPositions(run.newColumns, input.LineLen).size());
      if (cobolComment) entry.DpLine = 1;
      const Switch listing = pair.ListingPass;
      pair.ListingPass = 0;
      FilterAsCompared(ctx, input, entry, 0, !cobolComment);
      pair.ListingPass = listing;
      entry.Text = nullptr;
      if (entry.DpLine) {
        ++pair.counts.NewDp;
      } else {
        ++pair.counts.Matches;
        if (entry.PartDp) ++pair.counts.NewPartDp;
      }
      if (run.Xdpl) text.assign(filtered.data(), input.LineLen);
    }
    if (runLength == nullptr || (entry.DpLine && run.Xdpl)) continue;
    int used = 0;
    LineText line;
    line.Blanks(4).Add(text.substr(0, FitColumns(text, kFixedTextWidth, &used)));
    line.Blanks(kFixedTextWidth - used).Add(" ").Number(pair.counts.NewLines, 5);
    line.Blanks(14).Number(pair.counts.NewLines, 5);
    // The run length belongs on the first matched line, not on a Dp line listed after it.
    if (!remembered && !entry.DpLine && pair.counts.Matches == 1) {
      remembered = true;
      LineText length;
      length.Blanks(3).LeftNumber(*runLength, 5);
      AppendListingLine(ctx.run, ctx.out, line.View(), true, length.View());
    } else {
      AppendListingLine(ctx.run, ctx.out, line.View(), true);
    }
  }
}

// What a reading of the file changes besides the input's reading position, which each reading
// sets afresh: the pair's counters and switches, the Dp filters' records and the comment carry.
// Whole records, so that a field added to any of them is kept as well.
struct ReadingState {
  PairControl pair;
  DpState dp;
  DpCarry carry;
};

// The matched lines of the whole file, counted by a reading that lists nothing and leaves the
// reading state as it found it.
std::int32_t CountEqualStampMatches(Lister& ctx) {
  const ReadingState before{ctx.pair, ctx.dp, ctx.newInput.carry};
  ReadEqualStampFile(ctx, nullptr);
  const std::int32_t matches = ctx.pair.counts.Matches;
  ctx.pair = before.pair;
  ctx.dp = before.dp;
  ctx.newInput.carry = before.carry;
  return matches;
}

}  // namespace

void ListEqualStampFile(const RunConfig& config, PairListing& records) {
  Lister ctx(config, records);
  if (ctx.pair.Binary) return;
  PairControl& pair = ctx.pair;
  if (ctx.run.ListLong) {
    PairHeader(ctx.run, ctx.out);
    AppendReportLine(ctx.run, ctx.out, " ");
    // The run length stands on the first matched line but is known only at the file's end: a
    // first reading counts it, so that no line is changed after it was written and a report can
    // be written out while it grows.
    const std::int32_t runLength = CountEqualStampMatches(ctx);
    ReadEqualStampFile(ctx, &runLength);
  } else {
    ReadEqualStampFile(ctx, nullptr);
  }
  pair.counts.OldLines = pair.counts.NewLines;
  pair.counts.OldDp = pair.counts.NewDp;
  pair.counts.OldPartDp = pair.counts.NewPartDp;
  pair.OldShortLines = pair.NewShortLines;
  ctx.oldInput.ShortLineSeen = ctx.newInput.ShortLineSeen;
}

}  // namespace trelmox
