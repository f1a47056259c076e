// trelmox-cli --brief against GNU diff -q itself: on the same small trees both must write the
// same lines, byte for byte and in the same order, and exit with the same status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/read_all.h"

namespace trelmox {
namespace {

namespace fs = std::filesystem;

class BriefCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trelmox-brief-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // b is the new side, a the old: every kind of entry diff -rq tells apart.
    Write("a/same.txt", "one\ntwo\n");
    Write("b/same.txt", "one\ntwo\n");
    Write("a/longer.txt", "one\n");
    Write("b/longer.txt", "one\ntwo\n");
    Write("a/sized.txt", "abc\n");  // same size, other bytes: read, not only sized
    Write("b/sized.txt", "abd\n");
    Write("a/empty.txt", "");
    Write("b/empty.txt", "");
    Write("a/Case.txt", "x\n");  // names are matched exactly, as diff matches them
    Write("b/case.txt", "x\n");
    Write("a/only_old.txt", "x\n");
    Write("b/only_new.txt", "x\n");
    Write("a/gone/inner.txt", "x\n");
    Write("a/kind", "");
    Write("b/kind/inner.txt", "x\n");
    Write("a/sub/deep/leaf.txt", "1\n");
    Write("b/sub/deep/leaf.txt", "2\n");
    Write("a/sub/ok.txt", "ok\n");
    Write("b/sub/ok.txt", "ok\n");
    Write("b/sub/added/new.txt", "x\n");
    ::mkfifo((root_ / "a/pipe").c_str(), 0600);
    Write("b/pipe", "x\n");
    fs::create_symlink("same.txt", root_ / "b/linked.txt");
    Write("a/linked.txt", "one\ntwo\n");
    // Enough pairs of equal size for the compares to be spread over several workers, a few of
    // them differing in their last byte, so that an answer in the wrong place shows.
    const std::string body(8192, 'q');
    for (int k = 0; k < 600; ++k) {
      const std::string name = "many/f" + std::to_string(1000 + k) + ".txt";
      Write("a/" + name, body);
      Write("b/" + name, k % 97 == 5 ? body.substr(0, 8191) + "r" : body);
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& name, const std::string& bytes) {
    const fs::path path = root_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  struct Outcome {
    int status = -1;
    std::string out, err;
  };

  // Runs a command in the scratch directory with the C locale.
  Outcome Shell(const std::string& command) {
    const std::string line =
        "cd '" + root_.string() + "' && LC_ALL=C " + command + " > out.txt 2> err.txt";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, ReadAll(root_ / "out.txt"),
            ReadAll(root_ / "err.txt")};
  }

  // What diff -q ARGS writes with OLD NEW, against trelmox-cli --brief ARGS with NEW OLD; the
  // fault lines differ only in the program's name.
  void ExpectAsDiff(const std::string& args, const std::string& newPath,
                    const std::string& oldPath) {
    const Outcome gnu = Shell("diff -q " + args + " " + newPath + " " + oldPath);
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string("-j ") + jobs);
      const Outcome ours = Shell(std::string("'") + TRELMOX_CLI_PATH + "' --brief -j " + jobs +
                                 " " + args + " " + newPath + " " + oldPath);
      EXPECT_EQ(ours.out, gnu.out);
      EXPECT_EQ(ours.status, gnu.status);
      std::string err = gnu.err;
      for (std::size_t at = 0; (at = err.find("diff: ", at)) != std::string::npos;)
        err.replace(at, 6, "trelmox-cli: ");
      EXPECT_EQ(ours.err, err);
    }
  }

  fs::path root_;
};

// diff -q NEW OLD names the new side first, as trelmox-cli takes its inputs: NEW OLD.
TEST_F(BriefCompareTest, WritesWhatDiffQuietWritesAndExitsAsItDoes) {
  const struct {
    const char* args;
    const char* newPath;
    const char* oldPath;
  } cases[] = {
      {"-r", "b", "a"},                     // the whole tree
      {"-r", "a/", "b"},                    // the other way round, one name with its "/"
      {"", "b", "a"},                       // one level: "Common subdirectories"
      {"", "b/sized.txt", "a/sized.txt"},   // two files of one size that differ
      {"", "b/same.txt", "a/same.txt"},     // the same bytes: nothing, status 0
      {"", "b/linked.txt", "b/same.txt"},   // a link and its target
      {"", "b/sub/ok.txt", "a/sub"},        // a file against a directory: its like-named file
      {"", "b/missing.txt", "a/same.txt"},  // a fault: status 2
      {"-r", "b/many", "a/many"},           // pairs spread over the workers
      {"-r", "b/sub", "a/sub"},             // identical trees but one entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.args) + " " + c.newPath + " " + c.oldPath);
    ExpectAsDiff(c.args, c.newPath, c.oldPath);
  }
}

TEST_F(BriefCompareTest, RefusesTheReportOutputs) {
  for (const char* extra : {"--format unified", "--report r.txt", "--html r.html", "--json r.js"}) {
    SCOPED_TRACE(extra);
    const Outcome ours = Shell(std::string("'") + TRELMOX_CLI_PATH + "' --brief " + extra + " b a");
    EXPECT_EQ(ours.status, 2);
    EXPECT_EQ(ours.out, "");
    EXPECT_NE(ours.err.find("--brief"), std::string::npos) << ours.err;
    EXPECT_FALSE(fs::exists(root_ / "r.txt"));
  }
}

}  // namespace
}  // namespace trelmox
