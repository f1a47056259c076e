// A file written from its start: created, or emptied when it exists, then filled in order. The
// first failure is kept with the system's own text, and what was written before it stays.
#ifndef TRELMOX_PLATFORM_OUTPUT_FILE_H_
#define TRELMOX_PLATFORM_OUTPUT_FILE_H_

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace trelmox {

// Why the process may not write the file at path, as the system words it ("Permission denied",
// "Is a directory", "No such file or directory"), or empty when it may: an existing file it
// has write permission for, or a name not there yet in a directory it may add files to. The
// permission is the one an open for writing would meet (the effective user and groups, a
// read-only file system), asked without opening or changing anything, so that an output can be
// refused before the work that fills it.
std::string WhyCannotWrite(const std::string& path);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Closes the file if it is still open.
  ~OutputFile();

  bool Open(const std::string& path);
  // False, and nothing more written, once any write has failed.
  bool Write(std::string_view bytes);
  // Writes out what is buffered and closes; false when that or an earlier step failed.
  bool Close();
  // The system's text of the first failure, e.g. "Permission denied".
  const std::string& Error() const { return error_; }

 private:
  void Fail(int errorNumber);

  std::FILE* file_ = nullptr;
  std::string error_;
};

// An unnamed temporary file for a part of a document that is written before the parts that go
// in front of it are known; it goes away with the object.
class ScratchFile {
 public:
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();

  // False, and nothing more written, once the file could not be made or written.
  bool Write(std::string_view bytes);
  // Hands what was written, from the start, to take in pieces; false when reading failed or
  // take refused a piece.
  bool ReadBack(const std::function<bool(std::string_view)>& take);
  const std::string& Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_OUTPUT_FILE_H_
