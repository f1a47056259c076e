// All operating-system access of the core: files, their stamps and directories, behind one
// abstract class so that tests can make the unlucky cases happen on purpose. Every call that can
// fail gives a Status or a StatusOr carrying the system's reason.
#ifndef TRELMOX_PLATFORM_FILE_H_
#define TRELMOX_PLATFORM_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace trelmox {

// An open file, read-only; other programs may read and write it meanwhile.
class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes; gives the count read, 0 at the end.
  virtual StatusOr<std::int64_t> Read(char* buffer, std::int64_t n) = 0;
  // Positions at the byte offset.
  virtual Status Seek(std::int64_t offset) = 0;
  // The size in bytes.
  virtual StatusOr<std::int64_t> Size() = 0;
  // The size as the open found it while nothing has been read or moved since, or as a read that
  // stopped short of what it asked found it, else Size(): a directory run of thousands of files
  // would look at each one twice.
  virtual StatusOr<std::int64_t> SizeAtOpen() { return Size(); }
  // The last-write time as a packed DOS date-time stamp of local time.
  virtual StatusOr<std::int32_t> DosStamp() = 0;
  // The last-write time in seconds since the epoch.
  virtual StatusOr<std::int64_t> ModifiedTime() = 0;
  // The nanoseconds of the last-write time within its second; 0 where the system keeps none.
  virtual StatusOr<std::int32_t> ModifiedNanoseconds() { return 0; }
};

// Reads until n bytes are in or the file gives no more; gives the count.
inline StatusOr<std::int64_t> ReadFully(File& file, char* buffer, std::int64_t n) {
  std::int64_t total = 0;
  while (total < n) {
    StatusOr<std::int64_t> got = file.Read(buffer + total, n - total);
    if (!got.ok()) return got;
    if (*got == 0) break;
    total += *got;
  }
  return total;
}

struct DirEntry {
  std::string name;  // as listed, real letter case
  bool isDirectory = false;
  // Why the entry is neither a regular file nor a directory, also through a symbolic link:
  // "is a FIFO", "is a socket", "is a character device", "is a block device", "is a dangling
  // symbolic link", "too many levels of symbolic links", or the system's text of what kept the
  // entry from being looked at. Empty for files and directories. Listings of files to compare
  // leave such entries out, and say so.
  std::string leftOut = {};
  bool isSymlink = false;  // the entry itself is a symbolic link (isDirectory tells its target)
  // The listed directory lies on a file system whose reads of a regular file stop short only
  // at its end (local disks, tmpfs), so that OpenListedForRead may take a short read as the end.
  bool readsWhole = false;
  bool IsSpecial() const { return !leftOut.empty(); }
};

class Env {
 public:
  virtual ~Env() = default;
  // The process-wide environment on the real file system.
  static Env& Default();

  // Opens an existing regular file for reading; never gives a null file. A directory fails
  // with EISDIR, anything else that is no regular file (a FIFO, a device) with EINVAL.
  virtual StatusOr<std::unique_ptr<File>> OpenForRead(const std::string& path) = 0;
  // Opens a file that a listing gave as a regular file with readsWhole set. It is not looked at
  // until its size or stamp is asked, and a read that stops short marks its end, so that
  // SizeAtOpen answers from it and the next read there asks the system nothing: a directory run
  // of small files spends most of its time in the system, a third of it on such looks.
  virtual StatusOr<std::unique_ptr<File>> OpenListedForRead(const std::string& path) {
    return OpenForRead(path);
  }
  // Whether the path names something that is not a directory, and a directory: questions
  // whose answer no is no failure, so they give no reason.
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // The entries directly in the directory (no recursion, hidden ones too); a failure when it
  // cannot be opened or read to its end. May be called from several threads at once.
  virtual StatusOr<std::vector<DirEntry>> ListDirectory(const std::string& path) = 0;
};

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_FILE_H_
