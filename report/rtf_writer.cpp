// The RTF writer of the coloured report.
#include "report/rtf_writer.h"

#include <cstdio>

#include "report/paired_rows.h"
#include "report/text_columns.h"

namespace trelmox {
namespace {

// Courier New is asked for by name; readers without it take their fixed-pitch font (\fmodern).
constexpr std::string_view kDocumentStart =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
    "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier New;}}\n";
// 10 points, as half points.
constexpr std::string_view kParagraphStart = "\\pard\\plain\\f0\\fs20\n";

void AppendNumber(long value, std::string* text) {
  char digits[24];
  int length = std::snprintf(digits, sizeof digits, "%ld", value);
  text->append(digits, static_cast<std::size_t>(length));
}

void AppendHexByte(unsigned char byte, std::string* text) {
  static constexpr char kHex[] = "0123456789abcdef";
  text->append("\\'");
  text->push_back(kHex[byte >> 4]);
  text->push_back(kHex[byte & 0xF]);
}

// \uN takes a signed 16-bit number; a question mark follows for readers without Unicode.
// The blank between ends the control word: some readers lose a blank that follows a "?" which
// ends it.
void AppendUnicodeUnit(char32_t unit, std::string* text) {
  text->append("\\u");
  AppendNumber(unit > 0x7FFF ? static_cast<long>(unit) - 0x10000 : static_cast<long>(unit), text);
  text->append(" ?");
}

}  // namespace

RtfWriter::RtfWriter(DocumentSink sink, RtfPart part) : out_(std::move(sink)), part_(part) {
  if (part_ == RtfPart::kBody) return;
  std::string& text = out_.Text();
  text.append(kDocumentStart);
  text.append("{\\colortbl;");
  auto appendColour = [&text](Rgb rgb) {
    text.append("\\red");
    AppendNumber(rgb.red, &text);
    text.append("\\green");
    AppendNumber(rgb.green, &text);
    text.append("\\blue");
    AppendNumber(rgb.blue, &text);
    text.push_back(';');
  };
  for (int i = 0; i < kRowColourCount; ++i) appendColour(RgbOf(static_cast<RowColour>(i)));
  // The mark shades follow the row colours: row colour c is entry c + 1, its shade c + 7.
  for (int i = 0; i < kRowColourCount; ++i) appendColour(MarkRgbOf(static_cast<RowColour>(i)));
  text.append("}\n");
  text.append(kParagraphStart);
}

void RtfWriter::AddLine(std::string_view bytes, RowColour colour, const ColumnMarks& marks) {
  std::string& text = out_.Text();
  int index = static_cast<int>(colour) + 1;
  if (index != colourInForce_) {
    // The blank ends the control word; it is not text.
    text.append("\\cf");
    AppendNumber(index, &text);
    text.push_back(' ');
    colourInForce_ = index;
  }
  ForEachMarkedPiece(bytes, marks, [this, index](std::string_view piece, bool marked) {
    if (!marked) {
      AppendText(piece);
      return;
    }
    std::string& out = out_.Text();
    out.append("\\highlight");
    AppendNumber(index + kRowColourCount, &out);
    out.push_back(' ');
    AppendText(piece);
    out.append("\\highlight0 ");
  });
  text.append("\\par\n");
  out_.Spill();
}

void RtfWriter::AppendText(std::string_view bytes) {
  std::string& text = out_.Text();
  while (!bytes.empty()) {
    unsigned char byte = static_cast<unsigned char>(bytes.front());
    if (byte >= 0x20 && byte < 0x7F) {
      if (byte == '\\' || byte == '{' || byte == '}') text.push_back('\\');
      text.push_back(static_cast<char>(byte));
      bytes.remove_prefix(1);
      continue;
    }
    char32_t codePoint = 0;
    int length = byte >= 0x80 ? static_cast<int>(Utf8SequenceAt(bytes, 0, &codePoint)) : 0;
    if (length == 0) {
      // Control characters and bytes that are not UTF-8 go as hexadecimal escapes, which can
      // neither end a group nor start a control word.
      AppendHexByte(byte, &text);
      bytes.remove_prefix(1);
      continue;
    }
    if (codePoint > 0xFFFF) {
      char32_t offset = codePoint - 0x10000;
      AppendUnicodeUnit(0xD800 + (offset >> 10), &text);
      AppendUnicodeUnit(0xDC00 + (offset & 0x3FF), &text);
    } else {
      AppendUnicodeUnit(codePoint, &text);
    }
    bytes.remove_prefix(static_cast<std::size_t>(length));
  }
}

void RtfWriter::AppendBody(std::string_view rtf) {
  out_.Text().append(rtf);
  // The part set its own colours; the next line sets the colour again.
  colourInForce_ = -1;
  out_.Spill();
}

bool RtfWriter::Finish() {
  if (part_ == RtfPart::kDocument) out_.Text().append("}\n");
  return out_.Flush();
}

bool WriteColouredRtf(const std::vector<ViewerList>& lists, bool rowNumbers, DocumentSink sink) {
  RtfWriter writer(std::move(sink));
  std::string row;
  for (std::size_t l = 0; l < lists.size(); ++l) {
    const ViewerList& list = lists[l];
    const ReportList* facing = lists.size() == 2 ? lists[1 - l].lines : nullptr;
    if (facing != nullptr && facing->empty()) facing = nullptr;
    ListingPartners partners([&list](std::size_t i) { return list.lines->Line(i); },
                             list.lines->size());
    writer.AddLine(list.header, RowColour::kRed);
    for (std::size_t i = 0; i < list.lines->size() && writer.ok(); ++i) {
      std::string_view line = list.lines->Line(i);
      row.clear();
      if (rowNumbers) AppendRowNumber(i, &row);
      ColumnMarks marks = facing == nullptr    ? partners.MarksOf(i)
                          : i < facing->size() ? MarksAgainst(line, facing->Line(i))
                                               : ColumnMarks();
      ShiftMarks(static_cast<int>(row.size()), &marks);
      row.append(line);
      writer.AddLine(row, LineColour(list.side, line, list.chngRun), marks);
    }
  }
  return writer.Finish();
}

}  // namespace trelmox
