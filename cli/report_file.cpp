// Report files of trelmox-cli.
#include "cli/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cli/cli_host.h"
#include "platform/output_file.h"

namespace trelmox {
namespace {

// Report lines are short: a large buffer keeps the writes few.
constexpr std::size_t kWriteBuffer = 1 << 16;
// The writeback of a temporary report is started every so many bytes, so that the system writes
// it out while the run goes on instead of all of it in the fsync before the rename.
constexpr std::int64_t kWritebackStep = std::int64_t{1} << 20;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CannotWrite(const std::string& option, const std::string& target,
                        const std::string& reason) {
  return "cannot write " + option + " \"" + target + "\": " + reason;
}

ReportFile::ReportFile() : out_(stdout) {}

void ReportFile::TakeWriteBuffer() {
  if (buffer_ == nullptr) buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBuffer);
  std::setvbuf(out_, buffer_.get(), _IOFBF, kWriteBuffer);
}

ReportFile::~ReportFile() { Discard(); }

bool ReportFile::Open(const std::string& target, const std::string& option, std::string* error) {
  target_ = target;
  option_ = option;
  named_ = target;
  const auto cannotWrite = [&](const Status& why) {
    return CannotWrite(option, target, why.message());
  };
  // The rename below would replace a file the user may not write, as it needs only the
  // directory's permission: such a target is refused as an open of it would be.
  if (const Status may = CheckCanWrite(target); !may.ok()) {
    *error = cannotWrite(may);
    return false;
  }
  std::string destination = target;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or FIFO (/dev/null, a pipe) cannot be replaced and holds no old report.
    out_ = std::fopen(target.c_str(), "wb");
    if (out_ == nullptr) {
      *error = cannotWrite(Status::FromErrno(errno));
      return false;
    }
    TakeWriteBuffer();
    return true;
  }
  if (exists) {
    // A link to the report stays a link: the file it points to is the one replaced.
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved) != nullptr) destination = resolved;
  }
  std::string pattern = DirectoryOf(destination) + "/." + NameOf(destination) + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    *error = cannotWrite(Status::FromErrno(errno));
    return false;
  }
  mode_t mode = st.st_mode & 07777;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // The owner and group too where the system lets the user keep them (the owner only for root;
  // a group the user is in); the mode after them, as a change of owner clears set-id bits.
  [[maybe_unused]] const bool owned =
      exists && (::fchown(fd, st.st_uid, st.st_gid) == 0 ||
                 ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0);
  ::fchmod(fd, mode);
  out_ = ::fdopen(fd, "wb");
  if (out_ == nullptr) {
    *error = cannotWrite(Status::FromErrno(errno));
    ::close(fd);
    ::unlink(pattern.c_str());
    return false;
  }
  TakeWriteBuffer();
  temp_ = pattern;
  target_ = destination;
  written_ = writeback_ = 0;
  interruptSlot_ = RemoveOnHardInterrupt(temp_);
  return true;
}

void ReportFile::TakeLine(std::string_view line) {
  if (!writeError_.ok()) return;
  // Unlocked: one thread writes a report file, and the lock cost a line as much as its copy.
  if (::fwrite_unlocked(line.data(), 1, line.size(), out_) != line.size() ||
      ::putc_unlocked('\n', out_) == EOF)
    writeError_ = Status::FromErrno(errno);
  StartWriteback(line.size() + 1);
}

void ReportFile::TakeLinePart(std::string_view part) {
  if (!writeError_.ok()) return;
  if (::fwrite_unlocked(part.data(), 1, part.size(), out_) != part.size())
    writeError_ = Status::FromErrno(errno);
  StartWriteback(part.size());
}

void ReportFile::TakeLines(std::string_view lines) {
  if (!writeError_.ok()) return;
  if (::fwrite_unlocked(lines.data(), 1, lines.size(), out_) != lines.size())
    writeError_ = Status::FromErrno(errno);
  StartWriteback(lines.size());
}

void ReportFile::StartWriteback(std::size_t bytes) {
  written_ += static_cast<std::int64_t>(bytes);
  if (temp_.empty() || written_ - writeback_ < kWritebackStep || !writeError_.ok()) return;
  if (std::fflush(out_) != 0) {
    writeError_ = Status::FromErrno(errno);
    return;
  }
  // Only a start: the fsync in Commit still waits for all of it and reports what failed.
  ::sync_file_range(::fileno(out_), writeback_, written_ - writeback_, SYNC_FILE_RANGE_WRITE);
  writeback_ = written_;
}

bool ReportFile::Commit(std::string* error) {
  // Each step runs only while all before it went well, and the first failure is the reason;
  // the close runs in any case, as the stream must go.
  const auto step = [this](bool failed) {
    if (failed && writeError_.ok()) writeError_ = Status::FromErrno(errno);
  };
  if (writeError_.ok()) step(std::fflush(out_) != 0);
  if (out_ == stdout) {
    if (writeError_.ok()) return true;
    *error = "writing the report failed: " + writeError_.message();
    return false;
  }
  // The new report must be on the disk before it takes the old one's place.
  if (writeError_.ok() && !temp_.empty()) step(::fsync(::fileno(out_)) != 0);
  step(std::fclose(out_) != 0);
  out_ = nullptr;
  if (writeError_.ok() && !temp_.empty()) step(std::rename(temp_.c_str(), target_.c_str()) != 0);
  if (!writeError_.ok()) {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    *error = CannotWrite(option_, named_, writeError_.message());
  }
  temp_.clear();
  ForgetHardInterruptRemoval(interruptSlot_);
  interruptSlot_ = -1;
  return writeError_.ok();
}

void ReportFile::Discard() {
  if (out_ != nullptr && out_ != stdout) std::fclose(out_);
  if (out_ != stdout) out_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  ForgetHardInterruptRemoval(interruptSlot_);
  interruptSlot_ = -1;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  // A file still to be made is named twice when both paths come to the same one.
  namespace fs = std::filesystem;
  std::error_code failedA, failedB;
  const fs::path pathA = fs::weakly_canonical(fs::absolute(a, failedA), failedA);
  const fs::path pathB = fs::weakly_canonical(fs::absolute(b, failedB), failedB);
  return !failedA && !failedB && pathA == pathB;
}

bool StandardOutputIs(const std::string& path) {
  struct stat out;
  struct stat file;
  return ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) &&
         ::stat(path.c_str(), &file) == 0 && out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

OutputCheck::OutputCheck(std::string path) : path_(std::move(path)) {
  struct stat st;
  const bool found =
      path_.empty() ? ::fstat(STDOUT_FILENO, &st) == 0 : ::stat(path_.c_str(), &st) == 0;
  if (found) {
    kind_ = S_ISREG(st.st_mode) ? Kind::kRegular : Kind::kNotRegular;
    device_ = st.st_dev;
    inode_ = st.st_ino;
  } else if (!path_.empty()) {
    namespace fs = std::filesystem;
    std::error_code failed;
    missingName_ = fs::weakly_canonical(fs::absolute(path_, failed), failed).filename().string();
  }
}

bool OutputCheck::Names(const std::string& input) const {
  switch (kind_) {
    case Kind::kNotRegular:
      // A device or pipe is never an input's file, and no missing input resolves to it.
      return false;
    case Kind::kRegular: {
      struct stat st;
      if (::stat(input.c_str(), &st) == 0) return st.st_dev == device_ && st.st_ino == inode_;
      return !path_.empty() && SameFile(path_, input);
    }
    case Kind::kMissing:
      break;
  }
  if (path_.empty()) return false;
  // A file still to be made is an input only when both paths come to it, so both end in its
  // name; an existing input resolves to an existing file, which it is not.
  const std::size_t slash = input.rfind('/');
  const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
  return name == missingName_ && SameFile(path_, input);
}

}  // namespace trelmox
