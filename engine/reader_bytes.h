// The bytes that end or change a line as the input reader splits a file; for the reader's own
// files only.
#ifndef TRELMOX_ENGINE_READER_BYTES_H_
#define TRELMOX_ENGINE_READER_BYTES_H_

namespace trelmox::reader_bytes {

inline constexpr unsigned char kCr = 13;
inline constexpr unsigned char kLf = 10;
inline constexpr unsigned char kEndOfText = 26;
inline constexpr unsigned char kTab = 9;

}  // namespace trelmox::reader_bytes

#endif  // TRELMOX_ENGINE_READER_BYTES_H_
