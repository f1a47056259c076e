// The coloured report as an RTF document: a header with the colour table of the row colours and
// a fixed-pitch font, then one paragraph per line, the colour changed only where it changes.
// Every report byte comes out as text, never as markup.
#ifndef TRELMOX_REPORT_RTF_WRITER_H_
#define TRELMOX_REPORT_RTF_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "report/char_marks.h"
#include "report/document_sink.h"
#include "report/row_colour.h"

namespace trelmox {

// kDocument: a whole document. kBody: paragraphs only, to go into a document's body later.
enum class RtfPart { kDocument, kBody };

class RtfWriter {
 public:
  // A document's header is written at once.
  explicit RtfWriter(DocumentSink sink, RtfPart part = RtfPart::kDocument);
  // One paragraph holding the bytes as text, in the colour, the marked columns highlighted in
  // the colour's mark shade.
  void AddLine(std::string_view bytes, RowColour colour, const ColumnMarks& marks = {});
  // Paragraphs another writer made as a kBody part.
  void AppendBody(std::string_view rtf);
  // Ends a document and hands on the rest; false when any piece could not be written.
  bool Finish();
  bool ok() const { return out_.ok(); }

 private:
  void AppendText(std::string_view bytes);

  DocumentBuffer out_;
  RtfPart part_;
  int colourInForce_ = -1;
};

// The lists one after the other as the viewers save them: each list's header in red, then each
// line in its row colour, preceded by its row number ("%4d  ") when rowNumbers, its changed
// characters marked (two lists: against the facing row of the other).
bool WriteColouredRtf(const std::vector<ViewerList>& lists, bool rowNumbers, DocumentSink sink);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_RTF_WRITER_H_
