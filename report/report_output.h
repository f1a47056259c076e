// The two ways a line reaches the report lists (listing lines, and header, totals and summary
// lines), the lazily written pair header, side-by-side levelling and the report-full path.
#ifndef TRELMOX_REPORT_REPORT_OUTPUT_H_
#define TRELMOX_REPORT_REPORT_OUTPUT_H_

#include <string>
#include <string_view>

#include "engine/run_context.h"
#include "engine/stage_host.h"

namespace trelmox {

// Where the report lines of a pair go, and the report's state they change; each record stays
// where the run keeps it.
struct ReportOutput {
  ReportList& MainReport;
  ReportList& OldSideReport;
  // The pair header armed and not yet written, and the stop once a list refuses a line.
  Switch& HeaderArmed;
  Switch& HeaderPending;
  Switch& ReportSuspended;
  // The pair the header names; writing it lets the Chng rule skip again.
  const InputFile& newInput;
  const InputFile& oldInput;
  Switch& ChngSkipping;
  // The run's listing lines so far, and the pair in hand, for the progress text every 60.
  std::int32_t& OutputLineCount;
  std::int32_t PairIndex;
  std::int32_t PairCount;
  StageHost host;
};

// The report output of the pair in hand of a run context.
ReportOutput ReportOutputOf(RunContext& ctx);

// One listing line whose first four characters are its change-flag column. Writes a pending
// pair header first, cleans the text for display, routes the line by its flag under Sbsl and
// counts it for the progress text. The text field is the fixed 80 columns, or under Fscl
// everything after the flag.
void AppendListingLine(const RunConfig& config, ReportOutput& out, std::string_view line);
// The same with the form of the line given: fixedField for the 80-column text field followed by
// reference columns, false for the flag followed by up to 128 text characters. mainSuffix is
// added to the stored line in MainReport alone, after the clean-up (the run length of an
// equal-stamped file, which the old side of a side-by-side report does not carry).
void AppendListingLine(const RunConfig& config, ReportOutput& out, std::string_view line,
                       bool fixedField, std::string_view mainSuffix = {});
// Counts one listing line of the run and shows the progress text when one is due.
void CountListingLine(ReportOutput& out);
// One header, totals or summary line, cut at 132 characters; under Sbsl it goes to both lists.
void AppendReportLine(const RunConfig& config, ReportOutput& out, std::string_view line);
// Arms the pair header on its first call for a pair and writes it on the next.
void PairHeader(const RunConfig& config, ReportOutput& out);
// Under side-by-side output, pads the shorter report list with " " lines until both are level.
void LevelReportLists(const RunConfig& config, ReportOutput& out);

// The listing line as it is stored: cut at 132 columns, TABs expanded (Xtab) and other control
// characters replaced in everything after the flag, the text field keeping its width in columns
// (report/text_columns.h: a UTF-8 character takes its display columns, any other byte one).
std::string CleanListingLine(const RunConfig& run, std::string_view line, bool fixedField);
// A file or directory name as report lines show it: each control character (a line feed is
// legal in a Linux name) becomes "?", so a name never breaks or garbles its line. The file is
// still opened by its real name.
std::string ReportName(std::string_view name);
// The column ruler of the pair header for the current pair.
std::string RulerLine(const RunConfig& config, const InputFile& newInput,
                      const InputFile& oldInput);

// Status text shown every this many listing lines, with a chance for Halt to be pressed.
inline constexpr int kListingProgressStep = 60;
// The message box text of the report-full path is cut here.
inline constexpr int kSuspendMessageLimit = 120;

}  // namespace trelmox

#endif  // TRELMOX_REPORT_REPORT_OUTPUT_H_
