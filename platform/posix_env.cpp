// The real file system behind Env, on POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos_time.h"
#include "platform/file.h"

namespace trelmox {
namespace {

class PosixFile final : public File {
 public:
  // opened is the look the open took at the file, good for its size and stamp until the file
  // is read or moved.
  PosixFile(int fd, const struct stat& opened) : fd_(fd), sizeStat_(opened), openLookFresh_(true) {}
  // A file opened without a look, on a file system whose reads stop short only at the end.
  explicit PosixFile(int fd) : fd_(fd), sizeStat_{}, openLookFresh_(false), shortReadEnds_(true) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  StatusOr<std::int64_t> Read(char* buffer, std::int64_t n) override {
    sizeStatFresh_ = openLookFresh_ = false;
    // The read after the one that reached the end would only say so: a small file of a
    // directory run is read whole by its first read.
    if (endAt_ >= 0 && position_ == endAt_) return std::int64_t{0};
    for (;;) {
      ssize_t got = ::read(fd_, buffer, static_cast<size_t>(n));
      if (got >= 0) {
        if (position_ >= 0) position_ += got;
        if (shortReadEnds_ && got < n && position_ >= 0) endAt_ = position_;
        return std::int64_t{got};
      }
      if (errno != EINTR) {
        position_ = -1;
        return Status::FromErrno(errno);
      }
    }
  }
  Status Seek(std::int64_t offset) override {
    // Rewinding to where the file already stands (a window that starts where the last read
    // stopped, a pair read from its start) needs no call.
    if (offset == position_) return Status();
    sizeStatFresh_ = openLookFresh_ = false;
    const bool ok =
        ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
    position_ = ok ? offset : -1;
    return ok ? Status() : Status::FromErrno(errno);
  }
  StatusOr<std::int64_t> Size() override {
    openLookFresh_ = false;
    Status looked = Stat(&sizeStat_);
    sizeStatFresh_ = looked.ok();
    if (!looked.ok()) return looked;
    // A file that grew or shrank since its end was seen is read to its new end.
    if (sizeStat_.st_size != endAt_) endAt_ = -1;
    return std::int64_t{sizeStat_.st_size};
  }
  StatusOr<std::int64_t> SizeAtOpen() override {
    if (openLookFresh_) {
      // The stamp asked for next comes from the same look, as after Size.
      openLookFresh_ = false;
      sizeStatFresh_ = true;
      return std::int64_t{sizeStat_.st_size};
    }
    if (endAt_ >= 0) return endAt_;
    return Size();
  }
  StatusOr<std::int32_t> DosStamp() override {
    // A pair's set-up asks for the stamp right after the size, with nothing read in between:
    // the look that gave the size gives the stamp too.
    if (sizeStatFresh_) {
      sizeStatFresh_ = false;
      return DosStampOfLocalTime(sizeStat_.st_mtime);
    }
    struct stat st;
    if (Status looked = Stat(&st); !looked.ok()) return looked;
    return DosStampOfLocalTime(st.st_mtime);
  }
  StatusOr<std::int64_t> ModifiedTime() override {
    struct stat st;
    if (Status looked = Stat(&st); !looked.ok()) return looked;
    return std::int64_t{st.st_mtime};
  }
  StatusOr<std::int32_t> ModifiedNanoseconds() override {
    struct stat st;
    if (Status looked = Stat(&st); !looked.ok()) return looked;
    return static_cast<std::int32_t>(st.st_mtim.tv_nsec);
  }

 private:
  Status Stat(struct stat* st) {
    return ::fstat(fd_, st) == 0 ? Status() : Status::FromErrno(errno);
  }

  int fd_;
  std::int64_t position_ = 0;  // the file offset, -1 when unknown
  struct stat sizeStat_;
  bool sizeStatFresh_ = false;  // sizeStat_ is the last look, nothing read or moved since
  bool openLookFresh_;          // sizeStat_ is the open's look, nothing read or moved since
  bool shortReadEnds_ = false;  // a read that gives less than it asked has reached the end
  std::int64_t endAt_ = -1;     // the end such a read found, -1 while none has
};

// The null device reads as an empty file at once: git names it for the missing side of a new
// or a deleted file, as diff does.
bool IsNullDevice(const struct stat& st) {
  struct stat null;
  return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         st.st_rdev == null.st_rdev;
}

// What a listing says of an entry that is neither a regular file nor a directory; null for a
// regular file.
const char* KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISSOCK(mode)) return "is a socket";
  if (S_ISCHR(mode)) return "is a character device";
  if (S_ISBLK(mode)) return "is a block device";
  return "is not a regular file";
}

const char* KindOfEntry(unsigned char type) {
  switch (type) {
    case DT_FIFO:
      return "is a FIFO";
    case DT_SOCK:
      return "is a socket";
    case DT_CHR:
      return "is a character device";
    case DT_BLK:
      return "is a block device";
    default:
      return "is not a regular file";
  }
}

// Listings made so far: a directory's descriptor is good while no listing has been made since
// it was opened, and a new listing (the next run's pairing) has it opened again, so that a
// directory renamed or replaced between two runs is not read through its old descriptor.
std::atomic<std::uint64_t> listingsMade{0};

// The directories of the last few listed files opened on this thread, kept open so that the
// next file of the same directory is looked up by its name alone: a tree's paths are walked
// from the top for every file otherwise. A pair's two files lie in two directories.
class ListedDirCache {
 public:
  ~ListedDirCache() {
    for (Slot& slot : slots_)
      if (slot.fd >= 0) ::close(slot.fd);
  }
  // The directory's descriptor, -1 when it cannot be opened.
  int Of(std::string_view dir) {
    const std::uint64_t made = listingsMade.load(std::memory_order_relaxed);
    for (Slot& slot : slots_)
      if (slot.fd >= 0 && slot.made == made && slot.dir == dir) {
        slot.used = ++uses_;
        return slot.fd;
      }
    Slot* oldest = &slots_[0];
    for (Slot& slot : slots_)
      if (slot.used < oldest->used) oldest = &slot;
    if (oldest->fd >= 0) ::close(oldest->fd);
    oldest->dir.assign(dir);
    oldest->fd = ::open(oldest->dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    oldest->made = made;
    oldest->used = ++uses_;
    return oldest->fd;
  }

 private:
  struct Slot {
    std::string dir;
    int fd = -1;
    std::uint64_t made = 0, used = 0;
  };
  Slot slots_[2];
  std::uint64_t uses_ = 0;
};

ListedDirCache& ListedDirs() {
  thread_local ListedDirCache cache;
  return cache;
}

class PosixEnv final : public Env {
 public:
  StatusOr<std::unique_ptr<File>> OpenForRead(const std::string& path) override {
    // Non-blocking so that a FIFO named as an input cannot hang the open; only regular files
    // (and the null device, an empty one) are compared.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Status::FromErrno(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      Status failed = Status::FromErrno(errno);
      ::close(fd);
      return failed;
    }
    if (!S_ISREG(st.st_mode) && !IsNullDevice(st)) {
      ::close(fd);
      return Status::FromErrno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    // O_NONBLOCK stays set: it changes nothing for a regular file, and clearing it would cost
    // two calls on every open.
    return std::unique_ptr<File>(std::make_unique<PosixFile>(fd, st));
  }
  StatusOr<std::unique_ptr<File>> OpenListedForRead(const std::string& path) override {
    // The listing said regular file: the open's look would only say it again. Should the name
    // have become something else since, a directory fails at its first read, and O_NONBLOCK
    // keeps a FIFO from hanging it.
    const std::size_t slash = path.rfind('/');
    int fd = -1;
    const int dirFd = slash == std::string::npos || slash == 0
                          ? -1
                          : ListedDirs().Of(std::string_view(path.data(), slash));
    // A directory that cannot be opened leaves the reason to the open of the whole path.
    if (dirFd >= 0)
      fd = ::openat(dirFd, path.c_str() + slash + 1, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    else
      fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Status::FromErrno(errno);
    return std::unique_ptr<File>(std::make_unique<PosixFile>(fd));
  }
  bool FileExists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  bool DirectoryExists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  StatusOr<std::vector<DirEntry>> ListDirectory(const std::string& path) override {
    // The directory's own descriptor and getdents64 rather than opendir, which looks at the
    // directory once more to size its buffer; the look at its file system takes that call.
    listingsMade.fetch_add(1, std::memory_order_relaxed);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Status::FromErrno(errno);
    struct statfs fs;
    const bool readsWhole = ::fstatfs(fd, &fs) == 0 && ReadsWhole(fs);
    std::vector<DirEntry> entries;
    std::string base = path;
    if (!base.empty() && base.back() != '/') base += '/';
    alignas(8) char records[32768];
    int readError = 0;
    for (;;) {
      const ssize_t got = ::getdents64(fd, records, sizeof records);
      if (got <= 0) {
        if (got < 0) readError = errno;
        break;
      }
      // A record takes at least 24 bytes: room for all a batch may hold in one step, and at
      // least twice the room so far, so that a directory of many batches grows as a doubling
      // list would.
      const std::size_t wanted = entries.size() + static_cast<std::size_t>(got) / 24;
      if (entries.capacity() < wanted) entries.reserve(std::max(wanted, 2 * entries.capacity()));
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const struct dirent64*>(records + at);
        at += e->d_reclen;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        entries.push_back(EntryOf(base, e->d_name, e->d_type));
        // A link's target may lie on another file system.
        entries.back().readsWhole = readsWhole && !entries.back().isSymlink;
      }
    }
    ::close(fd);
    if (readError != 0) return Status::FromErrno(readError);
    return entries;
  }

 private:
  // File systems whose reads of a regular file give all that was asked unless the end comes
  // first. Network and user-space file systems may stop short anywhere.
  static bool ReadsWhole(const struct statfs& fs) {
    switch (static_cast<unsigned long>(fs.f_type)) {
      case 0xEF53UL:      // ext2, ext3, ext4
      case 0x58465342UL:  // xfs
      case 0x9123683EUL:  // btrfs
      case 0x01021994UL:  // tmpfs
      case 0xF2F52010UL:  // f2fs
        return true;
      default:
        return false;
    }
  }

  // The listed entry with what it is.
  static DirEntry EntryOf(const std::string& base, const char* listed, unsigned char type) {
    std::string name = listed;
    bool isDir = false;
    const char* kind = nullptr;
    std::string leftOut;
    bool isLink = type == DT_LNK;
    if (type == DT_DIR) {
      isDir = true;
    } else if (type == DT_UNKNOWN || type == DT_LNK) {
      // A link counts as what it points to; one that points nowhere is no file to compare.
      const std::string full = base + name;
      struct stat st;
      if (type == DT_UNKNOWN) isLink = ::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
      if (::stat(full.c_str(), &st) == 0) {
        isDir = S_ISDIR(st.st_mode);
        if (!isDir) kind = KindOfMode(st.st_mode);
      } else if (errno == ELOOP) {
        kind = "too many levels of symbolic links";
      } else if (errno == ENOENT && isLink) {
        kind = "is a dangling symbolic link";
      } else {
        leftOut = SystemErrorText(errno);
      }
    } else if (type != DT_REG) {
      kind = KindOfEntry(type);
    }
    if (kind != nullptr) leftOut = kind;
    return {std::move(name), isDir, std::move(leftOut), isLink};
  }
};

}  // namespace

std::string SystemErrorText(int code) {
  char buffer[256];
  // The GNU form: the text may be the library's own rather than the buffer.
  return ::strerror_r(code, buffer, sizeof buffer);
}

Env& Env::Default() {
  static PosixEnv env;
  return env;
}

}  // namespace trelmox
