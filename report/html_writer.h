// The report as one self-contained HTML5 page: the lines in a fixed-pitch font with the viewers'
// row colours, the two side-by-side lists as two columns, and for runs of several pairs a table
// of contents linking each pair's listing and the grouped summary. No scripts, no external
// files; every report byte is text.
#ifndef TRELMOX_REPORT_HTML_WRITER_H_
#define TRELMOX_REPORT_HTML_WRITER_H_

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/report_list.h"
#include "report/char_marks.h"
#include "report/document_sink.h"
#include "report/paired_rows.h"
#include "report/row_colour.h"

namespace trelmox {

struct HtmlReport {
  const ReportList* mainReport;
  // The old side of a side-by-side run, or null: then mainReport is the single list.
  const ReportList* oldSideReport = nullptr;
  bool chngRun = false;  // the run's listing type was Chng
  std::string title = "Trelmox Line Compare";
};

// Writes the page from the held lines of the lists; false when a piece could not be written.
bool WriteHtmlReport(const HtmlReport& report, DocumentSink sink);

// The page built from lines as they come: the table rows go to the body as soon as they are
// whole (with two columns, once both sides have reached the row; in one column, once the lines
// an inserted run pairs with have come), the contents, which stand in front of them, are put
// together at the end. The changed characters of paired lines are marked.
class HtmlPageWriter {
 public:
  HtmlPageWriter(bool sideBySide, DocumentSink body);
  // The next line of the main list (the left column) or of the old side, in its colour.
  void AddLeft(std::string_view line, RowColour colour);
  void AddRight(std::string_view line, RowColour colour);
  // Writes out the rows still waiting for their other side; false when the body failed.
  bool FinishBody();
  // Writes the whole page to the sink: its head and contents, the body as copyBody hands it on,
  // and its end. REQUIRES: FinishBody was called.
  bool WritePage(const std::string& title, DocumentSink page,
                 const std::function<bool(const DocumentSink&)>& copyBody);
  // The page in two steps around a body written straight after its head: the head with the
  // contents as they stand (none unless ContentsShown), and after the body the end.
  bool WritePageStart(const std::string& title, const DocumentSink& page);
  bool WritePageEnd(const DocumentSink& page);
  // The page has a table of contents: more than one pair, or the grouped summary.
  bool ContentsShown() const { return pairNames_.size() > 1 || hasSummary_; }

 private:
  using ColouredLine = std::pair<std::string, RowColour>;  // a line waiting for its row
  struct Cell {
    std::string_view text;
    RowColour colour;
  };
  void AppendRow(const Cell* left, const Cell* right, const ColumnMarks& singleMarks = {});

  bool sideBySide_;
  DocumentBuffer body_;
  std::deque<ColouredLine> waitingLeft_, waitingRight_;
  std::vector<std::string> pairNames_;  // the pair headers, for the contents
  bool hasSummary_ = false;
  // One column: the lines wait for the lines they pair with, their colours beside them.
  MarkedRows marked_;
  std::deque<RowColour> markedColours_;
};

// Appends the bytes as HTML text: markup characters as references, the bytes that are not UTF-8
// as their Latin-1 characters (as the viewers show them), control characters as their visible
// pictures (U+2400 onwards), and what HTML forbids in text as U+FFFD.
void AppendHtmlText(std::string_view bytes, std::string* html);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_HTML_WRITER_H_
