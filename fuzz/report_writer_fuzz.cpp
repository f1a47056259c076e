// Fuzz target: the RTF and HTML writers on arbitrary report lines. Every byte must come out as
// text: an independent reader of the RTF gives back each line exactly (its bytes read as UTF-8
// where they form it, as Latin-1 where they do not) and never sees a group end early; the HTML
// text holds no markup character outside the five references and is valid UTF-8, and the page
// has one table row per line. The marks of changed characters of each two neighbouring lines
// lie in order inside the columns of their texts. The side-by-side RTF gives back both lists
// with their row numbers, and the HTML page streamed as the lines come (one or two columns)
// has a row per line and a contents whose every link has its target.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/report_list.h"
#include "fuzz/fuzz_support.h"
#include "report/char_marks.h"
#include "report/html_writer.h"
#include "report/rtf_writer.h"
#include "report/text_columns.h"

namespace trelmox::fuzz {
namespace {

using CodePoints = std::u32string;

// The reading the outputs must keep: UTF-8 where well-formed, each other byte as Latin-1.
CodePoints Reading(std::string_view bytes) {
  CodePoints text;
  while (!bytes.empty()) {
    char32_t c = 0;
    int length = static_cast<int>(Utf8SequenceAt(bytes, 0, &c));
    if (length == 0) {
      c = static_cast<unsigned char>(bytes.front());
      length = 1;
    }
    text.push_back(c);
    bytes.remove_prefix(static_cast<std::size_t>(length));
  }
  return text;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A small RTF reader of its own: the paragraphs of the document's top group, with \uN taking
// one fallback character and surrogate halves joined.
std::vector<CodePoints> ReadRtf(const std::string& rtf) {
  std::vector<CodePoints> paragraphs;
  CodePoints text;
  int depth = 0;
  char32_t highHalf = 0;
  std::size_t i = 0;
  auto put = [&](char32_t c) {
    if (depth == 1) text.push_back(c);
  };
  while (i < rtf.size()) {
    char c = rtf[i];
    if (c == '{') {
      ++depth;
      ++i;
    } else if (c == '}') {
      --depth;
      FUZZ_CHECK(depth >= 0, "group closed that was never opened");
      FUZZ_CHECK(depth > 0 || i + 2 >= rtf.size(), "document ended early");
      ++i;
    } else if (c == '\n' || c == '\r') {
      ++i;
    } else if (c != '\\') {
      put(static_cast<unsigned char>(c));
      ++i;
    } else {
      FUZZ_CHECK(i + 1 < rtf.size(), "backslash at the end");
      char next = rtf[i + 1];
      if (next == '\\' || next == '{' || next == '}') {
        put(static_cast<unsigned char>(next));
        i += 2;
      } else if (next == '\'') {
        FUZZ_CHECK(i + 3 < rtf.size(), "cut hexadecimal escape");
        int high = HexValue(rtf[i + 2]), low = HexValue(rtf[i + 3]);
        FUZZ_CHECK(high >= 0 && low >= 0, "bad hexadecimal escape");
        put(static_cast<char32_t>(high * 16 + low));
        i += 4;
      } else {
        FUZZ_CHECK(IsLetter(next), "control symbol " + std::string(1, next));
        std::size_t start = i + 1;
        i = start;
        while (i < rtf.size() && IsLetter(rtf[i])) ++i;
        std::string word = rtf.substr(start, i - start);
        std::size_t numberStart = i;
        if (i < rtf.size() && rtf[i] == '-') ++i;
        while (i < rtf.size() && IsDigit(rtf[i])) ++i;
        long number = i > numberStart ? std::stol(rtf.substr(numberStart, i - numberStart)) : 0;
        if (i < rtf.size() && rtf[i] == ' ') ++i;
        if (word == "par") {
          if (depth == 1) paragraphs.push_back(text);
          text.clear();
        } else if (word == "u") {
          char32_t unit = static_cast<char32_t>(number < 0 ? number + 0x10000 : number);
          FUZZ_CHECK(i < rtf.size() && rtf[i] == '?', "no fallback after \\u");
          ++i;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            highHalf = unit;
          } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            FUZZ_CHECK(highHalf != 0, "low surrogate alone");
            put(0x10000 + ((highHalf - 0xD800) << 10) + (unit - 0xDC00));
            highHalf = 0;
          } else {
            put(unit);
          }
        }
      }
    }
  }
  FUZZ_CHECK(depth == 0, "groups left open");
  FUZZ_CHECK(text.empty(), "text after the last paragraph");
  return paragraphs;
}

void CheckHtmlText(const std::string& html) {
  std::string_view rest = html;
  while (!rest.empty()) {
    char32_t c = 0;
    int length = static_cast<int>(Utf8SequenceAt(rest, 0, &c));
    FUZZ_CHECK(length > 0, "HTML text is not UTF-8");
    FUZZ_CHECK(c != '<' && c != '>' && c != '"' && c != '\'', "markup character in HTML text");
    FUZZ_CHECK(c == '\t' || (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)),
               "control character in HTML text");
    if (c == '&') {
      bool reference = false;
      for (std::string_view known : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
        reference = reference || rest.substr(0, known.size()) == known;
      FUZZ_CHECK(reference, "bare ampersand in HTML text");
    }
    rest.remove_prefix(static_cast<std::size_t>(length));
  }
}

// Every link of the contents names a row of the page, and every pair row is in the contents.
void CheckContents(const std::string& page) {
  std::size_t links = 0;
  for (std::size_t at = 0; (at = page.find("href=\"#", at)) != std::string::npos; ++at) {
    const std::size_t start = at + 7, end = page.find('"', start);
    FUZZ_CHECK(end != std::string::npos, "link without its end");
    const std::string id = page.substr(start, end - start);
    FUZZ_CHECK(page.find("<tr id=\"" + id + "\"") != std::string::npos, "link to no row: " + id);
    ++links;
  }
  std::size_t targets = 0;
  for (std::size_t at = 0; (at = page.find("<tr id=\"", at)) != std::string::npos; ++at)
    ++targets;
  FUZZ_CHECK(links == 0 || links == targets, "contents and rows disagree");
}

std::size_t Rows(const std::string& page) {
  std::size_t rows = 0;
  for (std::size_t at = 0; (at = page.find("<tr", at)) != std::string::npos; ++at) ++rows;
  return rows;
}

}  // namespace
}  // namespace trelmox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trelmox;
  using namespace trelmox::fuzz;
  std::string input(reinterpret_cast<const char*>(data), size);
  ReportList report;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    report.Add(input.substr(start, end - start));
    start = end + 1;
  }

  std::string rtf;
  auto into = [](std::string* text) {
    return [text](std::string_view piece) {
      text->append(piece);
      return true;
    };
  };
  FUZZ_CHECK(WriteColouredRtf({{&report, ReportSide::kSingle, true, "Ref#"}}, false, into(&rtf)));
  std::vector<CodePoints> paragraphs = ReadRtf(rtf);
  FUZZ_CHECK(paragraphs.size() == report.size() + 1, "paragraph count");
  FUZZ_CHECK(paragraphs[0] == U"Ref#", "header");
  for (std::size_t i = 0; i < report.size(); ++i)
    FUZZ_CHECK(paragraphs[i + 1] == Reading(report.Line(i)), "line " + std::to_string(i));

  for (std::size_t i = 0; i < report.size(); ++i) {
    std::string text;
    AppendHtmlText(report.Line(i), &text);
    CheckHtmlText(text);
  }
  for (std::size_t i = 0; i + 1 < report.size(); ++i) {
    const std::string_view a = report.Line(i), b = report.Line(i + 1);
    PairMarks marks = ChangedColumns(a, b);
    for (const auto& [marked, text] :
         {std::pair{&marks.newMarks, a}, std::pair{&marks.oldMarks, b}}) {
      int end = 0;
      for (const MarkedColumns& mark : *marked) {
        FUZZ_CHECK(mark.first >= end && mark.end > mark.first, "marks out of order");
        end = mark.end;
      }
      FUZZ_CHECK(end <= TextColumns(text), "mark past the text");
    }
  }
  std::string page;
  FUZZ_CHECK(WriteHtmlReport({&report, &report, false}, into(&page)));
  FUZZ_CHECK(Rows(page) == report.size(), "table rows");

  // Side by side: the even lines on the left, the odd ones on the right, as two viewer lists.
  ReportList left, right;
  for (std::size_t i = 0; i < report.size(); ++i) (i % 2 ? right : left).Add(report.Line(i));
  const bool numbered = size > 0 && (data[0] & 1);
  std::string twoLists;
  FUZZ_CHECK(WriteColouredRtf({{&left, ReportSide::kLeft, false, "New"},
                               {&right, ReportSide::kRight, false, "Old"}},
                              numbered, into(&twoLists)));
  paragraphs = ReadRtf(twoLists);
  FUZZ_CHECK(paragraphs.size() == left.size() + right.size() + 2, "side-by-side paragraphs");
  std::size_t k = 0;
  for (const auto& [list, header] : {std::pair{&left, U"New"}, std::pair{&right, U"Old"}}) {
    FUZZ_CHECK(paragraphs[k++] == header, "side-by-side header");
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string expected;
      if (numbered) AppendRowNumber(i, &expected);
      expected.append(list->Line(i));
      FUZZ_CHECK(paragraphs[k++] == Reading(expected), "side-by-side line " + std::to_string(i));
    }
  }

  // The page streamed as the lines come, in one column and in two.
  for (const bool sideBySide : {false, true}) {
    std::string body, streamed;
    HtmlPageWriter writer(sideBySide, into(&body));
    if (sideBySide) {
      for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        if (i < left.size())
          writer.AddLeft(left.Line(i), LineColour(ReportSide::kLeft, left.Line(i), false));
        if (i < right.size())
          writer.AddRight(right.Line(i), LineColour(ReportSide::kRight, right.Line(i), false));
      }
    } else {
      for (std::size_t i = 0; i < report.size(); ++i)
        writer.AddLeft(report.Line(i), LineColour(ReportSide::kSingle, report.Line(i), false));
    }
    FUZZ_CHECK(writer.FinishBody(), "streamed body");
    FUZZ_CHECK(writer.WritePage("Trelmox Line Compare", into(&streamed),
                                [&body](const DocumentSink& sink) { return sink(body); }),
               "streamed page");
    const std::size_t expectedRows =
        sideBySide ? std::max(left.size(), right.size()) : report.size();
    FUZZ_CHECK(Rows(streamed) == expectedRows, "streamed rows");
    CheckContents(streamed);
  }
  return 0;
}
