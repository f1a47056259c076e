// Output files on the C library's buffered streams.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace trelmox {

// Checks ahead whether a path can be written, and writes through buffered streams to a named file
// or to a temporary one. In both classes Fail keeps only the first error, and Write looks at it
// before touching the stream. An OutputFile goes through Open, Write and Close; because of the
// buffering, a full disk may show only at Close. A ScratchFile comes into being at its first Write
// and is drained by ReadBack.
Status CheckCanWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Status::FromErrno(EISDIR);
    // AT_EACCESS: the effective ids, which an open checks, not the real ones access() takes.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return Status::FromErrno(errno);
    return Status();
  }
  // A missing parent directory also gives ENOENT; the check of the directory below then reports
  // it.
  if (errno != ENOENT) return Status::FromErrno(errno);
  // "out.txt" gives ".", "/out.txt" gives "/" and "a/out.txt" gives "a".
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return Status::FromErrno(errno);
  return Status();
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

const Status& OutputFile::Fail(int errorNumber) {
  if (status_.ok()) status_ = Status::FromErrno(errorNumber);
  return status_;
}

Status OutputFile::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return Fail(errno);
  return Status();
}

Status OutputFile::Write(std::string_view bytes) {
  if (!status_.ok()) return status_;
  if (file_ == nullptr) return Fail(EBADF);
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return Fail(errno);
  return Status();
}

Status OutputFile::Close() {
  // A second Close after a successful one fails with EBADF, and that failure is kept.
  if (file_ == nullptr) return status_.ok() ? Fail(EBADF) : status_;
  errno = 0;
  if (std::fflush(file_) != 0) Fail(errno);
  errno = 0;
  // Closed even after a failed flush, to release the stream; Fail keeps the flush's error.
  if (std::fclose(file_) != 0) Fail(errno);
  file_ = nullptr;
  return status_;
}

ScratchFile::~ScratchFile() {
  if (file_ != nullptr) std::fclose(file_);
}

const Status& ScratchFile::Fail(int errorNumber) {
  if (status_.ok()) status_ = Status::FromErrno(errorNumber);
  return status_;
}

Status ScratchFile::Write(std::string_view bytes) {
  if (!status_.ok()) return status_;
  if (file_ == nullptr && (file_ = std::tmpfile()) == nullptr) return Fail(errno);
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return Fail(errno);
  return Status();
}

Status ScratchFile::ReadBack(const std::function<bool(std::string_view)>& take) {
  if (!status_.ok()) return status_;
  // Nothing was ever written: success, without calling take.
  if (file_ == nullptr) return Status();
  errno = 0;
  // A stream must be flushed or repositioned between writing and reading.
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) return Fail(errno);
  static constexpr std::size_t kPiece = 1 << 16;
  std::string buffer(kPiece, '\0');
  std::size_t count;
  // 70000 bytes arrive as pieces of 65536 and 4464.
  while ((count = std::fread(buffer.data(), 1, kPiece, file_)) > 0)
    if (!take(std::string_view(buffer.data(), count))) return Status::FromErrno(ECANCELED);
  if (std::ferror(file_)) return Fail(EIO);
  return Status();
}

}  // namespace trelmox
