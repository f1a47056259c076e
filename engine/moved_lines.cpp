// Moved lines: after the ordered matching of a window, pairs runs of lines that are still free on
// both sides although equal lines exist on the other side, and marks both lines Moved.
#include "engine/moved_lines.h"

#include <algorithm>

#include "engine/match_internal.h"
#include "engine/matcher.h"

namespace trelmox {

namespace {

class MovedLineFinder {
 public:
  explicit MovedLineFinder(RunContext& ctx)
      : ctx_(ctx), m_(ctx.match), new_(ctx.newTable), old_(ctx.oldTable) {}

  void Find();

 private:
  int NewCount() const { return ctx_.newInput.WinCount; }
  int OldCount() const { return ctx_.oldInput.WinCount; }
  int NextNew(int i) const { return NextNewLine(ctx_, i + 1); }
  int NextOld(int i) const { return NextOldLine(ctx_, i + 1); }
  int PrevNew(int i) const { return PrevNewLine(ctx_, i - 1); }
  int PrevOld(int i) const { return PrevOldLine(ctx_, i - 1); }
  bool FreeNew(int n) const { return !new_[n].Matched && !new_[n].NoPartner && !new_[n].DpLine; }
  bool FreeOld(int o) const { return !old_[o].Matched && !old_[o].Moved && !old_[o].DpLine; }

  void BuildClasses();
  void LinkFreeOldLines();
  void UnlinkFreeOldLine(int o);
  void Scan();
  bool StillGood(const MovedScanEntry& entry) const;
  void MeasureScanLine(int cur, MovedScanEntry& entry);
  Run MovedRun(int cur, int member, int length, int nx, int ox) const;
  void Mark(std::vector<std::int32_t>& tree, int line);
  int MarkedUpTo(const std::vector<std::int32_t>& tree, int line) const;
  int MarkedIn(const std::vector<std::int32_t>& tree, int from, int to) const {
    return MarkedUpTo(tree, to) - MarkedUpTo(tree, from - 1);
  }
  void ApplyMovedRuns();
  void MarkMovedRun(int k);

  RunContext& ctx_;
  MatchState& m_;
  LineTable& new_;
  LineTable& old_;
};

void MovedLineFinder::Find() {
  BuildClasses();
  m_.movedScan.assign(static_cast<std::size_t>(NewCount()) + 2, MovedScanEntry{});
  m_.newMarked.assign(static_cast<std::size_t>(NewCount()) + 2, 0);
  m_.oldMarked.assign(static_cast<std::size_t>(OldCount()) + 2, 0);
  LinkFreeOldLines();
  m_.NewCounter = NextNewLine(ctx_, 1);
  m_.OldCounter = NextOldLine(ctx_, 1);
  while (m_.NewCounter <= NewCount() && m_.OldCounter <= OldCount()) {
    m_.runs = RunTable{};
    while (m_.OldCounter <= OldCount() &&
           (old_[m_.OldCounter].Matched || old_[m_.OldCounter].Moved))
      m_.OldCounter = NextOld(m_.OldCounter);
    if (m_.OldCounter > OldCount()) {
      m_.NewCounter = NextNewLine(ctx_, NewCount() + 1);
    } else {
      while (m_.NewCounter <= NewCount() &&
             (new_[m_.NewCounter].Matched || new_[m_.NewCounter].NoPartner))
        m_.NewCounter = NextNew(m_.NewCounter);
    }
    Scan();
    if (m_.runs[1].Length == 0) return;
    // Slot 1 is always marked and marked lines are no longer free, so the sweeps end.
    ApplyMovedRuns();
  }
}

void MovedLineFinder::BuildClasses() {
  const int oldSentinel = NextOldLine(ctx_, OldCount() + 1);
  HashOldLines(ctx_, oldSentinel);
  for (int j = 1; j <= NewCount(); ++j) {
    if (new_[j].DpLine || new_[j].Matched) continue;
    new_[j].NoPartner = 0;
    const int c = FindClass(ctx_, j, oldSentinel);
    if (c == oldSentinel) new_[j].NoPartner = 1;
    new_[j].Partner = static_cast<std::int16_t>(c);
  }
  for (int i = 1; i <= OldCount(); ++i)
    if (old_[i].NextSame == 0) old_[i].NextSame = static_cast<std::int16_t>(oldSentinel);
  // The bucket links went through Partner of every old line, matched ones included; a matched
  // old line must name its partner again, as the new side still does.
  for (int j = 1; j <= NewCount(); ++j)
    if (new_[j].Matched) old_[new_[j].Partner].Partner = static_cast<std::int16_t>(j);
}

void MovedLineFinder::LinkFreeOldLines() {
  m_.freeHead.assign(m_.classSlot.size(), 0);
  m_.nextFree.assign(static_cast<std::size_t>(OldCount()) + 2, 0);
  m_.prevFree.assign(static_cast<std::size_t>(OldCount()) + 2, 0);
  for (int o = OldCount(); o >= 1; --o) {
    const auto text = static_cast<std::size_t>(m_.oldClass[o]);
    if (!FreeOld(o) || text >= m_.freeHead.size()) continue;  // a text equal to nothing
    const int head = m_.freeHead[text];
    m_.nextFree[o] = head;
    if (head != 0) m_.prevFree[head] = o;
    m_.freeHead[text] = o;
  }
}

void MovedLineFinder::UnlinkFreeOldLine(int o) {
  const auto text = static_cast<std::size_t>(m_.oldClass[o]);
  if (text >= m_.freeHead.size()) return;
  const int before = m_.prevFree[o], after = m_.nextFree[o];
  if (before != 0)
    m_.nextFree[before] = after;
  else
    m_.freeHead[text] = after;
  if (after != 0) m_.prevFree[after] = before;
}

// Each sweep visits the same scan lines as a full measurement would and feeds the sweep's table
// the same runs in the same order; a scan line is measured again only when a line inside one of
// the runs it gave has been marked since.
void MovedLineFinder::Scan() {
  int cur = m_.NewCounter;
  while (cur <= NewCount()) {
    int cand = new_[cur].Partner;
    while (cand < m_.OldCounter && cand != 0) cand = old_[cand].NextSame;
    new_[cur].Partner = static_cast<std::int16_t>(cand);
    MovedScanEntry& entry = m_.movedScan[static_cast<std::size_t>(cur)];
    if (!entry.known || !StillGood(entry)) MeasureScanLine(cur, entry);
    for (int k = 0; k < entry.count; ++k) EnterRun(m_.runs, entry.runs[k]);
    cur = entry.furthestNext;
    while (cur <= NewCount() && (new_[cur].Matched || new_[cur].NoPartner)) cur = NextNew(cur);
  }
}

bool MovedLineFinder::StillGood(const MovedScanEntry& entry) const {
  const int kept = entry.furthest >= entry.count ? entry.furthest + 1 : entry.count;
  for (int k = 0; k < kept; ++k) {
    const Run& run = entry.runs[k];
    if (MarkedIn(m_.newMarked, run.NewStart, run.NewEnd) != entry.newMarks[k] ||
        MarkedIn(m_.oldMarked, run.OldStart, run.OldEnd) != entry.oldMarks[k])
      return false;
  }
  return true;
}

// Every free member of the scan line's class, from the lowest on: members below OldCounter are
// never free, so where the candidate stands does not change what is measured, and members that
// are not free start no run.
void MovedLineFinder::MeasureScanLine(int cur, MovedScanEntry& entry) {
  RunTable table;
  int furthestNext = NextNew(cur);
  Run furthestRun{};
  bool anyFurthest = false;
  const auto text = static_cast<std::size_t>(m_.newClass[cur]);
  const int first = text < m_.freeHead.size() ? m_.freeHead[text] : 0;
  for (int member = first; member != 0; member = m_.nextFree[member]) {
    int length = 1;
    int nx = NextNew(cur), ox = NextOld(member);
    while (nx <= NewCount() && ox <= OldCount() && FreeNew(nx) && FreeOld(ox) &&
           SameText(ctx_, nx, ox)) {
      ++length;
      nx = NextNew(nx);
      ox = NextOld(ox);
    }
    const Run run = MovedRun(cur, member, length, nx, ox);
    EnterRun(table, run);
    if (nx > furthestNext) {
      furthestNext = nx;
      furthestRun = run;
      anyFurthest = true;
    }
  }
  entry.known = true;
  entry.furthestNext = furthestNext;
  entry.count = static_cast<std::int8_t>(table.RunCount);
  for (int k = 0; k < table.RunCount; ++k) entry.runs[k] = table[k + 1];
  entry.furthest = -1;
  if (anyFurthest) {
    entry.furthest = static_cast<std::int8_t>(entry.count);
    entry.runs[entry.count] = furthestRun;
  }
  const int kept = anyFurthest ? entry.count + 1 : entry.count;
  for (int k = 0; k < kept; ++k) {
    const Run& run = entry.runs[k];
    entry.newMarks[k] = MarkedIn(m_.newMarked, run.NewStart, run.NewEnd);
    entry.oldMarks[k] = MarkedIn(m_.oldMarked, run.OldStart, run.OldEnd);
  }
}

Run MovedLineFinder::MovedRun(int cur, int member, int length, int nx, int ox) const {
  int back = 0;
  int startNew = cur, startOld = member;
  if (cur > 1 && member > 1) {
    int pn = PrevNew(cur), po = PrevOld(member);
    while (pn > 1 && po > 1 && FreeNew(pn) && FreeOld(po) && SameText(ctx_, pn, po)) {
      ++back;
      startNew = pn;
      startOld = po;
      pn = PrevNew(pn);
      po = PrevOld(po);
    }
  }
  return Run{length + back, startNew, startOld, PrevNew(nx), PrevOld(ox)};
}

void MovedLineFinder::Mark(std::vector<std::int32_t>& tree, int line) {
  for (auto k = static_cast<std::size_t>(line); k < tree.size(); k += k & (~k + 1)) ++tree[k];
}

int MovedLineFinder::MarkedUpTo(const std::vector<std::int32_t>& tree, int line) const {
  int sum = 0;
  for (auto k = static_cast<std::size_t>(std::max(line, 0)); k > 0; k &= k - 1) sum += tree[k];
  return sum;
}

void MovedLineFinder::ApplyMovedRuns() {
  RunTable& runs = m_.runs;
  MarkMovedRun(1);
  for (int k = 2; k <= runs.RunCount; ++k) {
    Run& run = runs[k];
    int n = run.NewStart, o = run.OldStart;
    bool stillFree = true;
    for (int i = 0; i < run.Length && stillFree; ++i) {
      const LineEntry& a = new_[n];
      stillFree =
          !old_[o].Moved && !a.NoPartner && !a.DpLine && !a.Matched && SameText(ctx_, n, o);
      n = NextNew(n);
      o = NextOld(o);
    }
    if (stillFree)
      MarkMovedRun(k);
    else
      run.Length = 0;
  }
}

void MovedLineFinder::MarkMovedRun(int k) {
  const Run& run = m_.runs[k];
  int n = run.NewStart, o = run.OldStart;
  for (int i = 0; i < run.Length; ++i) {
    new_[n].Partner = static_cast<std::int16_t>(o);
    old_[o].Partner = static_cast<std::int16_t>(n);
    if (FreeNew(n)) Mark(m_.newMarked, n);
    if (FreeOld(o)) {
      UnlinkFreeOldLine(o);
      Mark(m_.oldMarked, o);
    }
    new_[n].Moved = 1;
    old_[o].Moved = 1;
    new_[n].NoPartner = 1;
    n = NextNew(n);
    o = NextOld(o);
  }
}

}  // namespace

void FindMovedLines(RunContext& ctx) { MovedLineFinder(ctx).Find(); }

}  // namespace trelmox
