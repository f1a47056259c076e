// What a stage of a pair may do to its surroundings: call the host and toggle the busy pictures.
#ifndef TRELMOX_ENGINE_STAGE_HOST_H_
#define TRELMOX_ENGINE_STAGE_HOST_H_

#include "engine/host.h"
#include "engine/run_context.h"

namespace trelmox {

// The pictures' state, and the tap that a pair compared ahead of its turn notes its steps on,
// belong to the run; a stage reaches them only through these calls and no other record of the
// run through this.
class StageHost {
 public:
  explicit StageHost(RunContext& ctx) : ctx_(ctx) {}
  Host& host() const { return ctx_.host; }
  void ToggleBusy() const { ctx_.ToggleBusy(); }
  // Set on a pair compared ahead of its turn, which notes the steps whose effect depends on the
  // run before it instead of taking them.
  PairTap* tap() const { return ctx_.tap; }

 private:
  RunContext& ctx_;
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_STAGE_HOST_H_
