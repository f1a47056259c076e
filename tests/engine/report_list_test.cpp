// The report list as the desktop program holds it: every line reads back as it was appended,
// across the blocks the list packs its lines into, after a Clear and after a move.
#include "engine/report_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace trelmox {
namespace {

// A line of the report's own widths, different for every index.
std::string NumberedLine(std::size_t i) {
  std::string line = "I -  line " + std::to_string(i);
  line.resize(60 + i % 73, static_cast<char>('a' + i % 26));
  return line;
}

// Enough lines to fill several blocks, so that later blocks are the ones made ahead.
constexpr std::size_t kManyLines = 200000;

TEST(ReportListTest, ManyLinesReadBackAcrossBlocksAndAfterClear) {
  ReportList list;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (std::size_t i = 0; i < kManyLines; ++i) ASSERT_TRUE(list.Add(NumberedLine(i)));
    ASSERT_EQ(list.size(), kManyLines);
    for (std::size_t i = 0; i < kManyLines; ++i) ASSERT_EQ(list.Line(i), NumberedLine(i));
    list.Clear();
    EXPECT_TRUE(list.empty());
  }
}

TEST(ReportListTest, EmptyAndOverlongLinesAndAMovedList) {
  ReportList list;
  const std::string overlong(5u << 20, 'x');  // longer than a whole block
  list.Add("");
  list.Add(overlong);
  list.Add("after");
  ReportList moved = std::move(list);
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved.Line(0), "");
  EXPECT_EQ(moved.Line(1), overlong);
  EXPECT_EQ(moved.Line(2), "after");
  EXPECT_EQ(moved.Lines(), (std::vector<std::string>{"", overlong, "after"}));
}

}  // namespace
}  // namespace trelmox
