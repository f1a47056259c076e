// The Dp filters' own state: the comment carry switches each window line started with in the
// compare pass, so that the listing pass and the next window start from the same state.
#ifndef TRELMOX_ENGINE_DP_STATE_H_
#define TRELMOX_ENGINE_DP_STATE_H_

#include <algorithm>
#include <cstdint>
#include <vector>

namespace trelmox {

// The comment carry switches of an input: a comment or string that a line leaves open.
struct DpCarry {
  std::uint8_t QuoteOpen = 0, CBlockOpen = 0, ParenStarOpen = 0, HtmlOpen = 0, BraceOpen = 0;
  bool operator==(const DpCarry&) const = default;
};

// One input's record of the current window: lineStart[k] is the carry state line k started with
// in the compare pass, k = 1..WinCount + 1 (the last one is the state after the window's last
// line). lineStart[k] is valid when recordedIn[k] equals generation; forgetting every record is
// one step of generation, which a filter run line by line over a whole file can afford at every
// line. pairIndex and winStart name the window the records belong to, so that no later pair or
// window replays them.
struct DpSideRecord {
  std::vector<DpCarry> lineStart;
  std::vector<std::uint32_t> recordedIn;
  std::uint32_t generation = 1;
  std::int32_t pairIndex = -1;
  std::int32_t winStart = -1;
};

struct DpState {
  DpSideRecord newSide, oldSide;

  // A run starts with nothing recorded; the record tables keep their room.
  void StartRun() {
    for (DpSideRecord* side : {&newSide, &oldSide}) {
      if (++side->generation == 0) {
        std::fill(side->recordedIn.begin(), side->recordedIn.end(), 0);
        side->generation = 1;
      }
      side->pairIndex = -1;
      side->winStart = -1;
    }
  }
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_DP_STATE_H_
