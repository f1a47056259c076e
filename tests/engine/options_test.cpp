// The options-used text that the main panel shows and the report prints, and the readings of
// the value controls' texts.
#include "engine/options.h"

#include <gtest/gtest.h>

namespace trelmox {
namespace {

// Starts from the default boxes and only ever checks more of them, so the order of the keywords
// given leaves the order of the boxes unchanged.
OptionSnapshot With(int dpIndex, std::initializer_list<const char*> checked) {
  OptionSnapshot options;
  options.dpItemIndex = dpIndex;
  options.preferences = DefaultPreferenceBoxes();
  for (const char* keyword : checked)
    for (PreferenceBox& box : options.preferences)
      if (box.caption == keyword) box.checked = true;
  return options;
}

// The first case checks Sbsl before Icas yet expects Icas first. Indexes 0 and -1 both add no
// code, and "None" stands only where no keyword follows either.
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(OptionsUsedText(With(c.dp, c.checked)), c.expected);
  }
}

TEST(IntegerOfTest, DecimalWithOptionalSignAndBlanks) {
  EXPECT_EQ(IntegerOf("12"), 12);
  EXPECT_EQ(IntegerOf(" -3 "), -3);
  EXPECT_EQ(IntegerOf("+7"), 7);
  EXPECT_EQ(IntegerOf(""), std::nullopt);
  EXPECT_EQ(IntegerOf("1 2"), std::nullopt);
  // Eleven digits exceed a 32-bit int, whose largest value is 2147483647; the result is empty, not
  // wrapped or clamped.
  EXPECT_EQ(IntegerOf("99999999999"), std::nullopt);
  for (const char* text : {"x", "", "4a"}) EXPECT_EQ(IntegerOf(text), std::nullopt) << text;
}

// The first character is skipped whatever it is, so "ab" gives 'b'; a text shorter than two
// characters falls back to '.'.
TEST(SubcCharOfEditTextTest, TheCharacterAfterTheOpeningQuote) {
  EXPECT_EQ(SubcCharOfEditText("\"#\""), '#');
  EXPECT_EQ(SubcCharOfEditText("ab"), 'b');
  EXPECT_EQ(SubcCharOfEditText("#"), '.');
  EXPECT_EQ(SubcCharOfEditText(""), '.');
}

}  // namespace
}  // namespace trelmox
