// Whole reports of trelmox-cli, line for line: small input pairs whose reports were worked out
// by hand from the rules of the listing, the pair header and the totals, not from the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/cli_exec.h"
#include "tests/read_all.h"

namespace trelmox {
namespace {

namespace fs = std::filesystem;

// Every input gets this last-write time: 2020-01-02 03:04:05 UTC, shown as kStamp with TZ=UTC
// and LC_ALL=C.
constexpr std::time_t kFixtureTime = 1577934245;
// This text and kFixtureTime are two forms of one instant and have to change together: 1577923200
// is the midnight that begins 2020-01-02 UTC, and the 11045 seconds left over are 3 * 3600 + 4 *
// 60 + 5. Stamped puts this text into the file headers, and the midnight test subtracts the same
// 11045 seconds to reach the start of the day.
const std::string kStamp = "01/02/20 03:04:05";

// Four characters for the flag and eighty for the text make the ruler 84 wide, the width to which
// Row pads, so whatever a test appends starts in column 85, level with the references below it.
// The digits count text columns, not listing columns: the 1 stands in listing column 14. Tests
// append either the titles of the reference columns or, under Fscl, the rest of a scale of 128.
const std::string kRuler =
    "ID  ----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8";

// A listing line: the flag and text field padded to column 84, then the reference columns.
std::string Row(std::string head, const std::string& references) {
  // The call cuts as well as pads and it counts bytes, so a head has to be at most 84 bytes of
  // one-byte characters for the references to start in column 85. "    alpha" is 9 bytes and gets
  // 75 blanks. The UTF-8 test pads by display columns itself, because a two-byte letter would make
  // the padding here one blank short.
  head.resize(84, ' ');
  return head + references;
}

// A header or totals file line: the name, two blanks and the last-write stamp.
std::string Stamped(const std::string& head) { return head + "  " + kStamp; }

// Puts a line end after each line, the last one too, so an expected report must end in a line end
// to compare equal. An empty list gives an empty text. An element " " stands for a line holding
// one blank, which is not the same as an empty line. The window test also uses this to build its
// input files.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Result of one run of the program: the exit status and the bytes it wrote to standard output. The
// status starts at -1, which is no exit status a process can return, so an Outcome that was never
// filled can't pass for a run that ended with 0, 1 or 2.
struct Outcome {
  int status = -1;
  std::string out;
};

// Gives each test a directory tree of its own and the means to run the program in it. Write fills
// work_, Run and RunOnce start the program there as a child process, and ExpectReport compares the
// result with expected lines. What the harness itself produces (stdout.txt, listing.txt, run.json)
// goes to root_, beside work_ and not inside it, so it can't turn up as an entry of a compared
// directory.
class ReportExactnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal. After the call the array holds the name of the new
    // directory.
    char pattern[] = "/tmp/trelmox-exact-XXXXXX";
    // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body. No test
    // therefore writes its files with root_ and work_ still empty.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    work_ = root_ / "work";
    fs::create_directories(work_);
  }
  // remove_all deletes a symbolic link itself and doesn't follow it. This matters for the
  // recursive test, whose tree holds a link from one input directory into the other.
  void TearDown() override { fs::remove_all(root_); }

  // Creates or replaces one input file under the work directory; the name may hold directories.
  // Writing to a name again replaces the earlier text, so a test can reuse names. Passing another
  // time sets only this file apart, while files left at the default share one stamp, which is what
  // lets the Aeqf tests get equal-stamped pairs merely by writing equal lengths.
  void Write(const std::string& name, const std::string& bytes, std::time_t when = kFixtureTime) {
    fs::path path = work_ / name;
    fs::create_directories(path.parent_path());
    // Binary mode keeps CR, LF and control characters as given. The stream is a temporary that is
    // closed at the end of this statement, which has to happen before the time is set: bytes
    // flushed later would move the last-write time to the present and break the stamps in the
    // headers.
    std::ofstream(path, std::ios::binary) << bytes;
    // The first entry is the access time, the second the last-write time that the reports show.
    // The nanoseconds are zero on purpose in both, so two files written with the same second have
    // exactly equal times.
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  // Runs the program in the work directory with TZ=UTC and LC_ALL=C; standard output is kept.
  // A run whose report goes to standard output runs a second time with --json, which must
  // leave the report as it was and give the report's own numbers.
  Outcome Run(const std::vector<std::string>& args) {
    // The first run is the one whose result the caller gets. The second run below only serves to
    // compare against it, so a failure there is reported as a failed expectation and doesn't
    // change the returned Outcome.
    Outcome outcome = RunOnce(args, root_ / "stdout.txt");
    // With --report the listing goes to a file the caller named, so there is no report on standard
    // output to compare or to hand to the JSON script. Such a run happens once, and the test reads
    // the report files itself.
    for (const std::string& arg : args)
      if (arg == "--report") return outcome;
    std::vector<std::string> withJson = args;
    const fs::path json = root_ / "run.json";
    // A test may call Run several times, and below the mere existence of this file tells a
    // completed run from a refused one. A file left by an earlier call would make a refused run
    // look as if it had written data.
    fs::remove(json);
    // The option goes in front of the caller's arguments, which leaves their order as it was and
    // keeps the two input names at the end.
    withJson.insert(withJson.begin(), {"--json", json.string()});
    const fs::path listing = root_ / "listing.txt";
    // The second run writes to a file of its own. That file is also given to the script below, so
    // the data and the report it is held against come from the same run.
    Outcome again = RunOnce(withJson, listing);
    EXPECT_EQ(again.status, outcome.status);
    EXPECT_EQ(again.out, outcome.out);
    // Refused runs write no data.
    if (!fs::exists(json)) {
      // Without data the only accepted status is 2, the one for refused arguments. A run that
      // ended with 0 or 1 but wrote no data fails here, although its report may be right.
      EXPECT_EQ(outcome.status, 2);
      return outcome;
    }
    // The script gets the schema, the data, the listing and the exit status in that order. All
    // paths built from root_ are absolute, since the command runs in the directory of the test
    // process and not in work_.
    const std::string check = std::string("python3 ") + TRELMOX_SOURCE_DIR +
                              "/tests/cli/json_check.py " + TRELMOX_SOURCE_DIR +
                              "/docs/json-report.schema.json " + json.string() + " " +
                              listing.string() + " " + std::to_string(outcome.status);
    // The result is 0 only if the shell started the script and the script itself ended with 0, so
    // a machine without python3 fails here too. The command is printed on failure to show which
    // step went wrong.
    EXPECT_EQ(std::system(check.c_str()), 0) << check;
    return outcome;
  }

  // Starts the program once in a child process and waits for it. The directory and the redirected
  // streams are changed in the child only, so the test process keeps its own and may call this any
  // number of times.
  Outcome RunOnce(const std::vector<std::string>& args, const fs::path& outPath) {
    pid_t pid = ::fork();
    if (pid == 0) {
      // The names in the arguments are relative and appear in the report just as they were passed,
      // so the program has to start in the work directory. On failure the child leaves through
      // _exit, which doesn't run the exit handlers or flush the stream buffers it inherited from
      // the test process. Status 126 differs from the statuses the tests expect.
      if (::chdir(work_.c_str()) != 0) ::_exit(126);
      // outPath is absolute, so the change of directory above doesn't affect it. O_TRUNC clears
      // what an earlier run in the same test left, or a shorter report would be followed by the
      // tail of a longer one.
      int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(out, 1);
      ::dup2(null, 2);
      // This call must not return in the child. If it did, the child would go on below as a second
      // copy of the test and wait for a process with the number 0.
      ExecCli(args);
    }
    Outcome outcome;
    // Waiting comes before reading: only when the child has ended is its output file complete.
    outcome.status = WaitExitStatus(pid);
    outcome.out = ReadAll(outPath);
    return outcome;
  }

  // Compares a whole report byte for byte, so blanks at the end of a line count and must be
  // written into the expected lines. As it goes through Run, each report checked here is also
  // produced a second time with --json and held against the data. Status and text are separate
  // expectations, so one failing doesn't hide the other.
  void ExpectReport(const std::vector<std::string>& args, const std::vector<std::string>& report,
                    int status) {
    Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, status);
    EXPECT_EQ(outcome.out, Join(report));
  }

  // root_ is the temporary directory made by SetUp and removed by TearDown; work_ is its
  // subdirectory "work", which holds the inputs and is the program's current directory. An
  // argument such as "../main.txt" therefore names a file directly in root_.
  fs::path root_, work_;
};

// Reformatted pair (inner blanks moved) with its old line under Lorl, then an insert facing a
// delete, which the totals count as one paired change.
TEST_F(ReportExactnessTest, ChngListsReformatsWithOldLineAndPairsInsertWithDelete) {
  Write("a/n.txt", "alpha\nbe ta\ngamma\ndelta\n");
  Write("a/o.txt", "alpha\nbet a\ngamma\nepsilon\n");
  ExpectReport({"-o", "Lorl", "a/n.txt", "a/o.txt"},
               {Stamped("New File = a/n.txt"),
                Stamped("Old File = a/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("    alpha", " 00001              00001   1    "),
                Row("RN- be ta", " 00002 REFORM(NEW)  00002   1    "),
                Row("RO- bet a", " 00002 REFORM(OLD)  00002"),
                Row("    gamma", " 00003              00003   1    "),
                Row("I - delta", " 00004 INSERT(NEW)          1    "),
                Row("D - epsilon", "       DELETED(OLD) 00004   1    "),
                " ",
                Stamped("New File(2) = a/n.txt"),
                Stamped("Old File(2) = a/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      2 Number Of Line Matches          2 Total Changes (Paired+NonPaired Chg) ",
                "      1 Reformatted Lines               2 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      1 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      4 New File Lines Processed ",
                "      4 Old File Lines Processed ",
                "LISTING-TYPE = Chng  OPTIONS = Lorl  LONGEST-LINE = (5/7)",
                "INFORM: The processed files have differences."},
               1);
}

// A 40-line pair whose only change is line 20: six lines of context on each side, the leading
// 13 and the trailing 14 unchanged lines replaced by one line each that counts them.
TEST_F(ReportExactnessTest, ChngKeepsSixContextLinesAndCountsTheLinesLeftOut) {
  std::string newText, oldText;
  for (int i = 1; i <= 40; ++i) {
    std::string line = (i < 10 ? "line 0" : "line ") + std::to_string(i) + "\n";
    oldText += line;
    newText += i == 20 ? "li ne 20\n" : line;
  }
  Write("c/n.txt", newText);
  Write("c/o.txt", oldText);
  ExpectReport({"c/n.txt", "c/o.txt"},
               {Stamped("New File = c/n.txt"),
                Stamped("Old File = c/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                "   ************* 13 New File Lines Not Shown *****************************",
                Row("    line 14", " 00014              00014"),
                Row("    line 15", " 00015              00015"),
                Row("    line 16", " 00016              00016"),
                Row("    line 17", " 00017              00017"),
                Row("    line 18", " 00018              00018"),
                Row("    line 19", " 00019              00019"),
                Row("RN- li ne 20", " 00020 REFORM(NEW)  00020   1    "),
                Row("    line 21", " 00021              00021   20   "),
                Row("    line 22", " 00022              00022"),
                Row("    line 23", " 00023              00023"),
                Row("    line 24", " 00024              00024"),
                Row("    line 25", " 00025              00025"),
                Row("    line 26", " 00026              00026"),
                "   ************* 14 New File Lines Not Shown *****************************",
                " ",
                Stamped("New File(2) = c/n.txt"),
                Stamped("Old File(2) = c/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "     39 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
                "      1 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
                "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "     40 New File Lines Processed ",
                "     40 Old File Lines Processed ",
                "LISTING-TYPE = Chng  OPTIONS = None  LONGEST-LINE = (8/7)",
                "INFORM: The processed files have differences."},
               1);
}

// One block holding a match, a reformat and two inserts facing two deletes: the reformat is
// listed first, then inserts and deletes alternate; the closing match gets a block of its own.
TEST_F(ReportExactnessTest, DeltaBlockLineThenReformatsThenAlternatingInsertsAndDeletes) {
  Write("rf/n2.txt", "a\nb c\nx1\nx2\nf\n");
  Write("rf/o2.txt", "a\nbc\ny1\ny2\nf\n");
  ExpectReport({"-l", "Delta", "rf/n2.txt", "rf/o2.txt"},
               {Stamped("New File = rf/n2.txt"),
                Stamped("Old File = rf/o2.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                "   MATCH = 1     INS = 2     DEL = 2     RFM = 1    ",
                Row("RN- b c", " 00002 REFORM(NEW)  00002   1    "),
                Row("I - x1", " 00003 INSERT(NEW)          2    "),
                Row("D - y1", "       DELETED(OLD) 00003   2    "),
                Row("I - x2", " 00004 INSERT"),
                Row("D - y2", "       DELETED      00004"),
                "   MATCH = 1                                        ",
                " ",
                Stamped("New File(2) = rf/n2.txt"),
                Stamped("Old File(2) = rf/o2.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      2 Number Of Line Matches          3 Total Changes (Paired+NonPaired Chg) ",
                "      1 Reformatted Lines               3 Paired Changes (Refm+Paired Ins/Del)",
                "      2 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      2 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      5 New File Lines Processed ",
                "      5 Old File Lines Processed ",
                "LISTING-TYPE = Delta  OPTIONS = None  LONGEST-LINE = (3/2)",
                "INFORM: The processed files have differences."},
               1);
}

// The first window (7999 lines) holds no difference: its matches are carried into the first
// block line of the next window.
TEST_F(ReportExactnessTest, DeltaCarriesMatchesOfAnUnchangedWindowIntoTheNextBlockLine) {
  std::string newText, oldText;
  for (int i = 1; i <= 8005; ++i) {
    char line[16];
    // The letter, five digits and the line end are 7 characters, 8 with the closing zero, which
    // fits the 16. Without its line end a line has 6 characters, the longest-line figure on both
    // sides.
    std::snprintf(line, sizeof line, "L%05d\n", i);
    newText += i == 8003 ? std::string("chg\n") : std::string(line);
    oldText += i == 8003 ? std::string("old\n") : std::string(line);
  }
  Write("y/n.txt", newText);
  Write("y/o.txt", oldText);
  ExpectReport({"-l", "Delta", "y/n.txt", "y/o.txt"},
               {Stamped("New File = y/n.txt"),
                Stamped("Old File = y/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                "   MATCH = 8002  INS = 1     DEL = 1                ",
                Row("I - chg", " 08003 INSERT(NEW)          1    "),
                Row("D - old", "       DELETED(OLD) 08003   1    "),
                "   MATCH = 2                                        ",
                " ",
                Stamped("New File(2) = y/n.txt"),
                Stamped("Old File(2) = y/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "   8004 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      1 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "   8005 New File Lines Processed ",
                "   8005 Old File Lines Processed ",
                "LISTING-TYPE = Delta  OPTIONS = None  LONGEST-LINE = (6/6)",
                "INFORM: The processed files have differences."},
               1);
}

// Dcpp: a trailing comment (part-Dp line, still matched), a block comment over two lines and an
// empty line (Dp lines, listed with their text), and the Dp counts on the processed-lines lines.
TEST_F(ReportExactnessTest, LongListsDpLinesInPlaceAndCountsThemApart) {
  Write("d/n.txt", "int a; // note\n/* block\n   more */\nint b;\n\nint c;\n");
  Write("d/o.txt", "int a;\nint b;\nint c;\n");
  ExpectReport({"-l", "Long", "--dp", "Dcpp", "d/n.txt", "d/o.txt"},
               {Stamped("New File = d/n.txt"),
                Stamped("Old File = d/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("    int a; // note", " 00001              00001   3    "),
                Row("    /* block", " 00002 DPLINE(NEW) "),
                Row("       more */", " 00003 DPLINE(NEW) "),
                Row("    int b;", " 00004              00002"),
                Row("", " 00005 DPLINE(NEW) "),
                Row("    int c;", " 00006              00003"),
                " ",
                Stamped("New File(2) = d/n.txt"),
                Stamped("Old File(2) = d/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      3 Number Of Line Matches          0 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
                "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      3 New File Lines Processed        3 New Dp/Cmt + 1 Part New Dp/Comments",
                "      3 Old File Lines Processed        0 Old Dp/Cmt + 0 Part Old Dp/Comments",
                "LISTING-TYPE = Long  OPTIONS = Dcpp  LONGEST-LINE = (14/6)",
                "INFORM: The processed files compare as filtered equivalent files. "},
               0);
}

// Ddlc: a brace comment over three lines, a brace with a dollar sign (no comment) and a comment
// opened in column 2 (a Dp line). The part-Dp line that closes the comment keeps its blanked
// text in the listing pass, so it no longer equals its partner and is listed as reformatted.
TEST_F(ReportExactnessTest, PartDpLineIsJudgedOnItsBlankedText) {
  Write("s/n.txt", "a := 1; { note }\n{ start\n  middle\nend } b := 2;\n{$R+}\nx{c}\n");
  Write("s/o.txt", "a := 1;\nb := 2;\n{$R+}\n");
  ExpectReport({"-l", "Long", "--dp", "Ddlc", "s/n.txt", "s/o.txt"},
               {Stamped("New File = s/n.txt"),
                Stamped("Old File = s/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("    a := 1; { note }", " 00001              00001   1    "),
                Row("    { start", " 00002 DPLINE(NEW) "),
                Row("      middle", " 00003 DPLINE(NEW) "),
                Row("RN- end } b := 2;", " 00004 REFORM(NEW)  00002   1    "),
                Row("    {$R+}", " 00005              00003   1    "),
                Row("    x{c}", " 00006 DPLINE(NEW) "),
                " ",
                Stamped("New File(2) = s/n.txt"),
                Stamped("Old File(2) = s/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      2 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
                "      1 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
                "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      3 New File Lines Processed        3 New Dp/Cmt + 2 Part New Dp/Comments",
                "      3 Old File Lines Processed        0 Old Dp/Cmt + 0 Part Old Dp/Comments",
                "LISTING-TYPE = Long  OPTIONS = Ddlc  LONGEST-LINE = (16/7)",
                "INFORM: The processed files have differences."},
               1);
}

// Character 26 ends the text (Ieof off) or stays in the line as a control character shown as
// the Subc character (Ieof on); either way the totals warn.
TEST_F(ReportExactnessTest, EofCharacterEndsTheTextOrIsKeptUnderIeof) {
  // The literal is split after \x1a because a hexadecimal escape takes in all hex digits that
  // follow it, and d, e and f are such digits. Joined into one literal, the escape would no longer
  // denote character 26.
  Write("f/n.txt",
        "abc\x1a"
        "def\nmore\n");
  Write("f/o.txt", "abc\n");
  Write("f/o2.txt", "abc\nmore\n");
  // Read up to character 26, the new file is the single line "abc" and equals the old one, so
  // status 0 is expected and neither the first header nor a listing is written. The report begins
  // with the headers marked (2) that introduce the totals, and the line "more" behind the
  // character is not counted.
  ExpectReport({"f/n.txt", "f/o.txt"},
               {Stamped("New File(2) = f/n.txt"), Stamped("Old File(2) = f/o.txt"), " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      1 Number Of Line Matches          0 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
                "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      1 New File Lines Processed ", "      1 Old File Lines Processed ",
                "LISTING-TYPE = Chng  OPTIONS = None  LONGEST-LINE = (3/3)",
                "WARN: New file EOF char(26) prematurely terminated text input.",
                "INFORM: The processed files compare as equivalent files. "},
               0);
  // With Ieof the first line is "abc", the control character and "def", 7 characters, which no
  // longer equals "abc" and is listed as an insert facing a delete. The "#" belongs to the listing
  // only. The line "more" behind it is now read and matches.
  ExpectReport({"-o", "Ieof,Subc", "--subc", "#", "f/n.txt", "f/o2.txt"},
               {Stamped("New File = f/n.txt"),
                Stamped("Old File = f/o2.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("I - abc#def", " 00001 INSERT(NEW)          1    "),
                Row("D - abc", "       DELETED(OLD) 00001   1    "),
                Row("    more", " 00002              00002   1    "),
                " ",
                Stamped("New File(2) = f/n.txt"),
                Stamped("Old File(2) = f/o2.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      1 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      1 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      2 New File Lines Processed ",
                "      2 Old File Lines Processed ",
                "LISTING-TYPE = Chng  OPTIONS = Ieof Subc  LONGEST-LINE = (7/4)",
                "WARN: \"Ieof\" opt allowed premature new file EOF char(26) to be ignored.",
                "INFORM: The processed files have differences."},
               1);
}

// Fscl with a 200-character line: the ruler runs on to column 128, lines carry the first 128
// text characters unpadded and no reference columns.
TEST_F(ReportExactnessTest, FsclWidensTheRulerAndDropsTheReferenceColumns) {
  // The Y is the 200th character and must not show: the listed line ends after 128 characters, all
  // of them X. The ruler grows by 48 characters, from 80 text columns to 128. The figure (200/5)
  // shows that the cut concerns the listing and not the measured length.
  Write("i/n.txt", "short\n" + std::string(199, 'X') + "Y\ntail\n");
  Write("i/o.txt", "short\ntail\n");
  ExpectReport({"-o", "Fscl", "i/n.txt", "i/o.txt"},
               {Stamped("New File = i/n.txt"), Stamped("Old File = i/o.txt"),
                kRuler + "----+----9----+----10---+----11---+----12---+---", "    short",
                "I - " + std::string(128, 'X'), "    tail", " ", Stamped("New File(2) = i/n.txt"),
                Stamped("Old File(2) = i/o.txt"), " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      2 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions        1 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      3 New File Lines Processed ", "      2 Old File Lines Processed ",
                "LISTING-TYPE = Chng  OPTIONS = Fscl  LONGEST-LINE = (200/5)",
                "INFORM: The processed files have differences."},
               1);
}

// CR alone ends a line; LF followed by CR gives an empty line; the last line has no line end.
TEST_F(ReportExactnessTest, CarriageReturnsAloneEndLines) {
  // The new file splits into "one", "two", an empty line and "three": the LF ends "two", and the
  // CR right behind it ends a line of its own. The old file uses CR LF as one line end and has two
  // lines. Since "three" matches with and without a line end, the line end is no part of the
  // compared text. The inserted empty line is listed as its flag followed by padding.
  Write("h/n.txt", "one\rtwo\n\rthree");
  Write("h/o.txt", "one\r\nthree\r\n");
  ExpectReport({"h/n.txt", "h/o.txt"},
               {Stamped("New File = h/n.txt"),
                Stamped("Old File = h/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("    one", " 00001              00001   1    "),
                Row("I - two", " 00002 INSERT(NEW)          2    "),
                Row("I -", " 00003 INSERT"),
                Row("    three", " 00004              00002   1    "),
                " ",
                Stamped("New File(2) = h/n.txt"),
                Stamped("Old File(2) = h/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      2 Number Of Line Matches          2 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
                "      2 New File Line Insertions        2 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      4 New File Lines Processed ",
                "      2 Old File Lines Processed ",
                "LISTING-TYPE = Chng  OPTIONS = None  LONGEST-LINE = (5/5)",
                "INFORM: The processed files have differences."},
               1);
}

// A time of exactly midnight is left out of the stamp.
TEST_F(ReportExactnessTest, MidnightStampShowsTheDateAlone) {
  Write("e/n.txt", "hello\n", kFixtureTime - (3 * 3600 + 4 * 60 + 5));
  Write("e/o.txt", "");
  ExpectReport({"e/n.txt", "e/o.txt"},
               {"New File = e/n.txt  01/02/20", Stamped("Old File = e/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("I - hello", " 00001 INSERT(NEW)          1    "), " ",
                "New File(2) = e/n.txt  01/02/20", Stamped("Old File(2) = e/o.txt"), " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      0 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions        1 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      1 New File Lines Processed ", "      0 Old File Lines Processed ",
                "LISTING-TYPE = Chng  OPTIONS = None  LONGEST-LINE = (5/0)",
                "INFORM: The processed files have differences."},
               1);
}

// Fmvl: the block that the ordered matching could not take is listed as moved on both sides,
// each line naming its partner.
TEST_F(ReportExactnessTest, MovedLinesNameTheirPartners) {
  // The four lines a1 to a4 keep their order in both files and are matched, which leaves m1 and m2
  // behind them in the new file and before them in the old. Each moved line is listed on both
  // sides with the same pair of numbers, 5 with 1 and 6 with 2. They still count as 2 inserts and
  // 2 deletes, non-paired because matches lie between them, and the moved lines are counted in a
  // line of their own.
  Write("p/n.txt", "a1\na2\na3\na4\nm1\nm2\n");
  Write("p/o.txt", "m1\nm2\na1\na2\na3\na4\n");
  ExpectReport({"-o", "Fmvl", "p/n.txt", "p/o.txt"},
               {Stamped("New File = p/n.txt"),
                Stamped("Old File = p/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("DM- m1", " 00005 MOVE(O TO N) 00001"),
                Row("DM- m2", " 00006 MOVE(O TO N) 00002"),
                Row("    a1", " 00001              00003   4    "),
                Row("    a2", " 00002              00004"),
                Row("    a3", " 00003              00005"),
                Row("    a4", " 00004              00006"),
                Row("IM- m1", " 00005 MOVE(N TO O) 00001"),
                Row("IM- m2", " 00006 MOVE(N TO O) 00002"),
                " ",
                Stamped("New File(2) = p/n.txt"),
                Stamped("Old File(2) = p/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      4 Number Of Line Matches          4 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
                "      2 New File Line Insertions        2 Non-Paired Inserts (Ins Paired-Chg)",
                "      2 Old File Line Deletions         2 Non-Paired Deletes (Del Paired-Chg)",
                "      6 New File Lines Processed ",
                "      6 Old File Lines Processed ",
                "      2 Number of Moved lines detected",
                "LISTING-TYPE = Chng  OPTIONS = Fmvl  LONGEST-LINE = (2/2)",
                "INFORM: The processed files have differences."},
               1);
}

// Sbsl with Lorl: inserted lines in the main list face blank rows in the old-side list, the
// reformatted old line takes the row of its new line, the deleted line stands in the old-side
// list only; headers and totals go to both.
TEST_F(ReportExactnessTest, SideBySideListsStayLevel) {
  Write("v/n.txt", "a\ni1\ni2\ni3\nb\nbe ta\n");
  Write("v/o.txt", "a\nb\nbet a\nold\n");
  // The two report names lead from the work directory up to root_, where the files are read below.
  // As --report is given, Run starts the program just once and makes no JSON comparison.
  Outcome outcome = Run({"-l", "Long", "-o", "Sbsl,Lorl", "-q", "--report", "../main.txt",
                         "--old-report", "../old.txt", "v/n.txt", "v/o.txt"});
  EXPECT_EQ(outcome.status, 1);
  // Both lists must have the same number of rows above the totals. Here there are seven: the last
  // one is blank because it faces the deleted line "old" of the other list, and the second blank
  // line is the usual one before the totals. The changes are 1 reformat, 3 inserts and 1 delete, 5
  // in all with 1 paired, since the inserts and the delete stand in different places.
  EXPECT_EQ(ReadAll(root_ / "main.txt"),
            Join({Stamped("New File = v/n.txt"),
                  Stamped("Old File = v/o.txt"),
                  kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                  Row("    a", " 00001              00001   1    "),
                  Row("I - i1", " 00002 INSERT(NEW)          3    "),
                  Row("I - i2", " 00003 INSERT"),
                  Row("I - i3", " 00004 INSERT"),
                  Row("    b", " 00005              00002   1    "),
                  Row("RN- be ta", " 00006 REFORM(NEW)  00003   1    "),
                  " ",
                  " ",
                  Stamped("New File(2) = v/n.txt"),
                  Stamped("Old File(2) = v/o.txt"),
                  " ",
                  "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                  "      2 Number Of Line Matches          5 Total Changes (Paired+NonPaired Chg) ",
                  "      1 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
                  "      3 New File Line Insertions        3 Non-Paired Inserts (Ins Paired-Chg)",
                  "      1 Old File Line Deletions         1 Non-Paired Deletes (Del Paired-Chg)",
                  "      6 New File Lines Processed ",
                  "      4 Old File Lines Processed ",
                  "LISTING-TYPE = Long  OPTIONS = Sbsl Lorl  LONGEST-LINE = (5/5)",
                  "INFORM: The processed files have differences."}));
  // Three blank rows face i1 to i3, so "b" stands in row five of both lists and the reformatted
  // line in row six. The totals repeat those of the main list. The reference numbers of a matched
  // line are also the same in both, new number first.
  EXPECT_EQ(ReadAll(root_ / "old.txt"),
            Join({Stamped("New File = v/n.txt"),
                  Stamped("Old File = v/o.txt"),
                  kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                  Row("    a", " 00001              00001   1    "),
                  " ",
                  " ",
                  " ",
                  Row("    b", " 00005              00002   1    "),
                  Row("RO- bet a", " 00006 REFORM(OLD)  00003"),
                  Row("D - old", "       DELETED(OLD) 00004   1    "),
                  " ",
                  Stamped("New File(2) = v/n.txt"),
                  Stamped("Old File(2) = v/o.txt"),
                  " ",
                  "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                  "      2 Number Of Line Matches          5 Total Changes (Paired+NonPaired Chg) ",
                  "      1 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
                  "      3 New File Line Insertions        3 Non-Paired Inserts (Ins Paired-Chg)",
                  "      1 Old File Line Deletions         1 Non-Paired Deletes (Del Paired-Chg)",
                  "      6 New File Lines Processed ",
                  "      4 Old File Lines Processed ",
                  "LISTING-TYPE = Long  OPTIONS = Sbsl Lorl  LONGEST-LINE = (5/5)",
                  "INFORM: The processed files have differences."}));
}

// Equal stamps under Aeqf: the old file is never read; Long lists the new file as matched with
// the run length on its first line.
TEST_F(ReportExactnessTest, EqualStampedPairIsListedFromTheNewFileAlone) {
  // The texts differ in each line but have the same length, 2 + 3 + 2 = 7 bytes, and Write gives
  // them the same time. That is all Aeqf looks at, so the pair passes with status 0. The second
  // longest-line figure stays 0 because no old line was measured, while the old line count repeats
  // the 3 of the new side.
  Write("l/n.txt", "a\nbb\nc\n");
  Write("l/o.txt", "x\nyy\nz\n");
  ExpectReport({"-l", "Long", "-o", "Aeqf", "l/n.txt", "l/o.txt"},
               {Stamped("New File = l/n.txt"),
                Stamped("Old File = l/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                " ",
                Row("    a", " 00001              00001   3    "),
                Row("    bb", " 00002              00002"),
                Row("    c", " 00003              00003"),
                " ",
                Stamped("New File(2) = l/n.txt"),
                Stamped("Old File(2) = l/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      3 Number Of Line Matches          0 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
                "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      3 New File Lines Processed ",
                "      3 Old File Lines Processed ",
                "LISTING-TYPE = Long  OPTIONS = Aeqf  LONGEST-LINE = (2/0)",
                "AEqF option & equal \"Time-Date-Length\" suppressed \"Old File\" comparison.",
                "INFORM: The processed files compare as equivalent files. "},
               0);
}

// Type 2 with Noss and Inpn: changed pairs contribute their listing and one empty line, the
// identical pair nothing; the summary lists the files without partner in two columns.
// A tree of three levels under -r: pairs and unpaired entries go by their paths relative to the
// input directories, a directory of one side only is one unpaired entry, and a link to a
// directory is not followed.
TEST_F(ReportExactnessTest, RecursiveRunNamesFilesByTheirRelativePaths) {
  // Three files exist under the same relative path on both sides and become the pairs, one for
  // each level of the tree. Their contents are equal, so the run ends with 0 although entries
  // without a partner exist: those don't count as changes.
  for (const char* name : {"a.txt", "d1/b.txt", "d1/d2/c.txt"}) {
    Write(std::string("r/n/") + name, "x\n");
    Write(std::string("r/o/") + name, "x\n");
  }
  Write("r/n/only-n.txt", "n\n");
  Write("r/o/only-o.txt", "o\n");
  Write("r/o/d1/o2.txt", "o\n");
  Write("r/n/d1/d2/n3.txt", "n\n");
  // Empty directories present on one side only. Each counts as one entry in the directory totals:
  // the new side has 3 paired files plus only-n.txt, n3.txt, nd and n2dir, which makes 7, and the
  // old side has 3 plus only-o.txt, o2.txt and od3, which makes 6.
  fs::create_directories(work_ / "r/n/nd");
  fs::create_directories(work_ / "r/n/d1/n2dir");
  fs::create_directories(work_ / "r/o/d1/d2/od3");
  // The link's target is read from the directory that holds the link, so it leads from r/o to
  // r/n/d1. If the program followed it, the files below would appear as further entries under
  // link/, and the total of 6 on the old side would be exceeded.
  fs::create_directory_symlink("../n/d1", work_ / "r/o/link");
  // The six zeros at the end of each table row: inserts, deletes, reformats, total changes and the
  // two Dp counts.
  const std::string row = "       0       0        0       0       0       0";
  // The two columns of the unpaired list are sorted separately, so names in one row have nothing
  // to do with each other. The new column has 4 names and the old one 3, and the last row
  // therefore ends after the padding without a colon.
  ExpectReport({"-r", "-l", "Ovsum", "-o", "Inpn", "r/n", "r/o"},
               {"New Dir = r/n ",
                "Old Dir = r/o ",
                "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
                " ",
                "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del "
                "Num-Refm Tot-Chg N-DpLns O-DpLns",
                "   a.txt              a.txt                  1        1       1" + row,
                "   d1/b.txt           d1/b.txt               1        1       1" + row,
                "   d1/d2/c.txt        d1/d2/c.txt            1        1       1" + row,
                "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len "
                "Equal(Old File Not Checked).",
                " ",
                "      3 Total New/Old Paired Text Files Processed.",
                "      0 Total New/Old Paired Binary Files Processed.",
                "      0 Total New/Old Paired Files Processed had Changes.",
                "      3 Total New/Old Paired Files Processed had No Changes.",
                "      7 Total Files in New Directory.",
                "      6 Total Files in Old Directory.",
                "      6 Total New + Old Files Processed.",
                "      4 Total UnPaired New Files Not Processed.",
                "      3 Total UnPaired Old Files Not Processed.",
                " ",
                "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
                "      3 Number Of Line Matches         0 Total Changes (Paired+NonPaired Chg)",
                "      0 Total Reformatted Lines        0 Paired Changes (Refm+Paired Ins/Del)",
                "      0 New File Line Insertions       0 Non-Paired Inserts (Extra Ins in Seq.)",
                "      0 Old File Line Deletions        0 Non-Paired Deletes (Extra Del in Seq.)",
                "      3 New File Lines Processed ",
                "      3 Old File Lines Processed ",
                " ",
                " LIST OF UNPAIRED NEW AND OLD FILES NOT PROCESSED ",
                " New File Name (4)                    Old File Name (3)",
                " d1/d2/n3.txt                             : d1/d2/od3",
                " d1/n2dir                                 : d1/o2.txt",
                " nd                                       : only-o.txt",
                " only-n.txt                              ",
                "LISTING TYPE = Ovsum  OPTIONS = Inpn",
                "INFORM: The processed files compare as equivalent files. "},
               0);
  // Without -r the subdirectories take no part.
  Outcome flat = Run({"-l", "Ovsum", "-o", "Inpn", "r/n", "r/o"});
  // The names of files below d1 would have to contain "d1/", so its absence from the whole report
  // shows that neither a pair nor an unpaired entry was taken from there.
  EXPECT_EQ(flat.out.find("d1/"), std::string::npos);
  // Asking for recursion on a pair of single files is refused with status 2. Run expects the same
  // status itself when no data file appears.
  EXPECT_EQ(Run({"-r", "-t", "1", "r/n/a.txt", "r/o/a.txt"}).status, 2);
}

// Pairs a, b and c are compared: a is equal, b shares one line of two, and c shares none. The
// unpaired files hold equal text under different names, which shows that pairing goes by name.
// Under Noss a changed pair has no totals of its own, so its headers marked (2) are absent, and
// the group's figures are the sums: 1 + 1 matches, 1 + 1 inserts and 1 + 1 deletes.
TEST_F(ReportExactnessTest, LikeNamedRunWithNossListsTheUnpairedFiles) {
  Write("t2/n/a.txt", "same\n");
  Write("t2/o/a.txt", "same\n");
  Write("t2/n/b.txt", "1\n2\n");
  Write("t2/o/b.txt", "1\n3\n");
  Write("t2/n/c.txt", "p\n");
  Write("t2/o/c.txt", "q\n");
  Write("t2/n/u1.txt", "u\n");
  Write("t2/o/u2.txt", "u\n");
  Write("t2/o/u3.txt", "u\n");
  // The directories hold 4 and 5 files, and 3 pairs give the 6 processed ones. In the unpaired
  // list the first row has a name in both columns. The row for u3.txt, which has no new name
  // beside it, has a layout of its own with blanks before and after the name, and that is why it
  // is put together from counted blanks.
  ExpectReport({"-o", "Noss,Inpn", "t2/n", "t2/o"},
               {Stamped("New File = t2/n/b.txt"),
                Stamped("Old File = t2/o/b.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("    1", " 00001              00001   1    "),
                Row("I - 2", " 00002 INSERT(NEW)          1    "),
                Row("D - 3", "       DELETED(OLD) 00002   1    "),
                " ",
                " ",
                Stamped("New File = t2/n/c.txt"),
                Stamped("Old File = t2/o/c.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("I - p", " 00001 INSERT(NEW)          1    "),
                Row("D - q", "       DELETED(OLD) 00001   1    "),
                " ",
                "  ",
                "New Dir = t2/n ",
                "Old Dir = t2/o ",
                "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
                " ",
                "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del "
                "Num-Refm Tot-Chg N-DpLns O-DpLns",
                "   a.txt              a.txt                  1        1       1       0       0   "
                "     0       0       0       0",
                "*  b.txt              b.txt                  2        2       1       1       1   "
                "     0       1       0       0",
                "*  c.txt              c.txt                  1        1       0       1       1   "
                "     0       1       0       0",
                "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len "
                "Equal(Old File Not Checked).",
                " ",
                "      3 Total New/Old Paired Text Files Processed.",
                "      0 Total New/Old Paired Binary Files Processed.",
                "      2 Total New/Old Paired Files Processed had Changes.",
                "      1 Total New/Old Paired Files Processed had No Changes.",
                "      4 Total Files in New Directory.",
                "      5 Total Files in Old Directory.",
                "      6 Total New + Old Files Processed.",
                "      1 Total UnPaired New Files Not Processed.",
                "      2 Total UnPaired Old Files Not Processed.",
                " ",
                "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
                "      2 Number Of Line Matches         2 Total Changes (Paired+NonPaired Chg)",
                "      0 Total Reformatted Lines        2 Paired Changes (Refm+Paired Ins/Del)",
                "      2 New File Line Insertions       0 Non-Paired Inserts (Extra Ins in Seq.)",
                "      2 Old File Line Deletions        0 Non-Paired Deletes (Extra Del in Seq.)",
                "      4 New File Lines Processed ",
                "      4 Old File Lines Processed ",
                " ",
                " LIST OF UNPAIRED NEW AND OLD FILES NOT PROCESSED ",
                " New File Name (1)                    Old File Name (2)",
                " u1.txt                                   : u2.txt",
                std::string(41, ' ') + "  :       u3.txt" + std::string(34, ' '),
                "LISTING TYPE = Chng  OPTIONS = Inpn Noss",
                "INFORM: The processed files have differences."},
               1);
}

// A binary pair, an equal-stamped text pair and a changed text pair: the binary sizes and the
// equal-stamp mark in the table, the binary lines of the totals.
TEST_F(ReportExactnessTest, SummaryShowsBinaryAndEqualStampedPairs) {
  // These nine control characters at the start put the pair among the binary ones. They are kept
  // in a string of their own so that the text is appended at run time; written directly behind
  // \x0b in one literal, the letter d would be read as a further digit of the escape.
  const std::string controls = "\x01\x02\x03\x04\x05\x06\x07\x08\x0b";
  Write("t3/n/bin.dat", controls + "data-new-side");
  Write("t3/o/bin.dat", controls + "old");
  // Equal length and equal time, so Aeqf accepts this pair without a comparison. The text pair
  // below has the same time as well but 4 bytes against 2, so it is compared.
  Write("t3/n/eq.txt", "e1\ne2\n");
  Write("t3/o/eq.txt", "e1\ne2\n");
  Write("t3/n/txt.txt", "k\nl\n");
  Write("t3/o/txt.txt", "k\n");
  // The binary row shows sizes in bytes where text rows show lines: 9 + 13 = 22 and 9 + 3 = 12.
  // The equal-stamped pair adds its 2 lines to the matches and to the lines of both sides, which
  // makes 1 + 2 = 3 matches, 2 + 2 = 4 new and 1 + 2 = 3 old lines. Changed are the binary pair
  // and txt.txt, hence 2 of 3.
  ExpectReport({"-o", "Aeqf", "t3/n", "t3/o"},
               {Stamped("New File = t3/n/txt.txt"),
                Stamped("Old File = t3/o/txt.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("    k", " 00001              00001   1    "),
                Row("I - l", " 00002 INSERT(NEW)          1    "),
                " ",
                Stamped("New File(2) = t3/n/txt.txt"),
                Stamped("Old File(2) = t3/o/txt.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      1 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions        1 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      2 New File Lines Processed ",
                "      1 Old File Lines Processed ",
                "      0 New Bin File Size Processed       0 Old Bin File Size Processed",
                "LISTING-TYPE = Chng  LONGEST-LINE = (1/1)",
                "  ",
                "New Dir = t3/n ",
                "Old Dir = t3/o ",
                "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
                " ",
                "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del "
                "Num-Refm Tot-Chg N-DpLns O-DpLns",
                "*  bin.dat            bin.dat               22       12   *Bin*",
                "   eq.txt             eq.txt                 2   *T/D=* ",
                "*  txt.txt            txt.txt                2        1       1       1       0   "
                "     0       1       0       0",
                "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len "
                "Equal(Old File Not Checked).",
                " ",
                "      2 Total New/Old Paired Text Files Processed.",
                "      1 Total New/Old Paired Binary Files Processed.",
                "      2 Total New/Old Paired Files Processed had Changes.",
                "      1 Total New/Old Paired Files Processed had No Changes.",
                "      3 Total Files in New Directory.",
                "      3 Total Files in Old Directory.",
                "      6 Total New + Old Files Processed.",
                "      0 Total UnPaired New Files Not Processed.",
                "      0 Total UnPaired Old Files Not Processed.",
                "      1 Total New/Old Paired Files Processed as Equal-Time-Date-Len Equivalent.",
                " ",
                "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
                "      3 Number Of Line Matches         1 Total Changes (Paired+NonPaired Chg)",
                "      0 Total Reformatted Lines        0 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions       1 Non-Paired Inserts (Extra Ins in Seq.)",
                "      0 Old File Line Deletions        0 Non-Paired Deletes (Extra Del in Seq.)",
                "      4 New File Lines Processed ",
                "      3 Old File Lines Processed ",
                "     22 New Bin Size Processed        12 Old Bin File Size Processed",
                "LISTING TYPE = Chng  OPTIONS = Aeqf",
                "INFORM: The processed files have differences."},
               1);
}

// A binary pair of equal stamps under Aeqf is accepted unread, as a text pair is: its row shows
// the stamp mark, and the run's data calls it an equal-stamps pair, not one compared whole.
TEST_F(ReportExactnessTest, EqualStampedBinaryPairIsAcceptedUnread) {
  // The size in the expected row is these nine characters plus the four of "same", 13. Equal
  // length and time are what Aeqf needs to accept the pair.
  const std::string controls = "\x01\x02\x03\x04\x05\x06\x07\x08\x0b";
  Write("sb/n/s.dat", controls + "same");
  Write("sb/o/s.dat", controls + "same");
  Outcome run = Run({"-o", "Aeqf", "sb/n", "sb/o"});
  EXPECT_EQ(run.status, 0);
  // The search text begins and ends with a line end, so the row has to match in full from its
  // first blank to the binary mark. A row with further columns behind the mark would not be found.
  EXPECT_NE(run.out.find("\n   s.dat              s.dat                 13   *T/D=*   *Bin*\n"),
            std::string::npos)
      << run.out;
}

// Txfo: a binary pair that is not the run's last is left out before the report step, so it is
// counted as omitted but not as a binary pair and gets no row; the table is written although
// every processed pair changed.
TEST_F(ReportExactnessTest, TxfoBinaryPairBeforeTheLastIsOnlyCountedAsOmitted) {
  // The binary pair sorts before b.txt, which makes it a pair that isn't the last. Its contents
  // differ, yet it adds nothing to the changed pairs or to the line totals, and the table has no
  // row for it.
  const std::string controls = "\x01\x02\x03\x04\x05\x06\x07\x08\x0b";
  Write("tc/n/a.bin", controls + "data-new-side");
  Write("tc/o/a.bin", controls + "old");
  Write("tc/n/b.txt", "1\n");
  Write("tc/o/b.txt", "2\n");
  // The counts tell the omitted pair apart: it is left out of the processed files (1 pair, 2
  // files) but the directories still hold 2 files each. The line for text pairs says 2, because
  // the omitted pair isn't counted as a binary one. The usual line for binary pairs is replaced by
  // the one that names Txfo.
  ExpectReport({"-o", "Txfo", "tc/n", "tc/o"},
               {Stamped("New File = tc/n/b.txt"),
                Stamped("Old File = tc/o/b.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("I - 1", " 00001 INSERT(NEW)          1    "),
                Row("D - 2", "       DELETED(OLD) 00001   1    "),
                " ",
                Stamped("New File(2) = tc/n/b.txt"),
                Stamped("Old File(2) = tc/o/b.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      0 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      1 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      1 New File Lines Processed ",
                "      1 Old File Lines Processed ",
                "LISTING-TYPE = Chng  LONGEST-LINE = (1/1)",
                "  ",
                "New Dir = tc/n ",
                "Old Dir = tc/o ",
                "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
                " ",
                "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del "
                "Num-Refm Tot-Chg N-DpLns O-DpLns",
                "*  b.txt              b.txt                  1        1       0       1       1   "
                "     0       1       0       0",
                "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len "
                "Equal(Old File Not Checked).",
                " ",
                "      2 Total New/Old Paired Text Files Processed.",
                "      1 Total Paired New/Old Binary Files Not Processed due to Txfo option.",
                "      1 Total New/Old Paired Files Processed had Changes.",
                "      0 Total New/Old Paired Files Processed had No Changes.",
                "      2 Total Files in New Directory.",
                "      2 Total Files in Old Directory.",
                "      2 Total New + Old Files Processed.",
                "      0 Total UnPaired New Files Not Processed.",
                "      0 Total UnPaired Old Files Not Processed.",
                " ",
                "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
                "      0 Number Of Line Matches         1 Total Changes (Paired+NonPaired Chg)",
                "      0 Total Reformatted Lines        1 Paired Changes (Refm+Paired Ins/Del)",
                "      1 New File Line Insertions       0 Non-Paired Inserts (Extra Ins in Seq.)",
                "      1 Old File Line Deletions        0 Non-Paired Deletes (Extra Del in Seq.)",
                "      1 New File Lines Processed ",
                "      1 Old File Lines Processed ",
                "LISTING TYPE = Chng  OPTIONS = Txfo",
                "INFORM: The processed files have differences."},
               1);
}

// Two windows: the first (7999 lines) is cut after its last matched run and the rest read again
// with the second; the context rule carries on across the boundary, so the lines left out
// between the two inserts are counted as one stretch.
TEST_F(ReportExactnessTest, ChngContextCarriesOverAWindowBoundary) {
  // The old file is 8998 numbered lines and the new file has two more, so it is longer than one
  // window of 7999 lines and the second insert lies in the second window.
  std::vector<std::string> oldLines, newLines;
  for (int i = 1; i <= 8998; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "w%04d", i);
    oldLines.push_back(line);
  }
  newLines = oldLines;
  newLines.insert(newLines.begin() + 99, "INS1");
  newLines.insert(newLines.begin() + 8499, "INS2");
  Write("mw/n.txt", Join(newLines));
  Write("mw/o.txt", Join(oldLines));
  ExpectReport({"mw/n.txt", "mw/o.txt"},
               {Stamped("New File = mw/n.txt"),
                Stamped("Old File = mw/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                "   ************* 93 New File Lines Not Shown *****************************",
                Row("    w0094", " 00094              00094"),
                Row("    w0095", " 00095              00095"),
                Row("    w0096", " 00096              00096"),
                Row("    w0097", " 00097              00097"),
                Row("    w0098", " 00098              00098"),
                Row("    w0099", " 00099              00099"),
                Row("I - INS1", " 00100 INSERT(NEW)          1    "),
                Row("    w0100", " 00101              00100   7899 "),
                Row("    w0101", " 00102              00101"),
                Row("    w0102", " 00103              00102"),
                Row("    w0103", " 00104              00103"),
                Row("    w0104", " 00105              00104"),
                Row("    w0105", " 00106              00105"),
                "   ************* 8387 New File Lines Not Shown *****************************",
                Row("    w8493", " 08494              08493"),
                Row("    w8494", " 08495              08494"),
                Row("    w8495", " 08496              08495"),
                Row("    w8496", " 08497              08496"),
                Row("    w8497", " 08498              08497"),
                Row("    w8498", " 08499              08498"),
                Row("I - INS2", " 08500 INSERT(NEW)          1    "),
                Row("    w8499", " 08501              08499   500  "),
                Row("    w8500", " 08502              08500"),
                Row("    w8501", " 08503              08501"),
                Row("    w8502", " 08504              08502"),
                Row("    w8503", " 08505              08503"),
                Row("    w8504", " 08506              08504"),
                "   ************* 494 New File Lines Not Shown *****************************",
                " ",
                Stamped("New File(2) = mw/n.txt"),
                Stamped("Old File(2) = mw/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "   8998 Number Of Line Matches          2 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
                "      2 New File Line Insertions        2 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "   9000 New File Lines Processed ",
                "   8998 Old File Lines Processed ",
                "LISTING-TYPE = Chng  OPTIONS = None  LONGEST-LINE = (5/5)",
                "INFORM: The processed files have differences."},
               1);
}

// Ddl2: "//" and "{" act inside a quoted string too; a comment left open when the line ends
// inside a string is not blanked. Two part-Dp lines around a Dp line form one reformatted run.
TEST_F(ReportExactnessTest, Ddl2CommentsInsideStringsAndAReformatRunOverADpLine) {
  Write("d2/n.txt", "s := 'http://x';\nt := 'a{b}c';\n(* open\nstill *) u;\nit's {x\nv;\n");
  Write("d2/o.txt", "s := 'http:\nt := 'ac';\nu;\nit's {x\nv;\n");
  ExpectReport({"-l", "Long", "--dp", "Ddl2", "d2/n.txt", "d2/o.txt"},
               {Stamped("New File = d2/n.txt"),
                Stamped("Old File = d2/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("    s := 'http://x';", " 00001              00001   1    "),
                Row("RN- t := 'a{b}c';", " 00002 REFORM(NEW)  00002   2    "),
                Row("    (* open", " 00003 DPLINE(NEW) "),
                Row("RN- still *) u;", " 00004 REFORM       00003"),
                Row("    it's {x", " 00005              00004   2    "),
                Row("    v;", " 00006              00005"),
                " ",
                Stamped("New File(2) = d2/n.txt"),
                Stamped("Old File(2) = d2/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      3 Number Of Line Matches          2 Total Changes (Paired+NonPaired Chg) ",
                "      2 Reformatted Lines               2 Paired Changes (Refm+Paired Ins/Del)",
                "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      5 New File Lines Processed        1 New Dp/Cmt + 3 Part New Dp/Comments",
                "      5 Old File Lines Processed        0 Old Dp/Cmt + 0 Part Old Dp/Comments",
                "LISTING-TYPE = Long  OPTIONS = Ddl2  LONGEST-LINE = (16/11)",
                "INFORM: The processed files have differences."},
               1);
}

// Xtab: the listing pass reads TABs as they stand, so a line with a TAB and its partner with a
// blank in its place differ there and are listed as reformatted. (A width of 1 makes the TAB one
// blank wherever it stands.)
TEST_F(ReportExactnessTest, XtabTabAgainstBlankIsReformatted) {
  // The pass that matches lines takes the TAB as a blank, so "a<TAB>b" finds "a b" as its partner;
  // otherwise the two would be listed as an insert facing a delete. The second line X has no
  // partner and makes sure that an ordinary insert follows the reformat.
  Write("xt/n2.txt", "a\tb\nX\n");
  Write("xt/o2.txt", "a b\n");
  ExpectReport(
      {"-l", "Long", "-o", "Xtab", "--xtab", "1", "xt/n2.txt", "xt/o2.txt"},
      {
          Stamped("New File = xt/n2.txt"),
          Stamped("Old File = xt/o2.txt"),
          kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
          Row("RN- a b", " 00001 REFORM(NEW)  00001   1    "),
          Row("I - X", " 00002 INSERT(NEW)          1    "),
          " ",
          Stamped("New File(2) = xt/n2.txt"),
          Stamped("Old File(2) = xt/o2.txt"),
          " ",
          "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
          "      0 Number Of Line Matches          2 Total Changes (Paired+NonPaired Chg) ",
          "      1 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
          "      1 New File Line Insertions        1 Non-Paired Inserts (Ins Paired-Chg)",
          "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
          "      2 New File Lines Processed ",
          "      1 Old File Lines Processed ",
          "LISTING-TYPE = Long  OPTIONS = Xtab  LONGEST-LINE = (3/3)",
          "INFORM: The processed files have differences.",
      },
      1);
}

// Xtab 4: a TAB at column c of the listing line (columns counted from 1, flag included) stands
// for 4 - (c mod 4) blanks; the reference columns keep their places.
TEST_F(ReportExactnessTest, XtabExpandsToTheNextStopCountedFromColumnOne) {
  // Both cases worked out: in "I - a<TAB>b" the TAB is in column 6 and gives 4 - (6 mod 4) = 2
  // blanks, in "I - <TAB>lead" it is in column 5 and gives 4 - (5 mod 4) = 3. The row is padded
  // after that expansion. The longest-line figure still counts a TAB as one character, so
  // "<TAB>lead" has 5.
  Write("xt/n.txt", "top\na\tb\n\tlead\n");
  Write("xt/o.txt", "top\n");
  ExpectReport(
      {"-o", "Xtab", "--xtab", "4", "xt/n.txt", "xt/o.txt"},
      {
          Stamped("New File = xt/n.txt"),
          Stamped("Old File = xt/o.txt"),
          kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
          Row("    top", " 00001              00001   1    "),
          Row("I - a  b", " 00002 INSERT(NEW)          2    "),
          Row("I -    lead", " 00003 INSERT"),
          " ",
          Stamped("New File(2) = xt/n.txt"),
          Stamped("Old File(2) = xt/o.txt"),
          " ",
          "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
          "      1 Number Of Line Matches          2 Total Changes (Paired+NonPaired Chg) ",
          "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
          "      2 New File Line Insertions        2 Non-Paired Inserts (Ins Paired-Chg)",
          "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
          "      3 New File Lines Processed ",
          "      1 Old File Lines Processed ",
          "LISTING-TYPE = Chng  OPTIONS = Xtab  LONGEST-LINE = (5/3)",
          "INFORM: The processed files have differences.",
      },
      1);
}

// Two pairs whose earlier one never had to list or total anything: no header is written for
// it later, and the first Delta block line of the next pair counts only that pair's matches.
TEST_F(ReportExactnessTest, NothingOfAnEarlierPairLeaksIntoTheNext) {
  // With Dblk the two empty lines on each side are filtered, so this pair has nothing to list and
  // no totals. The binary pair that follows is the one that differs, and it makes the status 1.
  Write("h/n/a.txt", "\n\n");
  Write("h/o/a.txt", "\n\n");
  Write("h/n/b.bin", std::string(12, '\x01') + "new");
  Write("h/o/b.bin", std::string(12, '\x01') + "old");
  Outcome header = Run({"-l", "Long", "--dp", "Dblk", "-o", "Xdpl", "h/n", "h/o"});
  EXPECT_EQ(header.status, 1);
  // The first output line must already belong to the group summary. A header put off for a.txt and
  // written when the second pair came up would stand here instead.
  EXPECT_EQ(header.out.substr(0, header.out.find('\n')), "New Dir = h/n ");

  std::string same;
  // The 9000 equal lines exceed a window of 7999, so matches of a window without a difference are
  // carried along, as in the Delta test above, but here no block line of the same pair ever takes
  // them up.
  for (int i = 0; i < 9000; ++i) same += "line " + std::to_string(i) + "\n";
  Write("d/n/a.txt", same);
  Write("d/o/a.txt", same);
  Write("d/n/b.txt", "x\ny\nz\n");
  Write("d/o/b.txt", "x\nq\nz\n");
  Outcome delta = Run({"-l", "Delta", "d/n", "d/o"});
  EXPECT_EQ(delta.status, 1);
  // MATCH = 1 is the line "x" of b.txt alone; a larger number would contain matches of a.txt. The
  // twelve blanks fill the place of the RFM figure, as the block line keeps its width without it.
  // On failure only the first 2000 characters of the report are printed.
  EXPECT_NE(
      delta.out.find("\n   MATCH = 1     INS = 1     DEL = 1    " + std::string(12, ' ') + "\n"),
      std::string::npos)
      << delta.out.substr(0, 2000);
}

// Under Xtab the listing pass keeps TABs for the display, yet its Dp filter must find what the
// compare pass found, where a TAB was a blank: a comment after a leading TAB, a line holding only
// a TAB.
TEST_F(ReportExactnessTest, XtabLeavesTheDpFiltersAsTheCompareSawThem) {
  Write("t/n.txt", "mov a\n\t; note\nb\n");
  Write("t/o.txt", "mov a\n\t; other\nb\n");
  Outcome dsem = Run({"-l", "Long", "--dp", "Dsem", "-o", "Xtab", "t/n.txt", "t/o.txt"});
  EXPECT_EQ(dsem.status, 0) << dsem.out;
  EXPECT_NE(dsem.out.find("\n" + Row("       ; note", " 00002              00002") + "\n"),
            std::string::npos)
      << dsem.out;
  EXPECT_NE(dsem.out.find("      3 Number Of Line Matches          0 Total Changes"),
            std::string::npos);

  // The middle line holds nothing but a TAB and must count as blank, which makes it a Dp line
  // under Dcob. In the expected row the TAB disappears into the padding, so the text field is
  // blank to its end.
  Write("c/n.txt", "a\n\t\nb\n");
  Write("c/o.txt", "a\n\t\nb\n");
  Outcome dcob = Run({"-l", "Long", "--dp", "Dcob", "-o", "Xtab", "c/n.txt", "c/o.txt"});
  EXPECT_NE(dcob.out.find("\n" + Row("       ", " 00002 DPLINE(NEW) ") + "\n"), std::string::npos)
      << dcob.out;

  // The same files under Aeqf: both have 6 bytes and the same time, so only the new file is read.
  // The filter must work on this path as well and divide its three lines into 2 processed and 1 Dp
  // line.
  Outcome stamps = Run({"-l", "Long", "--dp", "Dblk", "-o", "Aeqf,Xtab", "c/n.txt", "c/o.txt"});
  EXPECT_NE(stamps.out.find("      2 New File Lines Processed        1 New Dp/Cmt + 0 Part New"),
            std::string::npos)
      << stamps.out;
}

// Under Ccol the compare pass filtered the compare columns alone; the listing judges a matched
// part-Dp pair on the same columns, filtered the same way.
TEST_F(ReportExactnessTest, CcolPairsAreJudgedOnTheirFilteredColumns) {
  Write("k/n.txt", "xxab\nzz ; one\nyycd\n");
  Write("k/o.txt", "xxab\nzz ; two\nyycd\n");
  Outcome run = Run({"-l", "Long", "--dp", "Dsem", "-o", "Ccol", "--ccol-new", "3:eol",
                     "--ccol-old", "3:eol", "k/n.txt", "k/o.txt"});
  EXPECT_EQ(run.status, 0) << run.out;
  // The expected row shows the full line, columns 1 and 2 and the comment included: the columns
  // and the filter decide what is compared, not what is listed.
  EXPECT_NE(run.out.find("\n" + Row("    zz ; one", " 00002              00002") + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("RN-"), std::string::npos);
}

// Equal files compared on other columns of each side (4:5 of the new lines, 1:2 of the old) are
// compared, not taken as identical: "de", "12", "de" against "ab", "ab", "xy", "q", "ab" match
// nowhere, and the two new lines shorter than column 4 are Dp lines. Every listing type gives
// the same counts.
TEST_F(ReportExactnessTest, CcolWithOtherColumnsPerSideComparesEqualFiles) {
  // Both sides get the same bytes and the same time, so any shortcut for identical files would
  // report no change. With the columns 4:5 against 1:2 the right result is the opposite, no match
  // at all.
  const std::string text = "ab\nabcdef\nxyz12345\nq\nabcdef\n";
  Write("m/n.txt", text);
  Write("m/o.txt", text);
  const std::vector<std::string> header = {Stamped("New File = m/n.txt"),
                                           Stamped("Old File = m/o.txt"),
                                           kRuler + " N-REF#  CHG-TYPE   O-REF# LEN "};
  const std::vector<std::string> inserted = {Row("I - abcdef", " 00002 INSERT(NEW)          3    "),
                                             Row("I - xyz12345", " 00003 INSERT")};
  const std::vector<std::string> deleted = {Row("D - ab", "       DELETED(OLD) 00001   5    "),
                                            Row("D - abcdef", "       DELETED      00002"),
                                            Row("D - xyz12345", "       DELETED      00003"),
                                            Row("D - q", "       DELETED      00004"),
                                            Row("D - abcdef", "       DELETED      00005")};
  // Chng and Long list the new lines in file order with the two short ones in their places; the
  // Delta list below leaves the Dp lines out and begins with a block line. That line starts with
  // 17 blanks, 3 of margin and 14 in place of the MATCH figure, as nothing matched.
  const std::vector<std::string> ordered = {Row("    ab", " 00001 DPLINE(NEW) "), inserted[0],
                                            inserted[1], Row("    q", " 00004 DPLINE(NEW) "),
                                            Row("I - abcdef", " 00005 INSERT")};
  const std::vector<std::string> delta = {"                 INS = 3     DEL = 5                ",
                                          inserted[0], inserted[1],
                                          Row("I - abcdef", " 00005 INSERT")};
  // One listing type with the parts its listing is made of, in output order; the totals are added
  // in the loop. Ovsum has no parts at all, so its report begins directly with the totals, without
  // even the first header.
  struct Case {
    const char* listType;
    std::vector<std::vector<std::string>> listing;
  } cases[] = {{"Chng", {header, ordered, deleted, {" "}}},
               {"Long", {header, ordered, deleted, {" "}}},
               {"Delta", {header, delta, deleted, {" "}}},
               {"Ovsum", {}}};
  // The four types run on the same files, written once above. The trace names the type, so a
  // failure inside ExpectReport can be told from that of another turn.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listType);
    std::vector<std::string> report;
    for (const auto& part : c.listing) report.insert(report.end(), part.begin(), part.end());
    // A range-for over a braced list needs elements of one type, which is why the plain literals
    // are wrapped in std::string. Of 3 inserts and 5 deletes 3 form pairs and 2 deletes are left,
    // so the total is 3 + 2 = 5. The two new lines shorter than column 4 appear in the warning and
    // are missing from the 3 processed lines.
    for (const std::string& line :
         {Stamped("New File(2) = m/n.txt"), Stamped("Old File(2) = m/o.txt"), std::string(" "),
          std::string("INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION"),
          std::string("      0 Number Of Line Matches          5 Total Changes "
                      "(Paired+NonPaired Chg) "),
          std::string("      0 Reformatted Lines               3 Paired Changes "
                      "(Refm+Paired Ins/Del)"),
          std::string("      3 New File Line Insertions        0 Non-Paired Inserts "
                      "(Ins Paired-Chg)"),
          std::string("      5 Old File Line Deletions         2 Non-Paired Deletes "
                      "(Del Paired-Chg)"),
          std::string("      3 New File Lines Processed "),
          std::string("      5 Old File Lines Processed "),
          "LISTING-TYPE = " + std::string(c.listType) + "  OPTIONS = Ccol  LONGEST-LINE = (8/8)",
          std::string("NEW-COMPARE-COLUMNS (4:5) MAX-NEW-COMP-LEN = 2"),
          std::string("OLD-COMPARE-COLUMNS (1:2) MAX-OLD-COMP-LEN = 2"),
          std::string("WARN: \"CCOL\" start value < some line lengths. New Lines = 2  Old "
                      "Lines = 0 treated as null blank lines."),
          std::string("INFORM: The processed files have differences.")})
      report.push_back(line);
    ExpectReport({"-l", c.listType, "-o", "Ccol", "--ccol-new", "4:5", "--ccol-old", "1:2",
                  "m/n.txt", "m/o.txt"},
                 report, 1);
  }
}

// Ranges written otherwise that take the same characters of every line leave equal files
// equal: a second range after a first one to the end of the line is never taken, a first range
// whose stop lies before its start takes nothing, and two ranges that meet are one. Neither
// pair is changed, so no pair gets its totals; "q" is shorter than column 3 on both sides.
TEST_F(ReportExactnessTest, CcolRangesTakingTheSameColumnsLeaveEqualFilesEqual) {
  // Two equal pairs: a.txt has only lines longer than the columns named below, while b.txt holds
  // one line that ends before column 3 and so has nothing to compare.
  for (const char* side : {"e/n/", "e/o/"}) {
    Write(std::string(side) + "a.txt", "abcdef\nxyzabc\n");
    Write(std::string(side) + "b.txt", "q\n");
  }
  const std::string row = "       0       0        0       0";  // inserts to total changes
  // One report for all cases, which works because the group summary doesn't print the ranges. In
  // the table b.txt has 1 line processed, 0 matches and 1 Dp line per side, so the table counts Dp
  // lines as processed. The totals don't: 2 lines per side are those of a.txt alone. The Dp line
  // also explains why the result is called filtered equivalent.
  const std::vector<std::string> report = {
      "New Dir = e/n ",
      "Old Dir = e/o ",
      "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
      " ",
      "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del "
      "Num-Refm Tot-Chg N-DpLns O-DpLns",
      "   a.txt              a.txt                  2        2       2" + row + "       0       0",
      "   b.txt              b.txt                  1        1       0" + row + "       1       1",
      "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len "
      "Equal(Old File Not Checked).",
      " ",
      "      2 Total New/Old Paired Text Files Processed.",
      "      0 Total New/Old Paired Binary Files Processed.",
      "      0 Total New/Old Paired Files Processed had Changes.",
      "      2 Total New/Old Paired Files Processed had No Changes.",
      "      2 Total Files in New Directory.",
      "      2 Total Files in Old Directory.",
      "      4 Total New + Old Files Processed.",
      "      0 Total UnPaired New Files Not Processed.",
      "      0 Total UnPaired Old Files Not Processed.",
      " ",
      "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
      "      2 Number Of Line Matches         0 Total Changes (Paired+NonPaired Chg)",
      "      0 Total Reformatted Lines        0 Paired Changes (Refm+Paired Ins/Del)",
      "      0 New File Line Insertions       0 Non-Paired Inserts (Extra Ins in Seq.)",
      "      0 Old File Line Deletions        0 Non-Paired Deletes (Extra Del in Seq.)",
      "      2 New File Lines Processed ",
      "      2 Old File Lines Processed ",
      "LISTING TYPE = Chng  OPTIONS = Ccol",
      "INFORM: The processed files compare as filtered equivalent files. "};
  // The first case is the plain range; the others write the same columns in another way on one
  // side. For "abcdef" each of them takes "cdef": with "3:4,5:eol" as "cd" and "ef", with
  // "3:2,3:eol" as nothing and then "cdef".
  const struct {
    const char* newRanges;
    const char* oldRanges;
  } cases[] = {{"3:eol", "3:eol"},
               {"3:eol,6:8", "3:eol"},
               {"3:eol", "3:eol,5:eol"},
               {"3:4,5:eol", "3:eol"},
               {"3:2,3:eol", "3:eol"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.newRanges) + " / " + c.oldRanges);
    ExpectReport({"-t", "2", "-o", "Ccol", "--ccol-new", c.newRanges, "--ccol-old", c.oldRanges,
                  "e/n", "e/o"},
                 report, 0);
  }
}

// Two ranges on lines that end inside them: "12345" ends in the first range and takes "345"
// alone, "1234" takes "34", "xy" is shorter than column 3. The compare texts are "cdehij",
// "cXYhij" and "345" against "cdehij", "cdehiK" and "34", so only line 1 matches.
TEST_F(ReportExactnessTest, CcolTwoRangesOnLinesEndingInsideThem) {
  // Each file has 4 lines, one of them shorter than column 3, so 3 are processed per side and the
  // warning counts 1 each. The longest compare text is 3 + 3 = 6 characters, for a line of 10
  // characters that gives columns 3 to 5 and 8 to 10.
  Write("t/n.txt", "abcdefghij\nxy\nabcXYZghij\n12345\n");
  Write("t/o.txt", "abcdefghij\nxy\nabcdeQghiK\n1234\n");
  ExpectReport({"-l", "Long", "-o", "Ccol", "--ccol-new", "3:5,8:eol", "--ccol-old", "3:5,8:eol",
                "t/n.txt", "t/o.txt"},
               {Stamped("New File = t/n.txt"),
                Stamped("Old File = t/o.txt"),
                kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
                Row("    abcdefghij", " 00001              00001   1    "),
                Row("    xy", " 00002 DPLINE(NEW) "),
                Row("I - abcXYZghij", " 00003 INSERT(NEW)          2    "),
                Row("D - abcdeQghiK", "       DELETED(OLD) 00003   2    "),
                Row("I - 12345", " 00004 INSERT"),
                Row("D - 1234", "       DELETED      00004"),
                " ",
                Stamped("New File(2) = t/n.txt"),
                Stamped("Old File(2) = t/o.txt"),
                " ",
                "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
                "      1 Number Of Line Matches          2 Total Changes (Paired+NonPaired Chg) ",
                "      0 Reformatted Lines               2 Paired Changes (Refm+Paired Ins/Del)",
                "      2 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
                "      2 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
                "      3 New File Lines Processed ",
                "      3 Old File Lines Processed ",
                "LISTING-TYPE = Long  OPTIONS = Ccol  LONGEST-LINE = (10/10)",
                "NEW-COMPARE-COLUMNS (3:5) + (8:eol)  MAX-NEW-COMP-LEN = 6",
                "OLD-COMPARE-COLUMNS (3:5) + (8:eol)  MAX-OLD-COMP-LEN = 6",
                "WARN: \"CCOL\" start value < some line lengths. New Lines = 1  Old Lines = 1 "
                "treated as null blank lines.",
                "INFORM: The processed files have differences."},
               1);
}

// A matched pair is judged on its compare columns as read, over the shorter column text: "ab cd"
// and "abc d" are reformatted, "ab  " and "ab" equal. Icas folds the columns ("ABC" = "abc");
// under Xtab the listing reads the TAB that the compare pass took as a blank, so "a<TAB>b" and
// "a b" become reformatted.
TEST_F(ReportExactnessTest, CcolJudgesMatchedPairsOnTheirColumnsAsRead) {
  Write("j/n.txt", "XXab cd\nQQsame\nZZab  \nZZABC\nZZa\tb\n");
  Write("j/o.txt", "YYabc d\nRRsame\nZZab\nZZabc\nZZa b\n");
  // The same in all cases, so written once. Both rows are there because each case asks for Lorl,
  // which adds the old line below the new one.
  const std::vector<std::string> reformat = {
      Row("RN- XXab cd", " 00001 REFORM(NEW)  00001   1    "),
      Row("RO- YYabc d", " 00001 REFORM(OLD)  00001")};
  const std::vector<std::string> changed = {Row("I - ZZABC", " 00004 INSERT(NEW)          1    "),
                                            Row("D - ZZabc", "       DELETED(OLD) 00004   1    ")};
  // The rows between the header and the totals, the six figures that vary and the option names as
  // the totals print them. Those come in the program's own order, not in that of the argument:
  // "Ccol,Icas,Lorl" is shown as "Icas Lorl Ccol".
  struct Case {
    const char* options;
    std::vector<std::string> listing;
    std::vector<std::string> counts;  // matches, reformats, inserts, deletes, total, paired
    const char* optionsText;
  } cases[] = {
      {"Ccol,Lorl",
       {reformat[0], reformat[1], Row("    QQsame", " 00002              00002   2    "),
        Row("    ZZab", " 00003              00003"), changed[0], changed[1],
        Row("    ZZa b", " 00005              00005   1    ")},
       {"3", "1", "1", "1", "2", "2"},
       "Lorl Ccol"},
      {"Ccol,Icas,Lorl",
       {reformat[0], reformat[1], Row("    QQsame", " 00002              00002   4    "),
        Row("    ZZab", " 00003              00003"), Row("    ZZABC", " 00004              00004"),
        Row("    ZZa b", " 00005              00005")},
       {"4", "1", "0", "0", "1", "1"},
       "Icas Lorl Ccol"},
      {"Ccol,Xtab,Lorl",
       {reformat[0], reformat[1], Row("    QQsame", " 00002              00002   2    "),
        Row("    ZZab", " 00003              00003"), changed[0], changed[1],
        Row("RN- ZZa    b", " 00005 REFORM(NEW)  00005   1    "),
        Row("RO- ZZa b", " 00005 REFORM(OLD)  00005")},
       {"2", "2", "1", "1", "3", "3"},
       "Lorl Xtab Ccol"},
  };
  // Right-aligns a figure in seven columns, the width of the count fields. The figure must not be
  // longer than seven characters, because the difference is unsigned and would wrap to a huge
  // number of blanks.
  auto count = [](const std::string& n) { return std::string(7 - n.size(), ' ') + n; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    std::vector<std::string> report = {Stamped("New File = j/n.txt"), Stamped("Old File = j/o.txt"),
                                       kRuler + " N-REF#  CHG-TYPE   O-REF# LEN "};
    report.insert(report.end(), c.listing.begin(), c.listing.end());
    // The non-paired figures are fixed at 0 because in each case the inserts and deletes are equal
    // in number and face each other. The 5 processed lines are the same everywhere too; a case
    // only changes how they divide into matches, reformats, inserts and deletes.
    const std::vector<std::string> totals = {
        " ",
        Stamped("New File(2) = j/n.txt"),
        Stamped("Old File(2) = j/o.txt"),
        " ",
        "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
        count(c.counts[0]) + " Number Of Line Matches    " + count(c.counts[4]) +
            " Total Changes (Paired+NonPaired Chg) ",
        count(c.counts[1]) + " Reformatted Lines         " + count(c.counts[5]) +
            " Paired Changes (Refm+Paired Ins/Del)",
        count(c.counts[2]) +
            " New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
        count(c.counts[3]) +
            " Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
        "      5 New File Lines Processed ",
        "      5 Old File Lines Processed ",
        "LISTING-TYPE = Long  OPTIONS = " + std::string(c.optionsText) + "  LONGEST-LINE = (7/7)",
        "NEW-COMPARE-COLUMNS (3:eol) MAX-NEW-COMP-LEN = 5",
        "OLD-COMPARE-COLUMNS (3:eol) MAX-OLD-COMP-LEN = 5",
        "INFORM: The processed files have differences."};
    report.insert(report.end(), totals.begin(), totals.end());
    ExpectReport({"-l", "Long", "-o", c.options, "--ccol-new", "3:eol", "--ccol-old", "3:eol",
                  "j/n.txt", "j/o.txt"},
                 report, 1);
  }
}

// Ranges that the column texts of the totals show as written: a first range to the end of the
// line with a second one (never taken; its first stop is written as 0), and a stop before its
// start, which takes nothing, so every line long enough matches every other.
TEST_F(ReportExactnessTest, CcolOddRangesAsTheyAreShownAndTaken) {
  Write("q/n.txt", "abcdefghij\nabcd\nabXdefghij\n");
  Write("q/o.txt", "abcdefghij\nabcd\nabcdefgYij\n");
  // Here whole totals are kept per case and not just figures, since the cases differ in the column
  // texts, the warning and the closing line as well as in the counts.
  struct Case {
    const char* ranges;
    std::vector<std::string> listing;
    std::vector<std::string> totals;
    int status;
  } cases[] = {
      {"3:eol,6:8",
       {Row("    abcdefghij", " 00001              00001   2    "),
        Row("    abcd", " 00002              00002"),
        Row("I - abXdefghij", " 00003 INSERT(NEW)          1    "),
        Row("D - abcdefgYij", "       DELETED(OLD) 00003   1    ")},
       {"      2 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
        "      0 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
        "      1 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
        "      1 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
        "      3 New File Lines Processed ", "      3 Old File Lines Processed ",
        "LISTING-TYPE = Long  OPTIONS = Ccol  LONGEST-LINE = (10/10)",
        "NEW-COMPARE-COLUMNS (3:0) + (6:8)  MAX-NEW-COMP-LEN = 8",
        "OLD-COMPARE-COLUMNS (3:0) + (6:8)  MAX-OLD-COMP-LEN = 8",
        "INFORM: The processed files have differences."},
       1},
      {"5:3",
       {Row("    abcdefghij", " 00001              00001   2    "),
        Row("    abcd", " 00002 DPLINE(NEW) "), Row("    abXdefghij", " 00003              00003")},
       {"      2 Number Of Line Matches          0 Total Changes (Paired+NonPaired Chg) ",
        "      0 Reformatted Lines               0 Paired Changes (Refm+Paired Ins/Del)",
        "      0 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
        "      0 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
        "      2 New File Lines Processed ", "      2 Old File Lines Processed ",
        "LISTING-TYPE = Long  OPTIONS = Ccol  LONGEST-LINE = (10/10)",
        "NEW-COMPARE-COLUMNS (5:3) MAX-NEW-COMP-LEN = 0",
        "OLD-COMPARE-COLUMNS (5:3) MAX-OLD-COMP-LEN = 0",
        "WARN: \"CCOL\" start value < some line lengths. New Lines = 1  Old Lines = 1 treated "
        "as null blank lines.",
        "INFORM: The processed files compare as filtered equivalent files. "},
       0},
  };
  // With "3:eol,6:8" a line of 10 characters gives 10 - 2 = 8 compared ones, which shows that the
  // first range ran to the end. With "5:3" the longest compare text is 0; "abcd" ends before
  // column 5 and becomes a Dp line, and the two other lines match as empty texts in one run of 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ranges);
    std::vector<std::string> report = {Stamped("New File = q/n.txt"), Stamped("Old File = q/o.txt"),
                                       kRuler + " N-REF#  CHG-TYPE   O-REF# LEN "};
    report.insert(report.end(), c.listing.begin(), c.listing.end());
    for (const std::string& line :
         {std::string(" "), Stamped("New File(2) = q/n.txt"), Stamped("Old File(2) = q/o.txt"),
          std::string(" "),
          std::string("INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION")})
      report.push_back(line);
    report.insert(report.end(), c.totals.begin(), c.totals.end());
    // The same range text goes to both sides, so the cases are about how a range is taken and
    // printed, not about columns that differ between the files.
    ExpectReport({"-l", "Long", "-o", "Ccol", "--ccol-new", c.ranges, "--ccol-old", c.ranges,
                  "q/n.txt", "q/o.txt"},
                 report, c.status);
  }
}

// A directory run under Ccol: each pair shows its own longest compare text, and only the pair
// with lines shorter than column 3 ("ab") warns of them; the equal pair gets no totals.
TEST_F(ReportExactnessTest, CcolDirectoryRunKeepsEachPairsColumnFigures) {
  // Pair a has a line shorter than column 3 and a change in its last character, b has a change and
  // no short line, and c is equal. The longest compare texts are meant to differ, 4 for "abcdef"
  // and 11 for "long line one", so a figure carried from one pair to the next would show.
  Write("d/n/a.txt", "abcdef\nab\nxyzabc\n");
  Write("d/o/a.txt", "abcdef\nab\nxyzabX\n");
  Write("d/n/b.txt", "long line one\nline two\n");
  Write("d/o/b.txt", "long line one\nline 2\n");
  Write("d/n/c.txt", "same\n");
  Write("d/o/c.txt", "same\n");
  // The part of the totals that is the same for a.txt and b.txt apart from the name: both have 1
  // match and 1 insert facing 1 delete, and both have 2 processed lines, a.txt because one of its
  // 3 lines is too short to be compared. What differs, from the LISTING-TYPE line on, is appended
  // by the test itself.
  auto totals = [](const std::string& name) {
    return std::vector<std::string>{
        " ",
        Stamped("New File(2) = d/n/" + name),
        Stamped("Old File(2) = d/o/" + name),
        " ",
        "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION",
        "      1 Number Of Line Matches          1 Total Changes (Paired+NonPaired Chg) ",
        "      0 Reformatted Lines               1 Paired Changes (Refm+Paired Ins/Del)",
        "      1 New File Line Insertions        0 Non-Paired Inserts (Ins Paired-Chg)",
        "      1 Old File Line Deletions         0 Non-Paired Deletes (Del Paired-Chg)",
        "      2 New File Lines Processed ",
        "      2 Old File Lines Processed "};
  };
  std::vector<std::string> report;
  // Adds to the end of report, which it captures by reference, so the calls below have to come in
  // the order of the printed output: listing, totals and figures of a pair, then the next pair.
  auto append = [&report](const std::vector<std::string>& lines) {
    report.insert(report.end(), lines.begin(), lines.end());
  };
  append({Stamped("New File = d/n/a.txt"), Stamped("Old File = d/o/a.txt"),
          kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
          Row("    abcdef", " 00001              00001   1    "),
          Row("    ab", " 00002 DPLINE(NEW) "),
          Row("I - xyzabc", " 00003 INSERT(NEW)          1    "),
          Row("D - xyzabX", "       DELETED(OLD) 00003   1    ")});
  append(totals("a.txt"));
  // The figures of pair a end with a line of one blank before the next header, those of the last
  // changed pair with a line of two blanks before the group summary. The LISTING-TYPE line of a
  // pair in a directory run has no OPTIONS part; the options stand in the last lines of the whole
  // report.
  append({"LISTING-TYPE = Chng  LONGEST-LINE = (6/6)",
          "NEW-COMPARE-COLUMNS (3:eol) MAX-NEW-COMP-LEN = 4",
          "OLD-COMPARE-COLUMNS (3:eol) MAX-OLD-COMP-LEN = 4",
          "WARN: \"CCOL\" start value < some line lengths. New Lines = 1  Old Lines = 1 treated as "
          "null blank lines.",
          " "});
  append({Stamped("New File = d/n/b.txt"), Stamped("Old File = d/o/b.txt"),
          kRuler + " N-REF#  CHG-TYPE   O-REF# LEN ",
          Row("    long line one", " 00001              00001   1    "),
          Row("I - line two", " 00002 INSERT(NEW)          1    "),
          Row("D - line 2", "       DELETED(OLD) 00002   1    ")});
  append(totals("b.txt"));
  const std::string zeros = "       0       0        0       0";
  // No warning follows here, as b.txt has no line shorter than column 3. In the table a.txt counts
  // 3 lines with 1 Dp line per side, while the totals count 2 + 2 + 1 = 5 processed lines without
  // it. The equal c.txt has a row and adds 1 match but has no section of its own.
  append({"LISTING-TYPE = Chng  LONGEST-LINE = (13/13)",
          "NEW-COMPARE-COLUMNS (3:eol) MAX-NEW-COMP-LEN = 11",
          "OLD-COMPARE-COLUMNS (3:eol) MAX-OLD-COMP-LEN = 11",
          "  ",
          "New Dir = d/n ",
          "Old Dir = d/o ",
          "Trelmox GROUPED COMPARE SUMMARY FOR NAMED PAIRED FILES TOTALS SECTION",
          " ",
          "CI New-Fi-Name        Old-Fi-Name     New-Proc Old-Proc Num-Mat New-Ins Old-Del "
          "Num-Refm Tot-Chg N-DpLns O-DpLns",
          "*  a.txt              a.txt                  3        3       1       1       1        0"
          "       1       1       1",
          "*  b.txt              b.txt                  2        2       1       1       1        0"
          "       1       0       0",
          "   c.txt              c.txt                  1        1       1" + zeros +
              "       0       0",
          "  Legend:\"CI\"-Change Ind., *Bin* - Binary File, \"T/D=\", Time-Date-Len "
          "Equal(Old File Not Checked).",
          " ",
          "      3 Total New/Old Paired Text Files Processed.",
          "      0 Total New/Old Paired Binary Files Processed.",
          "      2 Total New/Old Paired Files Processed had Changes.",
          "      1 Total New/Old Paired Files Processed had No Changes.",
          "      3 Total Files in New Directory.",
          "      3 Total Files in Old Directory.",
          "      6 Total New + Old Files Processed.",
          "      0 Total UnPaired New Files Not Processed.",
          "      0 Total UnPaired Old Files Not Processed.",
          " ",
          "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION ",
          "      3 Number Of Line Matches         2 Total Changes (Paired+NonPaired Chg)",
          "      0 Total Reformatted Lines        2 Paired Changes (Refm+Paired Ins/Del)",
          "      2 New File Line Insertions       0 Non-Paired Inserts (Extra Ins in Seq.)",
          "      2 Old File Line Deletions        0 Non-Paired Deletes (Extra Del in Seq.)",
          "      5 New File Lines Processed ",
          "      5 Old File Lines Processed ",
          "LISTING TYPE = Chng  OPTIONS = Ccol",
          "INFORM: The processed files have differences."});
  ExpectReport(
      {"-t", "2", "-o", "Ccol", "--ccol-new", "3:eol", "--ccol-old", "3:eol", "d/n", "d/o"}, report,
      1);
}

// Files whose names differ only in case: one of each set is paired, every other one is counted
// unpaired and gets its own row of the unpaired list, even when the other directory holds a
// file of the same real name.
TEST_F(ReportExactnessTest, CaseDuplicatesAreListedAsUnpaired) {
  // With a name of 5 characters this fills the new-file column to 40, after which " : " and the
  // old name follow. The names in this test all have 5 characters, so one constant serves each
  // row.
  const std::string pad(35, ' ');
  // The files of one run and the unpaired list expected from it. The names in a set are distinct
  // files only on a file system that tells upper from lower case; elsewhere the later Write would
  // replace the earlier file.
  struct Case {
    const char* dir;
    std::vector<std::string> newNames, oldNames;
    std::vector<std::string> list;
  } cases[] = {
      {"two",
       {"a.txt", "A.txt"},
       {"a.txt", "A.txt"},
       {" New File Name (1)                    Old File Name (1)", " A.txt" + pad + " : A.txt"}},
      {"three",
       {"x.txt", "X.txt", "X.TXT"},
       {"x.txt", "X.txt", "X.TXT"},
       {" New File Name (2)                    Old File Name (2)", " X.txt" + pad + " : X.txt",
        " X.TXT" + pad + " : X.TXT"}},
      {"one-sided",
       {"a.txt", "A.txt"},
       {"a.txt"},
       {" New File Name (1)                    Old File Name (0)", " A.txt" + pad}},
  };
  // Each case has a directory tree of its own, so files of one case can't become partners in
  // another. In "two" and "three" each side keeps one file for the pair and lists the rest, 1 and
  // 2 of them. In "one-sided" the single old file is used up by a.txt, and A.txt is left without
  // an old name beside it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const std::string dir = c.dir;
    for (const std::string& name : c.newNames) Write(dir + "/n/" + name, "same\n");
    for (const std::string& name : c.oldNames) Write(dir + "/o/" + name, "same\n");
    // An ordinary pair in each case. Its equal contents, like those of the other files, keep the
    // status at 0, so the unpaired names are seen not to count as changes.
    Write(dir + "/n/b.txt", "b\n");
    Write(dir + "/o/b.txt", "b\n");
    Outcome run = Run({"-t", "2", "-l", "Ovsum", "-o", "Chgo,Inpn", dir + "/n", dir + "/o"});
    EXPECT_EQ(run.status, 0);
    const std::string title = " LIST OF UNPAIRED NEW AND OLD FILES NOT PROCESSED \n";
    const std::size_t from = run.out.find(title);
    // With a blank and not a hyphen this is the closing line of the group summary; the totals of a
    // single pair write LISTING-TYPE.
    const std::size_t to = run.out.find("LISTING TYPE = ");
    // These two must be fatal: the positions are used for arithmetic and for substr below, and
    // npos would give a start or a length without meaning.
    ASSERT_NE(from, std::string::npos) << run.out;
    ASSERT_NE(to, std::string::npos) << run.out;
    // Compares everything between the title and the closing line, so an extra row, a name listed
    // twice or a blank line fails the test as much as a missing name.
    EXPECT_EQ(run.out.substr(from + title.size(), to - from - title.size()), Join(c.list));
  }
}

// UTF-8 text takes its display columns in the text field, so the reference columns of every
// line start at column 85 as an ASCII line's do: wide characters take two columns, a field is
// never cut inside a character, and bytes that are not UTF-8 take one column each.
TEST_F(ReportExactnessTest, Utf8TextKeepsTheReferenceColumnsInPlace) {
  // e80 and e128 are runs of a two-byte letter that takes one column, so 80 columns are 160 bytes;
  // a character of wide has three bytes and takes two columns. Bytes, characters and columns thus
  // give three different numbers, and a field cut or padded by the wrong one shows up.
  std::string e80, e128, wide;
  for (int k = 0; k < 80; ++k) e80 += "\xc3\xa9";
  for (int k = 0; k < 128; ++k) e128 += "\xc3\xa9";
  for (int k = 0; k < 40; ++k) wide += "\xe6\x97\xa5";  // 40 wide characters, 80 columns
  // columns is written by hand and is not derived from field, since the test would otherwise need
  // a width rule of its own. In the fifth entry "a" and 39 wide characters take 1 + 78 = 79
  // columns; one more would need columns 80 and 81, so it is dropped and one blank of padding
  // remains. The last entry is split because a and b would be read as digits of the escape before
  // them.
  struct Line {
    std::string text;   // as in the file
    std::string field;  // the text field as listed, without its padding
    int columns;        // the columns of field
  } lines[] = {
      {"plain ascii", "plain ascii", 11},
      {"na\xc3\xafve caf\xc3\xa9", "na\xc3\xafve caf\xc3\xa9", 10},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 6},
      {e128, e80, 80},
      {"a" + wide, "a" + wide.substr(0, 39 * 3), 79},
      {"\xff\xfe"
       "ab",
       "\xff\xfe"
       "ab",
       4},
  };
  std::string file;
  // Both sides get the same text, so with Long each line is listed as matched and all six form one
  // run.
  for (const Line& line : lines) file += line.text + "\n";
  Write("u/n.txt", file);
  Write("u/o.txt", file);
  Outcome run = Run({"-l", "Long", "u/n.txt", "u/o.txt"});
  EXPECT_EQ(run.status, 0);
  // The bound is the number of entries in lines and has to change with it. The reference text
  // below writes four zeros in front of one digit, which holds for line numbers up to 9.
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const Line& line = lines[k];
    // Only the first line carries the run length, 6, which is again the number of lines in the
    // file.
    std::string refs = " 0000" + std::to_string(k + 1) + "              0000" +
                       std::to_string(k + 1) + (k == 0 ? "   6    " : "");
    // Row would pad by bytes, so the padding is worked out from the column count: four flag
    // columns, the field and its padding make 84, and the references begin in column 85.
    std::string listed = "    " + line.field + std::string(80 - line.columns, ' ') + refs;
    EXPECT_NE(run.out.find("\n" + listed + "\n"), std::string::npos) << run.out;
  }
  // Under Fscl the field is the first 128 columns, unpadded.
  Outcome fscl = Run({"-l", "Long", "-o", "Fscl", "u/n.txt", "u/o.txt"});
  // The text of 128 two-byte letters fits the Fscl field exactly and must appear whole, 256 bytes
  // long, with the line end right behind it. A limit counted in bytes would stop after 64 letters.
  EXPECT_NE(fscl.out.find("\n    " + e128 + "\n"), std::string::npos) << fscl.out;
}

}  // namespace
}  // namespace trelmox
