// A file written from its start: created, or emptied when it exists, then filled in order. The
// first failure is kept with the system's own text, and what was written before it stays.
#ifndef TRELMOX_PLATFORM_OUTPUT_FILE_H_
#define TRELMOX_PLATFORM_OUTPUT_FILE_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace trelmox {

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

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_OUTPUT_FILE_H_
