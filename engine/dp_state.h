// State of its stage that lives in the run context between calls.
#ifndef TRELMOX_ENGINE_DP_STATE_H_
#define TRELMOX_ENGINE_DP_STATE_H_

namespace trelmox {

struct DpState {};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_DP_STATE_H_
