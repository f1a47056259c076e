// Decoding of the option controls into the run's CompareRun at the first pair of a run: the Dp
// code, the listing type, the preference switches and the compare columns.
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

// Decodes ctx.options into ctx.run and, for Ccol, into the two inputs' column ranges.
// REQUIRES: fresh run records. An invalid column set leaves CcolError and ReturnCode 1 in
// ctx.pair. Throws UnexpectedFault when Xtab is checked without a usable tab width.
void DecodeOptions(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_RUN_OPTION_DECODE_H_
