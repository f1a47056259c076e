// The line matcher and the moved-line pass written the plain way, as they were before the fast
// paths: every comparison goes to the texts, every candidate of every class is tried and every
// sweep measures every run anew. The property tests hold the engine to the same results.
#include "tests/engine/reference_match.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/host.h"
#include "engine/match_state.h"
#include "engine/matcher.h"

namespace trelmox::reference {

namespace {

// Same key, same compare length and same bytes. Comparing only the new line's length would let
// a compare text equal the front of a longer one whose extra words happen to sum to 0.
bool LinesEqual(const RunContext& ctx, int n, int o) {
  const LineEntry& a = ctx.newTable[n];
  const LineEntry& b = ctx.oldTable[o];
  if (a.Key != b.Key || a.CmpLen != b.CmpLen) return false;
  if (a.CmpLen <= 0) return true;
  if (a.Text == nullptr || b.Text == nullptr) return false;
  return std::memcmp(a.Text, b.Text, static_cast<std::size_t>(a.CmpLen)) == 0;
}

// Enters a run into the table when it beats the threshold in slot 9: longest first, after the
// runs of equal length already there; a full table loses its ninth run. Gives true when entered.
bool EnterRun(RunTable& table, const Run& run) {
  if (run.Length <= table[kRunSlots].Length) return false;
  if (table.RunCount < kRunSlots) {
    ++table.RunCount;
    table[table.RunCount + 1].Length = 0;
  }
  int slot = table.RunCount;
  if (run.Length > 1) {
    slot = 1;
    while (slot < table.RunCount && table[slot].Length >= run.Length) ++slot;
    for (int k = table.RunCount; k > slot; --k) table[k] = table[k - 1];
  }
  table[slot] = run;
  return true;
}

// Fills the bucket heads with the old end sentinel and chains every old line that is not a Dp
// line into its bucket through Partner, in increasing order; clears NextSame on the way.
void HashOldLines(RunContext& ctx, int oldSentinel) {
  MatchState& m = ctx.match;
  m.BucketHeads.assign(kBucketCount, static_cast<std::uint16_t>(oldSentinel));
  for (int i = ctx.oldInput.WinCount; i >= 1; --i) {
    LineEntry& line = ctx.oldTable[i];
    if (line.DpLine) continue;
    std::uint16_t& head = m.BucketHeads[line.Key & kBucketMask];
    line.Partner = static_cast<std::int16_t>(head);
    line.NextSame = 0;
    head = static_cast<std::uint16_t>(i);
  }
}

// The first old line equal to new line j in j's bucket, or the old end sentinel. Builds the
// class of that line (NextSame chain of equal old lines, ending at the sentinel) the first time
// it is met.
int FindClass(RunContext& ctx, int j, int oldSentinel) {
  LineTable& old = ctx.oldTable;
  int c = ctx.match.BucketHeads[ctx.newTable[j].Key & kBucketMask];
  while (c >= 1 && c < oldSentinel && !LinesEqual(ctx, j, c)) c = old[c].Partner;
  if (c < 1 || c >= oldSentinel) return oldSentinel;
  if (old[c].NextSame == 0) {
    int member = c;
    for (int d = old[c].Partner; d >= 1 && d < oldSentinel; d = old[d].Partner) {
      if (!LinesEqual(ctx, j, d)) continue;
      old[member].NextSame = static_cast<std::int16_t>(d);
      member = d;
    }
    old[member].NextSame = static_cast<std::int16_t>(oldSentinel);
  }
  return c;
}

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
             LinesEqual(ctx_, nx, ox)) {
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
    while (pn > 1 && po > 1 && FreeNew(pn) && FreeOld(po) && LinesEqual(ctx_, pn, po)) {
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
          !old_[o].Moved && !a.NoPartner && !a.DpLine && !a.Matched && LinesEqual(ctx_, n, o);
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

// Only runs of at least this many pairs count in the long-run cycle (slot 9 is preset one lower).
constexpr int kLongRunMinimum = 4;
// The long-run cycle needs more lines than this in both windows; smaller windows gain nothing.
constexpr int kLongRunWindow = 15;
// BridgeGap needs this many lines of room after the mismatch and confirms this many equal pairs.
constexpr int kBridgeRoom = 6;
constexpr int kBridgePairs = 3;
// The status line is refreshed at every 50th window.
constexpr int kStatusEvery = 50;

struct GapPattern {
  int newSkip, oldSkip;
};
// Tried in this order; the first that confirms three equal pairs wins.
constexpr std::array<GapPattern, 8> kGapPatterns = {
    {{1, 1}, {1, 0}, {0, 1}, {2, 2}, {2, 0}, {0, 2}, {2, 1}, {1, 2}}};

enum class Recorded { kNextCandidate, kSameRun, kStop };


class WindowMatcher {
 public:
  explicit WindowMatcher(RunContext& ctx)
      : ctx_(ctx), m_(ctx.match), new_(ctx.newTable), old_(ctx.oldTable) {}

  void Match();

 private:
  int NewCount() const { return ctx_.newInput.WinCount; }
  int OldCount() const { return ctx_.oldInput.WinCount; }
  int NextNew(int i) const { return NextNewLine(ctx_, i + 1); }
  int NextOld(int i) const { return NextOldLine(ctx_, i + 1); }
  int PrevNew(int i) const { return PrevNewLine(ctx_, i - 1); }
  int PrevOld(int i) const { return PrevOldLine(ctx_, i - 1); }
  bool Equal(int n, int o) const { return LinesEqual(ctx_, n, o); }

  void SetNoPartner(int n) {
    if (!new_[n].NoPartner) ++m_.progress;
    new_[n].NoPartner = 1;
  }

  void BuildClasses();
  void Cycle();
  void ScanRegion();
  void TryCandidates();
  Recorded RecordRun();
  bool BridgeGap(int& n, int& o) const;
  int SkipNew(int n, int skip) const;
  int SkipOld(int o, int skip) const;
  void SelectRuns();
  void FrontBoundary(int s);
  void BackBoundary(int s);
  void TrimRunFront(int& k);
  void TrimRunBack(int& k);
  void ResortRun(int& k);
  void ApplyRun(int k);
  void Advance();
  void TruncateWindow(int lastNew, int lastOld);
  void ShowStatus();

  RunContext& ctx_;
  MatchState& m_;
  LineTable& new_;
  LineTable& old_;
};

void WindowMatcher::Match() {
  m_.NewCounter = NextNewLine(ctx_, 1);
  m_.OldCounter = NextOldLine(ctx_, 1);
  m_.NewLimit = NextNewLine(ctx_, NewCount() + 1);
  m_.OldLimit = NextOldLine(ctx_, OldCount() + 1);
  m_.LastWindow = ctx_.pair.Finished != 0;
  m_.runs = RunTable{};
  m_.lastRun = Run{};

  BuildClasses();

  m_.CutNew = NextNewLine(ctx_, 1);
  m_.CutOld = NextOldLine(ctx_, 1);
  m_.LongRunPass = NewCount() > kLongRunWindow && OldCount() > kLongRunWindow;
  m_.runs[kRunSlots].Length = m_.LongRunPass ? kLongRunMinimum - 1 : 0;

  if (NewCount() >= 1 && OldCount() >= 1) {
    m_.PassCounter = 0;
    while (m_.NewCounter <= NewCount() && m_.OldCounter <= OldCount()) {
      const bool longRun = m_.LongRunPass;
      const std::int32_t before[] = {m_.NewCounter, m_.OldCounter, m_.NewLimit, m_.OldLimit};
      const std::int64_t progressBefore = m_.progress;
      Cycle();
      const std::int32_t after[] = {m_.NewCounter, m_.OldCounter, m_.NewLimit, m_.OldLimit};
      // A normal cycle that changed nothing would be repeated unchanged for ever.
      if (!longRun && progressBefore == m_.progress && std::equal(before, before + 4, after)) break;
    }
  }
  m_.LongRunPass = false;

  if (ctx_.run.Fmvl) MovedLineFinder(ctx_).Find();
  ShowStatus();
}

void WindowMatcher::BuildClasses() {
  const int oldSentinel = OldCount() + 1;
  HashOldLines(ctx_, oldSentinel);
  for (int j = 1; j <= NewCount(); ++j) {
    if (new_[j].DpLine) continue;
    const int c = FindClass(ctx_, j, oldSentinel);
    if (c == oldSentinel) SetNoPartner(j);
    new_[j].Partner = static_cast<std::int16_t>(c);
  }
  new_[NewCount() + 1].Partner = static_cast<std::int16_t>(oldSentinel);
  old_[oldSentinel].Partner = static_cast<std::int16_t>(NewCount() + 1);
  for (int i = 1; i <= OldCount(); ++i)
    if (old_[i].NextSame == 0) old_[i].NextSame = static_cast<std::int16_t>(oldSentinel);
}

void WindowMatcher::Cycle() {
  m_.runs.RunCount = 0;
  m_.runs[1].Length = 0;
  ScanRegion();
  if (m_.LongRunPass && m_.runs[1].Length == 0) {
    // The same region goes to a normal cycle, which accepts runs of any length.
  } else if (m_.runs[1].Length == 0) {
    m_.NewCounter = m_.NewLimit;
    m_.OldCounter = m_.OldLimit;
    Advance();
  } else {
    SelectRuns();
    if (m_.LongRunPass && !m_.LastWindow) TruncateWindow(m_.CutNew, m_.CutOld);
    Advance();
  }
  m_.LongRunPass = false;
  m_.runs[kRunSlots].Length = 0;
}

void WindowMatcher::ScanRegion() {
  m_.cur = m_.NewCounter;
  while (m_.cur < m_.NewLimit) {
    m_.furthestNext = NextNew(m_.cur);
    int cand = new_[m_.cur].Partner;
    while (cand < m_.OldCounter && cand != 0) cand = old_[cand].NextSame;
    new_[m_.cur].Partner = static_cast<std::int16_t>(cand);
    m_.cand = cand;
    if (cand == 0 || cand >= m_.OldLimit)
      SetNoPartner(m_.cur);
    else
      TryCandidates();
    m_.cur = m_.furthestNext;
    while (new_[m_.cur].Matched) m_.cur = NextNew(m_.cur);
  }
}

void WindowMatcher::TryCandidates() {
  m_.runLength = 1;
  m_.nx = NextNew(m_.cur);
  m_.ox = NextOld(m_.cand);
  for (;;) {
    while (m_.ox < m_.OldLimit) {
      if (m_.nx < m_.NewLimit && Equal(m_.nx, m_.ox)) {
        ++m_.runLength;
        m_.nx = NextNew(m_.nx);
        m_.ox = NextOld(m_.ox);
        continue;
      }
      if (m_.LongRunPass && m_.runLength == 1) {
        m_.runLength = 0;
        return;
      }
      const Recorded result = RecordRun();
      if (result == Recorded::kSameRun) continue;
      if (result == Recorded::kStop) return;
      m_.cand = old_[m_.cand].NextSame;
      if (m_.cand < 1 || m_.cand >= m_.OldLimit) return;
      m_.runLength = 1;
      m_.ox = NextOld(m_.cand);
      m_.nx = NextNew(m_.cur);
    }
    // The run reached the old limit; no further candidate of cur is tried.
    if (m_.runLength > 0 && RecordRun() == Recorded::kSameRun) continue;
    return;
  }
}

Recorded WindowMatcher::RecordRun() {
  int back = 0;
  int startNew = m_.cur, startOld = m_.cand;
  if (m_.cur > m_.NewCounter && m_.cand > m_.OldCounter) {
    int pn = PrevNew(m_.cur), po = PrevOld(m_.cand);
    while (pn > m_.NewCounter && po > m_.OldCounter && Equal(pn, po)) {
      ++back;
      startNew = pn;
      startOld = po;
      pn = PrevNew(pn);
      po = PrevOld(po);
    }
  }
  if (m_.LongRunPass && m_.runLength + back >= kLongRunMinimum) {
    int n = m_.nx, o = m_.ox;
    if (BridgeGap(n, o)) {
      for (int i = 0; i < kBridgePairs; ++i) {
        n = NextNew(n);
        o = NextOld(o);
      }
      m_.nx = n;
      m_.ox = o;
      m_.runLength += kBridgePairs;
      return Recorded::kSameRun;
    }
  }
  const Run run{m_.runLength + back, startNew, startOld, PrevNew(m_.nx), PrevOld(m_.ox)};
  if (EnterRun(m_.runs, run) && back > 0) {
    m_.cur = startNew;
    m_.cand = startOld;
  }
  if (m_.nx > m_.furthestNext) m_.furthestNext = m_.nx;
  const bool single = m_.runLength == 1;
  m_.runLength = 0;
  return single ? Recorded::kStop : Recorded::kNextCandidate;
}

int WindowMatcher::SkipNew(int n, int skip) const {
  if (skip == 0) return NextNewLine(ctx_, n);
  const int first = NextNewLine(ctx_, n + 1);
  return skip == 1 ? first : NextNew(first);
}

int WindowMatcher::SkipOld(int o, int skip) const {
  if (skip == 0) return NextOldLine(ctx_, o);
  const int first = NextOldLine(ctx_, o + 1);
  return skip == 1 ? first : NextOld(first);
}

bool WindowMatcher::BridgeGap(int& n, int& o) const {
  if (n + kBridgeRoom > NewCount() || o + kBridgeRoom > OldCount()) return false;
  for (const GapPattern& pattern : kGapPatterns) {
    const int newPos = SkipNew(n, pattern.newSkip);
    const int oldPos = SkipOld(o, pattern.oldSkip);
    int a = newPos, b = oldPos;
    bool agrees = true;
    for (int i = 0; i < kBridgePairs && agrees; ++i) {
      agrees = a <= NewCount() && b <= OldCount() && Equal(a, b);
      a = NextNew(a);
      b = NextOld(b);
    }
    if (agrees) {
      n = newPos;
      o = oldPos;
      return true;
    }
  }
  return false;
}

void WindowMatcher::SelectRuns() {
  RunTable& runs = m_.runs;
  m_.NewLimit = NewCount();
  m_.OldLimit = OldCount();
  runs[runs.RunCount + 1].Length = 0;
  ApplyRun(1);
  for (int k = 2; k <= runs.RunCount; ++k) {
    Run& run = runs[k];
    if (run.Length <= 0) continue;
    const Run& last = m_.lastRun;
    if (run.NewStart >= last.NewStart && run.NewEnd <= last.NewEnd) {
      run.Length = 0;
      continue;
    }
    FrontBoundary(run.NewStart);
    if (run.NewEnd <= m_.frontNew || run.OldEnd <= m_.frontOld) {
      run.Length = 0;
      continue;
    }
    if (run.NewStart <= m_.frontNew || run.OldStart <= m_.frontOld) {
      TrimRunFront(k);
      continue;
    }
    BackBoundary(run.NewStart);
    if (run.OldStart >= m_.backOld) {
      run.Length = 0;  // it would cross the next accepted run
      continue;
    }
    if (run.NewEnd >= m_.backNew || run.OldEnd >= m_.backOld) {
      TrimRunBack(k);
      continue;
    }
    ApplyRun(k);
  }
}

void WindowMatcher::FrontBoundary(int s) {
  if (new_[s].Matched || new_[s].NoPartner) {
    m_.frontNew = s;
    m_.frontOld = new_[s].Partner;
    for (int n = NextNew(s); new_[n].Matched || new_[n].NoPartner; n = NextNew(n)) {
      m_.frontNew = n;
      if (new_[n].Matched) m_.frontOld = new_[n].Partner;
    }
  } else {
    int n = s;
    while (n > 1 && !new_[n].Matched) n = PrevNew(n);
    m_.frontNew = n;
    m_.frontOld = new_[n].Partner;
  }
}

void WindowMatcher::BackBoundary(int s) {
  int n = s;
  while (n <= NewCount() && !new_[n].RunStart) ++n;
  m_.backNew = n;
  m_.backOld = new_[n].Partner;
}

void WindowMatcher::TrimRunFront(int& k) {
  Run& run = m_.runs[k];
  do {
    if (Equal(run.NewStart, run.OldStart)) {
      run.NewStart = NextNew(run.NewStart);
      run.OldStart = NextOld(run.OldStart);
      --run.Length;
    } else {
      int n = run.NewStart, o = run.OldStart;
      if (!BridgeGap(n, o)) {
        run.Length = 0;  // the gap cannot be found again: the run cannot start past the boundary
        break;
      }
      run.NewStart = n;
      run.OldStart = o;
    }
  } while (run.Length > 0 && !(run.NewStart > m_.frontNew && run.OldStart > m_.frontOld));
  if (run.Length <= 0) return;
  if (new_[run.NewStart].Key != old_[run.OldStart].Key) {
    int n = run.NewStart, o = run.OldStart;
    if (BridgeGap(n, o)) {
      run.NewStart = n;
      run.OldStart = o;
    } else {
      run.Length = 0;  // a run must start at an equal pair
      return;
    }
  }
  if (run.Length > m_.runs[kRunSlots].Length)
    ResortRun(k);
  else
    run.Length = 0;
}

void WindowMatcher::TrimRunBack(int& k) {
  Run& run = m_.runs[k];
  const Run before = run;
  const int remembered = run.Length;
  run.Length = 0;
  run.NewEnd = run.NewStart;
  run.OldEnd = run.OldStart;
  for (;;) {
    int n = run.NewEnd, o = run.OldEnd;
    if (Equal(n, o)) {
      ++run.Length;
      n = NextNew(n);
      o = NextOld(o);
    } else if (!BridgeGap(n, o)) {
      break;
    }
    if (run.Length < remembered && n < m_.backNew && o < m_.backOld) {
      run.NewEnd = n;
      run.OldEnd = o;
    } else {
      break;
    }
  }
  if (run.Length <= m_.runs[kRunSlots].Length) run.Length = 0;
  if (run.Length <= 0) return;
  const bool unchanged =
      run.Length == before.Length && run.NewEnd == before.NewEnd && run.OldEnd == before.OldEnd;
  if (unchanged) {
    run.Length = 0;  // examining it again would trim it the same way for ever
    return;
  }
  ResortRun(k);
}

void WindowMatcher::ResortRun(int& k) {
  RunTable& runs = m_.runs;
  if (runs[k].Length < runs[k + 1].Length) {
    const Run moving = runs[k];
    int slot = k;
    while (slot + 1 <= runs.RunCount && runs[slot + 1].Length >= moving.Length) {
      runs[slot] = runs[slot + 1];
      ++slot;
    }
    runs[slot] = moving;
  }
  --k;
}

void WindowMatcher::ApplyRun(int k) {
  const Run run = m_.runs[k];
  if (!m_.LastWindow && m_.LongRunPass && m_.CutNew < run.NewEnd) {
    m_.CutNew = run.NewEnd;
    m_.CutOld = run.OldEnd;
  }
  m_.lastRun = run;
  int n = run.NewStart, o = run.OldStart;
  new_[n].RunStart = 1;
  old_[o].RunStart = 1;
  if (n < m_.NewLimit) {
    m_.NewLimit = n;
    m_.OldLimit = o;
  }
  for (int i = 1; i <= run.Length;) {
    if (Equal(n, o)) {
      if (new_[n].Matched || old_[o].Matched) break;
      new_[n].Partner = static_cast<std::int16_t>(o);
      old_[o].Partner = static_cast<std::int16_t>(n);
      new_[n].Matched = 1;
      old_[o].Matched = 1;
      ++m_.progress;
      n = NextNew(n);
      o = NextOld(o);
      ++i;
    } else {
      int bn = n, bo = o;
      if (!BridgeGap(bn, bo)) break;
      for (int g = n; g < bn; g = NextNew(g)) SetNoPartner(g);
      n = bn;
      o = bo;
    }
  }
}

void WindowMatcher::Advance() {
  bool passed = false;
  // Accepted pairs never cross, so the sync point only moves forward; the bound only guards
  // against a table that breaks that rule.
  for (int guard = 4 * (NewCount() + OldCount()) + 8;
       guard > 0 && (new_[m_.NewCounter].Matched || new_[m_.NewCounter].NoPartner); --guard) {
    if (new_[m_.NewCounter].Matched) {
      m_.OldCounter = NextOld(new_[m_.NewCounter].Partner);
      while (old_[m_.OldCounter].Matched) {
        m_.NewCounter = NextNewLine(ctx_, old_[m_.OldCounter].Partner);
        m_.OldCounter = NextOld(m_.OldCounter);
      }
      passed = true;
    }
    m_.NewCounter = NextNew(m_.NewCounter);
  }
  if (!passed) return;
  int n = m_.NewCounter;
  while (n <= NewCount() && !new_[n].RunStart) ++n;
  m_.NewLimit = n;
  m_.OldLimit = new_[n].Partner;
}

void WindowMatcher::TruncateWindow(int lastNew, int lastOld) {
  auto cut = [](LineTable& table, InputFile& input, int last, int otherSentinel) {
    for (int k = last + 1; k <= input.WinLast; ++k) {
      table[k].Text = nullptr;
      table[k].OrigText = nullptr;
    }
    input.WinCount = last;
    input.WinLast = last;
    LineEntry& end = table[last + 1];
    end.Matched = end.NoPartner = end.DpLine = end.PartDp = end.Reformatted = end.Moved = 0;
    end.RunStart = end.EndMark = 1;
    end.Partner = static_cast<std::int16_t>(otherSentinel);
    end.Text = nullptr;
    end.Key = 0;
  };
  if (lastNew != NewCount() || lastOld != OldCount()) ++m_.progress;
  cut(new_, ctx_.newInput, lastNew, lastOld + 1);
  cut(old_, ctx_.oldInput, lastOld, lastNew + 1);
}

void WindowMatcher::ShowStatus() {
  if (m_.PassCounter % kStatusEvery == 0) {
    ctx_.ToggleBusy();
    char text[160];
    std::snprintf(text, sizeof text,
                  "Compare Lines Pass Count (%d) Compare Cycles (%d) New Counter, (%d) Old Counter",
                  m_.PassCounter, ctx_.newInput.WinStart + m_.NewCounter,
                  ctx_.oldInput.WinStart + m_.OldCounter);
    ctx_.host.ShowStatus(text);
    ctx_.host.LetEventsRun();
  }
  ++m_.PassCounter;
}

}  // namespace

void MatchWindow(RunContext& ctx) { WindowMatcher(ctx).Match(); }

}  // namespace trelmox::reference
