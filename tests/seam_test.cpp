// The core stays free of Qt: no file under the core folders may include a Qt header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

TEST(SeamTest, CoreFoldersIncludeNoQt) {
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]|Qt))");
  for (const char* folder : {"engine", "report", "run", "platform"}) {
    std::filesystem::path root = std::filesystem::path(TRELMOX_SOURCE_DIR) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      std::string line;
      int number = 0;
      while (std::getline(in, line)) {
        ++number;
        EXPECT_FALSE(std::regex_search(line, qtInclude))
            << entry.path() << ":" << number << ": " << line;
      }
    }
  }
}

}  // namespace
