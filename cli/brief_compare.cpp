// trelmox-cli --brief: the walk over both trees on the run's thread, then the byte compares of
// the pairs whose sizes agree on worker threads, and the lines written in the walk's order.
#include "cli/brief_compare.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "platform/status.h"

namespace trelmox {
namespace {

enum class Verdict : unsigned char { kSame, kDiffer, kFault };

// Two regular files of the same size, to be compared byte for byte.
struct BytePair {
  std::string newPath, oldPath;
  Verdict verdict = Verdict::kSame;
  // After a fault: the system's error number, made a Status only for the line, as most pairs
  // of a large tree have none and the pairs stay small.
  int error = 0;
  bool oldSide = false;  // after a fault: the old file's
  // The walk saw two regular files and left their sizes to the compare, which then runs on the
  // workers.
  bool sized = true;
};

// One place of the output in the walk's order: a line known at once, or a pair's verdict.
struct Entry {
  std::string line;
  bool toErr = false;
  BytePair* pair = nullptr;
  bool differs = false;  // the line says that something differs
};

std::string FaultLine(const std::string& path, const Status& error) {
  return "trelmox-cli: " + path + ": " + error.message() + "\n";
}

std::string DifferLine(const std::string& newPath, const std::string& oldPath) {
  return "Files " + newPath + " and " + oldPath + " differ\n";
}

// A directory's name followed by one of its entries, with one "/" between them however the
// user wrote the directory.
std::string ChildPath(const std::string& dir, const char* name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The kinds of file as diff names them in its "File ... is a ... while ..." lines.
const char* KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return st.st_size == 0 ? "regular empty file" : "regular file";
  if (S_ISDIR(st.st_mode)) return "directory";
  if (S_ISBLK(st.st_mode)) return "block special file";
  if (S_ISCHR(st.st_mode)) return "character special file";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISLNK(st.st_mode)) return "symbolic link";
  return "weird file";
}

// Reads until the buffer is full or the file ends; gives the count, -1 on an error.
ssize_t ReadUpTo(int fd, char* buffer, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    const ssize_t got = ::read(fd, buffer + total, size - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(total);
}

// The bytes of each side read at a time; each worker has its own room for them.
constexpr std::size_t kPieceBytes = 128 * 1024;

// A fault of the call just made.
void Fail(BytePair& pair, bool oldSide) {
  pair.verdict = Verdict::kFault;
  pair.error = errno;
  pair.oldSide = oldSide;
}

// Room for one piece of each side, left as the allocator gives it: zeroing it first touched
// all of its 64 pages, a few percent of a small tree's run, where a tree of small files reads
// into the first few.
struct PieceRoom {
  std::unique_ptr<char[]> bytes;
  char* Get() {
    if (bytes == nullptr) bytes = std::make_unique_for_overwrite<char[]>(2 * kPieceBytes);
    return bytes.get();
  }
};

void CompareBytes(BytePair& pair, PieceRoom& room) {
  if (!pair.sized) {
    struct stat ns {
    }, os{};
    if (::stat(pair.newPath.c_str(), &ns) != 0) return Fail(pair, false);
    if (::stat(pair.oldPath.c_str(), &os) != 0) return Fail(pair, true);
    pair.verdict = ns.st_size != os.st_size ? Verdict::kDiffer : Verdict::kSame;
    if (ns.st_size != os.st_size || ns.st_size == 0 ||
        (ns.st_dev == os.st_dev && ns.st_ino == os.st_ino))
      return;
  }
  char* newPiece = room.Get();
  char* oldPiece = newPiece + kPieceBytes;
  const int newFd = ::open(pair.newPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (newFd < 0) return Fail(pair, false);
  const int oldFd = ::open(pair.oldPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (oldFd < 0) {
    Fail(pair, true);
    ::close(newFd);
    return;
  }
  pair.verdict = Verdict::kSame;
  for (;;) {
    const ssize_t newGot = ReadUpTo(newFd, newPiece, kPieceBytes);
    if (newGot < 0) {
      Fail(pair, false);
      break;
    }
    const ssize_t oldGot = ReadUpTo(oldFd, oldPiece, kPieceBytes);
    if (oldGot < 0) {
      Fail(pair, true);
      break;
    }
    if (newGot != oldGot ||
        std::memcmp(newPiece, oldPiece, static_cast<std::size_t>(newGot)) != 0) {
      pair.verdict = Verdict::kDiffer;
      break;
    }
    if (newGot < static_cast<ssize_t>(kPieceBytes)) break;
  }
  ::close(newFd);
  ::close(oldFd);
}

// The pairs of equal size that the walk found, compared once it is over: a batch at a time, so
// that workers seldom meet on the counter. A thread costs about as much to start as a few
// dozen small pairs or a megabyte read, so a few pairs are compared on the run's thread alone.
class PairBatches {
 public:
  explicit PairBatches(std::deque<BytePair>& pairs) : pairs_(pairs) {}
  // bytes: what the pairs whose sizes are known hold; unsized: whether some are not known.
  void CompareAll(int workers, std::int64_t bytes, bool unsized) {
    constexpr std::size_t kPairsPerThread = 256;
    constexpr std::int64_t kBytesPerThread = 2 << 20;
    const std::size_t byPairs = (pairs_.size() + kPairsPerThread - 1) / kPairsPerThread;
    const std::size_t byBytes =
        unsized ? byPairs
                : static_cast<std::size_t>((bytes + kBytesPerThread - 1) / kBytesPerThread);
    const int threadCount = static_cast<int>(
        std::max<std::size_t>(1, std::min({static_cast<std::size_t>(workers), byPairs, byBytes})));
    std::vector<std::thread> threads;
    for (int k = 1; k < threadCount; ++k) threads.emplace_back([this] { CompareSome(); });
    CompareSome();
    for (std::thread& thread : threads) thread.join();
  }

 private:
  static constexpr std::size_t kBatch = 16;
  void CompareSome() {
    PieceRoom room;
    for (;;) {
      const std::size_t from = next_.fetch_add(kBatch, std::memory_order_relaxed);
      if (from >= pairs_.size()) return;
      const std::size_t to = std::min(from + kBatch, pairs_.size());
      for (std::size_t k = from; k < to; ++k) CompareBytes(pairs_[k], room);
    }
  }
  std::deque<BytePair>& pairs_;
  std::atomic<std::size_t> next_{0};
};

struct Named {
  std::string name;
  unsigned char type;  // as the directory listing tells it, DT_UNKNOWN where it does not
  bool operator<(const Named& other) const { return name < other.name; }
};

// The names in the open directory, "." and ".." left out, in byte order.
// The entries are read from the descriptor itself (which the walk opened for this alone), so
// that a directory costs no duplicate descriptor and no flag checks.
Status ListNames(int dirFd, std::vector<Named>* names) {
  alignas(8) char buffer[32 * 1024];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno);
    }
    if (got == 0) break;
    for (long at = 0; at < got;) {
      // struct linux_dirent64: inode, offset, record length, type, name.
      const char* record = buffer + at;
      unsigned short length;
      std::memcpy(&length, record + 16, sizeof length);
      const unsigned char type = static_cast<unsigned char>(record[18]);
      const char* name = record + 19;
      at += length;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      names->push_back({name, type});
    }
  }
  std::sort(names->begin(), names->end());
  return Status();
}

class BriefWalk {
 public:
  explicit BriefWalk(const BriefRequest& request) : request_(request) {}

  std::vector<Entry>& Entries() { return entries_; }
  std::deque<BytePair>& Pairs() { return pairs_; }
  // The bytes of one side of all pairs: the most the compares can read.
  std::int64_t PairBytes() const { return pairBytes_; }

  void Fault(const std::string& path, const Status& error) {
    entries_.push_back({FaultLine(path, error), true, nullptr, false});
  }

  void Say(std::string line, bool differs) {
    entries_.push_back({std::move(line), false, nullptr, differs});
  }

  // Two entries of the same name; dirFds are open on the directories that hold them (or
  // AT_FDCWD at the top, where the names are the paths).
  void CompareNamed(const std::string& newPath, const std::string& oldPath, const struct stat& ns,
                    const struct stat& os, int newDirFd, const char* newName, int oldDirFd,
                    const char* oldName) {
    if (S_ISDIR(ns.st_mode) && S_ISDIR(os.st_mode)) {
      if (!request_.recursive) {
        Say("Common subdirectories: " + newPath + " and " + oldPath + "\n", false);
        return;
      }
      const int newFd = ::openat(newDirFd, newName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (newFd < 0) return Fault(newPath, Status::FromErrno(errno));
      const int oldFd = ::openat(oldDirFd, oldName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (oldFd < 0) {
        const Status failed = Status::FromErrno(errno);
        ::close(newFd);
        return Fault(oldPath, failed);
      }
      Walk(newPath, newFd, oldPath, oldFd);
      ::close(newFd);
      ::close(oldFd);
      return;
    }
    if (S_ISREG(ns.st_mode) && S_ISREG(os.st_mode)) {
      if (ns.st_dev == os.st_dev && ns.st_ino == os.st_ino) return;
      if (ns.st_size != os.st_size) return Say(DifferLine(newPath, oldPath), true);
      if (ns.st_size == 0) return;
      pairBytes_ += ns.st_size;
      ComparePair(newPath, oldPath);
      return;
    }
    Say(std::string("File ") + newPath + " is a " + KindOf(ns) + " while file " + oldPath +
            " is a " + KindOf(os) + "\n",
        true);
  }

  // Two named files that the user gave, whatever their kind: read whole, as diff reads them.
  void CompareGivenFiles(const std::string& newPath, const std::string& oldPath,
                         const struct stat& ns, const struct stat& os) {
    if ((S_ISREG(ns.st_mode) && S_ISREG(os.st_mode)) || S_ISDIR(ns.st_mode) || S_ISDIR(os.st_mode))
      return CompareNamed(newPath, oldPath, ns, os, AT_FDCWD, newPath.c_str(), AT_FDCWD,
                          oldPath.c_str());
    ComparePair(newPath, oldPath);
  }

  bool Unsized() const { return unsized_; }

  void Walk(const std::string& newDir, int newFd, const std::string& oldDir, int oldFd) {
    std::vector<Named> newNames, oldNames;
    if (Status listed = ListNames(newFd, &newNames); !listed.ok()) return Fault(newDir, listed);
    if (Status listed = ListNames(oldFd, &oldNames); !listed.ok()) return Fault(oldDir, listed);
    std::size_t i = 0, j = 0;
    while (i < newNames.size() || j < oldNames.size()) {
      const int order = i == newNames.size()   ? 1
                        : j == oldNames.size() ? -1
                                               : newNames[i].name.compare(oldNames[j].name);
      if (order < 0) {
        Say("Only in " + newDir + ": " + newNames[i++].name + "\n", true);
        continue;
      }
      if (order > 0) {
        Say("Only in " + oldDir + ": " + oldNames[j++].name + "\n", true);
        continue;
      }
      const char* name = newNames[i].name.c_str();
      const std::string newPath = ChildPath(newDir, name);
      const std::string oldPath = ChildPath(oldDir, name);
      // Two regular files by the listing: their sizes are looked at by the compare, on the
      // workers, instead of one after the other here.
      if (newNames[i].type == DT_REG && oldNames[j].type == DT_REG) {
        ComparePair(newPath, oldPath, false);
        unsized_ = true;
        ++i;
        ++j;
        continue;
      }
      struct stat ns {
      }, os{};
      const bool newOk = ::fstatat(newFd, name, &ns, 0) == 0;
      const int newError = errno;
      const bool oldOk = ::fstatat(oldFd, name, &os, 0) == 0;
      if (!newOk) Fault(newPath, Status::FromErrno(newError));
      if (!oldOk) Fault(oldPath, Status::FromErrno(errno));
      if (newOk && oldOk) CompareNamed(newPath, oldPath, ns, os, newFd, name, oldFd, name);
      ++i;
      ++j;
    }
  }

 private:
  // The pair's line is made when it is written: most pairs are the same.
  void ComparePair(const std::string& newPath, const std::string& oldPath, bool sized = true) {
    pairs_.push_back({newPath, oldPath, Verdict::kSame, 0, false, sized});
    // A deque keeps its elements in place as it grows.
    entries_.push_back({{}, false, &pairs_.back(), true});
  }

  const BriefRequest& request_;
  std::vector<Entry> entries_;
  std::deque<BytePair> pairs_;
  std::int64_t pairBytes_ = 0;
  bool unsized_ = false;
};

}  // namespace

int RunBrief(const BriefRequest& request, std::FILE* out, std::FILE* err) {
  BriefWalk walk(request);
  std::string newPath = request.newPath, oldPath = request.oldPath;
  struct stat ns {
  }, os{};
  const bool newOk = ::stat(newPath.c_str(), &ns) == 0;
  const int newError = errno;
  const bool oldOk = ::stat(oldPath.c_str(), &os) == 0;
  if (!newOk) walk.Fault(newPath, Status::FromErrno(newError));
  if (!oldOk) walk.Fault(oldPath, Status::FromErrno(errno));
  if (newOk && oldOk) {
    const bool newDir = S_ISDIR(ns.st_mode), oldDir = S_ISDIR(os.st_mode);
    if (newDir && oldDir) {
      const int newFd = ::open(newPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const int newOpenError = errno;
      const int oldFd = ::open(oldPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (newFd < 0) walk.Fault(newPath, Status::FromErrno(newOpenError));
      if (oldFd < 0) walk.Fault(oldPath, Status::FromErrno(errno));
      if (newFd >= 0 && oldFd >= 0) walk.Walk(newPath, newFd, oldPath, oldFd);
      if (newFd >= 0) ::close(newFd);
      if (oldFd >= 0) ::close(oldFd);
    } else {
      // A file against a directory means the directory's file of the same name, as in diff.
      bool ok = true;
      if (newDir != oldDir) {
        std::string& dirSide = newDir ? newPath : oldPath;
        const std::string& fileSide = newDir ? oldPath : newPath;
        const std::size_t slash = fileSide.find_last_of('/');
        dirSide =
            ChildPath(dirSide, fileSide.c_str() + (slash == std::string::npos ? 0 : slash + 1));
        struct stat& st = newDir ? ns : os;
        ok = ::stat(dirSide.c_str(), &st) == 0;
        if (!ok) walk.Fault(dirSide, Status::FromErrno(errno));
      }
      if (ok) walk.CompareGivenFiles(newPath, oldPath, ns, os);
    }
  }
  PairBatches(walk.Pairs())
      .CompareAll(std::max(1, request.workers), walk.PairBytes(), walk.Unsized());

  bool fault = false, differs = false;
  for (const Entry& entry : walk.Entries()) {
    if (entry.pair != nullptr) {
      const BytePair& pair = *entry.pair;
      if (pair.verdict == Verdict::kSame) continue;
      if (pair.verdict == Verdict::kFault) {
        fault = true;
        std::fputs(
            FaultLine(pair.oldSide ? pair.oldPath : pair.newPath, Status::FromErrno(pair.error))
                .c_str(),
            err);
        continue;
      }
      differs = true;
      std::fputs(DifferLine(pair.newPath, pair.oldPath).c_str(), out);
      continue;
    }
    fault = fault || entry.toErr;
    differs = differs || entry.differs;
    std::fputs(entry.line.c_str(), entry.toErr ? err : out);
  }
  if (std::fflush(out) != 0) fault = true;
  return fault ? 2 : differs ? 1 : 0;
}

}  // namespace trelmox
