// The bytes that end or change a line as the input reader splits a file; for the reader's own
// files only.
#ifndef TRELMOX_ENGINE_READER_BYTES_H_
#define TRELMOX_ENGINE_READER_BYTES_H_

namespace trelmox::reader_bytes {

inline constexpr unsigned char kCr = 13;
inline constexpr unsigned char kLf = 10;
inline constexpr unsigned char kEndOfText = 26;
inline constexpr unsigned char kTab = 9;

// Bytes that the splitting copies as they are: all but CR, LF, the end-of-text mark and (unless
// TABs are kept) TAB, which all lie below 27.
inline bool PlainByte(unsigned char c, bool keepTabs) {
  return c > kEndOfText || (c != kCr && c != kLf && c != kEndOfText && (keepTabs || c != kTab));
}

}  // namespace trelmox::reader_bytes

#endif  // TRELMOX_ENGINE_READER_BYTES_H_
