// Watchers of a run that build outputs of their own beside the report lists (a patch, a data
// file): the driver tells them of each reported window and of each pair it is done with.
#ifndef TRELMOX_ENGINE_PAIR_OBSERVER_H_
#define TRELMOX_ENGINE_PAIR_OBSERVER_H_

namespace trelmox {

struct RunContext;

class PairObserver {
 public:
  virtual ~PairObserver() = default;
  // A text window has been matched and listed; the line tables still hold its entries
  // (Matched, Partner, Reformatted, DpLine) and the inputs their WinStart and WinCount.
  virtual void WindowReported(const RunContext& ctx) = 0;
  // The pair in hand is done with: finished (its counters final and added to the run totals),
  // or stopped by a failed set-up, Halt or a full report list (pair.Finished then tells).
  virtual void PairEnded(const RunContext& ctx) = 0;
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_PAIR_OBSERVER_H_
