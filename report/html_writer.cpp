// The HTML writer of the coloured report.
#include "report/html_writer.h"

#include <cstdio>
#include <vector>

#include "report/report_bytes.h"
#include "report/row_colour.h"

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

struct Anchors {
  std::vector<std::size_t> pairRows;  // the rows of the pair headers
  std::size_t summaryRow = 0;
  bool hasSummary = false;
};

// The pair headers and the grouped summary as the listing writes them: at the start of a line,
// where no listed file text can stand (that begins after the change-flag column).
Anchors FindAnchors(const ReportList& report) {
  Anchors anchors;
  for (std::size_t i = 0; i < report.size(); ++i) {
    std::string_view line = report.Line(i);
    if (StartsWith(line, "New File = ")) anchors.pairRows.push_back(i);
    if (!anchors.hasSummary && StartsWith(line, "New Dir = ")) {
      anchors.hasSummary = true;
      anchors.summaryRow = i;
    }
  }
  return anchors;
}

void AppendCell(const ReportList* list, ReportSide side, bool chngRun, std::size_t row,
                std::string* html) {
  if (list == nullptr || row >= list->size()) {
    html->append("<td></td>");
    return;
  }
  std::string_view line = list->Line(row);
  html->append("<td class=\"");
  html->append(kColourClass[static_cast<int>(LineColour(side, line, chngRun))]);
  html->append("\">");
  AppendHtmlText(line, html);
  html->append("</td>");
}

}  // namespace

void AppendHtmlText(std::string_view bytes, std::string* html) {
  while (!bytes.empty()) {
    char32_t codePoint = 0;
    int length = Utf8SequenceLength(bytes, &codePoint);
    if (length == 0) {
      codePoint = static_cast<unsigned char>(bytes.front());
      length = 1;
    }
    AppendCodePoint(codePoint, html);
    bytes.remove_prefix(static_cast<std::size_t>(length));
  }
}

bool WriteHtmlReport(const HtmlReport& report, DocumentSink sink) {
  DocumentBuffer out(std::move(sink));
  std::string& html = out.Text();
  html.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
  AppendHtmlText(report.title, &html);
  html.append("</title>\n<style>\n");
  html.append(kStyle);
  for (int i = 0; i < kRowColourCount; ++i) {
    Rgb rgb = RgbOf(static_cast<RowColour>(i));
    char rule[64];
    std::snprintf(rule, sizeof rule, ".%s{color:#%02x%02x%02x}\n", kColourClass[i], rgb.red,
                  rgb.green, rgb.blue);
    html.append(rule);
  }
  html.append("</style>\n</head>\n<body>\n");

  const ReportList& left = *report.mainReport;
  const ReportList* right = report.oldSideReport;
  bool sideBySide = right != nullptr;
  Anchors anchors = FindAnchors(left);
  bool contents = anchors.pairRows.size() > 1 || anchors.hasSummary;
  if (contents) {
    html.append("<nav>\n<h2>Contents</h2>\n<ol>\n");
    for (std::size_t i = 0; i < anchors.pairRows.size(); ++i) {
      html.append("<li><a href=\"#pair" + std::to_string(i + 1) + "\">");
      AppendHtmlText(left.Line(anchors.pairRows[i]).substr(11), &html);
      html.append("</a></li>\n");
    }
    if (anchors.hasSummary) html.append("<li><a href=\"#summary\">Grouped summary</a></li>\n");
    html.append("</ol>\n</nav>\n");
  }

  html.append("<table class=\"listing\">\n");
  std::size_t rows = left.size();
  if (sideBySide && right->size() > rows) rows = right->size();
  std::size_t nextPair = 0;
  ReportSide leftSide = sideBySide ? ReportSide::kLeft : ReportSide::kSingle;
  for (std::size_t row = 0; row < rows && out.ok(); ++row) {
    html.append("<tr");
    if (contents && nextPair < anchors.pairRows.size() && anchors.pairRows[nextPair] == row) {
      html.append(" id=\"pair" + std::to_string(++nextPair) + "\"");
    } else if (contents && anchors.hasSummary && anchors.summaryRow == row) {
      html.append(" id=\"summary\"");
    }
    html.push_back('>');
    AppendCell(&left, leftSide, report.chngRun, row, &html);
    if (sideBySide) AppendCell(right, ReportSide::kRight, false, row, &html);
    html.append("</tr>\n");
    out.Spill();
  }
  html.append("</table>\n</body>\n</html>\n");
  return out.Flush();
}

}  // namespace trelmox
