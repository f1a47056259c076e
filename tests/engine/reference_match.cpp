// The matching rules read plainly: the ordered cycles of runs with their table of nine, the
// boundaries and trims, the cut of an unfinished window, and the sweeps for moved lines. Nothing
// is hashed or cached; every "first equal line" is a scan and every boundary is walked anew, so
// that a shortcut of the fast matcher that changes a result shows as a difference.
#include "tests/engine/reference_match.h"

#include <map>
#include <stdexcept>

namespace trelmox::reference {

namespace {

// Entries are 1-based: index 0 is unused and the entry after the last line is the end mark. Until
// a line is matched, partner on the new side holds its current candidate old line; once matched or
// moved it holds the line on the other side.
struct Entry {
  std::string text;
  bool dp = false, matched = false, noPartner = false, moved = false, runStart = false;
  bool endMark = false;
  int partner = 0;
};

// Both ends are inclusive. The length counts equal pairs only, so a run that crosses a bridged gap
// spans more lines than its length says.
struct Run {
  int length = 0, newStart = 0, oldStart = 0, newEnd = 0, oldEnd = 0;
};

// The table of the best runs of a cycle: slots 1 to 9 hold runs, longest first; slot 9's length
// is the entry threshold and slot 10 only a stop mark.
struct RunTable {
  Run slot[11];
  int count = 0;

  void Clear() {
    for (Run& r : slot) r = Run{};
    count = 0;
  }
  // Takes a run only if it is longer than slot 9's length. Equal lengths keep their order of
  // arrival: with 8, 5, 5 held, another 5 goes to slot 4. Once nine runs are held, the shift
  // overwrites slot 9 and so drops the shortest.
  bool Enter(const Run& run) {
    if (run.length <= slot[9].length) return false;
    if (count < 9) {
      ++count;
      // The slot after the last run must read as length 0, because the search below and Resort
      // both stop on it.
      slot[count + 1].length = 0;
    }
    int at = count;
    // A run of one pair belongs behind everything already held, so it goes to the last slot
    // without a search.
    if (run.length > 1) {
      at = 1;
      while (slot[at].length >= run.length) ++at;
      for (int k = count; k > at; --k) slot[k] = slot[k - 1];
    }
    slot[at] = run;
    return true;
  }
};

// Lines to skip on the new and the old side, in the order tried. The first pattern that fits wins,
// so the order decides the result: {1, 1} steps over a changed line before {1, 0} tries an extra
// new line.
constexpr int kGapPatterns[8][2] = {{1, 1}, {1, 0}, {0, 1}, {2, 2}, {2, 0}, {0, 2}, {2, 1}, {1, 2}};

class PlainMatcher {
 public:
  explicit PlainMatcher(const PlainWindow& w) : stepOverDp_(w.stepOverDp), fmvl_(w.fmvl) {
    lastWindow_ = w.lastWindow;
    Load(newSide_, w.newLines, newCount_);
    Load(oldSide_, w.oldLines, oldCount_);
    // The two end marks are partners and carry runStart, so a search for the next run start finds
    // a boundary pair even behind the last run.
    newSide_[newCount_ + 1].partner = oldCount_ + 1;
    oldSide_[oldCount_ + 1].partner = newCount_ + 1;
  }

  // The end marks are part of the result, so each side has one entry more than its current line
  // count, which Cut may have lowered.
  PlainResult Result() const {
    PlainResult result;
    for (int k = 1; k <= newCount_ + 1; ++k) result.newLines.push_back(Out(newSide_[k]));
    for (int k = 1; k <= oldCount_ + 1; ++k) result.oldLines.push_back(Out(oldSide_[k]));
    return result;
  }

  // Each cycle scans the region between the sync point (the two counters) and the limits, applies
  // the best runs found there and moves the sync point on. The limits then close in on the first
  // applied run, so shorter runs are looked for in the gaps that remain.
  void MatchOrdered() {
    newCounter_ = NextNew(1);
    oldCounter_ = NextOld(1);
    newLimit_ = NextNew(newCount_ + 1);
    oldLimit_ = NextOld(oldCount_ + 1);
    ChainSameTexts();
    FirstCandidates();
    cutNew_ = NextNew(1);
    cutOld_ = NextOld(1);
    // Both sides need at least 16 lines for the long-run pass. It is the first cycle only, and
    // with a threshold of 3 it starts out accepting runs of 4 pairs or more.
    longRunPass_ = newCount_ > 15 && oldCount_ > 15;
    table_.slot[9].length = longRunPass_ ? 3 : 0;
    if (newCount_ < 1 || oldCount_ < 1) return;
    while (newCounter_ <= newCount_ && oldCounter_ <= oldCount_) {
      Tick();
      // The table is emptied without Clear, which would also wipe the entry threshold kept in slot
      // 9.
      table_.count = 0;
      table_.slot[1].length = 0;
      Scan();
      // An empty cycle outside the long-run pass means the region holds nothing more, so the sync
      // point jumps to the limits and Advance steps over the run that starts there. An empty
      // long-run pass moves no counter; the same region is scanned again with threshold 0.
      if (table_.slot[1].length == 0 && !longRunPass_) {
        newCounter_ = newLimit_;
        oldCounter_ = oldLimit_;
        Advance();
      } else if (table_.slot[1].length != 0) {
        SelectRuns();
        // The cut comes after SelectRuns, which sets the cut point and whose bridges are bounded
        // by the full line counts, and before Advance, which reads the new end marks as limits.
        if (longRunPass_ && !lastWindow_) Cut(cutNew_, cutOld_);
        Advance();
      }
      longRunPass_ = false;
      table_.slot[9].length = 0;
    }
  }

  // Looks for equal runs among the lines the ordered cycles left over, this time without regard to
  // order. Each sweep marks the longest run and those that do not collide with it; sweeps repeat
  // until one finds nothing, so the rest of a rejected run can still be found later.
  void FindMoved() {
    const int end = NextOld(oldCount_ + 1);
    // The chains are built again because Cut may have shortened the old side, and they must end at
    // the present end mark.
    ChainSameTexts();
    for (int j = 1; j <= newCount_; ++j) {
      Entry& e = newSide_[j];
      if (e.dp || e.matched) continue;
      // The ordered cycles set noPartner also when an equal line lay outside their region. Here
      // only a text found nowhere on the old side counts as having no partner.
      e.noPartner = false;
      const int c = FirstEqualOld(j, 1, end);
      e.partner = c;
      if (c == end) e.noPartner = true;
    }
    newCounter_ = NextNew(1);
    oldCounter_ = NextOld(1);
    while (newCounter_ <= newCount_ && oldCounter_ <= oldCount_) {
      Tick();
      table_.Clear();
      while (oldCounter_ <= oldCount_ && (Old(oldCounter_).matched || Old(oldCounter_).moved))
        oldCounter_ = NextOld(oldCounter_ + 1);
      if (oldCounter_ > oldCount_) {
        // With no old line left, the new counter goes to the end mark, so ScanMoved finds nothing
        // and the empty table ends the search.
        newCounter_ = NextNew(newCount_ + 1);
      } else {
        while (newCounter_ <= newCount_ && (New(newCounter_).matched || New(newCounter_).noPartner))
          newCounter_ = NextNew(newCounter_ + 1);
      }
      ScanMoved();
      if (table_.slot[1].length == 0) return;
      ApplyMovedRuns();
    }
  }

  bool Fmvl() const { return fmvl_; }

 private:
  static void Load(std::vector<Entry>& side, const std::vector<PlainLine>& lines, int& count) {
    count = static_cast<int>(lines.size());
    // Room past the end mark, so that a step off the window's end shows as a plain entry.
    side.assign(lines.size() + 4, Entry{});
    for (int k = 0; k < count; ++k) {
      side[k + 1].text = lines[k].compareText;
      side[k + 1].dp = lines[k].dp;
    }
    side[count + 1].runStart = side[count + 1].endMark = true;
  }

  static PlainLineResult Out(const Entry& e) {
    return {e.matched, e.noPartner, e.moved, e.runStart, e.partner};
  }

  // A bound on the work of one window, so that a loop that never ends fails the test instead of
  // hanging it.
  void Tick() {
    if (++ticks_ > 50'000'000) throw std::runtime_error("plain matcher does not finish");
  }

  Entry& New(int k) { return At(newSide_, k); }
  Entry& Old(int k) { return At(oldSide_, k); }
  static Entry& At(std::vector<Entry>& side, int k) {
    if (k < 0 || k >= static_cast<int>(side.size()))
      throw std::out_of_range("line " + std::to_string(k) + " outside its table");
    return side[static_cast<std::size_t>(k)];
  }

  // The step is inclusive: k itself is returned unless it is a dp line to be stepped over. Callers
  // pass k + 1 to move on, and anything past the last line gives the end mark.
  int NextNew(int k) {
    if (k > newCount_) return newCount_ + 1;
    while (stepOverDp_ && New(k).dp) ++k;
    return k;
  }
  // Inclusive like NextNew, but without the clamp: a k beyond the end mark is not brought back to
  // it.
  int NextOld(int k) {
    while (stepOverDp_ && Old(k).dp) ++k;
    return k;
  }
  int PrevNew(int k) {
    while (stepOverDp_ && k > 1 && New(k).dp) --k;
    return k;
  }
  int PrevOld(int k) {
    while (stepOverDp_ && k > 1 && Old(k).dp) --k;
    return k;
  }

  bool Equal(int n, int o) { return New(n).text == Old(o).text; }

  // The sum of the compare text taken as 16-bit words, low byte first; 0 only for an end mark.
  static unsigned Key(const Entry& e) {
    if (e.endMark) return 0;
    unsigned sum = 0;
    for (std::size_t k = 0; k < e.text.size(); k += 2) {
      const auto low = static_cast<unsigned char>(e.text[k]);
      const auto high = k + 1 < e.text.size() ? static_cast<unsigned char>(e.text[k + 1]) : 0u;
      sum = (sum + low + (high << 8)) & 0xFFFFu;
    }
    return sum == 0 ? 0xFFFFu : sum;
  }

  // The lowest old line from `from` on with the text of new line n; `end` when there is none.
  int FirstEqualOld(int n, int from, int end) {
    for (int o = from; o < end; ++o)
      if (!Old(o).dp && Equal(n, o)) return o;
    return end;
  }
  // Chains each old line to the next old line of the same text, the old end mark after the last.
  void ChainSameTexts() {
    nextSame_.assign(oldSide_.size(), 0);
    std::map<std::string, int> nextOfText;
    for (int o = oldCount_; o >= 1; --o) {
      nextSame_[o] = oldCount_ + 1;
      if (Old(o).dp) continue;
      auto [at, isNew] = nextOfText.try_emplace(Old(o).text, o);
      if (!isNew) {
        nextSame_[o] = at->second;
        at->second = o;
      }
    }
  }
  int NextSame(int o) { return nextSame_.at(static_cast<std::size_t>(o)); }

  void FirstCandidates() {
    for (int j = 1; j <= newCount_; ++j) {
      Entry& e = newSide_[j];
      if (e.dp) continue;
      e.partner = FirstEqualOld(j, 1, oldCount_ + 1);
      if (e.partner == oldCount_ + 1) e.noPartner = true;
    }
  }

  // The scan of a cycle over the region from the sync point to the limits.
  void Scan() {
    int cur = newCounter_;
    while (cur < newLimit_) {
      Tick();
      furthest_ = NextNew(cur + 1);
      int cand = New(cur).partner;
      while (cand < oldCounter_ && cand != 0) cand = NextSame(cand);
      // The advanced candidate is stored, so a later cycle goes on from here; the sync point only
      // moves down.
      New(cur).partner = cand;
      // A candidate at or past the old limit would cross the run that starts there, so within the
      // ordered matching this line is settled as having no partner.
      if (cand == 0 || cand >= oldLimit_) {
        New(cur).noPartner = true;
      } else {
        int length = 1;
        int nx = NextNew(cur + 1), ox = NextOld(cand + 1);
        while (ox < oldLimit_) {
          Tick();
          if (nx < newLimit_ && Equal(nx, ox)) {
            ++length;
            nx = NextNew(nx + 1);
            ox = NextOld(ox + 1);
            continue;
          }
          // In the long-run pass a pair with no equal successor ends the search for this line at
          // once; its later candidates are not tried.
          if (longRunPass_ && length == 1) {
            length = 0;
            break;
          }
          const Next next = Record(cur, cand, nx, ox, length);
          if (next == Next::kSameRun) continue;
          if (next == Next::kStop) break;
          cand = NextSame(cand);
          if (cand >= oldLimit_) break;
          length = 1;
          ox = NextOld(cand + 1);
          nx = NextNew(cur + 1);
        }
        // Reached with a length left only when the old limit ended the run; Record sets the length
        // to 0 for runs it has already entered.
        if (length > 0) Record(cur, cand, nx, ox, length);
      }
      cur = furthest_;
      while (New(cur).matched) cur = NextNew(cur + 1);
    }
  }

  enum class Next { kSameRun, kStop, kNextCandidate };

  // Ends the run at (cur, cand) whose first unequal pair is (nx, ox).
  Next Record(int& cur, int& cand, int& nx, int& ox, int& length) {
    int back = 0, firstNew = cur, firstOld = cand;
    if (cur > newCounter_ && cand > oldCounter_) {
      int n = PrevNew(cur - 1), o = PrevOld(cand - 1);
      while (n > newCounter_ && o > oldCounter_ && Equal(n, o)) {
        ++back;
        firstNew = n;
        firstOld = o;
        n = PrevNew(n - 1);
        o = PrevOld(o - 1);
      }
    }
    if (longRunPass_ && length + back >= 4) {
      int n = nx, o = ox;
      if (Bridge(n, o)) {
        for (int k = 0; k < 3; ++k) {
          n = NextNew(n + 1);
          o = NextOld(o + 1);
        }
        nx = n;
        ox = o;
        // Bridge has already compared these three pairs, so they are counted and stepped over
        // here.
        length += 3;
        return Next::kSameRun;
      }
    }
    Run run{length + back, cur, cand, PrevNew(nx - 1), PrevOld(ox - 1)};
    if (back > 0) {
      run.newStart = firstNew;
      run.oldStart = firstOld;
    }
    // If the run was entered with lines gained upwards, cur and cand move to its true start, and
    // the next candidate is then taken from there.
    if (table_.Enter(run) && back > 0) {
      cur = firstNew;
      cand = firstOld;
    }
    if (nx > furthest_) furthest_ = nx;
    const bool single = length == 1;
    length = 0;
    return single ? Next::kStop : Next::kNextCandidate;
  }

  // Looks for the point after a mismatch at (n, o) where three pairs agree again.
  bool Bridge(int& n, int& o) {
    if (n + 6 > newCount_ || o + 6 > oldCount_) return false;
    for (const auto& pattern : kGapPatterns) {
      const int newAt = Skip(n, pattern[0], true), oldAt = Skip(o, pattern[1], false);
      int a = newAt, b = oldAt;
      bool agree = true;
      for (int k = 0; k < 3 && agree; ++k) {
        agree = a <= newCount_ && b <= oldCount_ && Equal(a, b);
        a = NextNew(a + 1);
        b = NextOld(b + 1);
      }
      if (agree) {
        n = newAt;
        o = oldAt;
        return true;
      }
    }
    return false;
  }
  int Skip(int k, int lines, bool newSide) {
    auto next = [&](int x) { return newSide ? NextNew(x) : NextOld(x); };
    if (lines == 0) return next(k);
    if (lines == 1) return next(k + 1);
    return next(next(k + 1) + 1);
  }

  // Applies the longest run as it is, then fits each further run between the decided lines around
  // it so that applied runs do not cross. A run is dropped, trimmed at one end and examined again,
  // or applied.
  void SelectRuns() {
    newLimit_ = newCount_;
    oldLimit_ = oldCount_;
    table_.slot[table_.count + 1].length = 0;
    Apply(1);
    for (int k = 2; k <= table_.count; ++k) {
      Tick();
      Run& run = table_.slot[k];
      if (run.newStart >= lastApplied_.newStart && run.newEnd <= lastApplied_.newEnd) {
        run.length = 0;
        continue;
      }
      const int s = run.newStart;
      // (fn, fo) is the front boundary. If the start is already decided, the walk goes down to the
      // last line of that decided stretch; otherwise it goes up to the nearest matched line.
      int fn = s, fo = 0;
      if (New(s).matched || New(s).noPartner) {
        fo = New(s).partner;
        while (New(NextNew(fn + 1)).matched || New(NextNew(fn + 1)).noPartner) {
          fn = NextNew(fn + 1);
          if (New(fn).matched) fo = New(fn).partner;
        }
      } else {
        while (fn > 1 && !New(fn).matched) fn = PrevNew(fn - 1);
        fo = New(fn).partner;
      }
      if (run.newEnd <= fn || run.oldEnd <= fo) {
        run.length = 0;
        continue;
      }
      if (run.newStart <= fn || run.oldStart <= fo) {
        TrimFront(k, fn, fo);
        continue;
      }
      // (bn, bo) is the back boundary, the next run start below. The end mark is a run start too,
      // so this search always ends.
      int bn = s;
      while (!New(bn).runStart) ++bn;
      const int bo = New(bn).partner;
      if (run.oldStart >= bo) {
        run.length = 0;
        continue;
      }
      if (run.newEnd >= bn || run.oldEnd >= bo) {
        TrimBack(k, bn, bo);
        continue;
      }
      Apply(k);
    }
  }

  // Drops pairs from the front until both starts lie behind the boundary. With the boundary at
  // (12, 14), a run of 11 from (10, 11) loses 4 pairs and becomes a run of 7 from (14, 15).
  void TrimFront(int& k, int fn, int fo) {
    Run& run = table_.slot[k];
    do {
      Tick();
      if (Equal(run.newStart, run.oldStart)) {
        run.newStart = NextNew(run.newStart + 1);
        run.oldStart = NextOld(run.oldStart + 1);
        --run.length;
      } else if (!Bridge(run.newStart, run.oldStart)) {
        break;
      }
    } while (run.length != 0 && !(run.newStart > fn && run.oldStart > fo));
    if (run.length <= 0) return;
    // The trim may have stopped right before a gap; the start is then moved over it. Keys are
    // compared here, not texts, so two different texts with the same key do not trigger the step.
    if (Key(New(run.newStart)) != Key(Old(run.oldStart))) Bridge(run.newStart, run.oldStart);
    if (run.length > table_.slot[9].length)
      Resort(k);
    else
      run.length = 0;
  }

  // Counts the run again from its start and stops before the boundary. A run of 11 from (10, 30)
  // with the boundary at (15, 36) keeps 5 pairs and ends at (14, 34).
  void TrimBack(int& k, int bn, int bo) {
    Run& run = table_.slot[k];
    const int was = run.length;
    run.length = 0;
    run.newEnd = run.newStart;
    run.oldEnd = run.oldStart;
    for (;;) {
      Tick();
      int n = run.newEnd, o = run.oldEnd;
      if (Equal(n, o)) {
        ++run.length;
        n = NextNew(n + 1);
        o = NextOld(o + 1);
      } else if (!Bridge(n, o)) {
        break;
      }
      if (run.length < was && n < bn && o < bo) {
        run.newEnd = n;
        run.oldEnd = o;
      } else {
        break;
      }
    }
    if (run.length <= table_.slot[9].length)
      run.length = 0;
    else
      Resort(k);
  }

  // Moves run k, now shorter, behind the runs at least as long, and has position k examined again.
  void Resort(int& k) {
    if (table_.slot[k].length < table_.slot[k + 1].length) {
      const Run moving = table_.slot[k];
      int at = k;
      while (table_.slot[at + 1].length >= moving.length) {
        table_.slot[at] = table_.slot[at + 1];
        ++at;
      }
      table_.slot[at] = moving;
    }
    --k;
  }

  void Apply(int k) {
    // A copy of the slot, which lastApplied_ also keeps for the containment test of the runs that
    // follow.
    const Run run = table_.slot[k];
    if (!lastWindow_ && longRunPass_ && cutNew_ < run.newEnd) {
      cutNew_ = run.newEnd;
      cutOld_ = run.oldEnd;
    }
    lastApplied_ = run;
    int n = run.newStart, o = run.oldStart;
    New(n).runStart = Old(o).runStart = true;
    // The limits end up at the topmost run applied in this cycle, which bounds the region of the
    // next one.
    if (n < newLimit_) {
      newLimit_ = n;
      oldLimit_ = o;
    }
    // Only equal pairs advance i, since the run's length leaves out the lines of a bridged gap.
    for (int i = 1; i <= run.length;) {
      Tick();
      if (Equal(n, o)) {
        if (New(n).matched || Old(o).matched) break;
        New(n).partner = o;
        Old(o).partner = n;
        New(n).matched = Old(o).matched = true;
        n = NextNew(n + 1);
        o = NextOld(o + 1);
        ++i;
      } else {
        const int skipped = n;
        if (!Bridge(n, o)) break;
        // Skipped new lines are marked as decided, otherwise Advance would stop inside the run.
        // Skipped old lines get no mark.
        for (int x = skipped; x < n; x = NextNew(x + 1)) New(x).noPartner = true;
      }
    }
  }

  // Moves the sync point past the lines decided so far.
  void Advance() {
    bool passed = false;
    while (New(newCounter_).matched || New(newCounter_).noPartner) {
      Tick();
      if (New(newCounter_).matched) {
        oldCounter_ = NextOld(New(newCounter_).partner + 1);
        while (Old(oldCounter_).matched) {
          newCounter_ = NextNew(Old(oldCounter_).partner);
          oldCounter_ = NextOld(oldCounter_ + 1);
        }
        passed = true;
      }
      newCounter_ = NextNew(newCounter_ + 1);
    }
    // Once a match was passed, the former limits lie behind the sync point, so they are set to the
    // next run start or the end marks.
    if (passed) {
      int n = newCounter_;
      while (!New(n).runStart) ++n;
      newLimit_ = n;
      oldLimit_ = New(n).partner;
    }
  }

  // Gives up the lines after (lastNew, lastOld); they are read again with the next window.
  void Cut(int lastNew, int lastOld) {
    for (int k = lastNew + 1; k <= newCount_; ++k) newSide_[k].text.clear();
    for (int k = lastOld + 1; k <= oldCount_; ++k) oldSide_[k].text.clear();
    newCount_ = lastNew;
    oldCount_ = lastOld;
    newSide_[lastNew + 1] = Entry{};
    newSide_[lastNew + 1].runStart = newSide_[lastNew + 1].endMark = true;
    newSide_[lastNew + 1].partner = lastOld + 1;
    oldSide_[lastOld + 1] = Entry{};
    oldSide_[lastOld + 1].runStart = oldSide_[lastOld + 1].endMark = true;
    oldSide_[lastOld + 1].partner = lastNew + 1;
  }

  bool FreeNew(int n) { return !New(n).matched && !New(n).noPartner && !New(n).dp; }
  bool FreeOld(int o) { return !Old(o).matched && !Old(o).moved && !Old(o).dp; }

  // Unlike Scan, this tries every free old line of the same text and enters even single pairs.
  // Runs are unbroken here: no gap is bridged, and a line already matched, moved or without
  // partner ends the run.
  void ScanMoved() {
    int cur = newCounter_;
    while (cur <= newCount_) {
      Tick();
      int cand = New(cur).partner;
      while (cand < oldCounter_) cand = NextSame(cand);
      New(cur).partner = cand;
      furthest_ = NextNew(cur + 1);
      for (int member = cand; member <= oldCount_; member = NextSame(member)) {
        if (!FreeOld(member)) continue;
        int length = 1;
        int nx = NextNew(cur + 1), ox = NextOld(member + 1);
        while (nx <= newCount_ && ox <= oldCount_ && FreeNew(nx) && FreeOld(ox) && Equal(nx, ox)) {
          Tick();
          ++length;
          nx = NextNew(nx + 1);
          ox = NextOld(ox + 1);
        }
        RecordMoved(cur, member, length, nx, ox);
        if (nx > furthest_) furthest_ = nx;
      }
      cur = furthest_;
      while (cur <= newCount_ && (New(cur).matched || New(cur).noPartner)) cur = NextNew(cur + 1);
    }
  }

  void RecordMoved(int cur, int member, int length, int nx, int ox) {
    int back = 0, firstNew = cur, firstOld = member;
    if (cur > 1 && member > 1) {
      int n = PrevNew(cur - 1), o = PrevOld(member - 1);
      while (n > 1 && o > 1 && FreeNew(n) && FreeOld(o) && Equal(n, o)) {
        ++back;
        firstNew = n;
        firstOld = o;
        n = PrevNew(n - 1);
        o = PrevOld(o - 1);
      }
    }
    table_.Enter(Run{length + back, firstNew, firstOld, PrevNew(nx - 1), PrevOld(ox - 1)});
  }

  // Runs in the table may overlap, as they were all collected before any was marked. One line
  // taken by an earlier run rejects the whole later run; it is not trimmed.
  void ApplyMovedRuns() {
    MarkMoved(table_.slot[1]);
    for (int k = 2; k <= table_.count; ++k) {
      Run& run = table_.slot[k];
      bool sound = true;
      int n = run.newStart, o = run.oldStart;
      for (int i = 0; i < run.length && sound; ++i) {
        sound = !Old(o).moved && FreeNew(n) && Equal(n, o);
        n = NextNew(n + 1);
        o = NextOld(o + 1);
      }
      if (sound)
        MarkMoved(run);
      else
        run.length = 0;
    }
  }

  void MarkMoved(const Run& run) {
    int n = run.newStart, o = run.oldStart;
    for (int i = 0; i < run.length; ++i) {
      New(n).partner = o;
      Old(o).partner = n;
      New(n).moved = Old(o).moved = true;
      // noPartner takes the new line out of later sweeps, since FreeNew does not look at moved. A
      // moved new line is therefore reported with both flags, a moved old line with moved alone.
      New(n).noPartner = true;
      n = NextNew(n + 1);
      o = NextOld(o + 1);
    }
  }

  const bool stepOverDp_, fmvl_;
  bool lastWindow_ = true, longRunPass_ = false;
  std::vector<Entry> newSide_, oldSide_;
  int newCount_ = 0, oldCount_ = 0;
  int newCounter_ = 0, oldCounter_ = 0, newLimit_ = 0, oldLimit_ = 0;
  int cutNew_ = 0, cutOld_ = 0, furthest_ = 0;
  std::vector<int> nextSame_;
  RunTable table_;
  Run lastApplied_;
  long ticks_ = 0;
};

}  // namespace

// The search for moved lines must follow the ordered matching, because it works on the lines left
// unmatched and on the counts after a cut.
PlainResult MatchPlainly(const PlainWindow& window) {
  PlainMatcher matcher(window);
  matcher.MatchOrdered();
  if (matcher.Fmvl()) matcher.FindMoved();
  return matcher.Result();
}

}  // namespace trelmox::reference
