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
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable array, not a
    // string literal.
    char pattern[] = "/tmp/trelmox_env_XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  ~PosixEnvTest() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The opened file, or null when the open failed.
  std::unique_ptr<File> Open(const std::string& path) {
    StatusOr<std::unique_ptr<File>> opened = env.OpenForRead(path);
    return opened.ok() ? std::move(opened).value() : nullptr;
  }

  Env& env = Env::Default();
  std::string dir_;
};

TEST_F(PosixEnvTest, ReadsSeeksAndSizesARegularFile) {
  std::unique_ptr<File> file = Open(Write("a.txt", "hello world"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size().value_or(-1), 11);
  char buffer[16] = {};
  EXPECT_EQ(file->Read(buffer, 5).value_or(-1), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  ASSERT_TRUE(file->Seek(6).ok());
  EXPECT_EQ(file->Read(buffer, 16).value_or(-1), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(file->Read(buffer, 16).value_or(-1), 0);
  ASSERT_TRUE(file->Seek(0).ok());
  EXPECT_EQ(file->Read(buffer, 1).value_or(-1), 1);
  EXPECT_EQ(buffer[0], 'h');
}

TEST_F(PosixEnvTest, OthersMayReadAndWriteAnOpenFile) {
  std::string path = Write("shared.txt", "abc");
  std::unique_ptr<File> first = Open(path);
  std::unique_ptr<File> second = Open(path);
  ASSERT_TRUE(first && second);
  std::ofstream(path, std::ios::app) << "def";
  EXPECT_EQ(first->Size().value_or(-1), 6);
}

// The size as the open found it, until the file is read; then it is looked at again.
TEST_F(PosixEnvTest, SizeAtOpenIsTheOpensLookUntilARead) {
  std::string path = Write("growing.txt", "abc");
  std::unique_ptr<File> file = Open(path);
  ASSERT_TRUE(file);
  std::ofstream(path, std::ios::app) << "def";
  EXPECT_EQ(file->SizeAtOpen().value_or(-1), 3);
  char buffer[8];
  EXPECT_EQ(file->Read(buffer, 8).value_or(-1), 6);
  EXPECT_EQ(file->SizeAtOpen().value_or(-1), 6);
}

// A listed file is not looked at: the read that stops short of what it asked gives the size,
// and the read after it gives the end without asking the system, until a look finds the file
// grown.
TEST_F(PosixEnvTest, ListedFileTakesItsEndFromAShortRead) {
  std::string path = Write("listed.txt", "hello");
  StatusOr<std::unique_ptr<File>> opened = env.OpenListedForRead(path);
  ASSERT_TRUE(opened.ok());
  File& file = **opened;
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer).value_or(-1), 5);
  std::ofstream(path, std::ios::app) << "abc";
  EXPECT_EQ(file.SizeAtOpen().value_or(-1), 5);
  EXPECT_EQ(file.Read(buffer, sizeof buffer).value_or(-1), 0);
  EXPECT_EQ(file.Size().value_or(-1), 8);
  EXPECT_EQ(file.Read(buffer, sizeof buffer).value_or(-1), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  // Before any read the size is looked at.
  StatusOr<std::unique_ptr<File>> fresh = env.OpenListedForRead(path);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ((*fresh)->SizeAtOpen().value_or(-1), 8);
}

// A name listed as a file that is a directory by the time it is opened fails at its first read.
TEST_F(PosixEnvTest, ListedNameThatIsADirectoryFailsToRead) {
  StatusOr<std::unique_ptr<File>> opened = env.OpenListedForRead(dir_);
  ASSERT_TRUE(opened.ok());
  char buffer[16];
  EXPECT_EQ((*opened)->Read(buffer, sizeof buffer).status().code(), EISDIR);
}

// A listed file is opened through its directory as the latest listing found it: a directory
// replaced and listed again is read anew, and one that cannot be opened gives the file's open
// its reason.
TEST_F(PosixEnvTest, ListedFileIsOpenedInTheDirectoryListedLast) {
  namespace fs = std::filesystem;
  const std::string sub = dir_ + "/sub";
  fs::create_directory(sub);
  Write("sub/f.txt", "first");
  auto readListed = [this](const std::string& path) {
    StatusOr<std::unique_ptr<File>> opened = env.OpenListedForRead(path);
    if (!opened.ok()) return std::string("error ") + std::to_string(opened.status().code());
    char buffer[16];
    const std::int64_t got = (*opened)->Read(buffer, sizeof buffer).value_or(0);
    return std::string(buffer, static_cast<std::size_t>(got));
  };
  ASSERT_TRUE(env.ListDirectory(sub).ok());
  EXPECT_EQ(readListed(sub + "/f.txt"), "first");
  fs::rename(sub, dir_ + "/sub.old");
  fs::create_directory(sub);
  Write("sub/f.txt", "second");
  ASSERT_TRUE(env.ListDirectory(sub).ok());
  EXPECT_EQ(readListed(sub + "/f.txt"), "second");
  EXPECT_EQ(readListed(dir_ + "/none/f.txt"), "error " + std::to_string(ENOENT));
  EXPECT_EQ(readListed(sub + "/none.txt"), "error " + std::to_string(ENOENT));
}

// Only a file system that reads a regular file whole lets a short read stand for the end:
// procfs files read short of their size of 0, and a link may lead to another file system.
TEST_F(PosixEnvTest, ListingTellsWhichFilesReadWhole) {
  const std::string shm = "/dev/shm";
  char pattern[] = "/dev/shm/trelmox_env_XXXXXX";
  const bool tmpfs = std::filesystem::is_directory(shm) && ::mkdtemp(pattern) != nullptr;
  if (tmpfs) {
    std::ofstream(std::string(pattern) + "/f.txt") << "x";
    std::filesystem::create_symlink("f.txt", std::string(pattern) + "/link.txt");
  }
  struct Case {
    std::string dir, name;
    bool readsWhole;
  } cases[] = {
      {"/proc/self", "status", false}, {pattern, "f.txt", true}, {pattern, "link.txt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir + "/" + c.name);
    if (c.dir != "/proc/self" && !tmpfs) continue;
    const StatusOr<std::vector<DirEntry>> listed = env.ListDirectory(c.dir);
    ASSERT_TRUE(listed.ok());
    auto entry = std::find_if(listed->begin(), listed->end(),
                              [&c](const DirEntry& e) { return e.name == c.name; });
    ASSERT_NE(entry, listed->end());
    EXPECT_EQ(entry->readsWhole, c.readsWhole);
  }
  if (tmpfs) std::filesystem::remove_all(pattern);
}

TEST_F(PosixEnvTest, RefusesWhatIsNotAnExistingRegularFile) {
  std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    int error;
    const char* message;
  } cases[] = {{dir_ + "/missing.txt", ENOENT, "No such file or directory"},
               {dir_, EISDIR, "Is a directory"},
               {fifo, EINVAL, "Invalid argument"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A FIFO without a writer must not block.
    const StatusOr<std::unique_ptr<File>> opened = env.OpenForRead(c.path);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.status().code(), c.error);
    EXPECT_EQ(opened.status().message(), c.message);
  }
}

TEST_F(PosixEnvTest, NullDeviceIsAnEmptyFile) {
  std::unique_ptr<File> file = Open("/dev/null");
  ASSERT_NE(file, nullptr);
  char buffer[16];
  EXPECT_EQ(file->Read(buffer, sizeof buffer).value_or(-1), 0);
  EXPECT_EQ(file->Size().value_or(-1), 0);
  // Endless: never an input.
  EXPECT_EQ(env.OpenForRead("/dev/zero").status().code(), EINVAL);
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
  const StatusOr<std::vector<DirEntry>> entries = env.ListDirectory(dir_);
  ASSERT_TRUE(entries.ok());
  std::vector<std::string> names;
  for (const DirEntry& e : *entries) names.push_back(e.name + (e.isDirectory ? "/" : ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "B.TXT", "sub/"}));
  EXPECT_EQ(env.ListDirectory(dir_ + "/none").status().code(), ENOENT);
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
  const StatusOr<std::vector<DirEntry>> listed = env.ListDirectory(dir_);
  ASSERT_TRUE(listed.ok());
  const std::vector<DirEntry>& entries = *listed;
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
  const Status notListed = env.ListDirectory(dir_ + "/file.txt").status();
  EXPECT_EQ(notListed.code(), ENOTDIR);
  EXPECT_EQ(notListed.message(), "Not a directory");
}

// A call that failed without setting errno must still read as a failure.
TEST(StatusTest, FailureWithoutAnErrorNumberIsAnIoError) {
  const Status failed = Status::FromErrno(0);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.code(), EIO);
  EXPECT_EQ(failed.message(), "Input/output error");
  EXPECT_TRUE(Status().ok());
}

TEST_F(PosixEnvTest, StampIsTheLastWriteTimeInLocalTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  std::string path = Write("t.txt", "x");
  struct timeval times[2] = {{1735735497, 0}, {1735735497, 0}};  // 2025-01-01 12:44:57
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
  std::unique_ptr<File> file = Open(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->ModifiedTime().value_or(-1), 1735735497);
  EXPECT_EQ(file->DosStamp().value_or(-1), DosStampOfLocalTime(1735735497));
  EXPECT_EQ(file->DosStamp().value_or(-1),
            (45 << 25) | (1 << 21) | (1 << 16) | (12 << 11) | (44 << 5) | 28);
}

}  // namespace
}  // namespace trelmox
