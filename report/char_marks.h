// The characters that differ within a pair of lines the listing puts together (an inserted line
// and the deleted line it is paired with, a reformatted pair), as stretches of display columns.
// The viewers, the printed and saved coloured reports and trelmox-cli's terminal output draw
// them behind the text; the text listing never carries them.
#ifndef TRELMOX_REPORT_CHAR_MARKS_H_
#define TRELMOX_REPORT_CHAR_MARKS_H_

#include <functional>
#include <string_view>
#include <vector>

namespace trelmox {

// Display columns first .. end - 1 of a text.
struct MarkedColumns {
  int first;
  int end;
  bool operator==(const MarkedColumns&) const = default;
};
using ColumnMarks = std::vector<MarkedColumns>;

struct PairMarks {
  ColumnMarks newMarks;  // columns of the new text (the inserted or "RN- " line)
  ColumnMarks oldMarks;  // columns of the old text (the deleted or "RO- " line)
};

// The columns of each text, counted from its start, that the other text does not share. Words
// and punctuation are matched first; inside a changed stretch the characters are matched again
// when they have enough in common, else the stretch is marked whole. Trailing blanks take no
// part. Both lists are empty when the texts share under half of their characters (blanks not
// counted): marks would then cover nearly everything and help no reader.
PairMarks ChangedColumns(std::string_view newText, std::string_view oldText);

// The text field of a listing line: the bytes after its change-flag column, without the
// reference columns that follow a text padded to 80 columns, and without trailing blanks.
std::string_view ListingText(std::string_view line);
// The reference columns of a listing line (from the blank after its padded text field), or
// empty when it has none (Fscl, or a line that is not a listing line).
std::string_view ListingReference(std::string_view line);

// ChangedColumns of the text fields of two listing lines, in columns of the whole lines (the
// flag column included). Lines flagged as moved get none: their text stands unchanged
// elsewhere, so the line they face is not their changed form.
PairMarks ListingLineMarks(std::string_view newLine, std::string_view oldLine);

// The marks moved right by the columns of a prefix (the viewers' row number).
void ShiftMarks(int columns, ColumnMarks* marks);

// Hands on the text's bytes in order as stretches that are marked or not, for the writers that
// put the marks around the characters. REQUIRES: marks in order, as ChangedColumns gives them.
void ForEachMarkedPiece(std::string_view text, const ColumnMarks& marks,
                        const std::function<void(std::string_view piece, bool marked)>& take);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_CHAR_MARKS_H_
