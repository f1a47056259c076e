// trelmox-cli --rtf and --html end to end: the files hold the run's report, read back by pandoc
// and by a strict HTML5 parser, and a file that cannot be written ends the run with status 8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Output(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  if (pipe != nullptr) ::pclose(pipe);
  return output;
}

class ColouredFilesTest : public ::testing::Test {
 protected:
  ColouredFilesTest() {
    char pattern[] = "/tmp/trelmox-cli-coloured-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  ~ColouredFilesTest() override { fs::remove_all(dir_); }

  int Run(const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int err = ::open((dir_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      ExecCli(args);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    err_ = ReadAll(dir_ / "stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string In(const char* name) const { return (dir_ / name).string(); }
  static std::string Fixture(const char* name) {
    return std::string(TRELMOX_FIXTURE_DIR) + "/cli/" + name;
  }

  // pandoc reads each fixed-pitch paragraph as a code block: indented by 4, an empty line
  // between.
  static std::vector<std::string> RtfParagraphs(const std::string& path) {
    std::vector<std::string> paragraphs;
    for (const std::string& line : SplitLines(Output("pandoc -f rtf -t plain '" + path + "'")))
      if (!line.empty()) paragraphs.push_back(line.substr(4));
    return paragraphs;
  }
  // The listing cells of the page, "ROW COLUMN COLOUR TEXT", as the parser reads them.
  static std::vector<std::string> HtmlCells(const std::string& path, bool* parsed) {
    std::vector<std::string> cells;
    std::string output = Output(
        "/usr/bin/python3 '" TRELMOX_SOURCE_DIR "/tests/report/html_rows.py' '" + path + "'");
    *parsed = output.rfind("parse error", 0) != 0 && !output.empty();
    for (const std::string& line : SplitLines(output)) {
      std::istringstream fields(line);
      std::string kind, row, column, colour, hex, text;
      fields >> kind >> row >> column >> colour >> hex;
      if (kind != "cell") continue;
      for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
        text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      cells.push_back(row + " " + column + " " + colour + " " + text);
    }
    return cells;
  }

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
  ASSERT_FALSE(report.empty());

  std::vector<std::string> rtf = RtfParagraphs(In("r.rtf"));
  ASSERT_EQ(rtf.size(), report.size() + 1);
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
    std::string colour = report[i].rfind("I - ", 0) == 0   ? "#0000ff"
                         : report[i].rfind("D - ", 0) == 0 ? "#ff0000"
                                                           : "";
    std::string expected = std::to_string(i) + " 0 ";
    if (colour.empty()) {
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
  ASSERT_GT(report.size(), 20000u);
  bool parsed = false;
  const std::vector<std::string> cells = HtmlCells(In("r.html"), &parsed);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(cells.size(), report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    const std::size_t text = cells[i].find(' ', cells[i].find(' ', cells[i].find(' ') + 1) + 1);
    ASSERT_EQ(cells[i].substr(text + 1), report[i]) << i;
  }
  EXPECT_EQ(ReadAll(In("r.html")).find("<nav>"), std::string::npos);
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
    std::string target = In("no/such/dir/coloured");
    EXPECT_EQ(Run({"-q", Fixture("files/new/b.txt"), Fixture("files/old/b.txt"), "--report",
                   In("report.txt"), option, target}),
              8);
    EXPECT_EQ(err_, "trelmox-cli: cannot write the report file \"" + target +
                        "\": No such file or directory\n");
  }
}

TEST_F(ColouredFilesTest, AColouredFileNamingAnInputIsRefused) {
  std::string input = In("b.txt");
  fs::copy_file(Fixture("files/new/b.txt"), input);
  EXPECT_EQ(
      Run({"-q", input, Fixture("files/old/b.txt"), "--report", In("report.txt"), "--rtf", input}),
      2);
  EXPECT_EQ(ReadAll(input), ReadAll(Fixture("files/new/b.txt")));
}

}  // namespace
}  // namespace trelmox
