// trelmox-cli on directories holding entries that are no files to compare (FIFOs, sockets,
// devices, dangling links, link loops) and subdirectories that cannot be listed: each is named
// with its reason on standard error, in the report and in the JSON data, and a listing that
// fails is trouble.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

// The user the listing runs drop to when the tests run as root, whom a mode of 000 does not
// stop from reading a directory.
constexpr uid_t kNobody = 65534;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The lines of text from the first one equal to first, up to the end.
std::string From(const std::string& text, const std::string& first) {
  const std::size_t at = text.find("\n" + first + "\n");
  return at == std::string::npos ? std::string() : text.substr(at + 1);
}

class DirEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trelmox-entries-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The unprivileged runs write their outputs here.
    fs::permissions(root_, fs::perms::all);
  }
  void TearDown() override {
    for (const fs::path& locked : locked_) fs::permissions(locked, fs::perms::owner_all);
    fs::remove_all(root_);
  }

  void Write(const std::string& name, const std::string& bytes = "same\n") {
    const fs::path path = root_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path.parent_path(), fs::perms::all);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  }
  // A directory whose listing fails for the unprivileged user.
  void Lock(const std::string& dir) {
    fs::permissions(root_ / dir, fs::perms::none);
    locked_.push_back(root_ / dir);
  }
  void Socket(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (root_ / name).string();
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }

  // Runs the program in the scratch directory; as root, under an unprivileged user.
  Outcome Run(const std::vector<std::string>& args) {
    const fs::path outPath = root_ / "stdout.txt", errPath = root_ / "stderr.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(root_.c_str()) != 0) ::_exit(126);
      const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(125);
      ExecCli(args);
    }
    Outcome outcome;
    outcome.status = WaitExitStatus(pid);
    outcome.out = ReadAll(outPath);
    outcome.err = ReadAll(errPath);
    return outcome;
  }

  // The JSON data of the same run must be valid and say what its listing says.
  void ExpectJsonAgrees(std::vector<std::string> args, int status) {
    args.insert(args.begin(), {"--json", "run.json", "--report", "listing.txt"});
    EXPECT_EQ(Run(args).status, status);
    const std::string check = std::string("python3 ") + TRELMOX_SOURCE_DIR +
                              "/tests/cli/json_check.py " + TRELMOX_SOURCE_DIR +
                              "/docs/json-report.schema.json " + (root_ / "run.json").string() +
                              " " + (root_ / "listing.txt").string() + " " + std::to_string(status);
    EXPECT_EQ(std::system(check.c_str()), 0) << check;
  }
  std::string Json() { return ReadAll(root_ / "run.json"); }

  fs::path root_;
  std::vector<fs::path> locked_;
};

// What the JSON data holds for one entry.
std::string JsonEntry(const std::string& name, const std::string& reason, bool failed) {
  return "{\n        \"name\": \"" + name + "\",\n        \"reason\": \"" + reason +
         "\",\n        \"listing_failed\": " + (failed ? "true" : "false") + "\n      }";
}

// Every kind of entry that is no file, beside a like-named regular file of the other side:
// the run without and with subdirectories names each of them alike.
TEST_F(DirEntriesTest, EntriesThatAreNoFilesAreNamedWithWhatTheyAre) {
  for (const char* name : {"a.txt", "pipe", "sock", "dangling", "loop", "null"}) {
    Write(std::string("old/") + name);
    if (std::string(name) == "a.txt") Write("new/a.txt");
  }
  ASSERT_EQ(::mkfifo((root_ / "new/pipe").c_str(), 0644), 0);
  Socket("new/sock");
  fs::create_symlink("nowhere", root_ / "new/dangling");
  fs::create_symlink("loop", root_ / "new/loop");
  fs::create_symlink("/dev/null", root_ / "new/null");
  const std::string section =
      " LIST OF NEW AND OLD DIRECTORY ENTRIES NOT COMPARED \n"
      " New Dir Entry Name (5)                    Not Compared Because\n"
      " dangling                                  is a dangling symbolic link\n"
      " loop                                      too many levels of symbolic links\n"
      " null                                      is a character device\n"
      " pipe                                      is a FIFO\n"
      " sock                                      is a socket\n"
      "LISTING TYPE = Chng  OPTIONS = None\n"
      "INFORM: The processed files compare as equivalent files. \n";
  const std::string err =
      "trelmox-cli: left out \"new/dangling\": is a dangling symbolic link\n"
      "trelmox-cli: left out \"new/loop\": too many levels of symbolic links\n"
      "trelmox-cli: left out \"new/null\": is a character device\n"
      "trelmox-cli: left out \"new/pipe\": is a FIFO\n"
      "trelmox-cli: left out \"new/sock\": is a socket\n";
  for (const char* recursive : {"", "-r"}) {
    SCOPED_TRACE(recursive);
    std::vector<std::string> args{"-q", "-t", "2", "new", "old"};
    if (*recursive != '\0') args.insert(args.begin(), recursive);
    const Outcome outcome = Run(args);
    // The entries left out change nothing of what was compared.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(From(outcome.out, " LIST OF NEW AND OLD DIRECTORY ENTRIES NOT COMPARED "), section);
    EXPECT_EQ(outcome.err, err);
    ExpectJsonAgrees(args, 0);
    EXPECT_NE(Json().find("\"new\": [\n      " +
                          JsonEntry("dangling", "is a dangling symbolic link", false)),
              std::string::npos)
        << Json();
  }
}

// A subdirectory the user may not list is trouble: named on standard error and in the report,
// the other pairs compared, exit status 8 (2 for a unified diff). Its other side's files are
// not reported as unpaired, since nobody can tell.
TEST_F(DirEntriesTest, SubdirectoryThatCannotBeListedIsTroubleAndTheRunGoesOn) {
  Write("new/a.txt");
  Write("old/a.txt");
  Write("new/locked/x.txt");
  Write("old/locked/x.txt");
  Write("old/locked/y.txt");
  Write("new/sub/b.txt", "new\n");
  Write("old/sub/b.txt", "old\n");
  Lock("new/locked");
  const Outcome outcome = Run({"-q", "-r", "-o", "Inpn", "new", "old"});
  EXPECT_EQ(outcome.status, 8);
  EXPECT_EQ(outcome.err,
            "trelmox-cli: cannot list the directory \"new/locked\": Permission denied; it was "
            "not compared\n");
  EXPECT_NE(outcome.out.find("      2 Total New/Old Paired Text Files Processed.\n"),
            std::string::npos);
  EXPECT_EQ(From(outcome.out, " LIST OF UNPAIRED NEW AND OLD FILES NOT PROCESSED "),
            " LIST OF UNPAIRED NEW AND OLD FILES NOT PROCESSED \n"
            "  All New Dir Files and Old Dir Files were Like-Named Paired\n"
            " \n"
            " LIST OF NEW AND OLD DIRECTORY ENTRIES NOT COMPARED \n"
            " New Dir Entry Name (1)                    Not Compared Because\n"
            " locked/                                   cannot be listed: Permission denied\n"
            "LISTING TYPE = Chng  OPTIONS = Inpn\n"
            "INFORM: The processed files have differences.\n");
  ExpectJsonAgrees({"-q", "-r", "new", "old"}, 8);
  EXPECT_NE(Json().find(JsonEntry("locked", "Permission denied", true)), std::string::npos);

  const Outcome unified = Run({"-q", "-r", "-U", "3", "new", "old"});
  EXPECT_EQ(unified.status, 2);
  EXPECT_EQ(unified.out.find("Only in"), std::string::npos) << unified.out;
  EXPECT_NE(unified.out.find("+++ new/sub/b.txt\t"), std::string::npos) << unified.out;

  SCOPED_TRACE("with no other pair, the run is no equivalent one");
  fs::remove_all(root_ / "new/sub");
  fs::remove_all(root_ / "old/sub");
  EXPECT_EQ(Run({"-q", "-r", "new", "old"}).status, 8);
}

// An input directory that cannot be listed refuses the run with the system's error text, for
// every directory type, as trouble (exit status 8).
TEST_F(DirEntriesTest, InputDirectoryThatCannotBeListedRefusesTheRun) {
  Write("new/a.txt");
  Write("old/a.txt");
  Lock("old");
  const std::string refusal =
      "Error \"Permission denied\" while trying to list Old Input File Directory. \"old\".\n";
  const std::vector<std::vector<std::string>> runs = {{"-t", "2"},
                                                      {"-t", "2", "-r"},
                                                      {"-t", "3", "--select", "a.txt"},
                                                      {"-t", "4", "--pair", "a.txt:a.txt"}};
  for (std::vector<std::string> args : runs) {
    SCOPED_TRACE(args[1] + (args.size() > 2 ? args[2] : ""));
    args.insert(args.begin(), "-q");
    args.insert(args.end(), {"new", "old"});
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 8);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.substr(0, refusal.size()), refusal);
  }
}

}  // namespace
}  // namespace trelmox
