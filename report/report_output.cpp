// Report output: appending, clean-up, side-by-side routing, the pair header and the full-list
// path.
#include "report/report_output.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/host.h"
#include "platform/local_time.h"
#include "report/text_columns.h"

namespace trelmox {
namespace {

// Stores report lines in one list, or under Sbsl in two lists read row against row. Listing lines
// are cleaned and then routed by their flag; header and totals lines are cut and go to both lists.
// Both append paths first write a pair header that is still pending, so it lands just before the
// next line stored. Once a list refuses a line, ReportSuspended makes Store drop whatever follows,
// while listing lines are still counted for the progress text.
constexpr int kFlagWidth = 4;
constexpr int kFixedTextWidth = 80;
// Flag and free text together fill the 132-character report line: 4 + 128.
constexpr int kFreeTextWidth = 128;

// Covers the 4 flag and 80 text columns; the wide part adds 48 to reach 132.
constexpr const char* kRulerBase =
    "ID  ----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8";
constexpr const char* kRulerWide = "----+----9----+----10---+----11---+----12---+---";
constexpr const char* kRulerReferences = " N-REF#  CHG-TYPE   O-REF# LEN ";

std::string_view Cut(std::string_view line) {
  return line.substr(0, std::min<std::size_t>(line.size(), kReportLineLimit));
}

// Stops all further output of the pair when a list refuses a line.
void Suspend(ReportOutput& out) {
  out.ReportSuspended = 1;
  char text[200];
  std::snprintf(text, sizeof text,
                "Results exceeded StingList maximum number of \" %d \".\r\nOutput results "
                "prematurely suspended.",
                static_cast<int>(out.MainReport.size()));
  std::string message = text;
  if (message.size() > kSuspendMessageLimit) message.resize(kSuspendMessageLimit);
  out.host.host().ShowMessage(message);
}

// False once the report is suspended, whether by this line or before.
bool Store(ReportOutput& out, ReportList& list, std::string_view line) {
  if (out.ReportSuspended) return false;
  if (list.Add(line)) return true;
  Suspend(out);
  return false;
}

bool LevelLists(ReportOutput& out) {
  while (out.MainReport.size() != out.OldSideReport.size()) {
    ReportList& shorter =
        out.MainReport.size() < out.OldSideReport.size() ? out.MainReport : out.OldSideReport;
    if (!Store(out, shorter, " ")) return false;
  }
  return true;
}

void StoreSideBySide(const RunConfig& run, ReportOutput& out, std::string_view line,
                     std::string_view mainSuffix) {
  const std::string_view flag = line.substr(0, 3);
  if (flag == "RN-") {
    if (!LevelLists(out) || !Store(out, out.MainReport, line)) return;
    if (!run.Lorl) Store(out, out.OldSideReport, " ");
  } else if (flag == "RO-" || flag == "D -" || flag == "DM-") {
    Store(out, out.OldSideReport, line);
  } else if (flag == "I -" || flag == "IM-") {
    Store(out, out.MainReport, line);
  } else if (mainSuffix.empty()) {
    if (LevelLists(out) && Store(out, out.MainReport, line)) Store(out, out.OldSideReport, line);
  } else {
    if (LevelLists(out) && Store(out, out.MainReport, std::string(line).append(mainSuffix)))
      Store(out, out.OldSideReport, line);
  }
}

void ShowListingProgress(ReportOutput& out) {
  out.host.ToggleBusy();
  char text[160];
  std::snprintf(text, sizeof text,
                "Writing Report lines Output Line = %d    - Proc File(%d) of (%d).",
                static_cast<int>(out.OutputLineCount), static_cast<int>(out.PairIndex),
                static_cast<int>(out.PairCount));
  out.host.host().ShowStatus(text);
  out.host.host().LetEventsRun();
}

std::string FileLine(const char* title, const InputFile& input) {
  std::int64_t modified = input.Handle ? input.Handle->ModifiedTime().value_or(-1) : -1;
  return std::string(title) + ReportName(input.FileName) + "  " + LocalDateTimeText(modified);
}

}  // namespace

ReportOutput ReportOutputOf(RunContext& ctx) {
  return {ctx.MainReport,          ctx.OldSideReport, ctx.run.HeaderArmed, ctx.run.HeaderPending,
          ctx.run.ReportSuspended, ctx.newInput,      ctx.oldInput,        ctx.pair.ChngSkipping,
          ctx.OutputLineCount,     ctx.PairIndex,     ctx.PairCount,       StageHost(ctx)};
}

std::string ReportName(std::string_view name) {
  std::string shown(name);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return shown;
}

namespace {

void CleanLineInto(const RunConfig& run, std::string_view line, bool fixedField, std::string& out) {
  // Columns, not bytes: a UTF-8 character takes its display columns, so that the reference
  // columns after the text field stay in place. ASCII text has a column per byte.
  // A line of no more bytes than the limit has no more columns either.
  if (line.size() > static_cast<std::size_t>(kReportLineLimit))
    line = line.substr(0, FitColumns(line, kReportLineLimit));
  out.assign(line.substr(0, std::min<std::size_t>(line.size(), kFlagWidth)));
  if (line.size() <= static_cast<std::size_t>(kFlagWidth)) return;
  out.reserve(line.size() + kFixedTextWidth);
  std::string_view field = line.substr(kFlagWidth);
  std::string_view rest;
  int width = kFreeTextWidth;
  if (fixedField) {
    width = kFixedTextWidth;
    const std::size_t fieldBytes = FitColumns(field, width);
    rest = field.substr(fieldBytes);
    field = field.substr(0, fieldBytes);
  }
  const char replacement = run.Subc ? run.SubcChar : '.';
  auto clean = [&](char c) { return static_cast<unsigned char>(c) < 32 ? replacement : c; };
  const int fieldEnd = kFlagWidth + width;
  const int tabWidth = run.XtabMod > 0 ? run.XtabMod : 1;
  int column = kFlagWidth;  // columns of out so far
  for (std::size_t at = 0; at < field.size() && column < fieldEnd;) {
    // Printable ASCII goes over in runs.
    std::size_t plainEnd = at;
    const std::size_t limit =
        std::min(field.size(), at + static_cast<std::size_t>(fieldEnd - column));
    while (plainEnd < limit && static_cast<unsigned char>(field[plainEnd]) >= 32 &&
           static_cast<unsigned char>(field[plainEnd]) < 0x80)
      ++plainEnd;
    if (plainEnd > at) {
      out.append(field.substr(at, plainEnd - at));
      column += static_cast<int>(plainEnd - at);
      at = plainEnd;
      continue;
    }
    const char c = field[at];
    int columns = 1;
    const std::size_t length =
        static_cast<unsigned char>(c) < 0x80 ? 1 : CharAt(field, at, &columns);
    if (c == '\t' && run.Xtab) {
      // Tab stops every XtabMod columns of the whole line, flag column included; the TAB
      // stands at column column + 1, as columns count from 1.
      const int blanks = std::min(tabWidth - (column + 1) % tabWidth, fieldEnd - column);
      out.append(static_cast<std::size_t>(blanks), ' ');
      column += blanks;
    } else if (length == 1) {
      out += clean(c);
      ++column;
    } else {
      if (column + columns > fieldEnd) break;
      out.append(field.substr(at, length));
      column += columns;
    }
    at += length;
  }
  if (fixedField && !rest.empty() && column < fieldEnd)
    out.append(static_cast<std::size_t>(fieldEnd - column), ' ');
  const std::size_t restAt = out.size();
  out.append(rest);
  for (std::size_t at = restAt; at < out.size(); ++at) out[at] = clean(out[at]);
  if (out.size() > static_cast<std::size_t>(kReportLineLimit))
    out.resize(FitColumns(out, kReportLineLimit));
}

// True when no byte of text lies below 32 or above 127. Eight bytes a step: the lowest byte
// below 32 wraps to 224 or more when 32 is taken away (no borrow reaches it from below), so its
// high bit shows; a borrow it passes on can only mark bytes above it.
bool PlainAscii(std::string_view text) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if (((word | (word - kBlanks)) & kHighBits) != 0) return false;
  }
  for (; at < text.size(); ++at)
    if (static_cast<unsigned char>(text[at]) - 32u >= 96u) return false;
  return true;
}

std::string_view CleanedLine(const RunConfig& run, std::string_view line, bool fixedField,
                             std::string& room) {
  // Printable ASCII after the flag column takes a column a byte, so both field forms keep it as
  // it stands up to the line limit: the common line, which the column walk copies byte by byte.
  if (line.size() <= static_cast<std::size_t>(kFlagWidth) ||
      PlainAscii(line.substr(kFlagWidth)))
    return Cut(line);
  CleanLineInto(run, line, fixedField, room);
  return room;
}

}  // namespace

std::string CleanListingLine(const RunConfig& run, std::string_view line, bool fixedField) {
  std::string out;
  CleanLineInto(run, line, fixedField, out);
  return out;
}

void AppendListingLine(const RunConfig& config, ReportOutput& out, std::string_view line) {
  AppendListingLine(config, out, line, !config.Fscl);
}

void AppendListingLine(const RunConfig& config, ReportOutput& out, std::string_view line,
                       bool fixedField, std::string_view mainSuffix) {
  if (out.HeaderPending) PairHeader(config, out);
  if (!out.ReportSuspended) {
    // The room of the lines that need cleaning, kept from line to line (one per thread: pairs of
    // a directory run are listed on several at once).
    thread_local std::string room;
    const std::string_view stored = CleanedLine(config, line, fixedField, room);
    if (config.Sbsl) {
      StoreSideBySide(config, out, stored, mainSuffix);
    } else if (mainSuffix.empty()) {
      Store(out, out.MainReport, stored);
    } else {
      Store(out, out.MainReport, std::string(stored).append(mainSuffix));
    }
  }
  if (PairTap* tap = out.host.tap(); tap != nullptr)
    tap->ListingLineCounted();
  else
    CountListingLine(out);
}

void CountListingLine(ReportOutput& out) {
  ++out.OutputLineCount;
  if (out.OutputLineCount % kListingProgressStep == 0) ShowListingProgress(out);
}

void AppendReportLine(const RunConfig& config, ReportOutput& out, std::string_view line) {
  if (out.HeaderPending) PairHeader(config, out);
  line = Cut(line);
  if (config.Sbsl && !Store(out, out.OldSideReport, line)) return;
  Store(out, out.MainReport, line);
}

void LevelReportLists(const RunConfig& config, ReportOutput& out) {
  if (config.Sbsl) LevelLists(out);
}

std::string RulerLine(const RunConfig& config, const InputFile& newInput,
                      const InputFile& oldInput) {
  std::string ruler = kRulerBase;
  if (!config.Fscl) {
    ruler += kRulerReferences;
  } else if (std::max(newInput.LongestLine, oldInput.LongestLine) > kFixedTextWidth) {
    ruler += kRulerWide;
  }
  return ruler;
}

void PairHeader(const RunConfig& config, ReportOutput& out) {
  if (!out.HeaderPending) {
    out.HeaderArmed = 1;
    out.HeaderPending = 1;
    out.ChngSkipping = 1;
    return;
  }
  out.HeaderPending = 0;
  if (!out.MainReport.empty()) AppendReportLine(config, out, " ");
  AppendReportLine(config, out, FileLine("New File = ", out.newInput));
  AppendReportLine(config, out, FileLine("Old File = ", out.oldInput));
  AppendReportLine(config, out, RulerLine(config, out.newInput, out.oldInput));
}

}  // namespace trelmox
