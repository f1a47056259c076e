// The options-used text that the main panel shows and the report prints.
#include "engine/options.h"

#include <gtest/gtest.h>

namespace trelmox {
namespace {

// Builds an option snapshot from a Dp item index and a list of checked keywords, and compares the
// text made from it. A keyword that equals no box caption is passed over silently.
OptionSnapshot With(int dpIndex, std::initializer_list<const char*> checked) {
  OptionSnapshot options;
  options.dpItemIndex = dpIndex;
  options.preferences = DefaultPreferenceBoxes();
  for (const char* keyword : checked)
    for (PreferenceBox& box : options.preferences)
      if (box.caption == keyword) box.checked = true;
  return options;
}

TEST(OptionsUsedTextTest, CodeThenKeywordsInPanelOrderOrNone) {
  struct Case {
    int dp;
    std::initializer_list<const char*> checked;
    const char* expected;
  } cases[] = {
      {6, {"Sbsl", "Icas", "Ccol"}, "Dcpp Icas Sbsl Ccol"},
      {0, {}, "None"},
      {-1, {}, "None"},
      {0, {"Txfo", "Inpn"}, "Inpn Txfo"},
      {10, {}, "Dudc"},
  };
  // Sbsl is checked before Icas in the first case yet comes out after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(OptionsUsedText(With(c.dp, c.checked)), c.expected);
  }
}

}  // namespace
}  // namespace trelmox
