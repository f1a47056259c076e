// The real file system behind Env: opening for reading, reading, seeking, sizes, stamps, the
// existence tests, directory listing and the last error number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_time.h"
#include "platform/file.h"

namespace trelmox {
namespace {

class PosixEnvTest : public ::testing::Test {
 protected:
  PosixEnvTest() {
    char pattern[] = "/tmp/trelmox_env_XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  ~PosixEnvTest() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  Env& env = Env::Default();
  std::string dir_;
};

TEST_F(PosixEnvTest, ReadsSeeksAndSizesARegularFile) {
  std::unique_ptr<File> file = env.OpenForRead(Write("a.txt", "hello world"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 11);
  char buffer[16] = {};
  EXPECT_EQ(file->Read(buffer, 5), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  ASSERT_TRUE(file->Seek(6));
  EXPECT_EQ(file->Read(buffer, 16), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(file->Read(buffer, 16), 0);
  ASSERT_TRUE(file->Seek(0));
  EXPECT_EQ(file->Read(buffer, 1), 1);
  EXPECT_EQ(buffer[0], 'h');
}

TEST_F(PosixEnvTest, OthersMayReadAndWriteAnOpenFile) {
  std::string path = Write("shared.txt", "abc");
  std::unique_ptr<File> first = env.OpenForRead(path);
  std::unique_ptr<File> second = env.OpenForRead(path);
  ASSERT_TRUE(first && second);
  std::ofstream(path, std::ios::app) << "def";
  EXPECT_EQ(first->Size(), 6);
}

// The size as the open found it, until the file is read; then it is looked at again.
TEST_F(PosixEnvTest, SizeAtOpenIsTheOpensLookUntilARead) {
  std::string path = Write("growing.txt", "abc");
  std::unique_ptr<File> file = env.OpenForRead(path);
  ASSERT_TRUE(file);
  std::ofstream(path, std::ios::app) << "def";
  EXPECT_EQ(file->SizeAtOpen(), 3);
  char buffer[8];
  EXPECT_EQ(file->Read(buffer, 8), 6);
  EXPECT_EQ(file->SizeAtOpen(), 6);
}

TEST_F(PosixEnvTest, RefusesWhatIsNotAnExistingRegularFile) {
  std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error;
  } cases[] = {{dir_ + "/missing.txt", ENOENT}, {dir_, EISDIR}, {fifo, EINVAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(env.OpenForRead(c.path), nullptr);  // a FIFO without a writer must not block
    EXPECT_EQ(env.LastError(), c.error);
  }
}

TEST_F(PosixEnvTest, NullDeviceIsAnEmptyFile) {
  std::unique_ptr<File> file = env.OpenForRead("/dev/null");
  ASSERT_NE(file, nullptr);
  char buffer[16];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(file->Size(), 0);
  EXPECT_EQ(env.OpenForRead("/dev/zero"), nullptr);  // endless: never an input
  EXPECT_EQ(env.LastError(), EINVAL);
}

TEST_F(PosixEnvTest, FilesAndDirectoriesExist) {
  std::string file = Write("f.txt", "");
  EXPECT_TRUE(env.FileExists(file));
  EXPECT_FALSE(env.DirectoryExists(file));
  EXPECT_TRUE(env.DirectoryExists(dir_));
  EXPECT_TRUE(env.DirectoryExists(dir_ + "/"));
  EXPECT_FALSE(env.FileExists(dir_));
  EXPECT_FALSE(env.FileExists(dir_ + "/none"));
  EXPECT_FALSE(env.DirectoryExists(dir_ + "/none"));
}

TEST_F(PosixEnvTest, ListsEveryEntryDirectlyInADirectory) {
  Write("B.TXT", "");
  Write(".hidden", "");
  std::filesystem::create_directory(dir_ + "/sub");
  Write("sub/deep.txt", "");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(env.ListDirectory(dir_, &entries));
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name + (e.isDirectory ? "/" : ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "B.TXT", "sub/"}));
  EXPECT_FALSE(env.ListDirectory(dir_ + "/none", &entries));
  EXPECT_EQ(env.LastError(), ENOENT);
}

// Each entry that is neither a regular file nor a directory, itself or through a symbolic
// link, is listed with what it is; files, directories and links to them are not.
TEST_F(PosixEnvTest, ListingSaysWhatAnEntryThatIsNoFileIs) {
  namespace fs = std::filesystem;
  Write("file.txt", "x");
  fs::create_directory(dir_ + "/dir");
  ASSERT_EQ(::mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s/sock", dir_.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  const bool devices = ::mknod((dir_ + "/chr").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 &&
                       ::mknod((dir_ + "/blk").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
  for (const auto& [link, target] :
       std::vector<std::pair<std::string, std::string>>{{"to-file", "file.txt"},
                                                        {"to-dir", "dir"},
                                                        {"to-fifo", "fifo"},
                                                        {"to-null", "/dev/null"},
                                                        {"dangling", "nowhere"},
                                                        {"loop", "loop"}})
    fs::create_symlink(target, dir_ + "/" + link);
  struct Case {
    const char* name;
    const char* leftOut;
    bool isDirectory, isSymlink;
    bool device = false;  // made only where the system lets the test make device nodes
  } cases[] = {
      {"file.txt", "", false, false},
      {"dir", "", true, false},
      {"fifo", "is a FIFO", false, false},
      {"sock", "is a socket", false, false},
      {"chr", "is a character device", false, false, true},
      {"blk", "is a block device", false, false, true},
      {"to-file", "", false, true},
      {"to-dir", "", true, true},
      {"to-fifo", "is a FIFO", false, true},
      {"to-null", "is a character device", false, true},
      {"dangling", "is a dangling symbolic link", false, true},
      {"loop", "too many levels of symbolic links", false, true},
  };
  std::vector<DirEntry> entries;
  ASSERT_TRUE(env.ListDirectory(dir_, &entries));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto entry = std::find_if(entries.begin(), entries.end(),
                              [&c](const DirEntry& e) { return e.name == c.name; });
    if (c.device && !devices) continue;
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->leftOut, c.leftOut);
    EXPECT_EQ(entry->isDirectory, c.isDirectory);
    EXPECT_EQ(entry->isSymlink, c.isSymlink);
  }
  // A directory the listing cannot open gives the system's reason.
  EXPECT_FALSE(env.ListDirectory(dir_ + "/file.txt", &entries));
  EXPECT_EQ(env.LastError(), ENOTDIR);
  EXPECT_EQ(SystemErrorText(ENOTDIR), "Not a directory");
}

TEST_F(PosixEnvTest, StampIsTheLastWriteTimeInLocalTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  std::string path = Write("t.txt", "x");
  struct timeval times[2] = {{1735735497, 0}, {1735735497, 0}};  // 2025-01-01 12:44:57
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
  std::unique_ptr<File> file = env.OpenForRead(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ModifiedTime(), 1735735497);
  EXPECT_EQ(file->DosStamp(), DosStampOfLocalTime(1735735497));
  EXPECT_EQ(file->DosStamp(), (45 << 25) | (1 << 21) | (1 << 16) | (12 << 11) | (44 << 5) | 28);
}

}  // namespace
}  // namespace trelmox
