// The core stays free of Qt, and its layers run one way: platform, then engine, then report, then
// run. A file of a core folder may include only its own folder and the folders below it. No
// text of the tree points into papers it does not ship.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

constexpr const char* kLayers[] = {"platform", "engine", "report", "run"};

int LayerOf(const std::string& folder) {
  for (int i = 0; i < static_cast<int>(std::size(kLayers)); ++i)
    if (folder == kLayers[i]) return i;
  return -1;
}

// Calls visit(path, lineNumber, line) for every line of every file under the core folders.
template <typename Visit>
void ForEachCoreLine(Visit visit) {
  for (const char* folder : kLayers) {
    std::filesystem::path root = std::filesystem::path(TRELMOX_SOURCE_DIR) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      std::string line;
      int number = 0;
      while (std::getline(in, line)) visit(folder, entry.path(), ++number, line);
    }
  }
}

TEST(SeamTest, CoreFoldersIncludeNoQt) {
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]|Qt))");
  ForEachCoreLine([&](const char*, const std::filesystem::path& path, int number,
                      const std::string& line) {
    EXPECT_FALSE(std::regex_search(line, qtInclude)) << path << ":" << number << ": " << line;
  });
}

TEST(SeamTest, NoIncludeRunsUpTheLayers) {
  const std::regex projectInclude(R"(^\s*#\s*include\s*"([A-Za-z_]+)/)");
  ForEachCoreLine([&](const char* folder, const std::filesystem::path& path, int number,
                      const std::string& line) {
    std::smatch match;
    if (!std::regex_search(line, match, projectInclude)) return;
    const int target = LayerOf(match[1].str());
    EXPECT_NE(target, -1) << path << ":" << number << ": a core file includes a front end: "
                          << line;
    EXPECT_LE(target, LayerOf(folder))
        << path << ":" << number << ": an include runs up the layers: " << line;
  });
}

// Comments and documents say what the code does in its own names: a numbered step, phase,
// part or issue of a paper a reader of the tree cannot open helps nobody.
TEST(SeamTest, NoTextPointsIntoPapersTheTreeDoesNotShip) {
  const std::regex pointer(
      R"(\b(Steps? [0-9]|[Pp]hases? [0-9]|[Ii]ssues? [0-9#]|Parts? [0-9]\.[0-9]|old system))");
  const std::filesystem::path source(TRELMOX_SOURCE_DIR);
  const std::filesystem::path self = source / "tests" / "seam_test.cpp";
  for (const char* folder : {"platform", "engine", "report", "run", "ui", "cli", "tests", "docs",
                             "bench", "fuzz", "scripts", "examples", "dist"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder)) {
      // Stored reports hold the program's own output, which is checked elsewhere.
      if (!entry.is_regular_file() || entry.path() == self ||
          entry.path().string().find("/bench/golden/") != std::string::npos)
        continue;
      std::ifstream in(entry.path());
      std::string line;
      int number = 0;
      while (std::getline(in, line)) {
        ++number;
        EXPECT_FALSE(std::regex_search(line, pointer))
            << entry.path() << ":" << number << ": " << line;
      }
    }
  }
  for (const char* file : {"README.md", "CMakeLists.txt"}) {
    std::ifstream in(source / file);
    std::string line;
    while (std::getline(in, line))
      EXPECT_FALSE(std::regex_search(line, pointer)) << file << ": " << line;
  }
}

}  // namespace
