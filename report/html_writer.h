// The report as one self-contained HTML5 page: the lines in a fixed-pitch font with the viewers'
// row colours, the two side-by-side lists as two columns, and for runs of several pairs a table
// of contents linking each pair's listing and the grouped summary. No scripts, no external
// files; every report byte is text.
#ifndef TRELMOX_REPORT_HTML_WRITER_H_
#define TRELMOX_REPORT_HTML_WRITER_H_

#include <string>
#include <string_view>

#include "engine/report_list.h"
#include "report/document_sink.h"

namespace trelmox {

struct HtmlReport {
  const ReportList* mainReport;
  // The old side of a side-by-side run, or null: then mainReport is the single list.
  const ReportList* oldSideReport = nullptr;
  bool chngRun = false;  // the run's listing type was Chng
  std::string title = "Trelmox Line Compare";
};

// Writes the page; false when a piece could not be written.
bool WriteHtmlReport(const HtmlReport& report, DocumentSink sink);

// Appends the bytes as HTML text: markup characters as references, the bytes that are not UTF-8
// as their Latin-1 characters (as the viewers show them), control characters as their visible
// pictures (U+2400 onwards), and what HTML forbids in text as U+FFFD.
void AppendHtmlText(std::string_view bytes, std::string* html);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_HTML_WRITER_H_
