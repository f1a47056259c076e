// The run's configuration as a test changes it before it drives a stage or a run.
#ifndef TRELMOX_TESTS_EDIT_CONFIG_H_
#define TRELMOX_TESTS_EDIT_CONFIG_H_

#include <memory>

#include "engine/run_context.h"

namespace trelmox {

// The configuration is fixed while a run goes, so a test that sets an option gives its context
// a changed copy. The reference holds until the next call.
inline RunConfig& EditConfig(RunContext& ctx) {
  auto copy = std::make_shared<RunConfig>(*ctx.config);
  RunConfig& edited = *copy;
  ctx.config = std::move(copy);
  return edited;
}

}  // namespace trelmox

#endif  // TRELMOX_TESTS_EDIT_CONFIG_H_
