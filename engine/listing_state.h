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

struct ListingState {
  // ContextHold: slots 1..7 are used, slot 0 stays empty; PairControl's ChngHeld counts them.
  std::array<std::string, kContextSlots + 1> ContextHold;
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_LISTING_STATE_H_
