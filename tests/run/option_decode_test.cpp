// Decoding of the option controls at the first pair: Dp code, listing type, preference
// switches, the Subc character and Xtab width and the compare columns.
#include "run/option_decode.h"

#include <gtest/gtest.h>

#include "tests/fake_host.h"

namespace trelmox {
namespace {

class OptionDecodeTest : public ::testing::Test {
 protected:
  OptionDecodeTest() : ctx(host) {}
  // The caption must match exactly. One that matches no box changes nothing and reports nothing,
  // so a misspelt caption shows only as a switch that stays off.
  void Check(const char* caption) {
    for (PreferenceBox& box : ctx.options.preferences)
      if (box.caption == caption) box.checked = true;
  }
  void Decode() {
    ctx.run = CompareRun{};
    ctx.config = std::make_shared<const RunConfig>();
    // A fresh PairControl clears CcolError and ReturnCode, so a valid row of the column table does
    // not see the error of the row before it.
    ctx.pair = PairControl{};
    ctx.newInput.Reset();
    ctx.oldInput.Reset();
    DecodeOptions(ctx);
  }

  FakeHost host;
  RunContext ctx;
};

TEST_F(OptionDecodeTest, DpCodeByItemIndex) {
  ctx.options.dpItemIndex = -1;
  Decode();
  EXPECT_EQ(ctx.options.dpItemIndex, 0);  // the group shows None afterwards
  EXPECT_FALSE(ctx.config->DpActive);

  ctx.options.dpItemIndex = 6;
  Decode();
  EXPECT_TRUE(ctx.config->DpActive && ctx.config->Dcpp);
  EXPECT_FALSE(ctx.config->Dsem || ctx.config->Dcob);

  ctx.options.dpItemIndex = 9;
  Decode();
  EXPECT_TRUE(ctx.config->DpActive && ctx.config->Dcob);

  ctx.options.dpItemIndex = 11;  // past the table: no code
  Decode();
  EXPECT_FALSE(ctx.config->DpActive);
}

TEST_F(OptionDecodeTest, ListingTypeIsTheFirstFiveCharactersExactly) {
  struct Case {
    const char* text;
    const char* stored;
    Switch RunConfig::*on;  // null: none of the four
  } cases[] = {
      {"Chng", "Chng", &RunConfig::ListChng},
      {"Delta", "Delta", &RunConfig::ListDelta},
      {"Long", "Long", &RunConfig::ListLong},
      {"Ovsum", "Ovsum", &RunConfig::ListOvsum},
      {"Deltas", "Delta", &RunConfig::ListDelta},
      {"chng", "chng", nullptr},
      {"Long ", "Long ", nullptr},
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ctx.options.listType = c.text;
    Decode();
    EXPECT_STREQ(ctx.config->ListType, c.stored);
    // Summing the four switches also catches an extra one: "Deltas" is cut to "Delta" and must
    // give exactly 1, while "Long " keeps its blank as the fifth character and gives 0.
    int on =
        ctx.config->ListChng + ctx.config->ListDelta + ctx.config->ListLong + ctx.config->ListOvsum;
    EXPECT_EQ(on, c.on ? 1 : 0);
    if (c.on) {
      EXPECT_TRUE((*ctx.config).*c.on);
    }
  }
}

TEST_F(OptionDecodeTest, CheckedBoxesSetTheSwitchOfTheirCaption) {
  Check("Icas");
  Check("Txfo");
  Check("Subc");
  ctx.options.subcChar = '#';
  ctx.options.preferences.push_back({"icas", true});  // no keyword: ignored
  Decode();
  EXPECT_TRUE(ctx.config->Icas && ctx.config->Txfo && ctx.config->Subc);
  EXPECT_FALSE(ctx.config->Rovr || ctx.config->Aeqf || ctx.config->Xtab);
  EXPECT_EQ(ctx.config->SubcChar, '#');
  EXPECT_EQ(ctx.config->XtabMod, 0);  // set only with Xtab checked
}

TEST_F(OptionDecodeTest, XtabWidthMustBeAPositiveInteger) {
  Check("Xtab");
  ctx.options.xtabWidth = 8;
  Decode();
  EXPECT_EQ(ctx.config->XtabMod, 8);
  // What the control's texts "x", "", "4a" and "0" stand for.
  for (std::optional<int> width : {std::optional<int>(), std::optional<int>(0)}) {
    SCOPED_TRACE(width.value_or(-1));
    ctx.options.xtabWidth = width;
    EXPECT_THROW(Decode(), UnexpectedFault);
  }
}

// A stop of 0 goes with "eol": "10:eol" gives 10 and 0. With "1:5" and "3:9" the second range
// starts inside the first, so Range2Valid stays off, yet 3 and 9 are stored and Ccol stays on.
TEST_F(OptionDecodeTest, CompareColumns) {
  struct Case {
    const char *new1, *new2, *old1, *old2;
    bool ccol;
    int start1, stop1, start2, stop2;  // of the new input
    bool range2;
  } cases[] = {
      {"10:eol", "", "1:eol", "", true, 10, 0, 0, 0, false},
      {"1:5", "3:9", "1:eol", "", true, 1, 5, 3, 9, false},  // second starts too early
      {"1:5", "3:eol", "1:eol", "", false, 1, 5, 3, 0, true},
      {"15", "", "1:eol", "", false, 0, 0, 0, 0, false},  // no colon, no range
      {"3:5", "8:eol", "3:5", "8:eol", true, 3, 5, 8, 0, true},
      {"3:5", "8:12", "1:eol", "", true, 3, 5, 8, 12, true},
      {"2:EoLx", "", "1:eol", "", true, 2, 0, 0, 0, false},
      {"0:5", "", "1:eol", "", false, 0, 0, 0, 0, false},
      {"x:5", "", "1:eol", "", false, 0, 0, 0, 0, false},
      {"1:x", "", "1:eol", "", false, 1, 0, 0, 0, false},
      {"5:3", "", "1:eol", "", true, 5, 3, 0, 0, false},  // stop before start passes
      {"1:eol", "", "1:", "", false, 1, 0, 0, 0, false},  // the old range is invalid
      {"1:eol", "", "3:5", "4:eol", false, 1, 0, 0, 0, false},
  };
  Check("Ccol");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.new1) + " " + c.new2 + " / " + c.old1 + " " + c.old2);
    ctx.options.ccolNew1 = c.new1;
    ctx.options.ccolNew2 = c.new2;
    ctx.options.ccolOld1 = c.old1;
    ctx.options.ccolOld2 = c.old2;
    Decode();
    EXPECT_EQ(ctx.config->Ccol != 0, c.ccol);
    EXPECT_EQ(ctx.pair.CcolError != 0, !c.ccol);
    EXPECT_EQ(ctx.pair.ReturnCode, c.ccol ? 0 : 1);
    // The numbers are compared for refused rows too: "1:x" leaves the start at 1 and the stop at
    // 0, while "0:5" leaves both at 0.
    const ColumnRanges& in = ctx.config->newColumns;
    EXPECT_EQ(in.ColStart1, c.start1);
    EXPECT_EQ(in.ColStop1, c.stop1);
    EXPECT_EQ(in.ColStart2, c.start2);
    EXPECT_EQ(in.ColStop2, c.stop2);
    EXPECT_EQ(in.Range2Valid != 0, c.range2);
  }
}

TEST_F(OptionDecodeTest, OldColumnsAreDecodedOnlyAfterAValidNewRange) {
  Check("Ccol");
  ctx.options.ccolNew1 = "nothing";
  // The old range is valid by itself and would give a start of 4, so the 0 below shows that
  // decoding stopped at the new range.
  ctx.options.ccolOld1 = "4:6";
  Decode();
  EXPECT_EQ(ctx.config->oldColumns.ColStart1, 0);
  EXPECT_TRUE(ctx.pair.CcolError);
}

TEST_F(OptionDecodeTest, CcolUncheckedDecodesNoColumns) {
  // The same text is an error when Ccol is checked; here it must go unnoticed.
  ctx.options.ccolNew1 = "nothing";
  Decode();
  EXPECT_FALSE(ctx.config->Ccol || ctx.pair.CcolError);
  EXPECT_EQ(ctx.pair.ReturnCode, 0);
}

}  // namespace
}  // namespace trelmox
