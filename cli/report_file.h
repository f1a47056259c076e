// Where trelmox-cli writes a report list while the run proceeds: standard output, a device or
// FIFO as it stands, or a regular file by way of a temporary file beside it that takes the
// file's place only once the whole report is in, so that a run that fails or is halted never
// leaves a half-written report in place of an old one.
#ifndef TRELMOX_CLI_REPORT_FILE_H_
#define TRELMOX_CLI_REPORT_FILE_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "engine/report_list.h"
#include "platform/status.h"

namespace trelmox {

class ReportFile final : public ReportLineSink {
 public:
  ReportFile();            // standard output
  ~ReportFile() override;  // a temporary file not committed is removed
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Opens a temporary file in the target's directory (for a target that is a device or FIFO, the
  // target itself). option: the command-line option that named the target, for the messages.
  // False, with error set, when the user may not write the target (also a file that only the
  // rename of a temporary file could replace) or nothing can be written there.
  bool Open(const std::string& target, const std::string& option, std::string* error);
  void TakeLine(std::string_view line) override;
  bool TakesParts() const override { return true; }
  void TakeLinePart(std::string_view part) override;
  void TakeLines(std::string_view lines) override;
  // Writes out what is still buffered and puts a temporary file in place of its target. False,
  // with error set, when any write failed; the target then stays as it was.
  bool Commit(std::string* error);
  // Removes the temporary file; the target stays as it was.
  void Discard();

 private:
  // Hands what is written so far to the system's writeback once enough has come since the
  // last time.
  void StartWriteback(std::size_t bytes);

  // Gives the open file the room below: the C library's own buffer would take the size of the
  // file's blocks whatever size it is asked for.
  void TakeWriteBuffer();

  std::FILE* out_;
  std::unique_ptr<char[]> buffer_;  // the file's buffer, kept while it is open
  std::string target_, temp_;
  std::string option_, named_;  // for the messages: the option and the file as it named it
  int interruptSlot_ = -1;
  // The first failure of a write, kept to the commit: report lines come in by the million and
  // the sink interface has no answer for them, so one check at the end says whether all went
  // in, and with which reason the first did not.
  Status writeError_;
  std::int64_t written_ = 0;    // bytes given to the file
  std::int64_t writeback_ = 0;  // of them, the bytes whose writeback has been started
};

// The message of an output that cannot be written: the option, the file and the system's reason.
std::string CannotWrite(const std::string& option, const std::string& target,
                        const std::string& reason);

// True when both paths name one regular file, also through links, or one file still to be
// made. A device such as /dev/null may stand for both.
bool SameFile(const std::string& a, const std::string& b);
// True when standard output is the existing regular file at path.
bool StandardOutputIs(const std::string& path);

// One output (a path, or standard output when the path is empty) held against the many inputs
// of a directory run: the output is looked at once, an input only where it may be the output's
// file, and the answer is SameFile's (StandardOutputIs' for standard output).
class OutputCheck {
 public:
  explicit OutputCheck(std::string path);
  bool Names(const std::string& input) const;

 private:
  enum class Kind { kMissing, kNotRegular, kRegular };
  std::string path_;
  Kind kind_ = Kind::kMissing;
  std::uint64_t device_ = 0, inode_ = 0;
  std::string missingName_;  // a missing output's last name, as its full path resolves
};

}  // namespace trelmox

#endif  // TRELMOX_CLI_REPORT_FILE_H_
