// Option decoding of the first pair of a run.
#include "run/option_decode.h"

#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

namespace trelmox {
namespace {

// The switch of each preference, by its tag; Ccol's is set by the column decoding.
constexpr std::array<Switch CompareRun::*, kPreferenceKeywords.size()> kPreferenceSwitches = {
    &CompareRun::Icas,
    &CompareRun::Rovr,
    &CompareRun::Fmvl,
    &CompareRun::Xdpl,
    &CompareRun::Xtab,
    &CompareRun::Lorl,
    &CompareRun::Noss,
    &CompareRun::Ieof,
    &CompareRun::Subc,
    &CompareRun::Sbsl,
    &CompareRun::Txal,
    &CompareRun::Aeqf,
    &CompareRun::Fscl,
    &CompareRun::Chgo,
    &CompareRun::Inpn,
    &CompareRun::Txfo,
    nullptr};

// The switch of each Dp code, by its item index; None has none.
constexpr std::array<Switch CompareRun::*, kDpCodes.size()> kDpSwitches = {
    nullptr,           &CompareRun::Dsem, &CompareRun::Drem, &CompareRun::Dblk,
    &CompareRun::Ddlc, &CompareRun::Ddl2, &CompareRun::Dcpp, &CompareRun::Dvbc,
    &CompareRun::Dhtm, &CompareRun::Dcob, &CompareRun::Dudc};

int IntegerOr0(std::string_view text) { return IntegerOf(text).value_or(0); }

bool StartsWithEol(std::string_view text) {
  if (text.size() < 3) return false;
  return std::tolower(static_cast<unsigned char>(text[0])) == 'e' &&
         std::tolower(static_cast<unsigned char>(text[1])) == 'o' &&
         std::tolower(static_cast<unsigned char>(text[2])) == 'l';
}

void DecodeRanges(InputFile& input, std::string_view first, std::string_view second) {
  std::size_t colon = first.find(':');
  if (colon == std::string_view::npos) return;
  input.ColStart1 = IntegerOr0(first.substr(0, colon));
  if (input.ColStart1 < 1) return;
  std::string_view stop = first.substr(colon + 1);
  if (StartsWithEol(stop)) {
    input.Range1Valid = 1;
  } else {
    input.ColStop1 = IntegerOr0(stop);
    input.Range1Valid = input.ColStop1 >= 1;
  }
  if (!input.Range1Valid || second.empty()) return;
  colon = second.find(':');
  if (colon == std::string_view::npos) return;
  input.ColStart2 = IntegerOr0(second.substr(0, colon));
  if (input.ColStart2 < 1) return;
  stop = second.substr(colon + 1);
  if (StartsWithEol(stop)) {
    input.Range2Valid = 1;
  } else {
    input.ColStop2 = IntegerOr0(stop);
    input.Range2Valid = input.ColStop1 < input.ColStop2 && input.ColStop1 < input.ColStart2;
  }
}

void DecodeColumns(RunContext& ctx) {
  const OptionSnapshot& options = ctx.options;
  DecodeRanges(ctx.newInput, options.ccolNew1, options.ccolNew2);
  if (ctx.newInput.Range1Valid) DecodeRanges(ctx.oldInput, options.ccolOld1, options.ccolOld2);
  auto overlapping = [](const InputFile& input) {
    return input.Range2Valid && input.ColStop1 >= input.ColStart2;
  };
  if (overlapping(ctx.newInput) || overlapping(ctx.oldInput))
    ctx.run.Ccol = 0;
  else
    ctx.run.Ccol = ctx.newInput.Range1Valid && ctx.oldInput.Range1Valid;
  if (!ctx.run.Ccol) {
    ctx.pair.ReturnCode = 1;
    ctx.pair.CcolError = 1;
  }
}

}  // namespace

void DecodeOptions(RunContext& ctx) {
  OptionSnapshot& options = ctx.options;
  CompareRun& run = ctx.run;
  // The radio group shows None afterwards when nothing was selected.
  if (options.dpItemIndex < 0) options.dpItemIndex = 0;
  const auto dpIndex = static_cast<std::size_t>(options.dpItemIndex);
  Switch CompareRun::*dp = dpIndex < kDpSwitches.size() ? kDpSwitches[dpIndex] : nullptr;
  // "None", or no code at all, leaves the Dp filter off.
  run.DpActive = dp != nullptr;
  if (dp != nullptr) run.*dp = 1;

  std::string listType = options.listType.substr(0, kListTypeLimit);
  std::memcpy(run.ListType, listType.c_str(), listType.size() + 1);
  if (listType == "Ovsum") run.ListOvsum = 1;
  if (listType == "Delta") run.ListDelta = 1;
  if (listType == "Long") run.ListLong = 1;
  if (listType == "Chng") run.ListChng = 1;

  for (const PreferenceBox& box : options.preferences) {
    if (!box.checked) continue;
    const std::optional<Preference> preference = PreferenceNamed(box.caption);
    if (!preference) continue;
    if (*preference == Preference::kCcol) {
      DecodeColumns(ctx);
      continue;
    }
    run.*kPreferenceSwitches[static_cast<std::size_t>(*preference)] = 1;
    if (*preference == Preference::kSubc) {
      run.SubcChar = options.subcChar;
    } else if (*preference == Preference::kXtab) {
      const std::optional<int> width = options.xtabWidth;
      // A width below 1 would divide by zero when a listing line's tabs are expanded.
      if (!width || *width < 1) throw UnexpectedFault("Xtab width is not a usable integer");
      run.XtabMod = *width;
    }
  }
}

}  // namespace trelmox
