// A whole file's bytes, for tests that compare what a run wrote.
#ifndef TRELMOX_TESTS_READ_ALL_H_
#define TRELMOX_TESTS_READ_ALL_H_

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace trelmox {

// Empty when the file cannot be read: the comparison that follows then shows what is missing.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace trelmox

#endif  // TRELMOX_TESTS_READ_ALL_H_
