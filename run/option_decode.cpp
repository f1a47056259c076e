// Option decoding of the first pair of a run.
#include "run/option_decode.h"

#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace trelmox {
namespace {

// The switch of each preference, by its tag; Ccol's is set by the column decoding.
constexpr std::array<Switch RunConfig::*, kPreferenceKeywords.size()> kPreferenceSwitches = {
    &RunConfig::Icas, &RunConfig::Rovr, &RunConfig::Fmvl, &RunConfig::Xdpl, &RunConfig::Xtab,
    &RunConfig::Lorl, &RunConfig::Noss, &RunConfig::Ieof, &RunConfig::Subc, &RunConfig::Sbsl,
    &RunConfig::Txal, &RunConfig::Aeqf, &RunConfig::Fscl, &RunConfig::Chgo, &RunConfig::Inpn,
    &RunConfig::Txfo, nullptr};

// The switch of each Dp code, by its item index; None has none.
constexpr std::array<Switch RunConfig::*, kDpCodes.size()> kDpSwitches = {
    nullptr,          &RunConfig::Dsem, &RunConfig::Drem, &RunConfig::Dblk,
    &RunConfig::Ddlc, &RunConfig::Ddl2, &RunConfig::Dcpp, &RunConfig::Dvbc,
    &RunConfig::Dhtm, &RunConfig::Dcob, &RunConfig::Dudc};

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

ColumnRanges DecodeRanges(std::string_view first, std::string_view second) {
  ColumnRanges ranges;
  std::size_t colon = first.find(':');
  if (colon == std::string_view::npos) return ranges;
  ranges.ColStart1 = IntegerOr0(first.substr(0, colon));
  if (ranges.ColStart1 < 1) return ranges;
  std::string_view stop = first.substr(colon + 1);
  if (StartsWithEol(stop)) {
    ranges.Range1Valid = 1;
  } else {
    ranges.ColStop1 = IntegerOr0(stop);
    ranges.Range1Valid = ranges.ColStop1 >= 1;
  }
  if (!ranges.Range1Valid || second.empty()) return ranges;
  colon = second.find(':');
  if (colon == std::string_view::npos) return ranges;
  ranges.ColStart2 = IntegerOr0(second.substr(0, colon));
  if (ranges.ColStart2 < 1) return ranges;
  stop = second.substr(colon + 1);
  if (StartsWithEol(stop)) {
    ranges.Range2Valid = 1;
  } else {
    ranges.ColStop2 = IntegerOr0(stop);
    ranges.Range2Valid = ranges.ColStop1 < ranges.ColStop2 && ranges.ColStop1 < ranges.ColStart2;
  }
  return ranges;
}

// Sets Ccol from the column texts: on exactly when both inputs have valid ranges.
void DecodeColumns(const OptionSnapshot& options, RunConfig& config) {
  config.newColumns = DecodeRanges(options.ccolNew1, options.ccolNew2);
  if (config.newColumns.Range1Valid)
    config.oldColumns = DecodeRanges(options.ccolOld1, options.ccolOld2);
  auto overlapping = [](const ColumnRanges& ranges) {
    return ranges.Range2Valid && ranges.ColStop1 >= ranges.ColStart2;
  };
  if (overlapping(config.newColumns) || overlapping(config.oldColumns))
    config.Ccol = 0;
  else
    config.Ccol = config.newColumns.Range1Valid && config.oldColumns.Range1Valid;
}

}  // namespace

bool DecodeRunConfig(const OptionSnapshot& options, RunConfig& config) {
  bool columnsValid = true;
  const auto dpIndex = static_cast<std::size_t>(options.dpItemIndex);
  Switch RunConfig::*dp = dpIndex < kDpSwitches.size() ? kDpSwitches[dpIndex] : nullptr;
  // "None", or no code at all, leaves the Dp filter off.
  config.DpActive = dp != nullptr;
  if (dp != nullptr) config.*dp = 1;

  std::string listType = options.listType.substr(0, kListTypeLimit);
  std::memcpy(config.ListType, listType.c_str(), listType.size() + 1);
  if (listType == "Ovsum") config.ListOvsum = 1;
  if (listType == "Delta") config.ListDelta = 1;
  if (listType == "Long") config.ListLong = 1;
  if (listType == "Chng") config.ListChng = 1;

  for (const PreferenceBox& box : options.preferences) {
    if (!box.checked) continue;
    const std::optional<Preference> preference = PreferenceNamed(box.caption);
    if (!preference) continue;
    if (*preference == Preference::kCcol) {
      DecodeColumns(options, config);
      columnsValid = config.Ccol != 0;
      continue;
    }
    config.*kPreferenceSwitches[static_cast<std::size_t>(*preference)] = 1;
    if (*preference == Preference::kSubc) {
      config.SubcChar = options.subcChar;
    } else if (*preference == Preference::kXtab) {
      const std::optional<int> width = options.xtabWidth;
      // A width below 1 would divide by zero when a listing line's tabs are expanded.
      if (!width || *width < 1) throw UnexpectedFault("Xtab width is not a usable integer");
      config.XtabMod = *width;
    }
  }
  return columnsValid;
}

void DecodeOptions(RunContext& ctx) {
  // The radio group shows None afterwards when nothing was selected.
  if (ctx.options.dpItemIndex < 0) ctx.options.dpItemIndex = 0;
  // What was decoded before a fault is the run's configuration all the same: the end message
  // is chosen from it.
  struct Publish {
    RunContext& ctx;
    std::shared_ptr<RunConfig> config = std::make_shared<RunConfig>();
    ~Publish() { ctx.config = std::move(config); }
  } decoded{ctx};
  if (!DecodeRunConfig(ctx.options, *decoded.config)) {
    ctx.pair.ReturnCode = 1;
    ctx.pair.CcolError = 1;
  }
}

}  // namespace trelmox
