// Output files on the C library's buffered streams.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace trelmox {

std::string WhyCannotWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    // AT_EACCESS: the effective ids, which an open checks, not the real ones access() takes.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
    return std::string();
  }
  if (errno != ENOENT) return std::strerror(errno);
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return std::strerror(errno);
  return std::string();
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::Fail(int errorNumber) {
  if (error_.empty()) error_ = std::strerror(errorNumber != 0 ? errorNumber : EIO);
}

bool OutputFile::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    Fail(errno);
    return false;
  }
  return true;
}

bool OutputFile::Write(std::string_view bytes) {
  if (file_ == nullptr || !error_.empty()) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    Fail(errno);
    return false;
  }
  return true;
}

bool OutputFile::Close() {
  if (file_ == nullptr) return false;
  errno = 0;
  bool flushed = std::fflush(file_) == 0;
  if (!flushed) Fail(errno);
  bool closed = std::fclose(file_) == 0;
  if (!closed) Fail(errno);
  file_ = nullptr;
  return error_.empty();
}

ScratchFile::~ScratchFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ScratchFile::Write(std::string_view bytes) {
  if (!error_.empty()) return false;
  if (file_ == nullptr && (file_ = std::tmpfile()) == nullptr) {
    error_ = std::strerror(errno);
    return false;
  }
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    error_ = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

bool ScratchFile::ReadBack(const std::function<bool(std::string_view)>& take) {
  if (!error_.empty()) return false;
  if (file_ == nullptr) return true;
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
    error_ = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  static constexpr std::size_t kPiece = 1 << 16;
  std::string buffer(kPiece, '\0');
  std::size_t count;
  while ((count = std::fread(buffer.data(), 1, kPiece, file_)) > 0)
    if (!take(std::string_view(buffer.data(), count))) return false;
  if (std::ferror(file_)) {
    error_ = std::strerror(EIO);
    return false;
  }
  return true;
}

}  // namespace trelmox
