// The first refill of an input read before its first window: the pair's set-up looks at the
// file's first bytes (the binary test) and the reader then consumes the same bytes, instead of
// the file being read once for the look and once more for the window.
#ifndef TRELMOX_ENGINE_READER_PRIME_H_
#define TRELMOX_ENGINE_READER_PRIME_H_

#include <cstdint>

#include "engine/run_context.h"

namespace trelmox {

// Reads the input's first refill from where its file stands (its start) into ReadBuf; gives the
// first byte read, the count read (0 at once at the end) or -1 on a failed read. On success the
// first window of the pair starts with these bytes instead of positioning and reading the file;
// later windows position and read as ever.
std::int64_t PrimeFirstRefill(InputFile& input, const char** bytes);
// Forgets a primed refill and puts the file back at its start, as a pair that is not read as
// text (binary, equal stamps) wants it.
void DropPrimedRefill(InputFile& input);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_READER_PRIME_H_
