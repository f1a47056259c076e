// Option decoding of the first pair of a run.
#include "run/option_decode.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>

namespace trelmox {
namespace {

// Turns a caption into the address of its switch inside run, through a table of member pointers,
// so a new preference needs one more entry here. The comparison is exact, including case. Ccol has
// no entry because DecodeOptions handles it before calling this.
Switch* PreferenceSwitch(CompareRun& run, std::string_view caption) {
  struct Entry {
    const char* keyword;
    Switch CompareRun::*field;
  };
  static constexpr Entry kSwitches[] = {
      {"Icas", &CompareRun::Icas}, {"Rovr", &CompareRun::Rovr}, {"Fmvl", &CompareRun::Fmvl},
      {"Xdpl", &CompareRun::Xdpl}, {"Xtab", &CompareRun::Xtab}, {"Lorl", &CompareRun::Lorl},
      {"Noss", &CompareRun::Noss}, {"Ieof", &CompareRun::Ieof}, {"Subc", &CompareRun::Subc},
      {"Sbsl", &CompareRun::Sbsl}, {"Txal", &CompareRun::Txal}, {"Aeqf", &CompareRun::Aeqf},
      {"Fscl", &CompareRun::Fscl}, {"Chgo", &CompareRun::Chgo}, {"Inpn", &CompareRun::Inpn},
      {"Txfo", &CompareRun::Txfo}};
  for (const Entry& entry : kSwitches)
    if (caption == entry.keyword) return &(run.*entry.field);
  // DecodeOptions skips a caption that gives null, so an unknown box changes no switch.
  return nullptr;
}

// Works like PreferenceSwitch, but here null carries meaning: DecodeOptions then clears DpActive.
Switch* DpSwitch(CompareRun& run, std::string_view code) {
  struct Entry {
    const char* code;
    Switch CompareRun::*field;
  };
  static constexpr Entry kCodes[] = {{"Dsem", &CompareRun::Dsem}, {"Drem", &CompareRun::Drem},
                                     {"Dblk", &CompareRun::Dblk}, {"Ddlc", &CompareRun::Ddlc},
                                     {"Dcpp", &CompareRun::Dcpp}, {"Dvbc", &CompareRun::Dvbc},
                                     {"Dcob", &CompareRun::Dcob}, {"Ddl2", &CompareRun::Ddl2},
                                     {"Dhtm", &CompareRun::Dhtm}, {"Dudc", &CompareRun::Dudc}};
  for (const Entry& entry : kCodes)
    if (code == entry.code) return &(run.*entry.field);
  return nullptr;
}

// Unusable text becomes 0, which the tests for columns below 1 in DecodeRanges reject like a typed
// 0.
int IntegerOr0(std::string_view text) { return IntegerOf(text).value_or(0); }

// Looks at the first three characters in either case, so "EOL" and "eol " both pass. The casts
// keep a negative char out of std::tolower, where it would be undefined.
bool StartsWithEol(std::string_view text) {
  if (text.size() < 3) return false;
  return std::tolower(static_cast<unsigned char>(text[0])) == 'e' &&
         std::tolower(static_cast<unsigned char>(text[1])) == 'o' &&
         std::tolower(static_cast<unsigned char>(text[2])) == 'l';
}

// Fills one side's column ranges from "start:stop" texts; a stop of eol leaves the ColStop field
// untouched. With "5:10" and "20:30", range 1 is 5 to 10, and range 2 is valid because 10 is below
// both 30 and 20. An early return leaves the flag of the range being read as it was, though its
// start may already be stored.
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
  // The second range is optional: an empty text leaves range 1 standing alone.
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

// Ccol ends up on when both sides have a valid first range and neither side overlaps.
void DecodeColumns(RunContext& ctx) {
  const OptionSnapshot& options = ctx.options;
  DecodeRanges(ctx.newInput, options.ccolNew1, options.ccolNew2);
  if (ctx.newInput.Range1Valid) DecodeRanges(ctx.oldInput, options.ccolOld1, options.ccolOld2);
  // Catches what DecodeRanges lets through: a second range ending in eol is accepted there without
  // comparison to the first. "5:10" with "8:eol" is valid there but overlaps here, as 10 >= 8.
  auto overlapping = [](const InputFile& input) {
    return input.Range2Valid && input.ColStop1 >= input.ColStart2;
  };
  if (overlapping(ctx.newInput) || overlapping(ctx.oldInput))
    ctx.run.Ccol = 0;
  else
    ctx.run.Ccol = ctx.newInput.Range1Valid && ctx.oldInput.Range1Valid;
  if (!ctx.run.Ccol) {
    // A nonzero code makes RunCompare leave its loop before comparing the pair, and CcolError lets
    // ChooseEndMessage pick the column message.
    ctx.pair.ReturnCode = 1;
    ctx.pair.CcolError = 1;
  }
}

}  // namespace

// Accepts a whole decimal int with blanks around it: " +12 " gives 12, while "12a", blank text or
// a value outside int gives nullopt.
std::optional<int> IntegerOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // std::from_chars takes a minus sign but no plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Switches are set to 1 here but not cleared first, so run must be freshly reset, as SetUpPair
// does for pair 0. Later pairs reuse the decoded result.
void DecodeOptions(RunContext& ctx) {
  OptionSnapshot& options = ctx.options;
  CompareRun& run = ctx.run;
  // The radio group shows None afterwards when nothing was selected.
  if (options.dpItemIndex < 0) options.dpItemIndex = 0;
  // The bound check keeps an index past the end from reading beyond kDpCodes.
  std::string_view code = options.dpItemIndex < static_cast<int>(kDpCodes.size())
                              ? kDpCodes[static_cast<std::size_t>(options.dpItemIndex)]
                              : "";
  run.DpActive = 1;
  if (Switch* dp = DpSwitch(run, code))
    *dp = 1;
  else
    run.DpActive = 0;  // "None", or no code at all

  std::string listType = options.listType.substr(0, kListTypeLimit);
  // The extra byte copies the terminator, so ListType needs room for kListTypeLimit + 1
  // characters.
  std::memcpy(run.ListType, listType.c_str(), listType.size() + 1);
  if (listType == "Ovsum") run.ListOvsum = 1;
  if (listType == "Delta") run.ListDelta = 1;
  if (listType == "Long") run.ListLong = 1;
  if (listType == "Chng") run.ListChng = 1;

  for (const PreferenceBox& box : options.preferences) {
    if (!box.checked) continue;
    if (box.caption == "Ccol") {
      DecodeColumns(ctx);
      continue;
    }
    if (Switch* preference = PreferenceSwitch(run, box.caption)) *preference = 1;
    if (box.caption == "Subc") {
      // The edit shows the character in quotes; without a second character keep the default.
      run.SubcChar = options.subcText.size() >= 2 ? options.subcText[1] : '.';
    } else if (box.caption == "Xtab") {
      // The throw below reaches the catch in RunCompare, which ends the run with return code 8.
      std::optional<int> width = IntegerOf(options.xtabText);
      // A width below 1 would divide by zero when a listing line's tabs are expanded.
      if (!width || *width < 1) throw UnexpectedFault("Xtab width is not a usable integer");
      run.XtabMod = *width;
    }
  }
}

}  // namespace trelmox
