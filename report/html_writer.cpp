// The HTML writer of the coloured report.
#include "report/html_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/output_file.h"
#include "report/report_bytes.h"
#include "report/row_colour.h"
#include "report/text_columns.h"

namespace trelmox {
namespace {

const char* const kColourClass[kRowColourCount] = {"black", "red",  "blue",
                                                   "green", "teal", "maroon"};

constexpr std::string_view kStyle =
    "body{margin:8px;background:#ffffff;color:#000000}\n"
    "nav{font-family:sans-serif;margin-bottom:1em}\n"
    "table.listing{border-collapse:collapse;"
    "font-family:\"Courier New\",\"Liberation Mono\",monospace;font-size:10pt}\n"
    "table.listing td{white-space:pre;padding:0 2em 0 0;vertical-align:top;height:1.2em}\n";

// Code points HTML does not allow as text: controls other than the white space it keeps,
// and the noncharacters.
bool ForbiddenInHtml(char32_t c) {
  if (c == '\t') return false;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c >= 0xFDD0 && c <= 0xFDEF) return true;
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
      AppendUtf8(0x2400 + c, html);
    } else if (c == 0x7F) {
      AppendUtf8(0x2421, html);
    } else {
      AppendUtf8(0xFFFD, html);
    }
    return;
  }
  AppendUtf8(c, html);
}

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

}  // namespace

void AppendHtmlText(std::string_view bytes, std::string* html) {
  while (!bytes.empty()) {
    char32_t codePoint = 0;
    int length = static_cast<int>(Utf8SequenceAt(bytes, 0, &codePoint));
    if (length == 0) {
      codePoint = static_cast<unsigned char>(bytes.front());
      length = 1;
    }
    AppendCodePoint(codePoint, html);
    bytes.remove_prefix(static_cast<std::size_t>(length));
  }
}

HtmlPageWriter::HtmlPageWriter(bool sideBySide, DocumentSink body)
    : sideBySide_(sideBySide),
      body_(std::move(body)),
      marked_(false, [this](bool, std::string_view line, const ColumnMarks& marks) {
        ColouredLine left(std::string(line), markedColours_.front());
        markedColours_.pop_front();
        AppendRow(&left, nullptr, marks);
      }) {}

void HtmlPageWriter::AddLeft(std::string_view line, RowColour colour) {
  if (!sideBySide_) {
    markedColours_.push_back(colour);
    marked_.Add(false, line);
  } else if (!waitingRight_.empty()) {
    ColouredLine left(std::string(line), colour);
    AppendRow(&left, &waitingRight_.front());
    waitingRight_.pop_front();
  } else {
    waitingLeft_.emplace_back(line, colour);
  }
}

void HtmlPageWriter::AddRight(std::string_view line, RowColour colour) {
  if (!waitingLeft_.empty()) {
    ColouredLine right(std::string(line), colour);
    AppendRow(&waitingLeft_.front(), &right);
    waitingLeft_.pop_front();
  } else {
    waitingRight_.emplace_back(line, colour);
  }
}

// The pair headers and the grouped summary are found where the listing writes them: at the
// start of a line of the main list, where no listed file text can stand (that begins after the
// change-flag column).
void HtmlPageWriter::AppendRow(const ColouredLine* left, const ColouredLine* right,
                               const ColumnMarks& singleMarks) {
  std::string& html = body_.Text();
  html.append("<tr");
  if (left != nullptr && StartsWith(left->first, "New File = ")) {
    pairNames_.push_back(left->first.substr(11));
    html.append(" id=\"pair" + std::to_string(pairNames_.size()) + "\"");
  } else if (left != nullptr && !hasSummary_ && StartsWith(left->first, "New Dir = ")) {
    hasSummary_ = true;
    html.append(" id=\"summary\"");
  }
  html.push_back('>');
  ColumnMarks leftMarks, rightMarks;
  if (!sideBySide_) {
    leftMarks = singleMarks;
  } else if (left != nullptr && right != nullptr) {
    leftMarks = MarksAgainst(left->first, right->first);
    rightMarks = MarksAgainst(right->first, left->first);
  }
  for (const ColouredLine* cell : {left, right}) {
    if (cell == nullptr) {
      if (sideBySide_) html.append("<td></td>");
      continue;
    }
    html.append("<td class=\"");
    html.append(kColourClass[static_cast<int>(cell->second)]);
    html.append("\">");
    ForEachMarkedPiece(cell->first, cell == left ? leftMarks : rightMarks,
                       [&html](std::string_view piece, bool marked) {
                         if (marked) html.append("<mark>");
                         AppendHtmlText(piece, &html);
                         if (marked) html.append("</mark>");
                       });
    html.append("</td>");
  }
  html.append("</tr>\n");
  body_.Spill();
}

bool HtmlPageWriter::FinishBody() {
  marked_.Finish();
  for (const ColouredLine& left : waitingLeft_) AppendRow(&left, nullptr);
  for (const ColouredLine& right : waitingRight_) AppendRow(nullptr, &right);
  waitingLeft_.clear();
  waitingRight_.clear();
  return body_.Flush();
}

bool HtmlPageWriter::WritePage(const std::string& title, DocumentSink page,
                               const std::function<bool(const DocumentSink&)>& copyBody) {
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
    std::snprintf(rule, sizeof rule, "td.%s mark{background:#%02x%02x%02x;color:inherit}\n",
                  kColourClass[i], mark.red, mark.green, mark.blue);
    html.append(rule);
  }
  html.append("</style>\n</head>\n<body>\n");
  if (pairNames_.size() > 1 || hasSummary_) {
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
  if (!out.Flush() || !copyBody(page)) return false;
  out.Text().append("</table>\n</body>\n</html>\n");
  return out.Flush();
}

bool WriteHtmlReport(const HtmlReport& report, DocumentSink sink) {
  // The rows wait in a scratch file while the contents in front of them are gathered.
  ScratchFile body;
  const ReportList& left = *report.mainReport;
  const ReportList* right = report.oldSideReport;
  HtmlPageWriter page(right != nullptr,
                      [&body](std::string_view piece) { return body.Write(piece); });
  ReportSide leftSide = right != nullptr ? ReportSide::kLeft : ReportSide::kSingle;
  // Side by side, the lists are taken row by row, so no side waits long for the other.
  std::size_t rows = std::max(left.size(), right != nullptr ? right->size() : 0);
  for (std::size_t i = 0; i < rows; ++i) {
    if (i < left.size())
      page.AddLeft(left.Line(i), LineColour(leftSide, left.Line(i), report.chngRun));
    if (right != nullptr && i < right->size())
      page.AddRight(right->Line(i), LineColour(ReportSide::kRight, right->Line(i), false));
  }
  if (!page.FinishBody()) return false;
  return page.WritePage(report.title, std::move(sink),
                        [&body](const DocumentSink& out) { return body.ReadBack(out); });
}

}  // namespace trelmox
