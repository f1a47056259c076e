// Display columns of report text.
#include "report/text_columns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace trelmox {
namespace {

struct Range {
  std::uint32_t first, last;
};

// Combining marks and zero-width characters: drawn on the character before them.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};

// East Asian wide and fullwidth characters, and the emoji blocks terminals draw two wide.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

bool In(const Range* begin, const Range* end, char32_t code) {
  const Range* at =
      std::upper_bound(begin, end, code, [](char32_t c, const Range& r) { return c < r.first; });
  return at != begin && code <= (at - 1)->last;
}

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t* code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  std::size_t length;
  char32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t b = 1; b < length; ++b) {
    const auto c = static_cast<unsigned char>(text[at + b]);
    if (!Continuation(c)) return 0;
    value = (value << 6) | (c & 0x3F);
  }
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  *code = value;
  return length;
}

int CodeColumns(char32_t code) {
  if (code < 0x300) return 1;  // below the first combining mark, as most text is
  if (In(std::begin(kZeroWidth), std::end(kZeroWidth), code)) return 0;
  if (In(std::begin(kWide), std::end(kWide), code)) return 2;
  return 1;
}

std::size_t CharAt(std::string_view text, std::size_t at, int* columns) {
  *columns = 1;
  char32_t code;
  const std::size_t length = Utf8SequenceAt(text, at, &code);
  // A byte that starts no character is one of its own.
  if (length <= 1) return 1;
  *columns = CodeColumns(code);
  return length;
}

std::size_t FitColumns(std::string_view text, int width, int* used) {
  // Report text is mostly ASCII: its leading run goes at one column a byte.
  const std::size_t plain = std::min(text.size(), static_cast<std::size_t>(std::max(width, 0)));
  std::size_t at = 0;
  // Eight bytes at a time while none of them has its top bit set.
  for (std::uint64_t word; at + 8 <= plain; at += 8) {
    std::memcpy(&word, text.data() + at, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  while (at < plain && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  int filled = static_cast<int>(at);
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      if (filled == width) break;
      ++filled;
      ++at;
      continue;
    }
    int columns;
    const std::size_t length = CharAt(text, at, &columns);
    if (filled + columns > width) break;
    filled += columns;
    at += length;
  }
  if (used != nullptr) *used = filled;
  return at;
}

int TextColumns(std::string_view text) {
  int used = 0;
  for (std::size_t at = 0; at < text.size();) {
    int columns;
    at += CharAt(text, at, &columns);
    used += columns;
  }
  return used;
}

}  // namespace trelmox
