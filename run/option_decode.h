// Decoding of the option snapshot into the run's configuration (RunConfig) at the first pair of
// a run: the Dp code, the listing type, the preference switches and the compare columns.
#ifndef TRELMOX_RUN_OPTION_DECODE_H_
#define TRELMOX_RUN_OPTION_DECODE_H_

#include <stdexcept>

#include "engine/run_context.h"

namespace trelmox {

// A run cannot go on; the driver ends it with the fault message.
class UnexpectedFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes the options into a run's configuration, the compare columns included; false when
// Ccol is checked and its ranges are not valid. REQUIRES: a fresh configuration, which keeps
// what was decoded before a fault. Throws UnexpectedFault when Xtab is checked without a
// usable tab width.
bool DecodeRunConfig(const OptionSnapshot& options, RunConfig& config);

// Decodes ctx.options into a new configuration, ctx.config, at a run's first pair (also when
// the decoding faults). An invalid column set leaves CcolError and ReturnCode 1 in ctx.pair.
void DecodeOptions(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_RUN_OPTION_DECODE_H_
