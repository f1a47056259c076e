// A plain, slow line matcher (moved-line pass included) written apart from engine/: lines are
// strings, equal means identical, every search is a scan. The property tests hold the engine's
// matcher to its results flag for flag and partner for partner.
#ifndef TRELMOX_TESTS_ENGINE_REFERENCE_MATCH_H_
#define TRELMOX_TESTS_ENGINE_REFERENCE_MATCH_H_

#include <string>
#include <vector>

namespace trelmox::reference {

struct PlainLine {
  std::string compareText;  // the prepared compare text; two lines are equal when identical
  bool dp = false;          // takes no part in the compare
};

struct PlainWindow {
  std::vector<PlainLine> newLines, oldLines;
  bool stepOverDp = false;  // Dp lines are stepped over (a Dp code or Ccol is in force)
  bool fmvl = false;        // look for moved lines
  bool lastWindow = true;   // the pair's last window, which is never cut
};

struct PlainLineResult {
  bool matched = false, noPartner = false, moved = false, runStart = false;
  int partner = 0;  // meaningful for matched and moved lines and the end mark
};

// Index 0 stands for line 1; the last entry of each side is its end mark, so the sizes less one
// are the window sizes after any cut.
struct PlainResult {
  std::vector<PlainLineResult> newLines, oldLines;
};

PlainResult MatchPlainly(const PlainWindow& window);

}  // namespace trelmox::reference

#endif  // TRELMOX_TESTS_ENGINE_REFERENCE_MATCH_H_
