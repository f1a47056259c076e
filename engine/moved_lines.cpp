// Moved lines: after the ordered matching of a window, pairs runs of lines that are still free on
// both sides although equal lines exist on the other side, and marks both lines Moved.
#include "engine/moved_lines.h"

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
  void Scan();
  void RecordMovedRun(int cur, int member, int length, int nx, int ox);
  void ApplyMovedRuns();
  void MarkMovedRun(int k);

  RunContext& ctx_;
  MatchState& m_;
  LineTable& new_;
  LineTable& old_;
};

void MovedLineFinder::Find() {
  BuildClasses();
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

void MovedLineFinder::Scan() {
  int cur = m_.NewCounter;
  while (cur <= NewCount()) {
    int cand = new_[cur].Partner;
    while (cand < m_.OldCounter && cand != 0) cand = old_[cand].NextSame;
    new_[cur].Partner = static_cast<std::int16_t>(cand);
    int furthestNext = NextNew(cur);
    for (int member = cand; member >= 1 && member <= OldCount(); member = old_[member].NextSame) {
      if (!FreeOld(member)) continue;
      int length = 1;
      int nx = NextNew(cur), ox = NextOld(member);
      while (nx <= NewCount() && ox <= OldCount() && FreeNew(nx) && FreeOld(ox) &&
             SameText(ctx_, nx, ox)) {
        ++length;
        nx = NextNew(nx);
        ox = NextOld(ox);
      }
      RecordMovedRun(cur, member, length, nx, ox);
      if (nx > furthestNext) furthestNext = nx;
    }
    cur = furthestNext;
    while (cur <= NewCount() && (new_[cur].Matched || new_[cur].NoPartner)) cur = NextNew(cur);
  }
}

void MovedLineFinder::RecordMovedRun(int cur, int member, int length, int nx, int ox) {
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
  EnterRun(m_.runs, Run{length + back, startNew, startOld, PrevNew(nx), PrevOld(ox)});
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
