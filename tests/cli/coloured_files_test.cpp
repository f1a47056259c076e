// trelmox-cli --rtf, --html and --color end to end: the files hold the run's report, read back
// by pandoc and by a strict HTML5 parser, and a file that cannot be written ends the run with
// status 8; the changed characters of a fixture with known marks in the HTML and terminal bytes,
// and colour only where --color, NO_COLOR and TERM ask for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_exec.h"
#include "tests/read_all.h"

namespace trelmox {
namespace {

namespace fs = std::filesystem;

// A last line without a newline still counts, a final newline adds no empty entry, and an empty
// text gives an empty vector: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Runs the command through the shell and collects its standard output only. The exit status is
// dropped and a failed popen gives an empty string, so callers must judge success by the text.
std::string Output(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  std::size_t n;
  // The null test has to come first, since fread must not be given a null stream.
  while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  if (pipe != nullptr) ::pclose(pipe);
  return output;
}

// GoogleTest builds a new fixture object for each test, so each gets a scratch directory of its
// own, removed with its contents afterwards. Run serves tests that look at the exit status,
// standard error and written files, StandardOutput those that look at the listing itself.
class ColouredFilesTest : public ::testing::Test {
 protected:
  ColouredFilesTest() {
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/trelmox-cli-coloured-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  ~ColouredFilesTest() override { fs::remove_all(dir_); }

  // Gives the exit status, or -1 when the program did not exit normally, for example when a signal
  // ended it. Each call replaces err_, so a failing assertion that prints err_ shows the text of
  // the latest run.
  int Run(const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid == 0) {
      // Truncated because a test may call Run several times: a shorter message would otherwise
      // keep the tail of an earlier one.
      int err = ::open((dir_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      // Must not return: nothing after it ends the child, which would go on into the parent's code
      // below and run the rest of the test a second time.
      ExecCli(args);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Read only after the wait, when the program can write no more to it.
    err_ = ReadAll(dir_ / "stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string In(const char* name) const { return (dir_ / name).string(); }

  // The program's standard output, to a file or, onTerminal, to a terminal (whose line ends
  // come as CR LF), with the extra environment entries.
  std::string StandardOutput(const std::vector<std::string>& args,
                             const std::vector<std::string>& environment, bool onTerminal) {
    const std::string outPath = In("stdout.txt");
    int master = -1;
    // forkpty makes a new terminal the child's standard input, output and error and hands the
    // parent the other end in master. After a plain fork master stays -1 and is not used.
    pid_t pid = onTerminal ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
    if (pid == 0) {
      // On a terminal descriptor 1 is already right. Standard error is discarded in both cases;
      // left on the terminal, it would be mixed into the bytes the parent reads as standard
      // output.
      if (!onTerminal) ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      ::dup2(::open("/dev/null", O_WRONLY), 2);
      ExecCli(args, environment);
    }
    std::string received;
    char buffer[4096];
    ssize_t got;
    // The terminal gives EIO once the program has closed its side.
    while (onTerminal && (got = ::read(master, buffer, sizeof buffer)) > 0)
      received.append(buffer, static_cast<std::size_t>(got));
    // Reading to the end comes before waiting: a program with more output than the terminal
    // buffers would block in its write and never exit if the parent waited first.
    if (onTerminal) ::close(master);
    ::waitpid(pid, nullptr, 0);
    return onTerminal ? received : ReadAll(outPath);
  }
  static std::string Fixture(const char* name) {
    return std::string(TRELMOX_FIXTURE_DIR) + "/cli/" + name;
  }

  // pandoc reads each fixed-pitch paragraph as a code block: indented by 4, an empty line
  // between.
  static std::vector<std::string> RtfParagraphs(const std::string& path) {
    std::vector<std::string> paragraphs;
    // If pandoc fails and prints nothing, the result is empty, which the callers' size checks
    // catch. A non-empty line shorter than the 4 columns of indent would make substr throw.
    for (const std::string& line : SplitLines(Output("pandoc -f rtf -t plain '" + path + "'")))
      if (!line.empty()) paragraphs.push_back(line.substr(4));
    return paragraphs;
  }
  // The listing cells of the page, "ROW COLUMN COLOUR TEXT", as the parser reads them.
  static std::vector<std::string> HtmlCells(const std::string& path, bool* parsed) {
    std::vector<std::string> cells;
    // No output at all also counts as unparsed, so a script that could not start is not taken for
    // a page without cells.
    std::string output = Output(
        "/usr/bin/python3 '" TRELMOX_SOURCE_DIR "/tests/report/html_rows.py' '" + path + "'");
    *parsed = output.rfind("parse error", 0) != 0 && !output.empty();
    for (const std::string& line : SplitLines(output)) {
      std::istringstream fields(line);
      // The text comes as hex digits because >> splits at white space and would cut it at its
      // first space. A lone "-" stands for an empty text, and "492d" decodes to "I-".
      std::string kind, row, column, colour, hex, text;
      fields >> kind >> row >> column >> colour >> hex;
      if (kind != "cell") continue;
      for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
        text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      cells.push_back(row + " " + column + " " + colour + " " + text);
    }
    return cells;
  }

  // The row counts from 0 but is printed from 1, right-aligned in four columns with two spaces
  // after it: row 0 gives "   1  ". From row 9999 on the number takes five columns and the text
  // moves right.
  static std::string Numbered(std::size_t row, const std::string& line) {
    char number[16];
    std::snprintf(number, sizeof number, "%4zu  ", row + 1);
    return number + line;
  }

  fs::path dir_;
  std::string err_;
};

TEST_F(ColouredFilesTest, RtfAndHtmlHoldTheReportOfASingleListRun) {
  ASSERT_EQ(Run({"-q", "-l", "Long", Fixture("files/new/b.txt"), Fixture("files/old/b.txt"),
                 "--report", In("report.txt"), "--rtf", In("r.rtf"), "--html", In("r.html")}),
            1)
      << err_;
  std::vector<std::string> report = SplitLines(ReadAll(In("report.txt")));
  // An empty report would let the loops below pass without comparing a line.
  ASSERT_FALSE(report.empty());

  std::vector<std::string> rtf = RtfParagraphs(In("r.rtf"));
  // The extra paragraph is the heading, so report line i is paragraph i + 1.
  ASSERT_EQ(rtf.size(), report.size() + 1);
  // Only the start is compared, since the heading goes on with the time of the run.
  EXPECT_EQ(
      rtf[0].rfind("Ref#  (New-Src + Inserts + Deletes)- Trelmox Line Compare Trelmox V1.3 - ", 0),
      0u)
      << rtf[0];
  for (std::size_t i = 0; i < report.size(); ++i) EXPECT_EQ(rtf[i + 1], Numbered(i, report[i]));

  bool parsed = false;
  std::vector<std::string> cells = HtmlCells(In("r.html"), &parsed);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(cells.size(), report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    // The expected colour comes from the report line's own prefix: blue for inserted lines, red
    // for deleted ones, none given for the rest.
    std::string colour = report[i].rfind("I - ", 0) == 0   ? "#0000ff"
                         : report[i].rfind("D - ", 0) == 0 ? "#ff0000"
                                                           : "";
    std::string expected = std::to_string(i) + " 0 ";
    if (colour.empty()) {
      // The colour of an unmarked line is left open. For row 12 expected is "12 0 ", so the search
      // starts at the colour field and the text begins after the next space.
      EXPECT_EQ(cells[i].substr(cells[i].find(' ', expected.size()) + 1), report[i]);
    } else {
      EXPECT_EQ(cells[i], expected + colour + " " + report[i]);
    }
  }
}

// A page whose rows outgrow what is held while the contents are unknown goes into its file
// straight after its head: it must read back as whole as a small page, with no contents.
TEST_F(ColouredFilesTest, HtmlOfALargePairHoldsEveryLine) {
  std::string newText, oldText;
  // Every third old line differs, 6667 of the 20000, and the angle brackets, ampersands and quotes
  // make the page escape its text.
  for (int i = 0; i < 20000; ++i) {
    newText += "new <line> & " + std::to_string(i) + "\n";
    oldText += (i % 3 == 0 ? "old \"line\" " : "new <line> & ") + std::to_string(i) + "\n";
  }
  std::ofstream(In("new.txt"), std::ios::binary) << newText;
  std::ofstream(In("old.txt"), std::ios::binary) << oldText;
  ASSERT_EQ(Run({"-q", "-l", "Long", In("new.txt"), In("old.txt"), "--report", In("report.txt"),
                 "--html", In("r.html")}),
            1)
      << err_;
  const std::vector<std::string> report = SplitLines(ReadAll(In("report.txt")));
  // The changed lines alone, listed once for each side, would come to only 13334.
  ASSERT_GT(report.size(), 20000u);
  bool parsed = false;
  const std::vector<std::string> cells = HtmlCells(In("r.html"), &parsed);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(cells.size(), report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    // Skips three spaces, those after row, column and colour. The remainder is the text, which has
    // spaces of its own.
    const std::size_t text = cells[i].find(' ', cells[i].find(' ', cells[i].find(' ') + 1) + 1);
    // Stops at the first mismatch, as one shifted row would otherwise report thousands.
    ASSERT_EQ(cells[i].substr(text + 1), report[i]) << i;
  }
  EXPECT_EQ(ReadAll(In("r.html")).find("<nav>"), std::string::npos);
}

// With several jobs the documents are made on a thread of their own from batches of lines: the
// files must be those of the one-thread run, byte for byte but for the minute they were made.
TEST_F(ColouredFilesTest, ColouredFilesOfSeveralJobsAreThoseOfOne) {
  std::string newText, oldText;
  // Every seventh line differs, 4286 in all, so changes are spread over the whole input.
  for (int i = 0; i < 30000; ++i) {
    newText += "line <" + std::to_string(i) + "> with some words & marks\n";
    oldText += (i % 7 == 0 ? "line <" + std::to_string(i) + "> with other words & marks"
                           : "line <" + std::to_string(i) + "> with some words & marks") +
               "\n";
  }
  std::ofstream(In("new.txt"), std::ios::binary) << newText;
  std::ofstream(In("old.txt"), std::ios::binary) << oldText;
  // The headers' stamps ("MM/DD/YY HH:MM") blanked.
  auto withoutStamps = [](std::string text) {
    // Each 'd' matches any digit, the other characters only themselves. A match is overwritten
    // with as many '#', so the text keeps its length and later offsets still hold.
    const std::string_view form = "dd/dd/dd dd:dd";
    for (std::size_t at = 0; at + form.size() <= text.size(); ++at) {
      std::size_t k = 0;
      while (k < form.size() &&
             (form[k] == 'd' ? std::isdigit(static_cast<unsigned char>(text[at + k])) != 0
                             : text[at + k] == form[k]))
        ++k;
      if (k == form.size()) text.replace(at, form.size(), form.size(), '#');
    }
    return text;
  };
  for (const char* options : {"Long", "Sbsl"}) {
    SCOPED_TRACE(options);
    std::string rtf[2], html[2];
    for (int run = 0; run < 2; ++run) {
      // Both runs use the same file names, so a name written into a document cannot make them
      // differ. Each result is read into memory before the next run overwrites it.
      std::vector<std::string> args = {
          "-q",          "-j",       run == 0 ? "1" : "4", In("new.txt"),
          In("old.txt"), "--report", In("report.txt"),     "--rtf",
          In("c.rtf"),   "--html",   In("c.html")};
      if (std::string(options) == "Long") {
        args.insert(args.begin(), {"-l", "Long"});
      } else {
        args.insert(args.begin(), {"-o", "Sbsl", "--old-report", In("right.txt")});
      }
      ASSERT_EQ(Run(args), 1) << err_;
      rtf[run] = withoutStamps(ReadAll(In("c.rtf")));
      html[run] = withoutStamps(ReadAll(In("c.html")));
    }
    // More than 2 MiB, so the equality below is not that of two empty or tiny pages.
    EXPECT_GT(html[0].size(), std::size_t{2} << 20);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both documents, megabytes long, on
    // a failure.
    EXPECT_TRUE(rtf[0] == rtf[1]);
    EXPECT_TRUE(html[0] == html[1]);
  }
}

TEST_F(ColouredFilesTest, SideBySideRunWritesBothLists) {
  ASSERT_EQ(
      Run({"-q", "-o", "Sbsl", Fixture("dirs/new"), Fixture("dirs/old"), "--report", In("left.txt"),
           "--old-report", In("right.txt"), "--rtf", In("s.rtf"), "--html", In("s.html")}),
      1)
      << err_;
  std::vector<std::string> left = SplitLines(ReadAll(In("left.txt")));
  std::vector<std::string> right = SplitLines(ReadAll(In("right.txt")));
  std::vector<std::string> rtf = RtfParagraphs(In("s.rtf"));
  // Two headings, one per list. With 10 left lines, the headings are paragraphs 0 and 11 and the
  // right list starts at 12, its numbers beginning again at 1.
  ASSERT_EQ(rtf.size(), left.size() + right.size() + 2);
  EXPECT_EQ(rtf[0].rfind("Ref# (New-Src + Inserts)- ", 0), 0u);
  EXPECT_EQ(rtf[left.size() + 1].rfind("Ref# (New-Src + Deletes)- ", 0), 0u);
  for (std::size_t i = 0; i < left.size(); ++i) EXPECT_EQ(rtf[i + 1], Numbered(i, left[i]));
  for (std::size_t i = 0; i < right.size(); ++i)
    EXPECT_EQ(rtf[left.size() + 2 + i], Numbered(i, right[i]));

  bool parsed = false;
  std::vector<std::string> cells = HtmlCells(In("s.html"), &parsed);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(cells.size(), left.size() + right.size());
  std::string html = ReadAll(In("s.html"));
  EXPECT_NE(html.find("<a href=\"#summary\">"), std::string::npos);
}

TEST_F(ColouredFilesTest, AnUnwritableFileEndsWithStatus8AndTheSystemsText) {
  for (const char* option : {"--rtf", "--html"}) {
    SCOPED_TRACE(option);
    // A missing parent directory makes the open fail even for root, whom permission bits would not
    // stop.
    std::string target = In("no/such/dir/coloured");
    EXPECT_EQ(Run({"-q", Fixture("files/new/b.txt"), Fixture("files/old/b.txt"), "--report",
                   In("report.txt"), option, target}),
              8);
    EXPECT_EQ(err_, "trelmox-cli: cannot write " + std::string(option) + " \"" + target +
                        "\": No such file or directory\n");
  }
}

TEST_F(ColouredFilesTest, AColouredFileNamingAnInputIsRefused) {
  // Works on a copy, so that a run that wrongly went ahead would not overwrite the fixture.
  std::string input = In("b.txt");
  fs::copy_file(Fixture("files/new/b.txt"), input);
  EXPECT_EQ(
      Run({"-q", input, Fixture("files/old/b.txt"), "--report", In("report.txt"), "--rtf", input}),
      2);
  // The status alone is not enough: the refusal has to come before the file is opened for writing,
  // which would already have emptied it.
  EXPECT_EQ(ReadAll(input), ReadAll(Fixture("files/new/b.txt")));
}

// Drops everything from an escape character through the next 'm', so it suits only sequences that
// end in one: "\x1b[94mI" becomes "I".
std::string WithoutSgr(const std::string& text) {
  std::string plain;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\x1b') {
      plain.push_back(text[at]);
      continue;
    }
    at = text.find('m', at);
    // Has to leave the loop here: the loop's increment would wrap npos to 0 and start the text
    // again.
    if (at == std::string::npos) break;
  }
  return plain;
}

// Fills up to the listing's 80 text columns. A text longer than 80 would wrap the unsigned count
// and make the string constructor throw.
std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The fixture's paired lines differ in a digit, a digit and a word, and in everything (no
// marks): bread 2.40 / 2.20, cheese 5.80 per kilo / 5.60 per pound, tea 3.00 / coffee 4.50.
TEST_F(ColouredFilesTest, ColouredListingAndDiffMarkTheFixturesChangedCharacters) {
  const std::vector<std::string> inputs = {Fixture("marks/new/prices.txt"),
                                           Fixture("marks/old/prices.txt")};
  std::vector<std::string> args = {"-q", "--color=always"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const std::string coloured = StandardOutput(args, {}, false);
  std::vector<std::string> plainArgs = {"-q"};
  plainArgs.insert(plainArgs.end(), inputs.begin(), inputs.end());
  EXPECT_EQ(WithoutSgr(coloured), StandardOutput(plainArgs, {}, false));
  std::vector<std::string> lines = SplitLines(coloured);
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[3], "    " + Padded("Price list") + " 00001              00001   1    ");
  // "bread 2.40" has 10 visible characters, hence 70 spaces: the sequences take no columns. Code 7
  // turns inverse on and 27 turns only that off, so the blue lasts until the final reset.
  EXPECT_EQ(lines[4], "\x1b[94mI - bread 2.\x1b[7m4\x1b[27m0" + std::string(70, ' ') +
                          " 00002 INSERT(NEW)          1    \x1b[m");
  EXPECT_EQ(lines[5], "\x1b[91mD - bread 2.\x1b[7m2\x1b[27m0" + std::string(70, ' ') +
                          "       DELETED(OLD) 00002   1    \x1b[m");
  EXPECT_EQ(lines[7], "\x1b[94mI - cheese 5.\x1b[7m8\x1b[27m0 per \x1b[7mkilo\x1b[27m" +
                          std::string(60, ' ') + " 00004 INSERT(NEW)          2    \x1b[m");
  EXPECT_EQ(lines[8], "\x1b[91mD - cheese 5.\x1b[7m6\x1b[27m0 per \x1b[7mpound\x1b[27m" +
                          std::string(59, ' ') + "       DELETED(OLD) 00004   2    \x1b[m");
  // An inserted line paired with one that has nothing in common gets its colour but no inverse
  // part.
  EXPECT_EQ(lines[9], "\x1b[94mI - " + Padded("tea 3.00") + " 00005 INSERT\x1b[m");

  args.insert(args.begin() + 1, {"--format", "unified"});
  lines = SplitLines(StandardOutput(args, {}, false));
  ASSERT_EQ(lines.size(), 11u);
  // The old file comes first in the diff though it is given second on the command line. What
  // follows the tab is not compared.
  EXPECT_EQ(lines[0].rfind("\x1b[1m--- " + inputs[1] + "\t", 0), 0u);
  EXPECT_EQ(lines[1].rfind("\x1b[1m+++ " + inputs[0] + "\t", 0), 0u);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 2, lines.end()),
      (std::vector<std::string>{
          "\x1b[36m@@ -1,5 +1,5 @@\x1b[m", " Price list",
          "\x1b[31m-bread 2.\x1b[7m2\x1b[27m0\x1b[m", "\x1b[32m+bread 2.\x1b[7m4\x1b[27m0\x1b[m",
          " milk 1.10", "\x1b[31m-cheese 5.\x1b[7m6\x1b[27m0 per \x1b[7mpound\x1b[27m\x1b[m",
          "\x1b[31m-coffee 4.50\x1b[m",
          "\x1b[32m+cheese 5.\x1b[7m8\x1b[27m0 per \x1b[7mkilo\x1b[27m\x1b[m",
          "\x1b[32m+tea 3.00\x1b[m"}));

  // No --color here: the page carries its marks without it.
  ASSERT_EQ(Run({"-q", inputs[0], inputs[1], "--report", In("r.txt"), "--html", In("r.html")}), 1);
  const std::string html = ReadAll(In("r.html"));
  EXPECT_NE(html.find("<td class=\"blue\">I - bread 2.<mark>4</mark>0 "), std::string::npos);
  EXPECT_NE(html.find("<td class=\"red\">D - cheese 5.<mark>6</mark>0 per <mark>pound</mark> "),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"blue\">I - tea 3.00 "), std::string::npos);
}

TEST_F(ColouredFilesTest, ColourGoesWhereColorNoColorAndTermAskForIt) {
  const std::string newFile = Fixture("marks/new/prices.txt");
  const std::string oldFile = Fixture("marks/old/prices.txt");
  struct Case {
    const char* what;
    std::vector<std::string> options, environment;
    bool onTerminal, coloured;
  };
  // An empty NO_COLOR counts as not set, and an explicit always or never overrides both TERM and
  // the kind of output.
  const std::vector<Case> cases = {
      {"a terminal", {}, {"TERM=xterm"}, true, true},
      {"NO_COLOR set", {}, {"TERM=xterm", "NO_COLOR=1"}, true, false},
      {"NO_COLOR empty", {}, {"TERM=xterm", "NO_COLOR="}, true, true},
      {"a dumb terminal", {}, {"TERM=dumb"}, true, false},
      {"no TERM", {}, {}, true, false},
      {"never", {"--color=never"}, {"TERM=xterm"}, true, false},
      {"a file", {}, {"TERM=xterm"}, false, false},
      {"a file with auto", {"--color=auto"}, {"TERM=xterm"}, false, false},
      {"a file with always", {"--color=always"}, {"TERM=dumb"}, false, true},
      {"--color alone", {"--color"}, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-q", newFile, oldFile});
    const std::string out = StandardOutput(args, c.environment, c.onTerminal);
    // Makes sure the listing arrived, since an empty output would pass as uncoloured.
    ASSERT_NE(out.find("bread 2."), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b') != std::string::npos, c.coloured) << out;
  }
  // A report file on a terminal's command line stays plain under auto, and so does the JSON.
  StandardOutput({"-q", "--report", In("r.txt"), "--json", In("r.json"), newFile, oldFile},
                 {"TERM=xterm"}, true);
  EXPECT_EQ(ReadAll(In("r.txt")).find('\x1b'), std::string::npos);
  EXPECT_EQ(ReadAll(In("r.json")).find('\x1b'), std::string::npos);
  // Shows that the JSON was really written, as an empty file would hold no escape character
  // either.
  EXPECT_NE(ReadAll(In("r.json")).find("\"pairs\""), std::string::npos);
}

}  // namespace
}  // namespace trelmox
