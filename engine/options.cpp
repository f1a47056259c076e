// The option snapshot's defaults: what the option pages hold before the user touches them.
#include "engine/options.h"

#include <array>

namespace trelmox {

// The order here matters: OptionsUsedText lists the checked keywords in the order of the boxes.
std::vector<PreferenceBox> DefaultPreferenceBoxes() {
  static constexpr std::array<const char*, 17> kPanelOrder = {
      "Icas", "Rovr", "Inpn", "Sbsl", "Fmvl", "Lorl", "Noss", "Xdpl", "Ieof",
      "Subc", "Xtab", "Txal", "Aeqf", "Fscl", "Chgo", "Txfo", "Ccol"};
  std::vector<PreferenceBox> boxes;
  boxes.reserve(kPanelOrder.size());
  for (const char* caption : kPanelOrder) boxes.push_back({caption, false});
  return boxes;
}

// Item 5 with Icas and Ieof checked gives "Ddl2 Icas Ieof". Items -1 and 0 add no code, so "None"
// never stands beside a keyword.
std::string OptionsUsedText(const OptionSnapshot& options) {
  static constexpr std::array<const char*, 11> kCodes = {
      "None", "Dsem", "Drem", "Dblk", "Ddlc", "Ddl2", "Dcpp", "Dvbc", "Dhtm", "Dcob", "Dudc"};
  std::string text;
  if (options.dpItemIndex > 0 && options.dpItemIndex < static_cast<int>(kCodes.size())) {
    text += kCodes[options.dpItemIndex];
    text += ' ';
  }
  for (const PreferenceBox& box : options.preferences) {
    if (!box.checked) continue;
    text += box.caption;
    text += ' ';
  }
  if (text.empty()) return "None";
  // Each piece brought its own trailing blank, so one is left over; the empty text had to return
  // first, as pop_back needs a character.
  text.pop_back();
  return text;
}

}  // namespace trelmox
