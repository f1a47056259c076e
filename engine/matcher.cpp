// Line matching of one window: hashes the old lines, finds the runs of equal lines region by
// region, accepts the best non-crossing ones and may cut the window after the furthest run of the
// long-run cycle.
#include "engine/matcher.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/host.h"
#include "engine/match_internal.h"
#include "engine/moved_lines.h"
#include "engine/run_ladder.h"

namespace trelmox {

namespace {

// Only runs of at least this many pairs count in the long-run cycle (slot 9 is preset one lower).
constexpr int kLongRunMinimum = 4;
// The long-run cycle needs more lines than this in both windows; smaller windows gain nothing.
constexpr int kLongRunWindow = 15;
// BridgeGap needs this many lines of room after the mismatch and confirms this many equal pairs.
constexpr int kBridgeRoom = 6;
constexpr int kBridgePairs = 3;
// The status line is refreshed at every 50th window.
constexpr int kStatusEvery = 50;
// A candidate further along its class than this goes by the notes of the walks before it; most
// are a step or two away, and those pay nothing for the notes.
constexpr int kPlainCandidateSteps = 16;
// At most this many segments are noted for the scan lines of one window (12 bytes each).
constexpr std::size_t kMemoRunsCap = 1 << 20;
// A window's run walks may step this many times per line of the two windows before the block
// names are built: an ordinary window steps about once per line (edited text, code, logs and
// tables drawn from a few dozen rows stay under two) and never pays for them, while a window
// of long repeats would otherwise walk for as long again as the names then take.
constexpr int kWalkStepsPerLine = 4;
// A run shorter than this goes on step by step: most end within a few pairs, where a step costs
// less than a lookup.
constexpr int kLadderFromLength = 8;

struct GapPattern {
  int newSkip, oldSkip;
};
// Tried in this order; the first that confirms three equal pairs wins.
constexpr std::array<GapPattern, 8> kGapPatterns = {
    {{1, 1}, {1, 0}, {0, 1}, {2, 2}, {2, 0}, {0, 2}, {2, 1}, {1, 2}}};

// What RecordRun tells TryCandidates: try the next equal old line, go on growing the same run past
// a bridged gap, or leave this new line.
enum class Recorded { kNextCandidate, kSameRun, kStop };

class WindowMatcher {
 public:
  WindowMatcher(const RunConfig& config, const PairControl& pair, PairWindow window,
                MatchState& match, StageHost host)
      : config_(config),
        pair_(pair),
        w_(window),
        host_(host),
        m_(match),
        new_(window.newTable),
        old_(window.oldTable) {}

  void Match();

 private:
  int NewCount() const { return w_.newInput.WinCount; }
  int OldCount() const { return w_.oldInput.WinCount; }
  int NextNew(int i) const { return LinkedNextNew(config_, w_, m_, i + 1); }
  int NextOld(int i) const { return LinkedNextOld(config_, w_, m_, i + 1); }
  int PrevNew(int i) const { return LinkedPrevNew(config_, w_, m_, i - 1); }
  int PrevOld(int i) const { return LinkedPrevOld(config_, w_, m_, i - 1); }
  bool Equal(int n, int o) const { return WindowLinesEqual(w_, m_, n, o); }

  // The two lines as read are the same bytes; false where that is not known.
  bool SameAsRead(int n, int o) const {
    const LineEntry& a = static_cast<const LineTable&>(new_)[n];
    const LineEntry& b = static_cast<const LineTable&>(old_)[o];
    return n <= m_.newReadLines && o <= m_.oldReadLines && a.Len == b.Len &&
           std::memcmp(m_.newRead[n - 1].text, m_.oldRead[o - 1].text,
                       static_cast<std::size_t>(a.Len)) == 0;
  }

  // Progress grows only on the first marking; counting repeats would hide a cycle that changes
  // nothing from the stop test in Match.
  void SetNoPartner(int n) {
    if (!new_[n].NoPartner) ++m_.progress;
    new_[n].NoPartner = 1;
  }

  void BuildClasses();
  void Cycle();
  void ScanRegion();
  int AdvanceCandidate(int cand);
  int AdvanceCandidateByNotes(int cand);
  bool ReplayScanLine(int cand);
  void ScanLine();
  void TryCandidates();
  bool DeriveRun();
  bool ShiftRun();
  bool ResumeRun();
  int ShiftBound() const;
  int OldWalkAt(int line) const;
  void StartTrace();
  void NoteWalkState();
  void StepRun();
  void BuildLadder();
  void JumpRun();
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

  const RunConfig config_;  // copied: the line steps read it at every step
  const PairControl& pair_;
  const PairWindow w_;
  const StageHost host_;
  MatchState& m_;
  LineTable& new_;
  LineTable& old_;

  // The run of the candidate tried last, kept while the next candidate's run can be told from
  // it: measured without a bridged gap and leaving cur and cand where they were.
  struct MeasuredRun {
    bool valid = false;
    std::int32_t cand = 0, nx = 0;
    std::int32_t length = 0, back = 0;  // forward pairs, pairs found backwards
  };
  MeasuredRun measured_;
  bool bridged_ = false;         // the candidate in hand had a gap bridged
  std::int32_t knownBack_ = -1;  // the backward pairs of a derived run, -1 when they are walked
  bool knownNoBridge_ = false;   // the derived run's gap is known not to be bridged

  // The run recorded last, kept while cur and its candidate stayed where they were (bridged
  // gaps allowed): the candidates after it can be told from it where the old side repeats.
  struct ShiftSource {
    bool valid = false;
    std::int32_t cand = 0, nx = 0, ox = 0;  // ox: where its walk stopped on the old side
    std::int32_t length = 0, back = 0;      // forward pairs, pairs found backwards
    bool bridged = false;
  };
  ShiftSource shift_;
  // walkTrace holds states of the walk of the candidate at old walk position traceCand_, from
  // its first pair on; tracing_ while the walk in hand adds to it.
  bool chainNoted_ = false;  // chainReached is sized and cleared for this window
  bool traceOwned_ = false;
  bool tracing_ = false;
  std::int32_t traceCand_ = 0;
};

void WindowMatcher::Match() {
  m_.NewCounter = NextNewLine(config_, w_, 1);
  m_.OldCounter = NextOldLine(config_, w_, 1);
  m_.NewLimit = NextNewLine(config_, w_, NewCount() + 1);
  m_.OldLimit = NextOldLine(config_, w_, OldCount() + 1);
  m_.LastWindow = pair_.Finished != 0;
  m_.runs = RunTable{};
  m_.lastRun = Run{};

  StartTextCompares(w_, m_);
  m_.equalOld.assign(static_cast<std::size_t>(NewCount()) + 1, 0);
  m_.notedLines = NewCount();
  const ReaderState& newRead = w_.newInput.reader;
  const ReaderState& oldRead = w_.oldInput.reader;
  const bool readDecides = !config_.DpActive && newRead.keptInTable && oldRead.keptInTable;
  m_.newRead = newRead.keptLines.data();
  m_.oldRead = oldRead.keptLines.data();
  m_.newReadLines = readDecides ? static_cast<std::int32_t>(newRead.keptLines.size()) : 0;
  m_.oldReadLines = readDecides ? static_cast<std::int32_t>(oldRead.keptLines.size()) : 0;
  BuildSkipLinks(config_, w_, m_);
  m_.scanMemo.assign(static_cast<std::size_t>(NewCount()) + 2, ScanMemo{});
  m_.memoRuns.clear();
  m_.ladderReady = false;
  m_.walkSteps = 0;
  m_.walkStepBudget =
      m_.ladderAtOnce
          ? 0
          : kWalkStepsPerLine * static_cast<std::int64_t>(NewCount() + OldCount()) + 4096;
  BuildClasses();

  m_.CutNew = NextNewLine(config_, w_, 1);
  m_.CutOld = NextOldLine(config_, w_, 1);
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
  m_.ladderReady = false;

  if (config_.Fmvl) FindMovedLines(config_, w_, m_);
  m_.skipLinksReady = false;
  // The notes name this window's lines: a pass over another window must not take them.
  m_.notedLines = m_.newReadLines = m_.oldReadLines = 0;
  ShowStatus();
}

void WindowMatcher::BuildClasses() {
  const int oldSentinel = OldCount() + 1;
  HashOldLines(w_, m_, oldSentinel);
  for (int j = 1; j <= NewCount(); ++j) {
    if (new_[j].DpLine) continue;
    const int c = FindClass(w_, m_, j, oldSentinel);
    if (c == oldSentinel) SetNoPartner(j);
    new_[j].Partner = static_cast<std::int16_t>(c);
  }
  new_[NewCount() + 1].Partner = static_cast<std::int16_t>(oldSentinel);
  old_[oldSentinel].Partner = static_cast<std::int16_t>(NewCount() + 1);
  for (int i = 1; i <= OldCount(); ++i)
    if (old_[i].NextSame == 0) old_[i].NextSame = static_cast<std::int16_t>(oldSentinel);
}

// An empty long-run cycle leaves counters and limits alone, so the next cycle scans the same
// region. An empty normal cycle gives the region up. Otherwise the runs found are accepted and the
// counters advance.
void WindowMatcher::Cycle() {
  m_.runs.RunCount = 0;
  m_.runs[1].Length = 0;
  ScanRegion();
  if (m_.LongRunPass && m_.runs[1].Length == 0) {
    // The same region goes to a normal cycle, which accepts runs of any length.
  } else if (m_.runs[1].Length == 0) {
    // The region has nothing more to give, so the counters jump to its end, where an accepted run
    // or the window end stands, and Advance steps over it.
    m_.NewCounter = m_.NewLimit;
    m_.OldCounter = m_.OldLimit;
    Advance();
  } else {
    SelectRuns();
    if (m_.LongRunPass && !m_.LastWindow) TruncateWindow(m_.CutNew, m_.CutOld);
    Advance();
  }
  m_.LongRunPass = false;
  // A full table leaves its ninth run's length in this slot; without the reset, that would shut
  // shorter runs out of the next cycle.
  m_.runs[kRunSlots].Length = 0;
}

void WindowMatcher::ScanRegion() {
  m_.cur = m_.NewCounter;
  while (m_.cur < m_.NewLimit) {
    m_.furthestNext = NextNew(m_.cur);
    int cand = new_[m_.cur].Partner;
    if (cand < m_.OldCounter && cand != 0) cand = AdvanceCandidate(cand);
    new_[m_.cur].Partner = static_cast<std::int16_t>(cand);
    m_.cand = cand;
    if (cand == 0 || cand >= m_.OldLimit) {
      SetNoPartner(m_.cur);
    } else if (m_.LongRunPass) {
      TryCandidates();
    } else if (!ReplayScanLine(cand)) {
      ScanLine();
    }
    m_.cur = m_.furthestNext;
    while (new_[m_.cur].Matched) m_.cur = NextNew(m_.cur);
  }
}

// The first member of cand's class at or after the old sync line, following NextSame as the
// scan does. Every scan line of a class walks the same chain from its own old candidate, and a
// class of a thousand lines walked from its front by each of its new lines would cost the
// square of them: each member passed notes where the walk got to, and since the sync line only
// moves on within a window, a later walk from that member may start there.
int WindowMatcher::AdvanceCandidate(int cand) {
  int first = cand;
  for (int steps = 0; first < m_.OldCounter && first != 0; ++steps) {
    if (steps == kPlainCandidateSteps) return AdvanceCandidateByNotes(cand);
    first = old_[first].NextSame;
  }
  return first;
}

int WindowMatcher::AdvanceCandidateByNotes(int cand) {
  std::vector<std::int32_t>& reached = m_.chainReached;
  if (!chainNoted_) {
    reached.assign(static_cast<std::size_t>(OldCount()) + 2, 0);
    chainNoted_ = true;
  }
  auto step = [this, &reached](int member) {
    const int known = reached[static_cast<std::size_t>(member)];
    return known > member ? known : static_cast<int>(old_[member].NextSame);
  };
  int first = cand;
  while (first < m_.OldCounter && first != 0) first = step(first);
  for (int member = cand; member < m_.OldCounter && member != 0;) {
    const int next = step(member);
    reached[static_cast<std::size_t>(member)] = first;
    member = next;
  }
  return first;
}

bool WindowMatcher::ReplayScanLine(int cand) {
  const ScanMemo& memo = m_.scanMemo[m_.cur];
  if (memo.newLimit != m_.NewLimit || memo.oldLimit != m_.OldLimit || memo.count == 0 ||
      cand > memo.lastCand)
    return false;
  // The candidates only ever advance along their class, so cand is one of those noted unless it
  // lies before the first; the last segment starting at or before it holds its values.
  const auto begin = m_.memoRuns.begin() + memo.first;
  const auto end = begin + memo.count;
  auto at =
      std::upper_bound(begin, end, cand, [](int c, const MemoRun& run) { return c < run.cand; });
  if (at == begin) return false;
  --at;
  if (at->maxLength > m_.runs[kRunSlots].Length) return false;
  m_.furthestNext = std::max(m_.furthestNext, at->furthestNext);
  return true;
}

void WindowMatcher::ScanLine() {
  ScanMemo& memo = m_.scanMemo[m_.cur];
  // Most lines are scanned once under the same limits: only a line met again is noted, so that
  // an ordinary window pays nothing for the notes.
  const bool again = memo.newLimit == m_.NewLimit && memo.oldLimit == m_.OldLimit;
  m_.memoScratch.clear();
  m_.scanRecording = again && m_.memoRuns.size() < kMemoRunsCap;
  m_.scanEntered = false;
  TryCandidates();
  const bool noted = m_.scanRecording;
  m_.scanRecording = false;
  memo = ScanMemo{m_.NewLimit, m_.OldLimit, 0, 0, 0};
  // When a run entered the table, cur and cand may have moved: the runs tried are not its own.
  if (!noted || m_.scanEntered || m_.memoScratch.empty()) return;
  // From the last candidate back, the values of the candidates from there on only grow; a new
  // segment starts wherever they do. The segments are then put in candidate order.
  const std::size_t first = m_.memoRuns.size();
  std::int32_t furthest = 0, longest = 0;
  for (std::size_t k = m_.memoScratch.size(); k-- > 0;) {
    const MemoRun& run = m_.memoScratch[k];
    const bool grows = run.furthestNext > furthest || run.maxLength > longest;
    furthest = std::max(furthest, run.furthestNext);
    longest = std::max(longest, run.maxLength);
    if (grows || m_.memoRuns.size() == first)
      m_.memoRuns.push_back(MemoRun{run.cand, furthest, longest});
    else
      m_.memoRuns.back().cand = run.cand;
  }
  std::reverse(m_.memoRuns.begin() + static_cast<std::ptrdiff_t>(first), m_.memoRuns.end());
  memo =
      ScanMemo{m_.NewLimit, m_.OldLimit, static_cast<std::int32_t>(first),
               static_cast<std::int32_t>(m_.memoRuns.size() - first), m_.memoScratch.back().cand};
}

void WindowMatcher::TryCandidates() {
  m_.runLength = 1;
  m_.nx = NextNew(m_.cur);
  m_.ox = NextOld(m_.cand);
  measured_.valid = false;
  shift_.valid = false;
  bridged_ = false;
  knownBack_ = -1;
  knownNoBridge_ = false;
  if (m_.ladderReady) StartTrace();
  for (;;) {
    while (m_.ox < m_.OldLimit) {
      if (tracing_) NoteWalkState();
      if (m_.nx < m_.NewLimit && Equal(m_.nx, m_.ox)) {
        StepRun();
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
      bridged_ = false;
      // Runs are told from others only by the block names' walk positions.
      if (m_.ladderReady) {
        // A derived run stands where its walk would have stopped: the loop records it as such.
        if (ShiftRun() || DeriveRun()) {
          tracing_ = false;
          continue;
        }
        if (ResumeRun()) continue;
      }
      m_.runLength = 1;
      m_.ox = NextOld(m_.cand);
      m_.nx = NextNew(m_.cur);
      if (m_.ladderReady) StartTrace();
    }
    // The run reached the old limit; no further candidate of cur is tried.
    if (m_.runLength > 0 && RecordRun() == Recorded::kSameRun) continue;
    return;
  }
}

// One equal pair further, or as many as are equal when the block names are there.
void WindowMatcher::StepRun() {
  if (m_.ladderReady && m_.runLength >= kLadderFromLength) {
    JumpRun();
    return;
  }
  ++m_.runLength;
  m_.nx = NextNew(m_.nx);
  m_.ox = NextOld(m_.ox);
  if (!m_.ladderReady && ++m_.walkSteps > m_.walkStepBudget) BuildLadder();
}

void WindowMatcher::BuildLadder() {
  if (!m_.classesNumbered) NumberTextClasses(w_, m_);
  // The lines a walk visits, found by the walk's own steps, so that a jump lands where as many
  // steps would.
  auto walk = [](int first, int count, auto next, const std::vector<std::int32_t>& classes,
                 std::vector<std::int32_t>& lines, std::vector<std::int32_t>& pos,
                 std::vector<std::int32_t>& walkClasses) {
    lines.clear();
    walkClasses.clear();
    pos.assign(static_cast<std::size_t>(count) + 2, 0);
    int k = first;
    for (; k <= count; k = next(k)) {
      lines.push_back(k);
      walkClasses.push_back(classes[static_cast<std::size_t>(k)]);
    }
    std::size_t seen = 0;
    for (int line = 1; line <= count + 1; ++line) {
      while (seen < lines.size() && lines[seen] < line) ++seen;
      pos[static_cast<std::size_t>(line)] = static_cast<std::int32_t>(seen);
    }
    return k;
  };
  m_.newWalkEnd = walk(
      LinkedNextNew(config_, w_, m_, 1), NewCount(), [this](int k) { return NextNew(k); },
      m_.newClass, m_.newWalkLines, m_.newWalkPos, m_.newWalkClasses);
  m_.oldWalkEnd = walk(
      LinkedNextOld(config_, w_, m_, 1), OldCount(), [this](int k) { return NextOld(k); },
      m_.oldClass, m_.oldWalkLines, m_.oldWalkPos, m_.oldWalkClasses);
  m_.ladder.Build(m_.newWalkClasses, m_.oldWalkClasses);
  const std::size_t oldWalked = m_.oldWalkClasses.size();
  m_.oldWalkStretch.resize(oldWalked);
  m_.oldWalkStretchEnd.resize(oldWalked);
  for (std::size_t p = 0; p < oldWalked; ++p)
    m_.oldWalkStretch[p] = p > 0 && m_.oldWalkClasses[p] == m_.oldWalkClasses[p - 1]
                               ? m_.oldWalkStretch[p - 1]
                               : static_cast<std::int32_t>(p);
  for (std::size_t p = oldWalked; p-- > 0;)
    m_.oldWalkStretchEnd[p] = p + 1 < oldWalked && m_.oldWalkClasses[p] == m_.oldWalkClasses[p + 1]
                                  ? m_.oldWalkStretchEnd[p + 1]
                                  : static_cast<std::int32_t>(p + 1);
  m_.ladderReady = true;
}

// The candidate after one just measured, when both lie in one stretch of equal old lines, has
// a run that follows from the measured one (c at old walk position b, its forward length f and
// backward length k; the new lines are the same for both):
// - backwards, if old b-1-k .. b+1 are equal and b-1-k lies past the sync point, the measured
//   walk stopped at the new side (its limit, or a new line unlike the stretch), and so does
//   the next: k again;
// - forwards, if old b .. b+f+1 are equal, the measured walk stopped at the new side too: f
//   again, at the same new line; if old b .. b+f-1 are equal and b+f is not, the stretch ended
//   the measured walk one pair earlier for the next: f - 1, at the same old line.
// A gap after the first kind is tried exactly when it was after the measured run, where it was
// not bridged; if old b+f .. b+f+5 are equal too, every pattern meets the same new lines
// against lines of the stretch (or the old side's end, which comes no nearer) and fails again.
// Such runs, one after the other along the stretch, are all alike: when their length cannot
// enter the table, recording them changes nothing (the furthest line is theirs already, and a
// scan note of equal values after equal values adds no segment), so all but the last of them
// are passed over.
// Gives false, changing nothing, when neither holds; the caller then walks the run.
bool WindowMatcher::DeriveRun() {
  if (!measured_.valid || !m_.ladderReady) return false;
  measured_.valid = false;
  const std::vector<std::int32_t>& oldLines = m_.oldWalkLines;
  const std::vector<std::int32_t>& newLines = m_.newWalkLines;
  const int oldSize = static_cast<int>(oldLines.size());
  const int b = m_.oldWalkPos[static_cast<std::size_t>(measured_.cand)];
  const int a = m_.newWalkPos[static_cast<std::size_t>(m_.cur)];
  if (b + 1 >= oldSize || oldLines[static_cast<std::size_t>(b)] != measured_.cand ||
      oldLines[static_cast<std::size_t>(b + 1)] != m_.cand ||
      a >= static_cast<int>(newLines.size()) || newLines[static_cast<std::size_t>(a)] != m_.cur)
    return false;
  const int f = measured_.length, k = measured_.back;
  auto stretchFrom = [this](int p) { return m_.oldWalkStretch[static_cast<std::size_t>(p)]; };
  const int backEnd = b - 1 - k;
  if (backEnd < 0 || oldLines[static_cast<std::size_t>(backEnd)] <= m_.OldCounter ||
      stretchFrom(b + 1) > backEnd)
    return false;
  const int oldLimit = std::min(m_.OldLimit, OldCount() + 1);
  auto below = [&](int p) {
    return p < oldSize && oldLines[static_cast<std::size_t>(p)] < oldLimit;
  };
  if (below(b + f + 1) && stretchFrom(b + f + 1) <= b) {
    int d = 1;
    if (f + k <= m_.runs[kRunSlots].Length) {
      const int stretchEnd = m_.oldWalkStretchEnd[static_cast<std::size_t>(b)];
      const int belowLimit = m_.oldWalkPos[static_cast<std::size_t>(oldLimit)];
      d = std::max(1, std::min(stretchEnd - 5 - f - b, belowLimit - 2 - f - b));
    }
    m_.cand = oldLines[static_cast<std::size_t>(b + d)];
    m_.runLength = f;
    m_.nx = measured_.nx;
    m_.ox = oldLines[static_cast<std::size_t>(b + d + f)];
    knownNoBridge_ = b + d + f + 5 < oldSize && stretchFrom(b + d + f + 5) <= b;
  } else if (f >= 2 && below(b + f) && stretchFrom(b + f) == b + f && stretchFrom(b + f - 1) <= b) {
    m_.runLength = f - 1;
    m_.nx = newLines[static_cast<std::size_t>(a + f - 1)];
    m_.ox = oldLines[static_cast<std::size_t>(b + f)];
  } else {
    return false;
  }
  knownBack_ = k;
  return true;
}

int WindowMatcher::OldWalkAt(int line) const {
  if (line < 1 || line >= static_cast<int>(m_.oldWalkPos.size())) return -1;
  const int at = m_.oldWalkPos[static_cast<std::size_t>(line)];
  return at < static_cast<int>(m_.oldWalkLines.size()) &&
                 m_.oldWalkLines[static_cast<std::size_t>(at)] == line
             ? at
             : -1;
}

// The last old walk position at which every test of the old side that a walk makes (below the
// old limit, room for a bridge, inside the window) still passes.
int WindowMatcher::ShiftBound() const {
  const int oldLimit = std::min(m_.OldLimit, OldCount() + 1);
  const int roomEnd = OldCount() - kBridgeRoom + 1;
  if (roomEnd < 1) return -1;
  return std::min(m_.oldWalkPos[static_cast<std::size_t>(oldLimit)],
                  m_.oldWalkPos[static_cast<std::size_t>(roomEnd)]) -
         1;
}

// REQUIRES: ladderReady (without it no trace is ever started, so none is owned).
void WindowMatcher::StartTrace() {
  traceOwned_ = tracing_ = false;
  const int at = OldWalkAt(m_.cand);
  if (at < 0) return;
  m_.walkTrace.clear();
  traceCand_ = at;
  traceOwned_ = tracing_ = true;
}

void WindowMatcher::NoteWalkState() {
  const int at = OldWalkAt(m_.ox);
  if (at < 0) {
    tracing_ = false;
    return;
  }
  m_.walkTrace.push_back(MatchState::WalkState{m_.runLength, m_.nx, at - traceCand_, bridged_});
}

// Candidates one after the other on an old side that repeats itself with their distance d,
// from the recorded run's backward start to a few lines past where its walk stopped, have that
// run, shifted d old lines on: every comparison meets the same two texts, and every test of the
// old side's limits passed as before while the shifted lines stay within ShiftBound (the tests
// that failed fail again further on). The backward walk is the same when it stopped at the sync
// point's new line or at unequal texts, not at the old sync line. The shifted walk reads at most
// four lines past where it stopped (a bridge's last pattern) and one past each state before.
// Runs that alike cannot enter the table change nothing when recorded (the furthest line is
// theirs already, and a scan note of equal values adds no segment), so all of them but the
// last are passed over; a run that enters is derived for the next candidate alone.
bool WindowMatcher::ShiftRun() {
  if (!shift_.valid || !m_.ladderReady) return false;
  shift_.valid = false;
  const int b0 = OldWalkAt(shift_.cand), b1 = OldWalkAt(m_.cand), stop = OldWalkAt(shift_.ox);
  if (b0 < 0 || b1 <= b0 || stop < 0) return false;
  const int a = m_.newWalkPos[static_cast<std::size_t>(m_.cur)];
  if (a >= static_cast<int>(m_.newWalkLines.size()) ||
      m_.newWalkLines[static_cast<std::size_t>(a)] != m_.cur)
    return false;
  const int d = b1 - b0, back = shift_.back;
  if (m_.cur > m_.NewCounter) {
    const int newBefore = a - back - 1, oldBefore = b0 - back - 1;
    if (newBefore >= 0 && m_.newWalkLines[static_cast<std::size_t>(newBefore)] > m_.NewCounter &&
        (oldBefore < 0 || m_.oldWalkLines[static_cast<std::size_t>(oldBefore)] <= m_.OldCounter))
      return false;
  }
  const int from = std::max(0, b0 - back - 1);
  const int reach = stop + 4;
  const int bound = ShiftBound();
  if (bound - reach < d) return false;
  // The candidates between are then the class's next members too: a member between two of them
  // would repeat one between the first two.
  const int repeatedTo = from + m_.ladder.SameOldSteps(from, from + d, bound - from) - 1;
  if (repeatedTo < reach) return false;
  const int alike = std::min((repeatedTo - reach) / d + 1, (bound - reach) / d);
  const int length = shift_.length + back;
  const int j = length <= m_.runs[kRunSlots].Length ? alike : 1;
  m_.cand = m_.oldWalkLines[static_cast<std::size_t>(b0 + j * d)];
  m_.runLength = shift_.length;
  m_.nx = shift_.nx;
  m_.ox = m_.oldWalkLines[static_cast<std::size_t>(stop + j * d)];
  bridged_ = shift_.bridged;
  knownBack_ = back;
  knownNoBridge_ = true;
  return true;
}

// A candidate further along an old side that repeats itself with its distance s from the
// candidate the trace belongs to walks through the same states, its old lines s on, as long as
// the lines they read (at most one past each state's old line) repeat and stay within
// ShiftBound: its walk goes on from the last such state. The backward pairs it finds are its
// own, walked when it is recorded.
bool WindowMatcher::ResumeRun() {
  if (!traceOwned_ || !m_.ladderReady || m_.walkTrace.size() < 2) return false;
  const int b = OldWalkAt(m_.cand);
  const int shift = b - traceCand_;
  if (b < 0 || shift <= 0) return false;
  int reach = ShiftBound() - shift - traceCand_ - 1;
  if (reach < 1) return false;
  reach = std::min(reach, m_.ladder.SameOldSteps(traceCand_, b, reach + 2) - 2);
  // The states lie in walk order, their old lines never going back.
  const auto past = std::upper_bound(
      m_.walkTrace.begin(), m_.walkTrace.end(), reach,
      [](int r, const MatchState::WalkState& state) { return r < state.oldAhead; });
  const std::size_t k = static_cast<std::size_t>(past - m_.walkTrace.begin());
  if (k < 2) return false;
  const MatchState::WalkState state = m_.walkTrace[k - 1];
  m_.walkTrace.resize(k - 1);
  traceCand_ = b;
  tracing_ = true;
  m_.runLength = state.runLength;
  m_.nx = state.nx;
  m_.ox = m_.oldWalkLines[static_cast<std::size_t>(b + state.oldAhead)];
  bridged_ = state.bridged;
  return true;
}

// REQUIRES: nx and ox are an equal pair below the limits.
void WindowMatcher::JumpRun() {
  const int a = m_.newWalkPos[static_cast<std::size_t>(m_.nx)];
  const int b = m_.oldWalkPos[static_cast<std::size_t>(m_.ox)];
  const bool onWalk = a < static_cast<int>(m_.newWalkLines.size()) &&
                      m_.newWalkLines[static_cast<std::size_t>(a)] == m_.nx &&
                      b < static_cast<int>(m_.oldWalkLines.size()) &&
                      m_.oldWalkLines[static_cast<std::size_t>(b)] == m_.ox;
  // A line the walks were not found to visit (none is expected) goes step by step.
  if (!onWalk) {
    ++m_.runLength;
    m_.nx = NextNew(m_.nx);
    m_.ox = NextOld(m_.ox);
    return;
  }
  // The window may have been cut since: the lines past its end are never reached.
  const int newLimit = std::min(m_.NewLimit, NewCount() + 1);
  const int oldLimit = std::min(m_.OldLimit, OldCount() + 1);
  const int limit = std::min(m_.newWalkPos[static_cast<std::size_t>(newLimit)] - a,
                             m_.oldWalkPos[static_cast<std::size_t>(oldLimit)] - b);
  const int steps = std::max(1, m_.ladder.EqualSteps(a, b, limit));
  auto land = [](const std::vector<std::int32_t>& lines, int at, int end, int count) {
    const int line =
        at < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(at)] : end;
    return std::min(line, count + 1);
  };
  m_.runLength += steps;
  m_.nx = land(m_.newWalkLines, a + steps, m_.newWalkEnd, NewCount());
  m_.ox = land(m_.oldWalkLines, b + steps, m_.oldWalkEnd, OldCount());
}

Recorded WindowMatcher::RecordRun() {
  int back = 0;
  int startNew = m_.cur, startOld = m_.cand;
  if (knownBack_ >= 0) {
    back = knownBack_;
    knownBack_ = -1;
    if (back > 0) {
      startNew = m_.newWalkLines[static_cast<std::size_t>(
          m_.newWalkPos[static_cast<std::size_t>(m_.cur)] - back)];
      startOld = m_.oldWalkLines[static_cast<std::size_t>(
          m_.oldWalkPos[static_cast<std::size_t>(m_.cand)] - back)];
    }
  } else if (m_.cur > m_.NewCounter && m_.cand > m_.OldCounter) {
    int pn = PrevNew(m_.cur), po = PrevOld(m_.cand);
    while (pn > m_.NewCounter && po > m_.OldCounter && Equal(pn, po)) {
      ++back;
      startNew = pn;
      startOld = po;
      pn = PrevNew(pn);
      po = PrevOld(po);
    }
  }
  const bool noBridge = knownNoBridge_;
  knownNoBridge_ = false;
  if (m_.LongRunPass && m_.runLength + back >= kLongRunMinimum && !noBridge) {
    int n = m_.nx, o = m_.ox;
    if (BridgeGap(n, o)) {
      // A gap bridged only thanks to the backward pairs ties the walk to them: a candidate
      // further along may find fewer, so the states after it are not its states.
      if (m_.runLength < kLongRunMinimum) tracing_ = false;
      for (int i = 0; i < kBridgePairs; ++i) {
        n = NextNew(n);
        o = NextOld(o);
      }
      m_.nx = n;
      m_.ox = o;
      m_.runLength += kBridgePairs;
      bridged_ = true;
      return Recorded::kSameRun;
    }
  }
  const Run run{m_.runLength + back, startNew, startOld, PrevNew(m_.nx), PrevOld(m_.ox)};
  if (m_.scanRecording) m_.memoScratch.push_back(MemoRun{m_.cand, m_.nx, run.Length});
  bool moved = false;
  if (EnterRun(m_.runs, run)) {
    m_.scanEntered = true;
    if (back > 0) {
      m_.cur = startNew;
      m_.cand = startOld;
      moved = true;
    }
  }
  if (m_.nx > m_.furthestNext) m_.furthestNext = m_.nx;
  measured_ = MeasuredRun{!bridged_ && !moved, m_.cand, m_.nx, m_.runLength, back};
  if (m_.ladderReady)
    shift_ = ShiftSource{!moved, m_.cand, m_.nx, m_.ox, m_.runLength, back, bridged_};
  if (moved) traceOwned_ = tracing_ = false;
  const bool single = m_.runLength == 1;
  m_.runLength = 0;
  return single ? Recorded::kStop : Recorded::kNextCandidate;
}

int WindowMatcher::SkipNew(int n, int skip) const {
  if (skip == 0) return LinkedNextNew(config_, w_, m_, n);
  const int first = LinkedNextNew(config_, w_, m_, n + 1);
  return skip == 1 ? first : NextNew(first);
}

int WindowMatcher::SkipOld(int o, int skip) const {
  if (skip == 0) return LinkedNextOld(config_, w_, m_, o);
  const int first = LinkedNextOld(config_, w_, m_, o + 1);
  return skip == 1 ? first : NextOld(first);
}

bool WindowMatcher::BridgeGap(int& n, int& o) const {
  if (n + kBridgeRoom > NewCount() || o + kBridgeRoom > OldCount()) return false;
  // With no line stepped over, a pattern's lines follow one another and all lie well inside
  // the windows, so its three pairs are three comparisons of class numbers.
  if (m_.classesNumbered && !SkipsDpLines(config_)) {
    const std::int32_t* newText = m_.newClass.data();
    const std::int32_t* oldText = m_.oldClass.data();
    for (const GapPattern& pattern : kGapPatterns) {
      const int a = n + pattern.newSkip, b = o + pattern.oldSkip;
      if (newText[a] == oldText[b] && newText[a + 1] == oldText[b + 1] &&
          newText[a + 2] == oldText[b + 2]) {
        n = a;
        o = b;
        return true;
      }
    }
    return false;
  }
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

// The table is sorted longest first, so longer runs claim their lines and later ones are dropped,
// or trimmed to the room left between accepted runs. TrimRunFront and TrimRunBack change k, so a
// trimmed run passes all the tests again before it is applied.
void WindowMatcher::SelectRuns() {
  RunTable& runs = m_.runs;
  // Set to the window end so that ApplyRun can lower them to the start of the earliest run
  // accepted.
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

// Finds how far the lines before a run starting at s are taken. If s is itself decided, the
// boundary moves forward over the decided lines; otherwise it is looked for backwards at the
// nearest matched line.
void WindowMatcher::FrontBoundary(int s) {
  if (new_[s].Matched || new_[s].NoPartner) {
    m_.frontNew = s;
    m_.frontOld = new_[s].Partner;
    for (int n = NextNew(s); new_[n].Matched || new_[n].NoPartner; n = NextNew(n)) {
      m_.frontNew = n;
      // Only a matched line moves the old boundary; the Partner of a line without one names no
      // accepted pair.
      if (new_[n].Matched) m_.frontOld = new_[n].Partner;
    }
  } else {
    int n = s;
    while (n > 1 && !new_[n].Matched) n = PrevNew(n);
    m_.frontNew = n;
    m_.frontOld = new_[n].Partner;
  }
}

// With no accepted run behind s, the search ends at the sentinel, whose Partner is the old
// sentinel, so the whole rest of the window is free.
void WindowMatcher::BackBoundary(int s) {
  int n = s;
  while (n <= NewCount() && !new_[n].RunStart) ++n;
  m_.backNew = n;
  m_.backOld = new_[n].Partner;
}

// Drops pairs from the front until both starts lie past the boundary. With the boundary at 7/8, a
// run of 10 from 5/7 goes to 6/8, 7/9 and 8/10 and keeps 7 pairs. A gap is jumped without lowering
// the length.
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

// Counts the run afresh from its start and stops before the next accepted run. Ten pairs from
// 10/20 with the boundary at 14/30 end at 13/23 with a length of 4. The old length is the upper
// bound, so the run never grows.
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

// Moves a shortened run behind those at least as long, keeping the table longest first. Reading
// slot k + 1 is valid even for the last run, because the table has a stop mark of length 0 there.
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
  // The loop in SelectRuns adds 1 again, so slot k is examined once more, with whatever run now
  // stands there.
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
    const bool walked = n <= m_.notedLines && m_.equalOld[static_cast<std::size_t>(n)] == o;
    if (walked || Equal(n, o)) {
      if (new_[n].Matched || old_[o].Matched) break;
      new_[n].Partner = static_cast<std::int16_t>(o);
      old_[o].Partner = static_cast<std::int16_t>(n);
      new_[n].Matched = 1;
      old_[o].Matched = 1;
      new_[n].SameAsRead = SameAsRead(n, o);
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
        m_.NewCounter = LinkedNextNew(config_, w_, m_, old_[m_.OldCounter].Partner);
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
  cut(new_, w_.newInput, lastNew, lastOld + 1);
  cut(old_, w_.oldInput, lastOld, lastNew + 1);
}

void WindowMatcher::ShowStatus() {
  if (m_.PassCounter % kStatusEvery == 0) {
    host_.ToggleBusy();
    char text[160];
    std::snprintf(text, sizeof text,
                  "Compare Lines Pass Count (%d) Compare Cycles (%d) New Counter, (%d) Old Counter",
                  m_.PassCounter, w_.newInput.WinStart + m_.NewCounter,
                  w_.oldInput.WinStart + m_.OldCounter);
    host_.host().ShowStatus(text);
    host_.host().LetEventsRun();
  }
  ++m_.PassCounter;
}

// A hash of the compare text eight bytes at a time; the line key alone is a sum that every
// reordering of the same two-byte pieces shares.
std::uint64_t TextHash(const LineEntry& line) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(line.Key) << 32) ^
                    static_cast<std::uint16_t>(line.CmpLen);
  if (line.CmpLen <= 0 || line.Text == nullptr) return h;
  const char* p = line.Text;
  std::size_t left = static_cast<std::size_t>(line.CmpLen);
  auto mix = [&h](std::uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  };
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    mix(w);
  }
  if (left > 0) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, left);
    mix(w ^ (static_cast<std::uint64_t>(left) << 59));
  }
  return h;
}

}  // namespace

void NumberTextClasses(const PairWindow& window, MatchState& m) {
  const int newCount = window.newInput.WinCount, oldCount = window.oldInput.WinCount;
  std::size_t capacity = 16;
  while (capacity < 2 * static_cast<std::size_t>(newCount + oldCount)) capacity *= 2;
  m.classSlot.assign(capacity, 0);
  m.classSlotHash.resize(capacity);
  m.newClass.resize(static_cast<std::size_t>(newCount) + 1);
  m.oldClass.resize(static_cast<std::size_t>(oldCount) + 1);
  // A line that LinesEqual finds equal to nothing, itself included, gets a number of its own
  // above the slot numbers.
  std::int32_t loner = static_cast<std::int32_t>(capacity);
  // Members are named +k for new line k and -k for old line k.
  const LineTable& newTable = window.newTable;
  const LineTable& oldTable = window.oldTable;
  auto line = [&newTable, &oldTable](std::int32_t member) -> const LineEntry& {
    return member > 0 ? newTable[member] : oldTable[-member];
  };
  auto number = [&](std::int32_t member) -> std::int32_t {
    const LineEntry& entry = line(member);
    if (entry.CmpLen > 0 && entry.Text == nullptr) return loner++;
    const std::uint64_t h = TextHash(entry);
    for (std::size_t slot = h & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
      const std::int32_t other = m.classSlot[slot];
      if (other == 0) {
        m.classSlot[slot] = member;
        m.classSlotHash[slot] = h;
        return static_cast<std::int32_t>(slot);
      }
      if (m.classSlotHash[slot] != h) continue;
      const LineEntry& rep = line(other);
      if (rep.Key == entry.Key && rep.CmpLen == entry.CmpLen &&
          (entry.CmpLen <= 0 ||
           std::memcmp(rep.Text, entry.Text, static_cast<std::size_t>(entry.CmpLen)) == 0))
        return static_cast<std::int32_t>(slot);
    }
  };
  for (int k = 1; k <= newCount; ++k) m.newClass[k] = number(k);
  for (int k = 1; k <= oldCount; ++k) m.oldClass[k] = number(-k);
  m.classesNumbered = true;
}

void BuildSkipLinks(const RunConfig& config, const PairWindow& window, MatchState& m) {
  m.skipLinksReady = false;
  if (!SkipsDpLines(config)) return;
  auto link = [](const LineTable& table, int count, std::vector<std::int32_t>& next,
                 std::vector<std::int32_t>& prev) {
    next.resize(static_cast<std::size_t>(count) + 2);
    prev.resize(static_cast<std::size_t>(count) + 2);
    int live = 0;  // the rest of the window holds no line that is not a Dp line
    for (int k = count + 1; k >= 1; --k) {
      if (!table[k].DpLine) live = k;
      next[k] = live;
    }
    live = 1;
    for (int k = 1; k <= count + 1; ++k) {
      if (!table[k].DpLine) live = k;
      prev[k] = live;
    }
  };
  link(window.newTable, window.newInput.WinCount, m.newNextLive, m.newPrevLive);
  link(window.oldTable, window.oldInput.WinCount, m.oldNextLive, m.oldPrevLive);
  m.skipLinksReady = true;
}

void MatchWindow(const RunConfig& config, const PairControl& pair, PairWindow window,
                 MatchState& match, StageHost host) {
  WindowMatcher(config, pair, window, match, host).Match();
}

}  // namespace trelmox
