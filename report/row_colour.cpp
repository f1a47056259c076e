// The viewers' row colour tables and row numbers.
#include "report/row_colour.h"

#include <charconv>
#include <initializer_list>

namespace trelmox {
namespace {

// Comparison is case-sensitive and starts at the first character. substr stops at the end of the
// line, so a line shorter than a prefix, or an empty one, simply fails to match.
bool StartsWithAny(std::string_view line, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes)
    if (line.substr(0, prefix.size()) == prefix) return true;
  return false;
}

RowColour SingleColour(std::string_view line, bool chngRun) {
  if (StartsWithAny(line, {"D -", "DM-"})) return RowColour::kRed;
  if (StartsWithAny(line, {"I -", "IM-"})) return RowColour::kBlue;
  if (StartsWithAny(line, {"RN-"})) return RowColour::kTeal;
  if (StartsWithAny(line, {"RO-"})) return RowColour::kMaroon;
  if (StartsWithAny(line, {"New File(2", "New Dir =", "Trelmox "})) return RowColour::kBlue;
  if (StartsWithAny(line, {"Old File(2", "Old Dir =", "LISTING-TY"})) return RowColour::kRed;
  if (chngRun && StartsWithAny(line, {"   ************* "})) return RowColour::kRed;
  return RowColour::kBlack;
}

// Deletion flags and "RO-" have no entry here, so such a line would come out black; RightColour
// treats "I -", "IM-" and "RN-" the same way.
RowColour LeftColour(std::string_view line) {
  if (StartsWithAny(line, {"I -", "IM-"})) return RowColour::kBlue;
  if (StartsWithAny(line, {"RN-"})) return RowColour::kTeal;
  if (StartsWithAny(line, {"New File =", "New Dir ="})) return RowColour::kBlue;
  if (StartsWithAny(line, {"Old File =", "Old Dir =", "Trelmox ", "LISTING TY"}))
    return RowColour::kRed;
  return RowColour::kBlack;
}

RowColour RightColour(std::string_view line) {
  if (StartsWithAny(line, {"D -", "DM-"})) return RowColour::kRed;
  if (StartsWithAny(line, {"RO-"})) return RowColour::kMaroon;
  if (StartsWithAny(line, {"New File =", "New Dir ="})) return RowColour::kBlue;
  if (StartsWithAny(line, {"Old File =", "Old Dir =", "Trelmox ", "LISTING TY"}))
    return RowColour::kRed;
  return RowColour::kBlack;
}

}  // namespace

// The RTF colour table is filled by calling this for 0 up to kRowColourCount - 1, so a new colour
// needs a case here and a higher count.
Rgb RgbOf(RowColour colour) {
  switch (colour) {
    case RowColour::kBlack:
      return {0, 0, 0};
    case RowColour::kRed:
      return {255, 0, 0};
    case RowColour::kBlue:
      return {0, 0, 255};
    case RowColour::kGreen:
      return {0, 128, 0};
    case RowColour::kTeal:
      return {0, 128, 128};
    case RowColour::kMaroon:
      return {128, 0, 0};
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return {0, 0, 0};
}

Rgb MarkRgbOf(RowColour colour) {
  // A quarter of the row colour over white.
  const Rgb row = RgbOf(colour);
  // Adding 2 before the division rounds to nearest: 0 gives 191, 128 gives 223 and 255 stays 255,
  // so red becomes (255, 191, 191).
  auto tint = [](int value) { return (value + 3 * 255 + 2) / 4; };
  return {tint(row.red), tint(row.green), tint(row.blue)};
}

RowColour LineColour(ReportSide side, std::string_view line, bool chngRun) {
  switch (side) {
    case ReportSide::kSingle:
      return SingleColour(line, chngRun);
    case ReportSide::kLeft:
      return LeftColour(line);
    case ReportSide::kRight:
      return RightColour(line);
  }
  return RowColour::kBlack;
}

void AppendRowNumber(std::size_t row, std::string* text) {
  char digits[24];
  // 24 characters hold any 64-bit number, so the conversion cannot run out of room. No terminator
  // is written; the length comes from the end pointer.
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, row + 1);
  (void)error;
  std::size_t length = static_cast<std::size_t>(end - digits);
  // The test also keeps the unsigned subtraction from wrapping. Row 0 gives "   1  "; row 9999
  // gives "10000  ", one column wider, so callers must measure the prefix.
  if (length < 4) text->append(4 - length, ' ');
  text->append(digits, length);
  text->append("  ");
}

// The stamp is appended unchanged, so its format is up to the caller.
std::string ListHeaderText(ReportSide side, std::string_view stamp) {
  std::string header =
      side == ReportSide::kSingle ? "Ref#  (New-Src + Inserts + Deletes)- Trelmox Line Compare "
      : side == ReportSide::kLeft ? "Ref# (New-Src + Inserts)- Trelmox Line Compare "
                                  : "Ref# (New-Src + Deletes)- Trelmox Line Compare ";
  header += "Trelmox V1.3 - ";
  header += stamp;
  return header;
}

}  // namespace trelmox
