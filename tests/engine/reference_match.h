// The straightforward line matcher (moved-line pass included) that the engine's fast one must
// agree with exactly, flag for flag and partner for partner.
#ifndef TRELMOX_TESTS_ENGINE_REFERENCE_MATCH_H_
#define TRELMOX_TESTS_ENGINE_REFERENCE_MATCH_H_

#include "engine/run_context.h"

namespace trelmox::reference {

void MatchWindow(RunContext& ctx);

}  // namespace trelmox::reference

#endif  // TRELMOX_TESTS_ENGINE_REFERENCE_MATCH_H_
