// The report for a terminal, in SGR colours: the listing in the viewers' row colours and the
// unified diff in the colours of diff and git (removed red, added green, hunk headers cyan,
// file headers bold), the changed characters of paired lines in reverse video.
#ifndef TRELMOX_REPORT_ANSI_WRITER_H_
#define TRELMOX_REPORT_ANSI_WRITER_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/report_list.h"
#include "report/char_marks.h"
#include "report/paired_rows.h"
#include "report/row_colour.h"

namespace trelmox {

// Appends the line in the colour (black: the terminal's own text colour), the marked columns
// in reverse video, and a reset at its end.
void AppendAnsiLine(std::string_view line, RowColour colour, const ColumnMarks& marks,
                    std::string* out);

// The listing's lines coloured, each handed on once the line it pairs with has come.
class AnsiListingWriter {
 public:
  // out takes the main list, oldOut the old side of a side-by-side run (null: it goes nowhere,
  // but its lines still give the main list's marks). chngRun: the run's listing type is Chng.
  AnsiListingWriter(bool sideBySide, bool chngRun, ReportLineSink& out, ReportLineSink* oldOut);
  void Add(bool oldSide, std::string_view line);
  // Hands on the lines still waiting.
  void Finish() { rows_.Finish(); }

 private:
  bool sideBySide_, chngRun_;
  ReportLineSink& out_;
  ReportLineSink* oldOut_;
  MarkedRows rows_;
  std::string coloured_;
};

// The unified diff's lines coloured. Inside a hunk (as long as its header's counts last) a
// removed line pairs with the added line at the same place of the change that follows it.
class AnsiUnifiedDiff final : public ReportLineSink {
 public:
  explicit AnsiUnifiedDiff(ReportLineSink& out) : out_(out) {}
  void TakeLine(std::string_view line) override;
  // Hands on the lines still waiting.
  void Finish() { FlushChange(); }

 private:
  void Write(std::string_view line, const ColumnMarks& marks, const char* sgr);
  void FlushChange();

  ReportLineSink& out_;
  std::int64_t oldLeft_ = 0, newLeft_ = 0;  // lines of the hunk still to come on each side
  // The change being gathered: its removed lines, then its added ones.
  std::deque<std::string> removed_, added_;
  std::size_t heldBytes_ = 0;
  bool passThrough_ = false;  // a change too large to hold goes on unmarked
  std::string coloured_;
};

}  // namespace trelmox

#endif  // TRELMOX_REPORT_ANSI_WRITER_H_
