// The HTML writer of the coloured report.
#include "report/html_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/output_file.h"
#include "report/report_bytes.h"
#include "report/row_colour.h"
#include "report/text_columns.h"

namespace trelmox {
namespace {

// Indexed by the numeric value of RowColour, so the order here must follow that enum. The names
// serve as the class of each cell and as the selectors WritePageStart writes; the shade itself
// comes from RgbOf, so a name alone sets no colour.
const char* const kColourClass[kRowColourCount] = {"black", "red",  "blue",
                                                   "green", "teal", "maroon"};

// The part of the style that does not depend on the row colours; WritePageStart adds two rules per
// colour after it. The pre white space keeps runs of blanks, on which the listing's columns rest,
// and the fixed height keeps rows with empty text from collapsing.
constexpr std::string_view kStyle =
    "body{margin:8px;background:#ffffff;color:#000000}\n"
    "nav{font-family:sans-serif;margin-bottom:1em}\n"
    "table.listing{border-collapse:collapse;"
    "font-family:\"Courier New\",\"Liberation Mono\",monospace;font-size:10pt}\n"
    "table.listing td{white-space:pre;padding:0 2em 0 0;vertical-align:top;height:1.2em}\n";

// Code points HTML does not allow as text: controls other than the white space it keeps,
// and the noncharacters.
bool ForbiddenInHtml(char32_t c) {
  // Tab is the one control let through. Carriage return and line feed count as forbidden, so a
  // stray one inside a line becomes a picture and cannot break the row.
  if (c == '\t') return false;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c >= 0xFDD0 && c <= 0xFDEF) return true;
  // Catches the last two code points of every plane: U+1FFFF masked with 0xFFFE gives 0xFFFE, just
  // as U+FFFE does.
  return (c & 0xFFFE) == 0xFFFE;
}

void AppendCodePoint(char32_t c, std::string* html) {
  switch (c) {
    case '&':
      html->append("&amp;");
      return;
    case '<':
      html->append("&lt;");
      return;
    case '>':
      html->append("&gt;");
      return;
    case '"':
      html->append("&quot;");
      return;
    case '\'':
      html->append("&#39;");
      return;
    default:
      break;
  }
  if (ForbiddenInHtml(c)) {
    if (c < 0x20) {
      // The pictures stand in the order of the controls, so 0x1B becomes U+241B. DEL lies outside
      // that run and has its own picture below.
      AppendUtf8(0x2400 + c, html);
    } else if (c == 0x7F) {
      AppendUtf8(0x2421, html);
    } else {
      // What is left here are the controls 0x80 to 0x9F and the noncharacters, which have no
      // picture.
      AppendUtf8(0xFFFD, html);
    }
    return;
  }
  AppendUtf8(c, html);
}

// substr cuts the count to what is there, so a line shorter than the prefix compares unequal.
bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// Printable ASCII that HTML takes as it stands: the most of every report line.
constexpr bool PlainInHtml(unsigned char c) {
  // Must name the same bytes as the vector loop of PlainPrefix, or the result would depend on
  // where in the text a byte stands. Tab is not plain; it takes the slower road through
  // AppendCodePoint and comes out unchanged.
  return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

// How many bytes from the start are PlainInHtml.
std::size_t PlainPrefix(std::string_view bytes) {
  std::size_t plain = 0;
#if defined(__SSE2__)
  // Sixteen at a time: below a blank (the bytes from 0x80 too, compared as signed), DEL and the
  // five markup characters end the run.
  const __m128i blank = _mm_set1_epi8(0x20);
  // Runs only while sixteen whole bytes remain, so the load never reads past the view; the byte
  // loop below takes the rest.
  while (plain + 16 <= bytes.size()) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + plain));
    __m128i stop = _mm_or_si128(_mm_cmplt_epi8(v, blank), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
    for (const char c : {'&', '<', '>', '"', '\''})
      stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    // Bit k stands for byte k of the block, so the lowest set bit is the first byte that ends the
    // run: for "abc<" at its start that is bit 3, and three more bytes are plain. The count of
    // trailing zeros is undefined for 0, hence the test first.
    const int mask = _mm_movemask_epi8(stop);
    if (mask != 0)
      return plain + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    plain += 16;
  }
#endif
  while (plain < bytes.size() && PlainInHtml(static_cast<unsigned char>(bytes[plain]))) ++plain;
  return plain;
}

}  // namespace

// Alternates between copying a whole plain run and translating a single code point. Each round
// takes at least one byte off the front, so the loop ends on malformed input too.
void AppendHtmlText(std::string_view bytes, std::string* html) {
  while (!bytes.empty()) {
    const std::size_t plain = PlainPrefix(bytes);
    if (plain > 0) {
      html->append(bytes.data(), plain);
      bytes.remove_prefix(plain);
      if (bytes.empty()) break;
    }
    char32_t codePoint = 0;
    int length = static_cast<int>(Utf8SequenceAt(bytes, 0, &codePoint));
    // A byte that starts no valid sequence stands for itself: a lone 0xE9 becomes U+00E9, while a
    // lone 0x85 becomes the control U+0085 and so ends as U+FFFD.
    if (length == 0) {
      codePoint = static_cast<unsigned char>(bytes.front());
      length = 1;
    }
    AppendCodePoint(codePoint, html);
    bytes.remove_prefix(static_cast<std::size_t>(length));
  }
}

// The callback given to marked_ holds this, so the writer must stay at its address for as long as
// lines are added or finished.
HtmlPageWriter::HtmlPageWriter(bool sideBySide, DocumentSink body)
    : sideBySide_(sideBySide),
      body_(std::move(body)),
      marked_(false, [this](bool, std::string_view line, const ColumnMarks& marks) {
        // AddLeft queues one colour per line given to marked_, and one is taken off here per line
        // handed back. This holds only while the lines come back once each and in the order they
        // went in.
        const Cell left{line, markedColours_.front()};
        markedColours_.pop_front();
        AppendRow(&left, nullptr, marks);
      }) {}

// With two columns the nth left line shares a row with the nth right line. A line takes a waiting
// partner before it would wait itself, so at most one of the two queues holds anything.
void HtmlPageWriter::AddLeft(std::string_view line, RowColour colour) {
  const Cell left{line, colour};
  if (!sideBySide_) {
    markedColours_.push_back(colour);
    marked_.Add(false, line);
  } else if (!waitingRight_.empty()) {
    // The cell only views the string inside the queue, so the entry may be popped only after
    // AppendRow is done with it.
    const Cell right{waitingRight_.front().first, waitingRight_.front().second};
    AppendRow(&left, &right);
    waitingRight_.pop_front();
  } else {
    waitingLeft_.emplace_back(line, colour);
  }
}

// The mirror of AddLeft without its one-column branch, since a single list has no right side.
void HtmlPageWriter::AddRight(std::string_view line, RowColour colour) {
  if (!waitingLeft_.empty()) {
    const Cell left{waitingLeft_.front().first, waitingLeft_.front().second};
    const Cell right{line, colour};
    AppendRow(&left, &right);
    waitingLeft_.pop_front();
  } else {
    waitingRight_.emplace_back(line, colour);
  }
}

// The pair headers and the grouped summary are found where the listing writes them: at the
// start of a line of the main list, where no listed file text can stand (that begins after the
// change-flag column).
void HtmlPageWriter::AppendRow(const Cell* left, const Cell* right,
                               const ColumnMarks& singleMarks) {
  std::string& html = body_.Text();
  html.append("<tr");
  if (left != nullptr && StartsWith(left->text, "New File = ")) {
    // 11 is the length of "New File = ". The name is stored before the id is built, so the first
    // header gets pair1, which matches the i + 1 of the links in WritePageStart.
    pairNames_.emplace_back(left->text.substr(11));
    html.append(" id=\"pair" + std::to_string(pairNames_.size()) + "\"");
  } else if (left != nullptr && !hasSummary_ && StartsWith(left->text, "New Dir = ")) {
    // Only the first such line gets the id, since an id may occur just once in a page.
    hasSummary_ = true;
    html.append(" id=\"summary\"");
  }
  html.push_back('>');
  ColumnMarks leftMarks, rightMarks;
  if (!sideBySide_) {
    // In one column the marks were worked out by marked_ and come in as singleMarks. In two
    // columns they are worked out here, and a row with one side missing has none.
    leftMarks = singleMarks;
  } else if (left != nullptr && right != nullptr) {
    leftMarks = MarksAgainst(left->text, right->text);
    rightMarks = MarksAgainst(right->text, left->text);
  }
  for (const Cell* cell : {left, right}) {
    if (cell == nullptr) {
      // The empty cell holds the place of the missing side; without it a line found only on the
      // right would slide into the left column.
      if (sideBySide_) html.append("<td></td>");
      continue;
    }
    html.append("<td class=\"");
    html.append(kColourClass[static_cast<int>(cell->colour)]);
    html.append("\">");
    const ColumnMarks& marks = cell == left ? leftMarks : rightMarks;
    if (marks.empty()) {
      AppendHtmlText(cell->text, &html);
    } else {
      // The text is cut into pieces first and escaped after, because the marks count columns of
      // the raw line; one "&" alone grows to five bytes.
      ForEachMarkedPiece(cell->text, marks, [&html](std::string_view piece, bool marked) {
        if (marked) html.append("<mark>");
        AppendHtmlText(piece, &html);
        if (marked) html.append("</mark>");
      });
    }
    html.append("</td>");
  }
  html.append("</tr>\n");
  body_.Spill();
}

// The order matters: marked_ must give up its held lines before the flush. AppendRow also gathers
// the pair names and the summary flag, so the contents are complete only after this call. A piece
// that failed earlier makes the result false too.
bool HtmlPageWriter::FinishBody() {
  marked_.Finish();
  for (const ColouredLine& waiting : waitingLeft_) {
    const Cell left{waiting.first, waiting.second};
    AppendRow(&left, nullptr);
  }
  for (const ColouredLine& waiting : waitingRight_) {
    const Cell right{waiting.first, waiting.second};
    AppendRow(nullptr, &right);
  }
  waitingLeft_.clear();
  waitingRight_.clear();
  return body_.Flush();
}

// Each step runs only if the one before succeeded, so a failed write stops the page there.
bool HtmlPageWriter::WritePage(const std::string& title, DocumentSink page,
                               const std::function<bool(const DocumentSink&)>& copyBody) {
  return WritePageStart(title, page) && copyBody(page) && WritePageEnd(page);
}

bool HtmlPageWriter::WritePageStart(const std::string& title, const DocumentSink& page) {
  DocumentBuffer out(page);
  std::string& html = out.Text();
  html.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
  AppendHtmlText(title, &html);
  html.append("</title>\n<style>\n");
  html.append(kStyle);
  for (int i = 0; i < kRowColourCount; ++i) {
    Rgb rgb = RgbOf(static_cast<RowColour>(i));
    char rule[64];
    std::snprintf(rule, sizeof rule, ".%s{color:#%02x%02x%02x}\n", kColourClass[i], rgb.red,
                  rgb.green, rgb.blue);
    html.append(rule);
    const Rgb mark = MarkRgbOf(static_cast<RowColour>(i));
    // Browsers give mark a black text colour by default; inherit keeps the colour of the row. The
    // longest rule, for maroon, has 49 characters and fits the buffer with its end.
    std::snprintf(rule, sizeof rule, "td.%s mark{background:#%02x%02x%02x;color:inherit}\n",
                  kColourClass[i], mark.red, mark.green, mark.blue);
    html.append(rule);
  }
  html.append("</style>\n</head>\n<body>\n");
  // When the head is written before any row, no names are gathered yet and the contents are left
  // out.
  if (ContentsShown()) {
    html.append("<nav>\n<h2>Contents</h2>\n<ol>\n");
    for (std::size_t i = 0; i < pairNames_.size(); ++i) {
      html.append("<li><a href=\"#pair" + std::to_string(i + 1) + "\">");
      AppendHtmlText(pairNames_[i], &html);
      html.append("</a></li>\n");
      out.Spill();
    }
    if (hasSummary_) html.append("<li><a href=\"#summary\">Grouped summary</a></li>\n");
    html.append("</ol>\n</nav>\n");
  }
  html.append("<table class=\"listing\">\n");
  return out.Flush();
}

bool HtmlPageWriter::WritePageEnd(const DocumentSink& page) {
  DocumentBuffer out(page);
  out.Text().append("</table>\n</body>\n</html>\n");
  return out.Flush();
}

bool WriteHtmlReport(const HtmlReport& report, DocumentSink sink) {
  // The rows wait in a scratch file while the contents in front of them are gathered.
  ScratchFile body;
  const ReportList& left = *report.mainReport;
  const ReportList* right = report.oldSideReport;
  // The sink refers to the scratch file, which therefore has to outlive the writer; declaring it
  // first ensures that.
  HtmlPageWriter page(right != nullptr,
                      [&body](std::string_view piece) { return body.Write(piece).ok(); });
  ReportSide leftSide = right != nullptr ? ReportSide::kLeft : ReportSide::kSingle;
  // Side by side, the lists are taken row by row, so no side waits long for the other.
  std::size_t rows = std::max(left.size(), right != nullptr ? right->size() : 0);
  // Runs to the end of the longer list. The surplus lines of one side wait in the writer until
  // FinishBody gives them rows with an empty cell.
  for (std::size_t i = 0; i < rows; ++i) {
    if (i < left.size())
      page.AddLeft(left.Line(i), LineColour(leftSide, left.Line(i), report.chngRun));
    if (right != nullptr && i < right->size())
      page.AddRight(right->Line(i), LineColour(ReportSide::kRight, right->Line(i), false));
  }
  // Must come before WritePage, which needs the full contents and reads back a body that has to be
  // wholly written by then.
  if (!page.FinishBody()) return false;
  return page.WritePage(report.title, std::move(sink),
                        [&body](const DocumentSink& out) { return body.ReadBack(out).ok(); });
}

}  // namespace trelmox
