// trelmox-cli end to end: the built program run on fixture files, its whole standard output,
// standard error and exit status compared with what the user must see.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_exec.h"
#include "tests/read_all.h"

namespace trelmox {
namespace {

namespace fs = std::filesystem;

// The grouped summary must show the pair names of the directory types lower-cased
// (PairDisplayName) while the run opens the files under their real names.
constexpr bool kSummaryShowsDisplayNames = true;

// A fixed last-write time for every fixture file, so the header stamps are the same each run.
constexpr std::time_t kFixtureTime = 1577934245;  // 2020-01-02 03:04:05 UTC

// What one finished run left behind. Finish fills in all three members, so a status of -1 means
// that no run has been recorded yet.
struct Outcome {
  int status = -1;  // exit status, or 128 + signal number
  std::string out, err;
};

class CliRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each test runs in a process of its own, in parallel with the others: one tree for each.
    char pattern[] = "/tmp/trelmox-cli-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The tree goes into a subdirectory, not into the temporary directory itself:
    // work_.parent_path() is then a private place for the caught output, and it is also what
    // TearDownTestSuite removes.
    work_ = fs::path(pattern) / "cli";
    fs::copy(fs::path(TRELMOX_FIXTURE_DIR) / "cli", work_, fs::copy_options::recursive);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work_)) {
      if (!entry.is_regular_file()) continue;
      // The two entries are the access time and the modification time. They are set after the copy
      // because the copied files get times of their own.
      struct timespec times[2] = {{kFixtureTime, 0}, {kFixtureTime, 0}};
      ::utimensat(AT_FDCWD, entry.path().c_str(), times, 0);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(work_.parent_path()); }

  // Starts the program in the work directory with the C locale and UTC; inChild, when given,
  // runs in the child just before the program starts.
  static pid_t Start(const std::vector<std::string>& args,
                     const std::function<void()>& inChild = nullptr) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(work_.c_str()) != 0) ::_exit(126);
    int out = ::open("../stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open("../stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Whatever the test runner ignores, the program starts with the usual dispositions.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) ::signal(signalNumber, SIG_DFL);
    if (inChild) inChild();
    ExecCli(args);
  }
  static Outcome Finish(pid_t pid) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    outcome.out = ReadAll(work_.parent_path() / "stdout.txt");
    outcome.err = ReadAll(work_.parent_path() / "stderr.txt");
    return outcome;
  }
  static Outcome Run(const std::vector<std::string>& args) { return Finish(Start(args)); }

  // The header stamps follow the platform's date format; the rest of the report is exact.
  static std::string MaskStamps(const std::string& report) {
    std::istringstream lines(report);
    std::string line, masked;
    while (std::getline(lines, line)) {
      for (const char* prefix :
           {"New File = ", "Old File = ", "New File(2) = ", "Old File(2) = "}) {
        if (line.rfind(prefix, 0) != 0) continue;
        // The stamp begins after the first two blanks that follow the prefix, so a name ending in
        // b.txt keeps those blanks and is followed by {stamp}. A file name with two blanks in a
        // row would be cut at that point, so the fixtures must not use one.
        std::size_t gap = line.find("  ", std::strlen(prefix));
        if (gap != std::string::npos) line = line.substr(0, gap + 2) + "{stamp}";
      }
      masked += line + "\n";
    }
    return masked;
  }
  // Reads from the fixture directory and not from the copy in work_, so nothing a run writes can
  // change what it is compared with.
  static std::string Expected(const std::string& name) {
    return ReadAll(fs::path(TRELMOX_FIXTURE_DIR) / "cli" / "expected" / name);
  }

  static inline fs::path work_;
};

TEST_F(CliRunTest, StartInputChecksRefuseWithTheSystemsTexts) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"-t", "2", "files/new/same.txt", "files/old/same.txt"},
       "Compare type \"2. All Like-Name Files from Input Dirs\" is not valid with two full file "
       "names. Do you want the \"Compare type\" to be changed to: \"1. New and Old Files "
       "Specified\" -- Yes (Continue with File Compare of two files) or No (Stop the Compare)? "
       "[answered No]\n"},
      {{"files/new/same.txt", "files/old"},
       "The specified New and/or Old file names are invalid file names.\n"},
      {{"-t", "3", "files/new", "files/old/same.txt"},
       "The specified Compare type \"3. Select from 1 Like-Name File List ...\" requires a "
       "directory path name without the file name extension. Use the Select Dir Tab to select a "
       "valid Dir Name.\n"},
      {{"-t", "2", "no/such", "files/old"},
       "Invalid New and/or Old Directory names specified Use the Select Dir Tab to select a "
       "valid Dir Name.\n"},
      {{"no/such.txt", "files/old/same.txt"},
       "The specified New and/or Old file names are invalid file names.\n"},
      {{"-t", "1", "files/new", "files/old"},
       "Compare type \"1. New and Old Files Specified\" must specify two valid full file names "
       "but. you have specified only directory names. Either change the \"Compare Type\" for a "
       "directory compare or use the \"Select File\" Tab to help select valid File Names.\n"},
      {{"--mask", "*.c", "dirs/new", "dirs/old"},
       "No paired (same name) new/old filenames are found. Select another directory pair.\n"},
      {{"-t", "3", "--select", "only.txt", "dirs/new", "dirs/old"},
       "No paired filenames have been selected. Highlight one or more Like Named Paired File and "
       "repeat.\n"},
      {{"-t", "4", "--pair", "gone.txt:only.txt", "dirs/new", "dirs/old"},
       "No paired filenames have been selected. Highlight one or more Like Named Paired Files,  "
       "and \"Select New-Old Pair\" button to transfer components to \"Selected List\".\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
  }
}

TEST_F(CliRunTest, UsageErrorsExitWithTwoAndNameTheValidValues) {
  Outcome outcome = Run({"-o", "Icas,Fmvx", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "trelmox-cli: -o \"Fmvx\" is not a preference keyword (valid: Icas, Rovr, Inpn, Sbsl, "
            "Fmvl, Lorl, Noss, Xdpl, Ieof, Subc, Xtab, Txal, Aeqf, Fscl, Chgo, Txfo, Ccol)\n");
  outcome = Run({"--select", "b.txt", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "trelmox-cli: --select needs compare type 3\n");
  outcome = Run({"--settings", "Trelmox.ini", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err,
            "trelmox-cli: cannot read --settings \"Trelmox.ini\": No such file or directory\n");
  // A value or argument holding line breaks still gives a refusal of one line.
  outcome = Run({"files/new/b.txt", "files/old/b.txt", "third\nline"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  outcome = Run({"-l", "De\r\nlta", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  // An empty value is refused before anything is written.
  for (const char* option : {"--report", "--json", "--rtf", "--html", "--settings", "-U"}) {
    SCOPED_TRACE(option);
    outcome = Run({option, "", "files/new/b.txt", "files/old/b.txt"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(std::string(option) + " \"\" is "), std::string::npos)
        << outcome.err;
  }
}

TEST_F(CliRunTest, ReportFileThatCannotBeWrittenStopsBeforeTheRun) {
  Outcome outcome = Run({"--report", "no/such/dir/r.txt", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 8);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(
      outcome.err,
      "trelmox-cli: cannot write --report \"no/such/dir/r.txt\": No such file or directory\n");
  outcome = Run({"--json", "files", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 8);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "trelmox-cli: cannot write --json \"files\": Is a directory\n");
}

// An output path that names a file the run reads, also through a link or inside a directory
// run, is refused before anything is written: the input would be truncated, compared empty and
// lost.
TEST_F(CliRunTest, OutputNamingAnInputIsRefusedAndTheInputKept) {
  fs::create_symlink(work_ / "files" / "old" / "b.txt", work_ / "link.txt");
  const std::string newText = ReadAll(work_ / "files" / "new" / "b.txt");
  const std::string oldText = ReadAll(work_ / "files" / "old" / "b.txt");
  struct Case {
    std::vector<std::string> args;
    const char* refusal;
  } cases[] = {
      {{"--report", "files/new/b.txt", "files/new/b.txt", "files/old/b.txt"},
       "trelmox-cli: --report \"files/new/b.txt\" is the input file \"files/new/b.txt\"; "
       "nothing was compared\n"},
      {{"--report", "link.txt", "files/new/b.txt", "files/old/b.txt"},
       "trelmox-cli: --report \"link.txt\" is the input file \"files/old/b.txt\"; nothing was "
       "compared\n"},
      {{"-o", "Sbsl", "--old-report", "files/old/b.txt", "files/new/b.txt", "files/old/b.txt"},
       "trelmox-cli: --old-report \"files/old/b.txt\" is the input file \"files/old/b.txt\"; "
       "nothing was compared\n"},
      {{"--report", "files/new/../old/b.txt", "files/new", "files/old"},
       "trelmox-cli: --report \"files/new/../old/b.txt\" is the input file "
       "\"files/old/b.txt\"; nothing was compared\n"},
      {{"--html", "link.txt", "files/new/b.txt", "files/old/b.txt"},
       "trelmox-cli: --html \"link.txt\" is the input file \"files/old/b.txt\"; nothing was "
       "compared\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.refusal);
    EXPECT_EQ(ReadAll(work_ / "files" / "new" / "b.txt"), newText);
    EXPECT_EQ(ReadAll(work_ / "files" / "old" / "b.txt"), oldText);
  }
  // Nothing was left beside the inputs either.
  for (const char* dir : {"files/new", "files/old"})
    EXPECT_EQ(std::distance(fs::directory_iterator(work_ / dir), fs::directory_iterator()),
              std::distance(fs::directory_iterator(fs::path(TRELMOX_FIXTURE_DIR) / "cli" / dir),
                            fs::directory_iterator()));
}

// A report file that cannot be written to the end leaves no half-written file in place of the
// old one; a device such as /dev/null is written as it stands.
TEST_F(CliRunTest, ReportFileIsReplacedOnlyByAWholeReport) {
  std::ofstream(work_ / "r.txt") << "old report\n";
  fs::create_symlink("r.txt", work_ / "r-link.txt");
  Outcome outcome = Run({"--report", "r-link.txt", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(fs::is_symlink(work_ / "r-link.txt"));
  EXPECT_EQ(MaskStamps(ReadAll(work_ / "r.txt")), Expected("files_insert.txt"));

  outcome = Run({"--report", "/dev/full", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 8);
  EXPECT_EQ(outcome.err,
            "trelmox-cli: cannot write --report \"/dev/full\": No space left on device\n");
  outcome = Run({"--report", "/dev/null", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // No temporary file was left behind.
  for (const fs::directory_entry& entry : fs::directory_iterator(work_))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// Names the entries of a directory, sorted.
std::vector<std::string> EntriesOf(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The user the program runs as where the test runs as root, who may write any file.
constexpr uid_t kNobody = 65534;

// Every output refuses a file the user may not write (mode 444, another user's) as a shell's
// redirect refuses it, with the system's text and exit status 8, before anything is compared:
// the directory would let a temporary file's rename replace it. The file keeps its text, mode
// and owner; a file the user may write keeps its mode when it is replaced.
TEST_F(CliRunTest, OutputsRefuseAFileTheUserMayNotWrite) {
  const fs::path shared = work_ / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  // Root may write any file: the program runs as nobody then, who must reach the directory.
  fs::permissions(work_.parent_path(), fs::perms::others_exec, fs::perm_options::add);
  fs::copy_file(work_ / "files" / "new" / "b.txt", shared / "new.txt");
  fs::copy_file(work_ / "files" / "old" / "b.txt", shared / "old.txt");
  const fs::path keep = shared / "keep.lst";
  const auto runAsUser = [&shared](const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"new.txt", "old.txt"});
    return Finish(Start(all, [&shared] {
      if (::chdir(shared.c_str()) != 0) ::_exit(126);
      if (::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(125);
    }));
  };
  struct Case {
    std::vector<std::string> args;
    const char* option;
    int status;
  } cases[] = {
      {{"--report", "keep.lst"}, "--report", 8},
      {{"-o", "Sbsl", "--old-report", "keep.lst"}, "--old-report", 8},
      {{"--json", "keep.lst"}, "--json", 8},
      {{"--rtf", "keep.lst"}, "--rtf", 8},
      {{"--html", "keep.lst"}, "--html", 8},
      {{"--format", "unified", "--report", "keep.lst"}, "--report", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 2]);
    { std::ofstream(keep) << "kept\n"; }
    fs::permissions(keep, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct stat before {};
    ASSERT_EQ(::stat(keep.c_str(), &before), 0);
    Outcome outcome = runAsUser(c.args);
    if (outcome.status == 125) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "trelmox-cli: cannot write " + std::string(c.option) +
                               " \"keep.lst\": Permission denied\n");
    EXPECT_EQ(ReadAll(keep), "kept\n");
    struct stat after {};
    ASSERT_EQ(::stat(keep.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(EntriesOf(shared), (std::vector<std::string>{"keep.lst", "new.txt", "old.txt"}));
  }
  fs::permissions(keep, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read | fs::perms::others_write);
  Outcome outcome = runAsUser({"--report", "keep.lst"});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_EQ(MaskStamps(ReadAll(keep)).substr(0, 11), "New File = ");
  EXPECT_EQ(fs::status(keep).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::others_read |
                                                fs::perms::others_write);
}

// Two outputs onto one file, also through a link, would leave only the one written last, and
// standard output redirected onto an output file would take its place: refused with exit
// status 2 before anything is written. A device such as /dev/null may take several.
TEST_F(CliRunTest, TwoOutputsNamingOneFileAreRefusedBeforeAnythingIsWritten) {
  std::ofstream(work_ / "out.txt") << "old\n";
  fs::create_symlink("out.txt", work_ / "out-link.txt");
  const std::vector<std::string> before = EntriesOf(work_);
  struct Case {
    std::vector<std::string> outputs;
    const char* refusal;
  } cases[] = {
      {{"--report", "out.txt", "--html", "out.txt"},
       "--report \"out.txt\" and --html \"out.txt\" name the same file"},
      {{"--json", "out.txt", "--rtf", "./out-link.txt"},
       "--json \"out.txt\" and --rtf \"./out-link.txt\" name the same file"},
      {{"-o", "Sbsl", "--report", "r.txt", "--old-report", "./r.txt"},
       "--report \"r.txt\" and --old-report \"./r.txt\" name the same file"},
      {{"-o", "Sbsl", "--old-report", "out-link.txt", "--json", "files/../out.txt"},
       "--old-report \"out-link.txt\" and --json \"files/../out.txt\" name the same file"},
      {{"--rtf", "new.rtf", "--html", "files/../new.rtf"},
       "--rtf \"new.rtf\" and --html \"files/../new.rtf\" name the same file"},
      {{"--report", "r.txt", "--json", "j.json", "--html", "r.txt"},
       "--report \"r.txt\" and --html \"r.txt\" name the same file"},
      // The test's standard output is ../stdout.txt.
      {{"--html", "../stdout.txt"},
       "standard output and --html \"../stdout.txt\" name the same file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    std::vector<std::string> args = c.outputs;
    args.insert(args.end(), {"files/new/b.txt", "files/old/b.txt"});
    Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "trelmox-cli: " + std::string(c.refusal) + "; nothing was written\n");
    EXPECT_EQ(ReadAll(work_ / "out.txt"), "old\n");
    EXPECT_EQ(EntriesOf(work_), before);
  }
  Outcome outcome =
      Run({"--report", "/dev/null", "--html", "/dev/null", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "");
}

TEST_F(CliRunTest, WholeReports) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;
    int status;
    bool upperCasePair;  // a pair file named X.TXT, shown as x.txt
  } cases[] = {
      {{"files/new/same.txt", "files/old/same.txt"}, "files_same.txt", 0, false},
      {{"files/new/b.txt", "files/old/b.txt"}, "files_insert.txt", 1, false},
      {{"-l", "long", "files/new/b.txt", "files/old/b.txt"}, "files_long.txt", 1, false},
      {{"-l", "Delta", "files/new/b.txt", "files/old/b.txt"}, "files_delta.txt", 1, false},
      {{"-l", "OVSUM", "files/new/b.txt", "files/old/b.txt"}, "files_ovsum.txt", 1, false},
      {{"-o", "inpn", "dirs/new", "dirs/old"}, "dirs_inpn.txt", 1, true},
      // a.txt and A.TXT in one directory: the lower-case one takes part, the other is unpaired.
      {{"-o", "Inpn", "dups/new", "dups/old"}, "dups_inpn.txt", 0, false},
      // The stored inputs, compare type 3, options and like-named selection.
      {{"--settings", "settings/Trelmox.ini"}, "settings_select.txt", 0, false},
      {{"-t", "3", "--select", "X.txt", "--select", "same.txt", "--select", "only.txt", "dirs/new",
        "dirs/old"},
       "dirs_select.txt",
       1,
       true},
      {{"-t", "4", "--pair", "same.txt:same.txt", "--pair", "x.txt:X.TXT", "dirs/new", "dirs/old"},
       "dirs_pairs.txt",
       1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.upperCasePair && !kSummaryShowsDisplayNames) continue;
    Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(MaskStamps(outcome.out), Expected(c.expected));
    // Standard error is a file here, and the run must leave it empty: the progress line belongs to
    // a terminal, as the terminal test below shows.
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(CliRunTest, ReportFilesHoldWhatStandardOutputWould) {
  Outcome outcome = Run({"--report", "../main.txt", "-q", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(MaskStamps(ReadAll(work_.parent_path() / "main.txt")), Expected("files_insert.txt"));

  outcome = Run({"-o", "Sbsl", "--report", "../main.txt", "--old-report", "../old.txt",
                 "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 1);
  std::string mainReport = ReadAll(work_.parent_path() / "main.txt");
  std::string oldReport = ReadAll(work_.parent_path() / "old.txt");
  // The inserted line is in the main list only; the old side has a blank row in its place.
  EXPECT_NE(mainReport.find("\nI - two"), std::string::npos);
  EXPECT_EQ(oldReport.find("I - two"), std::string::npos);
  EXPECT_NE(oldReport.find("\n \n    three"), std::string::npos);
}

TEST_F(CliRunTest, InvalidColumnRangesEndTheRunWithTheCcolError) {
  // Columns 3 to 5 lie in both ranges. The option parser accepts such a pair, so the refusal comes
  // from the run itself and appears on standard output as a report line, without the program name
  // in front.
  Outcome outcome =
      Run({"-o", "Ccol", "--ccol-new", "1:5,3:eol", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "ERROR: User error. Invalid CCol limits specified.\n");
}

TEST_F(CliRunTest, FileThatCannotBeOpenedIsAskedAboutAndExitsWithEight) {
  fs::path dirs = work_ / "fifo";
  fs::create_directories(dirs / "new");
  fs::create_directories(dirs / "old");
  ASSERT_EQ(::mkfifo((dirs / "new" / "p.txt").c_str(), 0644), 0);
  std::ofstream(dirs / "old" / "p.txt") << "text\n";
  // Named directly: a directory listing leaves a FIFO out.
  Outcome outcome = Run({"fifo/new/p.txt", "fifo/old/p.txt"});
  EXPECT_EQ(outcome.status, 8);
  EXPECT_EQ(outcome.err.rfind("Error code \"", 0), 0u);
  EXPECT_NE(outcome.err.find("\" while trying to open New Input File. \"fifo/new/p.txt\". Exit "
                             "Now? [answered No]\n"),
            std::string::npos);
  EXPECT_EQ(outcome.out, "INFORM: Nothing compared possibly due to filtering. \n");
}

TEST_F(CliRunTest, TabWidthThatIsNoNumberEndsTheRunWithTheFaultMessage) {
  // Only a settings file can carry such a width; the command line refuses it.
  std::ofstream(work_ / "bad_xtab.ini") << "[Trelmox]\nXTab=x\nOptsUsed=Xtab\n";
  Outcome outcome = Run({"--settings", "bad_xtab.ini", "files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(outcome.status, 8);
  EXPECT_EQ(outcome.out, "ERROR: Trelmox files/options/code fault failure. Notify Developer.\n");
}

// Runs the program with standard error on a terminal (standard output still to a file) and gives
// what the terminal received.
std::string TerminalErrorOutput(const fs::path& work, const std::vector<std::string>& args) {
  int master = -1;
  // The child starts with its three standard streams on the new terminal. Redirecting descriptor 1
  // alone leaves standard error there. The parent has to drain the terminal before it waits: a
  // child blocked on a full terminal buffer would never end.
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (::chdir(work.c_str()) != 0) ::_exit(126);
    int out = ::open("../tty_stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ExecCli(args);
  }
  std::string received;
  char buffer[4096];
  ssize_t got;
  // The terminal gives EIO once the program has closed its side.
  while ((got = ::read(master, buffer, sizeof buffer)) > 0) received.append(buffer, got);
  ::close(master);
  ::waitpid(pid, nullptr, 0);
  return received;
}

TEST_F(CliRunTest, ProgressOverwritesOneTerminalLineAndIsClearedAtTheEnd) {
  std::string shown = TerminalErrorOutput(work_, {"files/new/b.txt", "files/old/b.txt"});
  EXPECT_EQ(shown.rfind("\rExecuting Compare Section.", 0), 0u) << shown;
  EXPECT_NE(shown.find("\rReading Data File(0) - Start Line = 1"), std::string::npos);
  EXPECT_EQ(shown.find('\n'), std::string::npos);
  // back() on an empty string is undefined, so this check must stop the test first. The closing
  // carriage return leaves the cursor at the start of the line, ready for whatever the shell
  // prints next.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), '\r');
  EXPECT_EQ(MaskStamps(ReadAll(work_.parent_path() / "tty_stdout.txt")),
            Expected("files_insert.txt"));

  EXPECT_EQ(TerminalErrorOutput(work_, {"-q", "files/new/b.txt", "files/old/b.txt"}), "");
}

// True once the process catches the signal, read from its signal masks.
bool Catches(pid_t pid, int signalNumber) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signalNumber - 1))) != 0;
  return false;
}

// Ctrl-C, SIGTERM (kill's default) and SIGHUP (the terminal gone) halt the run alike: the
// report so far goes to standard output only, every output file keeps its old text and no
// temporary file is left beside it; the exit status names the signal as a shell does.
// Two files big/new.txt and big/old.txt whose Long listing takes a while.
void MakeBigPair(const fs::path& work) {
  fs::create_directories(work / "big");
  std::ofstream newFile(work / "big" / "new.txt"), oldFile(work / "big" / "old.txt");
  for (int i = 0; i < 400000; ++i) {
    newFile << "line " << i << "\n";
    oldFile << "line " << (i % 7 == 0 ? -i : i) << "\n";
  }
}

TEST_F(CliRunTest, HaltSignalsHaltTheRunAndLeaveEveryOutputFileAsItWas) {
  MakeBigPair(work_);
  // Starts the run and sends the signal once it is caught; status -1 when the run ended first.
  auto interrupted = [](const std::vector<std::string>& args, int signalNumber) {
    pid_t pid = Start(args);
    while (!Catches(pid, signalNumber)) {
      int wstatus;
      if (::waitpid(pid, &wstatus, WNOHANG) == pid) return Outcome{};
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, signalNumber);
    return Finish(pid);
  };
  Outcome outcome = interrupted({"-l", "Long", "big/new.txt", "big/old.txt"}, SIGINT);
  ASSERT_NE(outcome.status, -1) << "ended before it could be halted";
  if (outcome.status == 1) GTEST_SKIP() << "the run finished before the interrupt reached it";
  EXPECT_EQ(outcome.status, 130);
  std::string last = "INFORM: The User requested a premature program stop. \n";
  ASSERT_GE(outcome.out.size(), last.size());
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - last.size()), last);

  struct Case {
    int signalNumber;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  const std::vector<std::string> outputs = {"kept.lst", "kept-old.lst", "kept.json", "kept.rtf",
                                            "kept.html"};
  std::string halted;
  for (const std::string& output : outputs)
    halted += "trelmox-cli: the run was halted; \"" + output + "\" was left as it was\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    for (const std::string& output : outputs) std::ofstream(work_ / output) << "old report\n";
    outcome = interrupted(
        {"-l", "Long", "-o", "Sbsl", "--report", outputs[0], "--old-report", outputs[1], "--json",
         outputs[2], "--rtf", outputs[3], "--html", outputs[4], "big/new.txt", "big/old.txt"},
        c.signalNumber);
    ASSERT_NE(outcome.status, -1) << "ended before it could be halted";
    if (outcome.status == 1) GTEST_SKIP() << "the run finished before the signal reached it";
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, halted);
    for (const std::string& output : outputs) EXPECT_EQ(ReadAll(work_ / output), "old report\n");
    for (const fs::directory_entry& entry : fs::directory_iterator(work_))
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

// A reader of standard output that goes away (trelmox-cli | head) ends the program as the
// broken pipe does, and an output file keeps its old text with no temporary file beside it.
TEST_F(CliRunTest, BrokenPipeLeavesNoTemporaryFile) {
  MakeBigPair(work_);
  std::ofstream(work_ / "kept.json") << "old data\n";
  Outcome outcome =
      Finish(Start({"-l", "Long", "--json", "kept.json", "big/new.txt", "big/old.txt"}, [] {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(126);
        ::close(ends[0]);
        ::dup2(ends[1], 1);
        ::signal(SIGPIPE, SIG_DFL);
      }));
  EXPECT_EQ(outcome.status, 128 + SIGPIPE);
  EXPECT_EQ(ReadAll(work_ / "kept.json"), "old data\n");
  for (const fs::directory_entry& entry : fs::directory_iterator(work_))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

}  // namespace
}  // namespace trelmox
