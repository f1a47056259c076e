// The first refill of an input read before its first window: the pair's set-up looks at the
// file's first bytes (the binary test) and the reader then consumes the same bytes, instead of
// the file being read once for the look and once more for the window.
#ifndef TRELMOX_ENGINE_READER_PRIME_H_
#define TRELMOX_ENGINE_READER_PRIME_H_

#include <cstdint>

#include "engine/run_context.h"

namespace trelmox {

// Reads the input's first refill from where its file stands (its start) into ReadBuf, at least
// want bytes (at most a refill's room) unless the file ends first; gives the first byte read in
// bytes and the count read, 0 when the file gives nothing at once, -1 on a failed read. With a
// count above 0 the first window of the pair starts with these bytes instead of positioning and
// reading the file; later windows position and read as ever.
std::int64_t PrimeFirstRefill(InputFile& input, std::int64_t want, const char** bytes);
// The bytes of the input's primed refill, from the file's start: their count (0 when nothing is
// primed) and, in bytes, the first of them.
std::int64_t PrimedBytes(const InputFile& input, const char** bytes);
// Forgets a primed refill and puts the file back at its start, as a pair that is not read as
// text (binary, equal stamps) wants it.
void DropPrimedRefill(InputFile& input);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_READER_PRIME_H_
