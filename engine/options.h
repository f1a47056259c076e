// A plain snapshot of the option controls as the run reads them at its first pair; the run
// decodes it exactly as it would decode the controls themselves.
#ifndef TRELMOX_ENGINE_OPTIONS_H_
#define TRELMOX_ENGINE_OPTIONS_H_

#include <string>
#include <vector>

namespace trelmox {

struct PreferenceBox {
  std::string caption;  // the keyword shown on the check box
  bool checked = false;
};

struct OptionSnapshot {
  int dpItemIndex = -1;  // -1: no item of the Dp radio group selected
  std::string listType = "Chng";
  std::vector<PreferenceBox> preferences;  // in panel order
  std::string subcText = "\".\"";
  std::string xtabText = "4";
  std::string ccolNew1 = "1:eol", ccolNew2, ccolOld1 = "1:eol", ccolOld2;
  // Read live while a run goes; the hosts of trelmox-cli and the tests answer from here.
  bool fmvlLive = false;
  std::string udcTag = "#";
  std::string udcEmbedded = "No";
};

// The preference boxes in panel order, all unchecked.
std::vector<PreferenceBox> DefaultPreferenceBoxes();

// The options-used text: the Dp code in force, then the checked keywords in panel order,
// separated by single blanks, or "None".
std::string OptionsUsedText(const OptionSnapshot& options);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_OPTIONS_H_
