// A plain snapshot of the option controls as the run reads them at its first pair, and the one
// table of the option keywords that every front end and the run's decoding go through.
#ifndef TRELMOX_ENGINE_OPTIONS_H_
#define TRELMOX_ENGINE_OPTIONS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelmox {

// A preference, by its tag: the value is the tag the check box carries.
enum class Preference : std::uint8_t {
  kIcas,
  kRovr,
  kFmvl,
  kXdpl,
  kXtab,
  kLorl,
  kNoss,
  kIeof,
  kSubc,
  kSbsl,
  kTxal,
  kAeqf,
  kFscl,
  kChgo,
  kInpn,
  kTxfo,
  kCcol,
};

struct PreferenceKeyword {
  const char* keyword;
  Preference preference;
};

// Panel order: the order of the check boxes, of the options-used text and of the keyword list
// the command line prints.
inline constexpr std::array<PreferenceKeyword, 17> kPreferenceKeywords = {{
    {"Icas", Preference::kIcas},
    {"Rovr", Preference::kRovr},
    {"Inpn", Preference::kInpn},
    {"Sbsl", Preference::kSbsl},
    {"Fmvl", Preference::kFmvl},
    {"Lorl", Preference::kLorl},
    {"Noss", Preference::kNoss},
    {"Xdpl", Preference::kXdpl},
    {"Ieof", Preference::kIeof},
    {"Subc", Preference::kSubc},
    {"Xtab", Preference::kXtab},
    {"Txal", Preference::kTxal},
    {"Aeqf", Preference::kAeqf},
    {"Fscl", Preference::kFscl},
    {"Chgo", Preference::kChgo},
    {"Txfo", Preference::kTxfo},
    {"Ccol", Preference::kCcol},
}};

// The keyword shown for a preference.
const char* KeywordOf(Preference preference);
// The preference whose keyword is exactly this text, or nothing.
std::optional<Preference> PreferenceNamed(std::string_view keyword);

// Dp radio group order; the item index selects the code, and item 0 selects none.
inline constexpr std::array<const char*, 11> kDpCodes = {
    "None", "Dsem", "Drem", "Dblk", "Ddlc", "Ddl2", "Dcpp", "Dvbc", "Dhtm", "Dcob", "Dudc"};

struct PreferenceBox {
  std::string caption;  // the keyword shown on the check box
  bool checked = false;
};

struct OptionSnapshot {
  int dpItemIndex = -1;  // -1: no item of the Dp radio group selected
  std::string listType = "Chng";
  std::vector<PreferenceBox> preferences;  // in panel order
  char subcChar = '.';
  // Nothing when the Xtab control holds no integer; the run refuses it then, as it refuses a
  // width below 1, but only when Xtab is checked.
  std::optional<int> xtabWidth = 4;
  std::string ccolNew1 = "1:eol", ccolNew2, ccolOld1 = "1:eol", ccolOld2;
  // Read live while a run goes; the hosts of trelmox-cli and the tests answer from here.
  bool fmvlLive = false;
  std::string udcTag = "#";
  std::string udcEmbedded = "No";

  // Whether the box of this preference is there and checked.
  bool Checked(Preference preference) const;
  // Checks the box of this preference, if there is one.
  void Check(Preference preference);
};

// The preference boxes in panel order, all unchecked.
std::vector<PreferenceBox> DefaultPreferenceBoxes();

// The options-used text: the Dp code in force, then the checked keywords in panel order,
// separated by single blanks, or "None".
std::string OptionsUsedText(const OptionSnapshot& options);

// The integer a control's text stands for (blanks around it allowed), or nothing.
std::optional<int> IntegerOf(std::string_view text);

// The Subc character of the edit's text, which shows it in quotes; without a second character
// the default.
char SubcCharOfEditText(std::string_view text);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_OPTIONS_H_
