// The text form of a viewer's report.
#include "report/listing_text.h"

namespace trelmox {

// Gathers the lists in one DocumentBuffer and calls Spill after each row; both loops stop once
// ok() turns false, and the result is that of the closing Flush. Row indexes start again at 0 for
// each list.
bool WriteListingText(const std::vector<ViewerList>& lists, DocumentSink sink) {
  DocumentBuffer out(std::move(sink));
  std::string& text = out.Text();
  for (std::size_t part = 0; part < lists.size() && out.ok(); ++part) {
    if (part == 0) {
      text.append(" \n");
    } else {
      for (int i = 0; i < 5; ++i) text.append(" \n");
    }
    text.append(lists[part].header);
    text.push_back('\n');
    const ReportList& lines = *lists[part].lines;
    for (std::size_t i = 0; i < lines.size() && out.ok(); ++i) {
      AppendRowNumber(i, &text);
      text.append(lines.Line(i));
      text.push_back('\n');
      out.Spill();
    }
  }
  return out.Flush();
}

}  // namespace trelmox
