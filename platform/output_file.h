// A file written from its start: created, or emptied when it exists, then filled in order. Each
// step gives its Status; the first failure is also kept with the object, and what was written
// before it stays.
#ifndef TRELMOX_PLATFORM_OUTPUT_FILE_H_
#define TRELMOX_PLATFORM_OUTPUT_FILE_H_

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace trelmox {

// Success when the process may write the file at path: an existing file it has write
// permission for, or a name not there yet in a directory it may add files to; otherwise the
// reason as the system words it ("Permission denied", "Is a directory", "No such file or
// directory"). The permission is the one an open for writing would meet (the effective user and
// groups, a read-only file system), asked without opening or changing anything, so that an
// output can be refused before the work that fills it.
Status CheckCanWrite(const std::string& path);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Closes the file if it is still open.
  ~OutputFile();

  Status Open(const std::string& path);
  // Once any write has failed, nothing more is written and every later write gives that first
  // failure again.
  Status Write(std::string_view bytes);
  // Writes out what is buffered and closes; the first failure of this or an earlier step.
  Status Close();
  // The first failure so far. Documents are written through sinks that answer only yes or no,
  // so the one who opened the file asks here for the reason once the document is done.
  const Status& status() const { return status_; }

 private:
  const Status& Fail(int errorNumber);

  std::FILE* file_ = nullptr;
  Status status_;
};

// An unnamed temporary file for a part of a document that is written before the parts that go
// in front of it are known; it goes away with the object.
class ScratchFile {
 public:
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();

  // Once the file could not be made or written, nothing more is written and every later call
  // gives that first failure again.
  Status Write(std::string_view bytes);
  // Hands what was written, from the start, to take in pieces. A piece take refuses ends it
  // with ECANCELED, which is not kept: the reason is take's own to report.
  Status ReadBack(const std::function<bool(std::string_view)>& take);
  // The first failure so far, kept for the same reason as OutputFile's: the document writers
  // that fill and drain a scratch file see only yes or no.
  const Status& status() const { return status_; }

 private:
  const Status& Fail(int errorNumber);

  std::FILE* file_ = nullptr;
  Status status_;
};

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_OUTPUT_FILE_H_
