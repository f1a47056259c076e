// Output and scratch files: every step says why it failed, the first failure is the one kept,
// and the write check answers as an open for writing would.
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace trelmox {
namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  OutputFileTest() {
    char pattern[] = "/tmp/trelmox_output_XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  ~OutputFileTest() override { std::filesystem::remove_all(dir_); }

  std::string Read(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
  }

  std::string dir_;
};

TEST_F(OutputFileTest, WritesAFileAndEmptiesAnOldOne) {
  const std::string path = dir_ + "/out.txt";
  std::ofstream(path) << "an old and longer text\n";
  OutputFile file;
  ASSERT_TRUE(file.Open(path).ok());
  EXPECT_TRUE(file.Write("new ").ok());
  EXPECT_TRUE(file.Write("text\n").ok());
  EXPECT_TRUE(file.Close().ok());
  EXPECT_EQ(Read(path), "new text\n");
}

TEST_F(OutputFileTest, AnOpenThatFailsGivesTheSystemsReason) {
  OutputFile file;
  const Status opened = file.Open(dir_ + "/missing/out.txt");
  EXPECT_EQ(opened.code(), ENOENT);
  EXPECT_EQ(opened.message(), "No such file or directory");
  EXPECT_EQ(file.status().code(), ENOENT);
}

// A full device takes buffered bytes and refuses them when they go out: the reason must reach
// the close, and a write after a failed one must give the first failure, not try again.
TEST_F(OutputFileTest, TheFirstFailureOfAFullDeviceIsKeptToTheClose) {
  {
    OutputFile file;
    ASSERT_TRUE(file.Open("/dev/full").ok());
    EXPECT_TRUE(file.Write("a short line\n").ok());
    const Status closed = file.Close();
    EXPECT_EQ(closed.code(), ENOSPC);
    EXPECT_EQ(closed.message(), "No space left on device");
  }
  {
    OutputFile file;
    ASSERT_TRUE(file.Open("/dev/full").ok());
    EXPECT_EQ(file.Write(std::string(1 << 20, 'x')).code(), ENOSPC);
    EXPECT_EQ(file.Write("more").code(), ENOSPC);
    EXPECT_EQ(file.Close().code(), ENOSPC);
    EXPECT_EQ(file.status().message(), "No space left on device");
  }
}

TEST_F(OutputFileTest, TheWriteCheckAnswersAsAnOpenForWritingWould) {
  const std::string existing = dir_ + "/existing.txt";
  std::ofstream(existing) << "x";
  struct Case {
    std::string path;
    int code;  // 0: may be written
  };
  const Case cases[] = {
      {existing, 0},
      {dir_ + "/new.txt", 0},
      {dir_, EISDIR},
      {dir_ + "/missing/new.txt", ENOENT},
      {existing + "/new.txt", ENOTDIR},
  };
  for (const Case& c : cases) {
    const Status may = CheckCanWrite(c.path);
    EXPECT_EQ(may.code(), c.code) << c.path << ": " << may.message();
    OutputFile file;
    EXPECT_EQ(file.Open(c.path).code(), c.code) << c.path;
    if (c.code == 0) {
      EXPECT_TRUE(file.Close().ok());
    }
  }
  EXPECT_EQ(CheckCanWrite(dir_).message(), "Is a directory");
}

TEST(ScratchFileTest, GivesBackWhatWasWrittenInOrder) {
  ScratchFile scratch;
  std::string written;
  for (int i = 0; i < 5000; ++i) {
    const std::string piece = "row " + std::to_string(i) + " of the body\n";
    ASSERT_TRUE(scratch.Write(piece).ok());
    written += piece;
  }
  ASSERT_GT(written.size(), std::size_t{1} << 16);  // more than one piece comes back
  std::string read;
  const auto take = [&read](std::string_view piece) {
    read.append(piece);
    return true;
  };
  EXPECT_TRUE(scratch.ReadBack(take).ok());
  EXPECT_EQ(read, written);
}

TEST(ScratchFileTest, ARefusedPieceEndsTheReadBackWithoutFailingTheFile) {
  ScratchFile scratch;
  ASSERT_TRUE(scratch.Write(std::string(200000, 'r')).ok());
  int pieces = 0;
  const Status read = scratch.ReadBack([&pieces](std::string_view) {
    ++pieces;
    return false;
  });
  EXPECT_EQ(read.code(), ECANCELED);
  EXPECT_EQ(pieces, 1);
  EXPECT_TRUE(scratch.status().ok());
  // Nothing written gives nothing back, and says so with success.
  ScratchFile empty;
  EXPECT_TRUE(empty.ReadBack([](std::string_view) { return false; }).ok());
}

}  // namespace
}  // namespace trelmox
