// Which rows of a report the listing puts together, found from the change flags and the run
// structure of the rows around them (never from a pass over the whole report), and the marks
// of the changed characters that follow from it. In one list, an inserted run followed at once
// by a deleted run pairs their lines in order, as the listing counts Paired Changes, and a
// "RN- " line pairs with the "RO- " line after it; side by side, the rows that face each other.
#ifndef TRELMOX_REPORT_PAIRED_ROWS_H_
#define TRELMOX_REPORT_PAIRED_ROWS_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "report/char_marks.h"

namespace trelmox {

inline constexpr std::size_t kNoPartner = std::numeric_limits<std::size_t>::max();

// The rows of one list, read by index as they are asked for.
class ListingPartners {
 public:
  using LineAt = std::function<std::string_view(std::size_t)>;
  // REQUIRES: lineAt(i) is valid for i < count for the life of this object.
  ListingPartners(LineAt lineAt, std::size_t count);

  // The row put together with the row, or kNoPartner. The runs around the row are looked at,
  // at most a window's lines each way; the last block found is kept for its other rows.
  std::size_t PartnerOf(std::size_t row);
  // The marks of the row's line (columns of the stored line), from its partner.
  ColumnMarks MarksOf(std::size_t row);

 private:
  // An inserted run and the deleted run after it.
  struct Block {
    std::size_t first = 0, end = 0;  // rows of the block
    std::vector<std::size_t> inserted;
    std::size_t deletedFirst = 0;
  };
  bool FindBlock(std::size_t row);

  LineAt lineAt_;
  std::size_t count_;
  Block block_;
  bool haveBlock_ = false;
};

// The marks of a line put together with partner (either may be the new one), in columns of
// the line; none when the two are not an inserted and a deleted line or a reformatted pair.
ColumnMarks MarksAgainst(std::string_view line, std::string_view partner);

// Lines taken as they come, handed on in the order of each list with their marks once the rows
// they pair with are known: in one list an inserted run waits for the deleted run after it (a
// block, at most about two windows' lines); side by side a row waits for the row facing it.
class MarkedRows {
 public:
  // oldSide: the line is of the right list (side by side only).
  using Emit = std::function<void(bool oldSide, std::string_view line, const ColumnMarks& marks)>;
  MarkedRows(bool sideBySide, Emit emit);
  void Add(bool oldSide, std::string_view line);
  // Hands on every line still waiting.
  void Finish();

 private:
  void AddSingle(std::string_view line);
  void FlushBlock();

  bool sideBySide_;
  Emit emit_;
  std::deque<std::string> held_;  // one list: the block being gathered
  bool passThrough_ = false;      // a block too long to hold: its lines go on unmarked
  std::deque<std::string> waitingLeft_, waitingRight_;
};

}  // namespace trelmox

#endif  // TRELMOX_REPORT_PAIRED_ROWS_H_
