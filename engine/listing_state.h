// State of the listing pass that lives in the run context between calls: the lines that the
// Chng context rule holds back until it knows whether they are near a change.
#ifndef TRELMOX_ENGINE_LISTING_STATE_H_
#define TRELMOX_ENGINE_LISTING_STATE_H_

#include <array>
#include <string>

namespace trelmox {

// Six lines of context either side of a change, plus the line that shows whether a seventh
// unchanged one follows.
inline constexpr int kContextSlots = 7;

// A held line: its text, or, for a matched line of the window being listed, what its text is
// made from once it is shown (most held matched lines are dropped, so most are never made).
struct HeldLine {
  std::string text;
  bool pending = false;
  int newLine = 0;  // new and old line of the window
  int oldLine = 0;
  int runIndex = 0;  // the line's place in its run, and the run's length
  int runLength = 0;
};

struct ListingState {
  // ContextHold: held lines 1..7, PairControl's ChngHeld counts them. They go round a ring whose
  // first line is at heldFirst, so that dropping the oldest line moves nothing.
  std::array<HeldLine, kContextSlots> ContextHold;
  int heldFirst = 0;
  HeldLine& Held(int s) { return ContextHold[(heldFirst + s - 1) % kContextSlots]; }
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_LISTING_STATE_H_
