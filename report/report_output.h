// The two ways a line reaches the report lists (listing lines, and header, totals and summary
// lines), the lazily written pair header, side-by-side levelling and the report-full path.
#ifndef TRELMOX_REPORT_REPORT_OUTPUT_H_
#define TRELMOX_REPORT_REPORT_OUTPUT_H_

#include <string>
#include <string_view>

#include "engine/run_context.h"

namespace trelmox {

// One listing line whose first four characters are its change-flag column. Writes a pending
// pair header first, cleans the text for display, routes the line by its flag under Sbsl and
// counts it for the progress text. The text field is the fixed 80 columns, or under Fscl
// everything after the flag.
void AppendListingLine(RunContext& ctx, std::string_view line);
// The same with the form of the line given: fixedField for the 80-column text field followed by
// reference columns, false for the flag followed by up to 128 text characters. mainSuffix is
// added to the stored line in MainReport alone, after the clean-up (the run length of an
// equal-stamped file, which the old side of a side-by-side report does not carry).
void AppendListingLine(RunContext& ctx, std::string_view line, bool fixedField,
                       std::string_view mainSuffix = {});
// Counts one listing line of the run and shows the progress text when one is due.
void CountListingLine(RunContext& ctx);
// One header, totals or summary line, cut at 132 characters; under Sbsl it goes to both lists.
void AppendReportLine(RunContext& ctx, std::string_view line);
// Arms the pair header on its first call for a pair and writes it on the next.
void PairHeader(RunContext& ctx);
// Under side-by-side output, pads the shorter report list with " " lines until both are level.
void LevelReportLists(RunContext& ctx);

// The listing line as it is stored: cut at 132 columns, TABs expanded (Xtab) and other control
// characters replaced in everything after the flag, the text field keeping its width in columns
// (report/text_columns.h: a UTF-8 character takes its display columns, any other byte one).
std::string CleanListingLine(const CompareRun& run, std::string_view line, bool fixedField);
// A file or directory name as report lines show it: each control character (a line feed is
// legal in a Linux name) becomes "?", so a name never breaks or garbles its line. The file is
// still opened by its real name.
std::string ReportName(std::string_view name);
// The column ruler of the pair header for the current pair.
std::string RulerLine(const RunContext& ctx);

// Status text shown every this many listing lines, with a chance for Halt to be pressed.
inline constexpr int kListingProgressStep = 60;
// The message box text of the report-full path is cut here.
inline constexpr int kSuspendMessageLimit = 120;

}  // namespace trelmox

#endif  // TRELMOX_REPORT_REPORT_OUTPUT_H_
