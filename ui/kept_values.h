// The texts the viewers keep from one program start to the next through the settings file:
// font sizes, window geometry and the last file name saved to. Held by the main window.
#ifndef TRELMOX_UI_KEPT_VALUES_H_
#define TRELMOX_UI_KEPT_VALUES_H_

#include <string>

namespace trelmox {

struct ViewerKeptValues {
  std::string PrintFontSize = "8";  // at most 2 characters
  std::string ListFontSize = "8";   // at most 2 characters
  // Single-panel viewer, then side-by-side viewer; each at most 4 characters, empty when
  // never saved.
  std::string VLLeft1, VLTop1, VLHt1, VLWide1;
  std::string VLLeft2, VLTop2, VLHt2, VLWide2, SpSplit;
  std::string OutputFileName;  // at most 149 characters
};

// A window measure as kept: its decimal text cut to 4 characters.
std::string KeptMeasure(int value);

}  // namespace trelmox

#endif  // TRELMOX_UI_KEPT_VALUES_H_
