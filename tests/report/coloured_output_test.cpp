// The files written from the report: the text listing byte for byte, the RTF read back by
// pandoc (its text) and unrtf (its colours), the HTML page read by a strict HTML5 parser; the
// marks of changed characters in the HTML, RTF and terminal bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/ansi_writer.h"
#include "report/html_writer.h"
#include "report/listing_text.h"
#include "report/row_colour.h"
#include "report/rtf_writer.h"

namespace trelmox {
namespace {

// Lines are added in order, so lines[i] comes back as list.Line(i). The tests rely on this when
// they walk a report and its expected texts by one index.
ReportList ListOf(const std::vector<std::string>& lines) {
  ReportList list;
  for (const std::string& line : lines) list.Add(line);
  return list;
}

// Gives "#rrggbb" in lower case, the form in which unrtf's colours and the page reader's are
// compared as plain strings. Seven characters and the terminator fill the eight bytes of text,
// which holds as long as every channel is at most 255: 255, 0, 0 gives "#ff0000".
std::string Hex(const Rgb& rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
  return text;
}

// Undoes the hex form in which ReadHtml receives the cell texts. A lone "-" stands for an empty
// text: the fields are read with >>, which would skip an empty one and take the next word in its
// place.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  if (hex == "-") return bytes;
  // Takes two digits a round, so "4120" gives "A" and a blank. Writing the bound as i + 1 < size
  // also keeps an empty string out of the loop, where size() - 1 would wrap round.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Lines that would end a group, start a control word or start markup if they were not text,
// and bytes of three kinds: a Latin-1 byte that is not UTF-8, UTF-8 text, and a control.
const std::vector<std::string> kHostileLines = {
    "I -  back\\slash {brace} and \\par",
    "D -  {\\rtf1 \\b bold}",
    "    }}}\\par",
    "RN- caf\xE9 (a Latin-1 byte)",
    "RO- \xE2\x82\xAC and \xC3\xBC in UTF-8",
    "    tab\there, a control \x01 byte",
    "New File(2) = /n/x.txt",
    "    <script>alert('x')</script> &amp; \"quoted\"",
};
// What a reader must show for each: the bytes that are not UTF-8 as their Latin-1 characters.
const std::vector<std::string> kHostileTexts = {
    "I -  back\\slash {brace} and \\par",
    "D -  {\\rtf1 \\b bold}",
    "    }}}\\par",
    "RN- caf\xC3\xA9 (a Latin-1 byte)",
    "RO- \xE2\x82\xAC and \xC3\xBC in UTF-8",
    "    tab\there, a control \x01 byte",
    "New File(2) = /n/x.txt",
    "    <script>alert('x')</script> &amp; \"quoted\"",
};

// Gives every test a directory of its own for the files that pandoc, unrtf and the page script
// must read from disk. A test writes a document with WriteFile, has RtfParagraphs, RtfLineColours
// or ReadHtml turn it into plain values through Run, and compares those with values worked out
// from the rows.
class ColouredOutputTest : public ::testing::Test {
 protected:
  ColouredOutputTest() {
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable array
    // and not a pointer to a literal. dir_ takes a copy, as the array ends with the constructor.
    char pattern[] = "/tmp/trelmox-coloured-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  // Runs after a failed ASSERT as well, since that only returns from the test body, so a failing
  // test leaves no files behind either.
  ~ColouredOutputTest() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // Writes a document through the sink into the file.
  template <typename Write>
  void WriteFile(const std::string& path, Write write) {
    // The stream is local: its destructor flushes and closes the file on return, so a reader
    // started after WriteFile finds the whole document.
    std::ofstream out(path, std::ios::binary);
    // A failed ASSERT leaves this function, not the calling test. The test is marked as failed,
    // but its body runs on with whatever was written.
    ASSERT_TRUE(write([&out](std::string_view piece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      // The stream's state is the sink's answer, so a failed write reaches the writer as false,
      // the signal that AFailedWriteStopsTheWriters checks.
      return static_cast<bool>(out);
    }));
  }

  // Returns what the command writes to its standard output. If no pipe can be opened the result is
  // empty, so a comparison with expected rows fails instead of the test crashing.
  static std::string Run(const std::string& command) {
    std::string output;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
    return output;
  }

  // The paragraphs of an RTF file as pandoc reads them: fixed-pitch paragraphs are code
  // blocks, which keep every blank; its plain output indents each by 4 and parts them by an
  // empty line.
  static std::vector<std::string> RtfParagraphs(const std::string& path) {
    std::string text = Run("pandoc -f rtf -t plain '" + path + "'");
    std::vector<std::string> paragraphs;
    std::size_t start = 0;
    // Cuts the text at each empty line. For "    a\n\n    b\n" the first round takes "    a" and
    // start moves past both newlines; the second finds no further gap and takes the rest, "
    // b\n".
    while (start < text.size()) {
      std::size_t end = text.find("\n\n", start);
      if (end == std::string::npos) end = text.size();
      std::string paragraph = text.substr(start, end - start);
      // The last paragraph still carries the newline that ends pandoc's output; the earlier ones
      // were cut in front of theirs.
      if (!paragraph.empty() && paragraph.back() == '\n') paragraph.pop_back();
      // Takes off pandoc's four blanks and no more, because a row starts with blanks of its own: "
      // 1  x" must come back as "   1  x".
      paragraphs.push_back(paragraph.substr(paragraph.compare(0, 4, "    ") == 0 ? 4 : 0));
      start = end + 2;
    }
    return paragraphs;
  }

  // The colour in force at each line end of unrtf's HTML reading of the file.
  static std::vector<std::string> RtfLineColours(const std::string& path) {
    std::string html = Run("unrtf --html '" + path + "' 2>/dev/null");
    // The stack holds one entry for each open font element, the innermost last, and colours
    // receives one entry for each line end.
    std::vector<std::string> stack, colours;
    std::size_t at = html.find("<body>");
    while ((at = html.find('<', at)) != std::string::npos) {
      std::size_t end = html.find('>', at);
      std::string tag = html.substr(at, end - at + 1);
      if (tag.rfind("<font", 0) == 0) {
        std::size_t colour = tag.find("color=\"");
        // A font element without a colour pushes an empty string, so that its closing tag pops its
        // own entry and not the colour around it. The 7 skips color=" and the next 7 characters
        // are "#rrggbb".
        stack.push_back(colour == std::string::npos ? "" : tag.substr(colour + 7, 7));
      } else if (tag == "</font>" && !stack.empty()) {
        stack.pop_back();
      } else if (tag == "<br>") {
        // Going from the outermost element inwards, the last colour that is not empty wins; with
        // none open the text is black.
        std::string inForce = "#000000";
        for (const std::string& colour : stack)
          if (!colour.empty()) inForce = colour;
        colours.push_back(inForce);
      }
      at = end;
    }
    return colours;
  }

  // Rows and columns count from 0. Column 0 is the left or single list and column 1 the right one;
  // colour has the form that Hex gives.
  struct Cell {
    int row, column;
    std::string colour, text;
  };
  // What the page script reported. error holds the first 200 characters of its output in any case
  // and means something only when parsed is false; each link pairs a target with whether the
  // script found it.
  struct HtmlReading {
    bool parsed = false;
    std::string error;
    std::vector<Cell> cells;
    std::vector<std::pair<std::string, bool>> links;
  };
  // Runs the script on the page and takes its output line by line. TRELMOX_SOURCE_DIR has to be a
  // string literal, as it is joined to its neighbours at compile time.
  HtmlReading ReadHtml(const std::string& path) {
    std::string output =
        Run("/usr/bin/python3 '" TRELMOX_SOURCE_DIR "/tests/report/html_rows.py' '" + path + "'");
    HtmlReading reading;
    // rfind with position 0 looks at the start of the output alone. Empty output counts as parsed
    // too, which is why the tests compare the number of cells before they index them.
    reading.parsed = output.rfind("parse error", 0) != 0;
    reading.error = output.substr(0, 200);
    std::istringstream lines(output);
    std::string kind;
    // The first word of a line says what follows. The cell and link branches must read exactly the
    // fields of their line, or the next round would take a leftover field for a kind.
    while (lines >> kind) {
      if (kind == "cell") {
        Cell cell;
        std::string hex;
        lines >> cell.row >> cell.column >> cell.colour >> hex;
        cell.text = FromHex(hex);
        reading.cells.push_back(cell);
      } else if (kind == "link") {
        std::string target;
        int found;
        lines >> target >> found;
        reading.links.emplace_back(target, found == 1);
      } else {
        // Drops the rest of a line of another kind, so that the next >> starts on a fresh line;
        // kind merely serves as the buffer.
        std::getline(lines, kind);
      }
    }
    return reading;
  }

  std::string dir_;
};

TEST_F(ColouredOutputTest, TextListingHoldsTheRowsAsTheViewersShowThem) {
  ReportList left = ListOf({"I - new", "    same"}), right = ListOf({"D - old"});
  std::string single, both;
  // The inner function captures the pointer by value, so it stays valid after into has returned; a
  // reference to the parameter would dangle.
  auto into = [](std::string* text) {
    return [text](std::string_view piece) {
      text->append(piece);
      return true;
    };
  };
  ASSERT_TRUE(WriteListingText({{&left, ReportSide::kSingle, false, "Ref#  H"}}, into(&single)));
  // The list starts with a line of one blank and the header. Row numbers are right-aligned in four
  // columns with two blanks after them, so the unchanged line's own four blanks make six after the
  // 2.
  EXPECT_EQ(single, " \nRef#  H\n   1  I - new\n   2      same\n");
  ASSERT_TRUE(WriteListingText(
      {{&left, ReportSide::kLeft, false, "Ref# L"}, {&right, ReportSide::kRight, false, "Ref# R"}},
      into(&both)));
  // Five lines of one blank part the two lists, and the row numbers of the second start again at
  // 1.
  EXPECT_EQ(both,
            " \nRef# L\n   1  I - new\n   2      same\n \n \n \n \n \nRef# R\n   1  D - old\n");
}

// The header is given braces too, since it passes through the same RTF as the rows and would upset
// the groups if written raw. Comparing the whole list of paragraphs also catches a row that was
// split, joined or lost.
TEST_F(ColouredOutputTest, RtfTextReadsBackAsTheRows) {
  ReportList report = ListOf(kHostileLines);
  std::string path = Path("hostile.rtf");
  WriteFile(path, [&](DocumentSink sink) {
    return WriteColouredRtf({{&report, ReportSide::kSingle, false, "Ref#  {header}"}}, true,
                            std::move(sink));
  });
  std::vector<std::string> expected{"Ref#  {header}"};
  for (std::size_t i = 0; i < kHostileTexts.size(); ++i) {
    std::string row;
    // The index counts from 0 and the number shown from 1: index 0 gives "   1  ". The number is
    // part of the row that pandoc reads back.
    AppendRowNumber(i, &row);
    expected.push_back(row + kHostileTexts[i]);
  }
  EXPECT_EQ(RtfParagraphs(path), expected);
}

// Checks the colours twice: as unrtf sees them at the line ends, and in the raw file, where a
// colour command may stand only at a change.
TEST_F(ColouredOutputTest, RtfColoursAreTheViewersAndChangeOnlyWhereTheyChange) {
  ReportList single = ListOf({"I - ins", "I - ins 2", "D - del", "RN- ref", "RO- ref",
                              "New File(2) = /n", "    same", "   ************* 5 not shown"});
  std::string path = Path("single.rtf");
  WriteFile(path, [&](DocumentSink sink) {
    return WriteColouredRtf({{&single, ReportSide::kSingle, true, "Ref#  header"}}, true,
                            std::move(sink));
  });
  // The header line comes first and is red, so expected[i + 1] belongs to row i.
  std::vector<std::string> expected{"#ff0000"};
  for (std::size_t i = 0; i < single.size(); ++i)
    expected.push_back(Hex(RgbOf(LineColour(ReportSide::kSingle, single.Line(i), true))));
  EXPECT_EQ(RtfLineColours(path), expected);
  // The list above is computed with LineColour and RgbOf themselves, so two values are pinned as
  // literals: row 0, an inserted line, is blue, and row 3, the new side of a reformatted pair, is
  // teal.
  EXPECT_EQ(expected[1], "#0000ff");
  EXPECT_EQ(expected[4], "#008080");

  std::ifstream in(path, std::ios::binary);
  std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int changes = 0;
  for (std::size_t at = 0; (at = rtf.find("\\cf", at)) != std::string::npos; ++at) ++changes;
  // Counts the runs of equal neighbours: the red header and the two blue inserted rows after it
  // make two runs from three lines. One \cf for each run means that no command repeats the colour
  // already in force.
  int runs = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    runs += i == 0 || expected[i] != expected[i - 1];
  EXPECT_EQ(changes, runs);
}

// The RTF has no columns: the right list follows the left one, with its own header and with row
// numbers from 1 again.
TEST_F(ColouredOutputTest, SideBySideRtfHoldsTheLeftListThenTheRight) {
  ReportList left = ListOf({"New File = /n", "I - ins", "    same"});
  ReportList right = ListOf({"New File = /n", "D - del", "    same"});
  std::string path = Path("split.rtf");
  WriteFile(path, [&](DocumentSink sink) {
    return WriteColouredRtf({{&left, ReportSide::kLeft, false, "Ref# L"},
                             {&right, ReportSide::kRight, false, "Ref# R"}},
                            true, std::move(sink));
  });
  EXPECT_EQ(RtfParagraphs(path),
            (std::vector<std::string>{"Ref# L", "   1  New File = /n", "   2  I - ins",
                                      "   3      same", "Ref# R", "   1  New File = /n",
                                      "   2  D - del", "   3      same"}));
  // The deleted line that follows a blue line is red.
  EXPECT_EQ(RtfLineColours(path),
            (std::vector<std::string>{"#ff0000", "#0000ff", "#0000ff", "#000000", "#ff0000",
                                      "#0000ff", "#ff0000", "#000000"}));
}

TEST_F(ColouredOutputTest, AFailedWriteStopsTheWriters) {
  ReportList report = ListOf(std::vector<std::string>(100000, "    a line of the report"));
  int pieces = 0;
  // Refuses the first piece and counts the calls. The counter is captured by reference, so copies
  // of the sink made inside a writer still count into it. With 100000 lines of 24 characters there
  // is plenty left to write, and a count of 1 shows that the writer did not try again.
  auto failing = [&pieces](std::string_view) {
    ++pieces;
    return false;
  };
  EXPECT_FALSE(WriteColouredRtf({{&report, ReportSide::kSingle, false, "Ref#"}}, true, failing));
  EXPECT_EQ(pieces, 1);
  pieces = 0;
  EXPECT_FALSE(WriteHtmlReport({&report}, failing));
  EXPECT_EQ(pieces, 1);
  pieces = 0;
  EXPECT_FALSE(WriteListingText({{&report, ReportSide::kSingle, false, "Ref#"}}, failing));
  EXPECT_EQ(pieces, 1);
}

TEST_F(ColouredOutputTest, HtmlPageIsValidAndShowsEveryLineAsTextInItsColour) {
  ReportList report = ListOf(kHostileLines);
  // Two rows beyond the hostile ones: a line for left-out lines and an empty line, which must
  // still take up a row of the page.
  report.Add("   ************* 5 New File Lines Not Shown");
  report.Add("");
  std::string path = Path("single.html");
  WriteFile(path, [&](DocumentSink sink) {
    return WriteHtmlReport({&report, nullptr, true}, std::move(sink));
  });
  HtmlReading page = ReadHtml(path);
  ASSERT_TRUE(page.parsed) << page.error;
  // Has to stop the test on a mismatch, because the loop indexes page.cells by the row number of
  // the report.
  ASSERT_EQ(page.cells.size(), report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    SCOPED_TRACE(i);
    const Cell& cell = page.cells[i];
    EXPECT_EQ(cell.row, static_cast<int>(i));
    // The rows added after the hostile ones are plain ASCII and are expected back as they stand.
    std::string text = i < kHostileTexts.size() ? kHostileTexts[i] : std::string(report.Line(i));
    // HTML has no text form of a control character: its visible picture stands in.
    if (i == 5) text.replace(text.find('\x01'), 1, "\xE2\x90\x81");
    EXPECT_EQ(cell.text, text);
    EXPECT_EQ(cell.colour, Hex(RgbOf(LineColour(ReportSide::kSingle, report.Line(i), true))));
  }
  // One "New File(2)" line does not make the page a directory run, so no table of contents is
  // expected.
  EXPECT_TRUE(page.links.empty());
}

// Both lists have six lines, so the page must have twelve cells. Each cell is checked against the
// list and side of its own column, which catches swapped columns as well as wrong rows.
TEST_F(ColouredOutputTest, SideBySideHtmlHasTwoColumnsAndContentsOfTheDirectoryRun) {
  ReportList left = ListOf({"New File = /n/a.txt  01/02/20", "I - ins", "New File = /n/b.txt",
                            "    same", "New Dir = /n", "LISTING TYPE = Chng"});
  ReportList right = ListOf({"New File = /n/a.txt  01/02/20", "D - del", "New File = /n/b.txt",
                             "    same", "New Dir = /n", "LISTING TYPE = Chng"});
  std::string path = Path("split.html");
  WriteFile(path, [&](DocumentSink sink) {
    return WriteHtmlReport({&left, &right, false}, std::move(sink));
  });
  HtmlReading page = ReadHtml(path);
  ASSERT_TRUE(page.parsed) << page.error;
  ASSERT_EQ(page.cells.size(), 2 * left.size());
  for (const Cell& cell : page.cells) {
    SCOPED_TRACE(cell.row);
    const ReportList& list = cell.column == 0 ? left : right;
    ReportSide side = cell.column == 0 ? ReportSide::kLeft : ReportSide::kRight;
    std::string_view line = list.Line(static_cast<std::size_t>(cell.row));
    EXPECT_EQ(cell.text, line);
    EXPECT_EQ(cell.colour, Hex(RgbOf(LineColour(side, line, false))));
  }
  // The count comes first: the loop after it would pass on a page without links.
  ASSERT_EQ(page.links.size(), 3u);
  for (const auto& [target, found] : page.links) EXPECT_TRUE(found) << target;
}

// A changed line and the line it pairs with: the listing's text field (Fscl form, without
// reference columns) differs in one digit, column 20 of the line.
const std::vector<std::string> kPairedLines = {"I - total = price * 2;", "D - total = price * 3;",
                                               "    same"};

// Copies each line into a string, because the view it is handed need not outlive the call.
class CollectedLines final : public ReportLineSink {
 public:
  void TakeLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

TEST_F(ColouredOutputTest, HtmlMarksTheChangedCharactersOfPairedLines) {
  ReportList single = ListOf(kPairedLines);
  ReportList left = ListOf({kPairedLines[0]}), right = ListOf({kPairedLines[1]});
  std::string page, split;
  auto into = [](std::string* text) {
    return [text](std::string_view piece) {
      text->append(piece);
      return true;
    };
  };
  // First the pair stands as neighbours in one list, then as the two cells of one row. The same
  // digit must be marked both times, and the unchanged line stays without a mark.
  ASSERT_TRUE(WriteHtmlReport({&single}, into(&page)));
  EXPECT_NE(page.find("<tr><td class=\"blue\">I - total = price * <mark>2</mark>;</td></tr>\n"
                      "<tr><td class=\"red\">D - total = price * <mark>3</mark>;</td></tr>\n"
                      "<tr><td class=\"black\">    same</td></tr>\n"),
            std::string::npos)
      << page;
  // Browsers give mark a yellow ground and black text of their own. The page sets a light shade of
  // the row's colour instead and inherits the text colour, so a marked digit stays blue or red.
  EXPECT_NE(page.find("td.blue mark{background:#bfbfff;color:inherit}"), std::string::npos);
  EXPECT_NE(page.find("td.red mark{background:#ffbfbf;color:inherit}"), std::string::npos);
  ASSERT_TRUE(WriteHtmlReport({&left, &right}, into(&split)));
  EXPECT_NE(split.find("<tr><td class=\"blue\">I - total = price * <mark>2</mark>;</td>"
                       "<td class=\"red\">D - total = price * <mark>3</mark>;</td></tr>\n"),
            std::string::npos)
      << split;
}

TEST_F(ColouredOutputTest, RtfHighlightsTheChangedCharactersInTheRowColoursShade) {
  ReportList single = ListOf(kPairedLines);
  std::string path = Path("marks.rtf");
  WriteFile(path, [&](DocumentSink sink) {
    return WriteColouredRtf({{&single, ReportSide::kSingle, false, "Ref#"}}, true, std::move(sink));
  });
  std::ifstream in(path, std::ios::binary);
  std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Blue is colour 3 and its shade 9, red 2 and 8.
  EXPECT_NE(rtf.find("\\red255\\green191\\blue191;\\red191\\green191\\blue255;"),
            std::string::npos);
  // \highlight0 ends the shade right after the digit, so the semicolon has the row's colour on a
  // plain ground. The shades are those of the HTML page: 191 is 0xbf, so 255, 191, 191 is #ffbfbf.
  EXPECT_NE(rtf.find("\\cf3    1  I - total = price * \\highlight9 2\\highlight0 ;\\par\n"
                     "\\cf2    2  D - total = price * \\highlight8 3\\highlight0 ;\\par\n"),
            std::string::npos)
      << rtf;
  // The highlight commands must not add, drop or move a character of the rows.
  EXPECT_EQ(RtfParagraphs(path),
            (std::vector<std::string>{"Ref#", "   1  " + kPairedLines[0],
                                      "   2  " + kPairedLines[1], "   3  " + kPairedLines[2]}));
}

TEST_F(ColouredOutputTest, TerminalListingHasTheRowColoursAndReverseVideoMarks) {
  // 94 and 91 are bright blue and bright red, 7 turns reverse video on and 27 turns off just that,
  // so the semicolon keeps the row's colour until the final reset. An unchanged line gets no codes
  // at all.
  const std::vector<std::string> expected = {"\x1b[94mI - total = price * \x1b[7m2\x1b[27m;\x1b[m",
                                             "\x1b[91mD - total = price * \x1b[7m3\x1b[27m;\x1b[m",
                                             "    same"};
  CollectedLines out;
  AnsiListingWriter single(false, false, out, nullptr);
  for (const std::string& line : kPairedLines) single.Add(false, line);
  // The mark in an inserted line depends on the deleted line that comes after it, so the output is
  // compared only once Finish has said that no more lines follow.
  single.Finish();
  EXPECT_EQ(out.lines, expected);

  // Side by side the main list is marked against the old side, which goes nowhere here.
  CollectedLines left;
  AnsiListingWriter split(true, false, left, nullptr);
  split.Add(false, kPairedLines[0]);
  split.Add(false, "    same");
  // The old side arrives after the whole main list, and yet the first main line must carry its
  // mark.
  split.Add(true, kPairedLines[1]);
  split.Add(true, "    same");
  split.Finish();
  EXPECT_EQ(left.lines, (std::vector<std::string>{expected[0], "    same"}));
}

// File headers are bold, hunk headers cyan, removed lines red and added lines green. The hunk
// header announces three lines on each side: " same", "-total" and "--- x" use up the old side, "
// same", "+total" and "+++ x" the new one. The last two lines thus lie outside those counts and
// stay plain.
TEST_F(ColouredOutputTest, TerminalUnifiedDiffHasTheColoursOfDiffAndGit) {
  CollectedLines out;
  AnsiUnifiedDiff diff(out);
  for (const char* line :
       {"diff -u old/a.txt new/a.txt", "--- old/a.txt\t2024-03-05", "+++ new/a.txt\t2024-03-05",
        "@@ -1,3 +1,3 @@", " same", "-total = price * 3;", "--- x", "+total = price * 2;", "+++ x",
        "\\ No newline at end of file", "Only in old: b.txt"})
    diff.TakeLine(line);
  diff.Finish();
  // Inside the hunk "--- x" and "+++ x" are a removed and an added line, not file headers.
  EXPECT_EQ(out.lines, (std::vector<std::string>{
                           "\x1b[1mdiff -u old/a.txt new/a.txt\x1b[m",
                           "\x1b[1m--- old/a.txt\t2024-03-05\x1b[m",
                           "\x1b[1m+++ new/a.txt\t2024-03-05\x1b[m",
                           "\x1b[36m@@ -1,3 +1,3 @@\x1b[m",
                           " same",
                           "\x1b[31m-total = price * \x1b[7m3\x1b[27m;\x1b[m",
                           "\x1b[31m--- x\x1b[m",
                           "\x1b[32m+total = price * \x1b[7m2\x1b[27m;\x1b[m",
                           "\x1b[32m+++ x\x1b[m",
                           "\\ No newline at end of file",
                           "Only in old: b.txt",
                       }));
}

}  // namespace
}  // namespace trelmox
