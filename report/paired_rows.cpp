// The rows the listing puts together, found from the rows around them.
#include "report/paired_rows.h"

#include <algorithm>
#include <utility>

#include "engine/run_context.h"

namespace trelmox {
namespace {

// A run of the listing never holds more lines than a window; a walk that goes further has left
// the blocks the listing pairs.
constexpr std::size_t kWalkLimit = kWindowLineLimit;
// One list's block of an inserted and a deleted run: two windows' lines at most.
constexpr std::size_t kHoldLimit = std::size_t{2} * kWindowLineLimit;

// The kind of a row, judged from its own text alone. A kOther row ends a block both in the walks
// of ListingPartners and in the gathering of MarkedRows.
enum class Kind { kOther, kInserted, kDeleted, kDp, kReformNew, kReformOld };

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

Kind KindOf(std::string_view line) {
  if (StartsWith(line, "I -") || StartsWith(line, "IM-")) return Kind::kInserted;
  if (StartsWith(line, "D -") || StartsWith(line, "DM-")) return Kind::kDeleted;
  if (StartsWith(line, "RN-")) return Kind::kReformNew;
  if (StartsWith(line, "RO-")) return Kind::kReformOld;
  // A Dp line listed inside an inserted run stands between its lines; its reference columns
  // end the line, so most lines are told apart by their last bytes.
  constexpr std::string_view kDpEnd = " DPLINE(NEW) ";
  if (StartsWith(line, "    ") && line.size() > kDpEnd.size() &&
      line.substr(line.size() - kDpEnd.size()) == kDpEnd &&
      ListingReference(line).find("DPLINE(NEW)") != std::string_view::npos)
    return Kind::kDp;
  return Kind::kOther;
}

// The first line of a run carries the run's length in its reference columns.
bool StartsInsertedRun(std::string_view line) {
  return ListingReference(line).find("INSERT(NEW)") != std::string_view::npos;
}
bool StartsDeletedRun(std::string_view line) {
  return StartsWith(ListingReference(line), "       DELETED(OLD)");
}

// Whether a line of the kind, after the line before it, goes on with the block being gathered.
bool GoesOn(Kind kind, std::string_view line, Kind before) {
  // An inserted line that starts a run, or follows a deleted line, opens a new block. A deleted
  // run joins only directly after an inserted line, not after a Dp line, which agrees with
  // FindBlock. kReformNew falls to the default, so each reformatted pair is gathered as a block of
  // its own.
  switch (kind) {
    case Kind::kInserted:
      return (before == Kind::kInserted || before == Kind::kDp) && !StartsInsertedRun(line);
    case Kind::kDp:
      return before == Kind::kInserted || before == Kind::kDp;
    case Kind::kDeleted:
      return before == Kind::kInserted || (before == Kind::kDeleted && !StartsDeletedRun(line));
    case Kind::kReformOld:
      return before == Kind::kReformNew;
    default:
      return false;
  }
}

// Both lines' marks, when they are an inserted and a deleted line or a reformatted pair.
void MarkPair(std::string_view a, std::string_view b, ColumnMarks* aMarks, ColumnMarks* bMarks) {
  const Kind aKind = KindOf(a), bKind = KindOf(b);
  const bool aNew = (aKind == Kind::kInserted && bKind == Kind::kDeleted) ||
                    (aKind == Kind::kReformNew && bKind == Kind::kReformOld);
  const bool bNew = (bKind == Kind::kInserted && aKind == Kind::kDeleted) ||
                    (bKind == Kind::kReformNew && aKind == Kind::kReformOld);
  // Lines that do not pair leave both marks as the caller passed them in, which is empty for the
  // callers here.
  if (!aNew && !bNew) return;
  // ListingLineMarks takes the new line first, so the lines are swapped when b is the new one and
  // the marks are handed back the other way round.
  PairMarks marks = aNew ? ListingLineMarks(a, b) : ListingLineMarks(b, a);
  *aMarks = std::move(aNew ? marks.newMarks : marks.oldMarks);
  *bMarks = std::move(aNew ? marks.oldMarks : marks.newMarks);
}

}  // namespace

ListingPartners::ListingPartners(LineAt lineAt, std::size_t count)
    : lineAt_(std::move(lineAt)), count_(count) {}

// Expects an inserted or a deleted row. It finds the last row of the inserted run, walks up and
// down from there for the run's bounds, then takes the deleted run below it. haveBlock_ stays
// false on failure, so PartnerOf never uses a stale block.
bool ListingPartners::FindBlock(std::size_t row) {
  haveBlock_ = false;
  Block block;
  std::size_t anchor;  // the last row of the inserted run
  bool inserted = true;
  if (KindOf(lineAt_(row)) == Kind::kInserted) {
    anchor = row;
  } else {
    std::size_t first = row;
    for (std::size_t steps = 0; !StartsDeletedRun(lineAt_(first)) && first > 0 &&
                                KindOf(lineAt_(first - 1)) == Kind::kDeleted;
         --first)
      if (++steps > kWalkLimit) return false;
    // With no inserted line directly above, the block holds the deleted run alone; its inserted
    // list stays empty, so PartnerOf finds no partner for these rows.
    inserted = first > 0 && KindOf(lineAt_(first - 1)) == Kind::kInserted;
    anchor = inserted ? first - 1 : first;
    if (!inserted) block.first = block.deletedFirst = first;
  }
  if (inserted) {
    std::size_t first = anchor;
    for (std::size_t steps = 0; !StartsInsertedRun(lineAt_(first)) && first > 0; --first) {
      const Kind before = KindOf(lineAt_(first - 1));
      if (before != Kind::kInserted && before != Kind::kDp) break;
      if (++steps > kWalkLimit) return false;
    }
    std::size_t last = anchor;
    for (std::size_t at = anchor + 1; at < count_ && at - anchor <= kWalkLimit; ++at) {
      const std::string_view line = lineAt_(at);
      const Kind kind = KindOf(line);
      if (kind == Kind::kInserted && StartsInsertedRun(line)) break;
      // Only inserted lines move last. Dp lines after the final inserted line stay outside, so
      // deletedFirst then falls on a Dp row and the deleted run comes out empty.
      if (kind == Kind::kInserted) last = at;
      if (kind != Kind::kInserted && kind != Kind::kDp) break;
    }
    block.first = first;
    for (std::size_t at = first; at <= last; ++at)
      if (KindOf(lineAt_(at)) == Kind::kInserted) block.inserted.push_back(at);
    block.deletedFirst = last + 1;
  }
  block.end = block.deletedFirst;
  if (block.end < count_ && KindOf(lineAt_(block.end)) == Kind::kDeleted) {
    // The first deleted line is taken without the run-start test, as it normally is the start;
    // from the next line on, a run start belongs to another block.
    ++block.end;
    while (block.end < count_ && block.end - block.deletedFirst <= kWalkLimit &&
           KindOf(lineAt_(block.end)) == Kind::kDeleted && !StartsDeletedRun(lineAt_(block.end)))
      ++block.end;
  }
  if (row < block.first || row >= block.end) return false;
  block_ = std::move(block);
  haveBlock_ = true;
  return true;
}

// Pairs by position in the two runs, Dp lines not counted. With inserted rows 10, 11 and 13, a Dp
// row 12 and a deleted run from 14, row 13 is at k = 2 and pairs with row 16, and row 16 leads
// back to 13. If the deleted run ended at row 15, end would be 16 and row 13 would have no
// partner.
std::size_t ListingPartners::PartnerOf(std::size_t row) {
  if (row >= count_) return kNoPartner;
  const Kind kind = KindOf(lineAt_(row));
  if (kind == Kind::kReformNew)
    return row + 1 < count_ && KindOf(lineAt_(row + 1)) == Kind::kReformOld ? row + 1 : kNoPartner;
  if (kind == Kind::kReformOld)
    return row > 0 && KindOf(lineAt_(row - 1)) == Kind::kReformNew ? row - 1 : kNoPartner;
  if (kind != Kind::kInserted && kind != Kind::kDeleted) return kNoPartner;
  // Rows of the block found last are answered without a new walk, which keeps a pass over
  // neighbouring rows cheap.
  if (!(haveBlock_ && row >= block_.first && row < block_.end) && !FindBlock(row))
    return kNoPartner;
  if (kind == Kind::kDeleted) {
    const std::size_t k = row - block_.deletedFirst;
    return k < block_.inserted.size() ? block_.inserted[k] : kNoPartner;
  }
  // The inserted rows were pushed in ascending order, as the binary search needs, and the row is
  // itself among them, so k is its exact position.
  auto found = std::lower_bound(block_.inserted.begin(), block_.inserted.end(), row);
  const std::size_t k = static_cast<std::size_t>(found - block_.inserted.begin());
  const std::size_t partner = block_.deletedFirst + k;
  return partner < block_.end ? partner : kNoPartner;
}

ColumnMarks ListingPartners::MarksOf(std::size_t row) {
  const std::size_t partner = PartnerOf(row);
  if (partner == kNoPartner) return {};
  return MarksAgainst(lineAt_(row), lineAt_(partner));
}

ColumnMarks MarksAgainst(std::string_view line, std::string_view partner) {
  ColumnMarks marks, partnerMarks;
  MarkPair(line, partner, &marks, &partnerMarks);
  return marks;
}

MarkedRows::MarkedRows(bool sideBySide, Emit emit)
    : sideBySide_(sideBySide), emit_(std::move(emit)) {}

// Side by side, the nth line of one list faces the nth of the other, whatever order they arrive
// in. A line waits only when the other side has none waiting, so at most one of the two queues
// holds lines.
void MarkedRows::Add(bool oldSide, std::string_view line) {
  if (!sideBySide_) {
    AddSingle(line);
    return;
  }
  std::deque<std::string>& other = oldSide ? waitingLeft_ : waitingRight_;
  if (other.empty()) {
    (oldSide ? waitingRight_ : waitingLeft_).emplace_back(line);
    return;
  }
  // Moved out before the pop, because the views below point into this string until both lines are
  // handed on.
  const std::string facing = std::move(other.front());
  other.pop_front();
  const std::string_view left = oldSide ? std::string_view(facing) : line;
  const std::string_view right = oldSide ? line : std::string_view(facing);
  ColumnMarks leftMarks, rightMarks;
  MarkPair(left, right, &leftMarks, &rightMarks);
  // The left line goes out first even when the right one came first.
  emit_(false, left, leftMarks);
  emit_(true, right, rightMarks);
}

void MarkedRows::AddSingle(std::string_view line) {
  const Kind kind = KindOf(line);
  if (kind == Kind::kOther) {
    FlushBlock();
    passThrough_ = false;
    emit_(false, line, {});
    return;
  }
  // Once a block has grown too long, its remaining lines go on unmarked until a kOther line ends
  // this state.
  if (passThrough_) {
    emit_(false, line, {});
    return;
  }
  // The old block must go out before the line is stored, or two blocks would be paired as one.
  if (!held_.empty() && !GoesOn(kind, line, KindOf(held_.back()))) FlushBlock();
  held_.emplace_back(line);
  if (held_.size() > kHoldLimit) {
    FlushBlock();
    passThrough_ = true;
  }
}

void MarkedRows::FlushBlock() {
  if (held_.empty()) return;
  // The partners read held_ by index, so held_ must not change until the marks are worked out.
  ListingPartners partners([this](std::size_t i) { return std::string_view(held_[i]); },
                           held_.size());
  std::vector<ColumnMarks> marks(held_.size());
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const std::size_t partner = partners.PartnerOf(i);
    // Each pair is handled once, from its earlier row, and fills the marks of both rows.
    if (partner == kNoPartner || partner < i) continue;
    MarkPair(held_[i], held_[partner], &marks[i], &marks[partner]);
  }
  for (std::size_t i = 0; i < held_.size(); ++i) emit_(false, held_[i], marks[i]);
  // The views given to emit_ end here, so a receiver that keeps a line must copy it.
  held_.clear();
}

// Side by side, the lines left over are those of the longer list; they face nothing and go on
// without marks.
void MarkedRows::Finish() {
  FlushBlock();
  for (const std::string& line : waitingLeft_) emit_(false, line, {});
  for (const std::string& line : waitingRight_) emit_(true, line, {});
  waitingLeft_.clear();
  waitingRight_.clear();
}

}  // namespace trelmox
