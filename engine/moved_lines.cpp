// Moved lines: after the ordered matching of a window, pairs runs of lines that are still free on
// both sides although equal lines exist on the other side, and marks both lines Moved.
#include "engine/moved_lines.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "engine/match_internal.h"
#include "engine/matcher.h"

namespace trelmox {

namespace {

constexpr std::int32_t kTakenNew = -1, kTakenOld = -2;
// Dead notes that may pile up before the pool is compacted, beyond one for each live one: a
// small pool keeps the walks of the notes of a marked line in the cache.
constexpr std::int64_t kNoteSlack = 1 << 14;
// Member walks may step this many times per line of the two windows before the block names are
// built; the matcher's walks keep the same measure (kWalkStepsPerLine there).
constexpr int kMemberStepsPerLine = 32;
// A class of at most this many free members is measured member by member: looking its runs up
// by windows would cost as much.
constexpr int kMembersVisited = 48;
// A class of at most this many members (free or passed over) loses a taken member at once.
constexpr std::ptrdiff_t kMembersMovedDown = 512;
// The longest windows named. Runs longer than the longest named are measured one by one from
// the members whose window of that length matches: few members have one but in text that
// repeats whole blocks, where the walks are measured by block names anyway.
constexpr int kLongestWindow = 16;
// Windows stop getting longer once no name lists more old windows than this: the members of a
// longest window are then few enough to be measured one by one.
constexpr std::int32_t kFewWindows = 8;
// Looking runs up by windows is given up for the visit of every member once the windows list
// this many times as many old windows as the class has free members.
constexpr std::int64_t kWindowCostFactor = 2;
// The first windows looked up are this much longer than the furthest forward part: the
// longest runs also reach back.
constexpr int kFirstWindowOver = 4;

void SetTaken(std::vector<std::uint64_t>& bits, int line) {
  bits[static_cast<std::size_t>(line) >> 6] |= std::uint64_t{1} << (line & 63);
}

// The first line at or after line that is not free. REQUIRES: one at or after it is (the end
// sentinel always is).
int NextTaken(const std::vector<std::uint64_t>& bits, int line) {
  std::size_t word = static_cast<std::size_t>(line) >> 6;
  std::uint64_t w = bits[word] & (~std::uint64_t{0} << (line & 63));
  while (w == 0) w = bits[++word];
  return static_cast<int>(word * 64 + static_cast<std::size_t>(__builtin_ctzll(w)));
}

class MovedLineFinder {
 public:
  MovedLineFinder(const RunConfig& config, PairWindow window, MatchState& match)
      : config_(config),
        w_(window),
        m_(match),
        s_(match.moved),
        new_(window.newTable),
        old_(window.oldTable) {}

  void Find();

 private:
  int NewCount() const { return w_.newInput.WinCount; }
  int OldCount() const { return w_.oldInput.WinCount; }
  int ChainEnd() const { return NewCount() + 1; }
  int NextNew(int i) const { return LinkedNextNew(config_, w_, m_, i + 1); }
  int NextOld(int i) const { return LinkedNextOld(config_, w_, m_, i + 1); }
  int PrevNew(int i) const { return LinkedPrevNew(config_, w_, m_, i - 1); }
  int PrevOld(int i) const { return LinkedPrevOld(config_, w_, m_, i - 1); }
  bool FreeNew(int n) const { return !new_[n].Matched && !new_[n].NoPartner && !new_[n].DpLine; }
  bool FreeOld(int o) const { return !old_[o].Matched && !old_[o].Moved && !old_[o].DpLine; }
  bool Taken(int n) const { return new_[n].Matched || new_[n].NoPartner; }
  MovedScanEntry& Entry(int line) {
    return s_.entries[static_cast<std::size_t>(s_.entrySlot[static_cast<std::size_t>(line)])];
  }

  void BuildClasses();
  void LinkFreeOldLines();
  void UnlinkFreeOldLine(int o);
  void ClearTakenMembers(std::size_t text);
  void Start();
  bool StepCounters();
  void ChooseRuns();
  void MeasureScanLine(int cur, MovedScanEntry& entry);
  template <bool kDpLines>
  void MeasureMembers(int cur, MovedScanEntry& entry) const;
  Run MemberRun(int cur, int member, int& nx) const;
  Run MovedRun(int cur, int member, int length, int nx, int ox) const;
  void StartWindows();
  const MovedLineScratch::WindowLevel& Level(int q);
  void NameWindows(int q);
  void TakeNewWindowLine(int n);
  void TakeOldWindowLine(int o);
  int NewLiveCount() const { return static_cast<int>(s_.liveNew.size()) - 1; }
  int OldLiveCount() const { return static_cast<int>(s_.liveOld.size()) - 1; }
  Run LiveRun(int p, int w, int back, int forward, int& nx) const;
  const Run& CachedRun(int p, int w, int back = 0, int forward = 1);
  bool MeasureByWindows(int cur, MovedScanEntry& entry);
  int NextScanLine(int from);
  void Join(int after, int line);
  void Leave(int line);
  void Measure(int line);
  void Mend(int from);
  void MendChain();
  void Note(int line, int at);
  bool Intact(const Run& run) const;
  void NoteRuns(int line);
  void DropNotes(int line);
  void CompactNotes();
  void ResetNotePool();
  void Touch(std::int32_t& head);
  void Offer(int line);
  void ApplyMovedRuns();
  void MarkMovedRun(int k);

  const RunConfig config_;  // copied: the line steps read it at every step
  const PairWindow w_;
  MatchState& m_;
  MovedLineScratch& s_;
  LineTable& new_;
  LineTable& old_;
  int leaves_ = 1;
  // A Dp code whose rules took no line of either window leaves the steps plain.
  bool dpLines_ = false;
  // No line of either window is stepped over, so a step is the next line and a free stretch
  // can be measured by the block names (MatchState::ladder, built once the walks pass
  // memberStepBudget_).
  bool plainSteps_ = false;
  bool ladderReady_ = false;
  mutable std::int64_t memberSteps_ = 0;
  int newFloor_ = 0, oldFloor_ = 0;  // the first position a run may reach back to
  int windowCap_ = kLongestWindow;   // the longest windows that will be named
  std::int64_t memberStepBudget_ = 0;
  std::vector<std::int32_t> newClasses_, oldClasses_;
};

// Every sweep of the rule scans a chain of lines: the first free new line, then from each scan
// line the first free line at or after the furthest end of its runs (its jump). The chain and
// each chain line's best runs are kept from sweep to sweep; the sweep's table is the best nine
// runs offered by the chain, taken from a tournament. Marking a run changes the chain only at
// the lines it takes and at the chain lines whose jump it cuts; the chain is mended from each of
// them until it meets the chain of before. The result is the rule's, sweep by sweep.
void MovedLineFinder::Find() {
  // The sweeps grow runs over class numbers, so the classes are numbered in any case.
  if (!m_.classesNumbered) NumberTextClasses(w_, m_);
  BuildClasses();
  Start();
  m_.NewCounter = NextNewLine(config_, w_, 1);
  m_.OldCounter = NextOldLine(config_, w_, 1);
  while (m_.NewCounter <= NewCount() && m_.OldCounter <= OldCount()) {
    if (!StepCounters()) return;
    ChooseRuns();
    if (m_.runs[1].Length == 0) return;
    // Slot 1 is always marked and marked lines are no longer free, so the sweeps end.
    ApplyMovedRuns();
    MendChain();
  }
}

void MovedLineFinder::BuildClasses() {
  const int oldSentinel = NextOldLine(config_, w_, OldCount() + 1);
  HashOldLines(w_, m_, oldSentinel);
  for (int j = 1; j <= NewCount(); ++j) {
    if (new_[j].DpLine || new_[j].Matched) continue;
    new_[j].NoPartner = 0;
    const int c = FindClass(w_, m_, j, oldSentinel);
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
  const std::size_t classes = m_.classSlot.size();
  s_.membersBegin.assign(classes + 1, 0);
  for (int o = 1; o <= OldCount(); ++o) {
    const auto text = static_cast<std::size_t>(m_.oldClass[o]);
    if (FreeOld(o) && text < classes) ++s_.membersBegin[text + 1];  // else equal to nothing
  }
  for (std::size_t c = 1; c <= classes; ++c) s_.membersBegin[c] += s_.membersBegin[c - 1];
  s_.membersEnd.assign(s_.membersBegin.begin(), s_.membersBegin.end() - 1);
  s_.freeMembers.resize(static_cast<std::size_t>(s_.membersBegin[classes]));
  for (int o = 1; o <= OldCount(); ++o) {
    const auto text = static_cast<std::size_t>(m_.oldClass[o]);
    if (FreeOld(o) && text < classes) s_.freeMembers[s_.membersEnd[text]++] = o;
  }
  s_.membersFree.resize(classes);
  for (std::size_t c = 0; c < classes; ++c)
    s_.membersFree[c] = s_.membersEnd[c] - s_.membersBegin[c];
}

// A small class loses the member at once, so that the visits of its members pass over none;
// in a large one taken members stay in place, passed over, until they outnumber the free ones:
// taking each out at once would move half a class of thousands for every mark.
void MovedLineFinder::UnlinkFreeOldLine(int o) {
  const auto text = static_cast<std::size_t>(m_.oldClass[o]);
  if (text >= s_.membersEnd.size()) return;
  const std::int32_t free = --s_.membersFree[text];
  const auto first = s_.freeMembers.begin() + s_.membersBegin[text];
  const auto last = s_.freeMembers.begin() + s_.membersEnd[text];
  if (last - first <= kMembersMovedDown) {
    const auto at = std::lower_bound(first, last, o);
    std::copy(at + 1, last, at);
    --s_.membersEnd[text];
    return;
  }
  if (last - first <= 2 * static_cast<std::ptrdiff_t>(free) + 16) return;
  const auto kept = std::remove_if(first, last, [this, o](std::int32_t member) {
    return member == o || s_.freeOldText[static_cast<std::size_t>(member)] == kTakenOld;
  });
  s_.membersEnd[text] = static_cast<std::int32_t>(kept - s_.freeMembers.begin());
}

void MovedLineFinder::ClearTakenMembers(std::size_t text) {
  if (text >= s_.membersEnd.size()) return;
  const auto first = s_.freeMembers.begin() + s_.membersBegin[text];
  const auto last = s_.freeMembers.begin() + s_.membersEnd[text];
  if (last - first == s_.membersFree[text]) return;
  const auto kept = std::remove_if(first, last, [this](std::int32_t member) {
    return s_.freeOldText[static_cast<std::size_t>(member)] == kTakenOld;
  });
  s_.membersEnd[text] = static_cast<std::int32_t>(kept - s_.freeMembers.begin());
}

void MovedLineFinder::Start() {
  const auto newSize = static_cast<std::size_t>(NewCount()) + 2;
  const auto oldSize = static_cast<std::size_t>(OldCount()) + 2;
  bool anyDpLine = false;
  for (int n = 1; n <= NewCount() && !anyDpLine; ++n) anyDpLine = new_[n].DpLine != 0;
  for (int o = 1; o <= OldCount() && !anyDpLine; ++o) anyDpLine = old_[o].DpLine != 0;
  dpLines_ = SkipsDpLines(config_) && anyDpLine;
  plainSteps_ = !anyDpLine;
  ladderReady_ = false;
  memberSteps_ = 0;
  memberStepBudget_ =
      kMemberStepsPerLine * static_cast<std::int64_t>(NewCount() + OldCount()) + 4096;
  LinkFreeOldLines();
  s_.freeNewText.assign(newSize, kTakenNew);
  s_.freeOldText.assign(oldSize, kTakenOld);
  s_.newTaken.assign(newSize / 64 + 1, 0);
  s_.oldTaken.assign(oldSize / 64 + 1, 0);
  for (int n = 0; n <= NewCount() + 1; ++n) {
    if (n >= 1 && n <= NewCount() && FreeNew(n))
      s_.freeNewText[n] = m_.newClass[n];
    else
      SetTaken(s_.newTaken, n);
  }
  for (int o = 0; o <= OldCount() + 1; ++o) {
    if (o >= 1 && o <= OldCount() && FreeOld(o))
      s_.freeOldText[o] = m_.oldClass[o];
    else
      SetTaken(s_.oldTaken, o);
  }
  StartWindows();
  s_.entries.clear();
  // Never more than one entry per line: reserved once, so that an entry never moves.
  s_.entries.reserve(newSize);
  s_.entrySlot.assign(newSize, -1);
  s_.freeEntries.clear();
  s_.chainNext.assign(newSize, 0);
  s_.chainPrev.assign(newSize, 0);
  s_.chainNext[0] = ChainEnd();
  s_.inChain.assign(newSize, 0);
  s_.jumpCut.assign(newSize, 0);
  s_.headRun.assign(newSize, 0);
  s_.skipTo.assign(newSize, 0);
  leaves_ = 1;
  while (leaves_ < static_cast<int>(newSize)) leaves_ *= 2;
  s_.best.assign(2 * static_cast<std::size_t>(leaves_), 0);
  s_.newNoted.assign(newSize, 0);
  s_.oldNoted.assign(oldSize, 0);
  s_.stamp.assign(newSize, 0);
  s_.lineNoteCount.assign(newSize, 0);
  // Room the pool mostly stays within: growing it step by step would copy it into fresh pages
  // each time.
  s_.notes.reserve(4 * newSize + kNoteSlack);
  ResetNotePool();
  s_.touched.clear();
  Mend(0);
}

// The sync point of the rule: old lines already paired or moved are passed; when none is left
// the sweep scans nothing, else the scan starts at the first free new line, which is where the
// chain starts.
bool MovedLineFinder::StepCounters() {
  m_.runs = RunTable{};
  while (m_.OldCounter <= OldCount() && (old_[m_.OldCounter].Matched || old_[m_.OldCounter].Moved))
    m_.OldCounter = NextOld(m_.OldCounter);
  if (m_.OldCounter > OldCount()) {
    m_.NewCounter = NextNewLine(config_, w_, NewCount() + 1);
    return false;
  }
  while (m_.NewCounter <= NewCount() && Taken(m_.NewCounter))
    m_.NewCounter = NextNew(m_.NewCounter);
  assert(s_.chainNext[0] == std::min(m_.NewCounter, ChainEnd()));
  return m_.NewCounter <= NewCount();
}

// The rule's table keeps the nine longest runs in the order they were recorded; the chain offers
// each line's runs in that line's slot order, so taking runs from the tournament, longest first
// and at equal length the earlier line first, and entering them gives the same table. A line's
// runs are offered at the lengths they had when it was measured, which bound what they are now;
// a run that a mark has cut since is measured again before it is taken. The runs the line gave
// before it stay first: they are whole, and every other run of the line only got shorter.
void MovedLineFinder::ChooseRuns() {
  std::array<int, kRunSlots> taken{};
  int count = 0;
  while (count < kRunSlots && s_.best[1] != 0) {
    const int line = static_cast<int>(0xFFFFFFFFu - static_cast<std::uint32_t>(s_.best[1]));
    const int given = s_.headRun[line];
    if (!Intact(Entry(line).runs[given])) {
      [[maybe_unused]] const int jump = Entry(line).furthestNext;
      Measure(line);
      assert(Entry(line).furthestNext == jump);
      s_.headRun[line] = static_cast<std::int8_t>(given);
      Offer(line);
      continue;
    }
    EnterRun(m_.runs, Entry(line).runs[given]);
    if (given == 0) taken[count] = line;
    ++count;
    ++s_.headRun[line];
    Offer(line);
  }
  for (int k = 0; k < count; ++k) {
    if (taken[k] == 0) continue;
    s_.headRun[taken[k]] = 0;
    Offer(taken[k]);
  }
}

// Every free member of the scan line's class, from the lowest on: members below OldCounter are
// never free, so where the candidate stands does not change what is measured, and members that
// are not free start no run. Most members pair only with the scan line itself; one look at the
// lines beside a member tells, and only the others are walked.
void MovedLineFinder::MeasureScanLine(int cur, MovedScanEntry& entry) {
  if (MeasureByWindows(cur, entry)) return;
  // The stretches of free members are read off the class's members side by side.
  ClearTakenMembers(static_cast<std::size_t>(m_.newClass[cur]));
  if (dpLines_)
    MeasureMembers<true>(cur, entry);
  else
    MeasureMembers<false>(cur, entry);
}

template <bool kDpLines>
void MovedLineFinder::MeasureMembers(int cur, MovedScanEntry& entry) const {
  RunTable table;
  const int after = NextNew(cur);
  int furthestNext = after;
  Run furthestRun{};
  bool anyFurthest = false;
  const std::int32_t* freeOld = s_.freeOldText.data();
  // A member whose neighbours differ from these starts a run of the scan line alone.
  const std::int32_t nextText = s_.freeNewText[after];
  const int before = cur > 1 ? PrevNew(cur) : 0;
  const std::int32_t prevText = before > 1 ? s_.freeNewText[before] : kTakenNew;
  // With no line stepped over, a member inside a stretch of free old lines of the scan line's
  // text [stretchStart, stretchEnd) pairs with the scan line's own stretch on the new side
  // (`forward` lines from cur on, `backward` before it above line 1) for as long as the
  // shorter of the two lasts each way, and stops there: the longer side's next line has the
  // text, the shorter side's has not. Only where both end together may the walk go on, so only
  // those members (at most one each way per stretch) are walked.
  const bool byStretches = !kDpLines && plainSteps_;
  int forward = 0, backward = 0;
  if (byStretches) {
    const std::int32_t own = s_.freeNewText[cur];
    while (s_.freeNewText[cur + forward] == own) ++forward;
    while (cur - backward - 1 > 1 && s_.freeNewText[cur - backward - 1] == own) ++backward;
  }
  int stretchStart = 0, stretchEnd = 0;
  const auto text = static_cast<std::size_t>(m_.newClass[cur]);
  if (text < s_.membersEnd.size()) {
    const std::int32_t* member = s_.freeMembers.data() + s_.membersBegin[text];
    const std::int32_t* const last = s_.freeMembers.data() + s_.membersEnd[text];
    for (; member != last; ++member) {
      const int o = *member;
      if (byStretches && o >= stretchEnd) {
        const std::int32_t* end = member;
        while (end + 1 != last && end[1] == end[0] + 1) ++end;
        stretchStart = o;
        stretchEnd = *end + 1;
      }
      const int nextOld = kDpLines ? NextOld(o) : o + 1;
      const int prevOld = kDpLines ? PrevOld(o) : o - 1;
      if (freeOld[nextOld] != nextText && freeOld[prevOld] != prevText) {
        // A table that is full takes no more runs of one pair.
        if (table.RunCount < kRunSlots) EnterRun(table, Run{1, cur, o, cur, o});
        continue;
      }
      if (byStretches) {
        const int ahead = stretchEnd - o;
        const int behind = std::max(0, o - std::max(stretchStart, 2));
        if (ahead != forward && behind != backward) {
          const int length = std::min(forward, ahead), back = std::min(backward, behind);
          const Run run{length + back, cur - back, o - back, cur + length - 1, o + length - 1};
          EnterRun(table, run);
          if (cur + length > furthestNext) {
            furthestNext = cur + length;
            furthestRun = run;
            anyFurthest = true;
          }
          // The members after it up to the next one whose stretch ends together with the scan
          // line's reach no further, and none is longer than the two stretches allow: when the
          // table takes no run that long, they are passed over together.
          if (std::min(forward + backward, stretchEnd - stretchStart) <= table[kRunSlots].Length) {
            int resume = stretchEnd;
            for (const int tie : {stretchEnd - forward, std::max(stretchStart, 2) + backward})
              if (tie > o && tie < resume) resume = tie;
            member += resume - o - 1;
          }
          continue;
        }
      }
      int nx = 0;
      const Run run = MemberRun(cur, o, nx);
      EnterRun(table, run);
      if (nx > furthestNext) {
        furthestNext = nx;
        furthestRun = run;
        anyFurthest = true;
      }
    }
  }
  entry.furthestNext = furthestNext;
  entry.count = static_cast<std::int8_t>(table.RunCount);
  for (int k = 0; k < table.RunCount; ++k) entry.runs[k] = table[k + 1];
  entry.furthest = -1;
  if (anyFurthest) {
    entry.furthest = static_cast<std::int8_t>(entry.count);
    entry.runs[entry.count] = furthestRun;
  }
}

// The run of scan line cur with the free member, as the rule measures it; nx is left where its
// forward part stopped.
Run MovedLineFinder::MemberRun(int cur, int member, int& nx) const {
  int length = 1;
  nx = NextNew(cur);
  int ox = NextOld(member);
  if (ladderReady_) {
    // Taken lines equal nothing: the walk would end at the first one on either side.
    const int free = std::min(NextTaken(s_.newTaken, nx) - nx, NextTaken(s_.oldTaken, ox) - ox);
    const int steps = free > 0 ? m_.ladder.EqualSteps(nx - 1, ox - 1, free) : 0;
    length += steps;
    nx += steps;
    ox += steps;
  } else {
    while (s_.freeNewText[nx] == s_.freeOldText[ox]) {
      ++length;
      nx = NextNew(nx);
      ox = NextOld(ox);
    }
    memberSteps_ += length;
  }
  return MovedRun(cur, member, length, nx, ox);
}

Run MovedLineFinder::MovedRun(int cur, int member, int length, int nx, int ox) const {
  int back = 0;
  int startNew = cur, startOld = member;
  if (cur > 1 && member > 1) {
    int pn = PrevNew(cur), po = PrevOld(member);
    while (pn > 1 && po > 1 && s_.freeNewText[pn] == s_.freeOldText[po]) {
      ++back;
      startNew = pn;
      startOld = po;
      pn = PrevNew(pn);
      po = PrevOld(po);
    }
  }
  return Run{length + back, startNew, startOld, PrevNew(nx), PrevOld(ox)};
}

// The first free new line at or after `from` (a line or the window's end), passing taken lines
// by the jumps found before: a taken line is never free again.
int MovedLineFinder::NextScanLine(int from) {
  int line = from;
  while (line <= NewCount() && Taken(line))
    line = s_.skipTo[line] != 0 ? s_.skipTo[line] : NextNew(line);
  for (int k = from; k < line;) {
    const int next = s_.skipTo[k] != 0 ? s_.skipTo[k] : NextNew(k);
    s_.skipTo[k] = line;
    k = next;
  }
  return line;
}

void MovedLineFinder::Join(int after, int line) {
  const int before = s_.chainNext[after];
  s_.chainNext[after] = line;
  s_.chainPrev[line] = after;
  s_.chainNext[line] = before;
  if (before != ChainEnd()) s_.chainPrev[before] = line;
  s_.inChain[line] = 1;
  if (s_.freeEntries.empty()) {
    s_.entrySlot[static_cast<std::size_t>(line)] = static_cast<std::int32_t>(s_.entries.size());
    s_.entries.emplace_back();
  } else {
    s_.entrySlot[static_cast<std::size_t>(line)] = s_.freeEntries.back();
    s_.freeEntries.pop_back();
  }
  Measure(line);
}

void MovedLineFinder::Leave(int line) {
  DropNotes(line);
  const int before = s_.chainPrev[line], after = s_.chainNext[line];
  s_.chainNext[before] = after;
  if (after != ChainEnd()) s_.chainPrev[after] = before;
  s_.inChain[line] = 0;
  s_.jumpCut[line] = 0;
  Offer(line);
  s_.freeEntries.push_back(s_.entrySlot[static_cast<std::size_t>(line)]);
  s_.entrySlot[static_cast<std::size_t>(line)] = -1;
}

void MovedLineFinder::Measure(int line) {
  if (plainSteps_ && !ladderReady_ && memberSteps_ > memberStepBudget_) {
    newClasses_.assign(m_.newClass.begin() + 1, m_.newClass.begin() + 1 + NewCount());
    oldClasses_.assign(m_.oldClass.begin() + 1, m_.oldClass.begin() + 1 + OldCount());
    m_.ladder.Build(newClasses_, oldClasses_);
    ladderReady_ = true;
  }
  DropNotes(line);
  MeasureScanLine(line, Entry(line));
  NoteRuns(line);
  s_.jumpCut[line] = 0;
  // Dead notes are left where they are; past a bound they are cleared all at once.
  if (static_cast<std::int64_t>(s_.notes.size()) > 2 * s_.liveNotes + kNoteSlack) CompactNotes();
  s_.headRun[line] = 0;
  Offer(line);
}

// From chain line `from` (0: the chain's start) the chain runs as the rule's scan goes, until it
// reaches a chain line whose jump still stands: from there on it is the chain of before.
void MovedLineFinder::Mend(int from) {
  int at = from;
  int next = NextScanLine(at == 0 ? NextNewLine(config_, w_, 1) : Entry(at).furthestNext);
  for (;;) {
    int old = s_.chainNext[at];
    while (old < next) {
      Leave(old);
      old = s_.chainNext[at];
    }
    if (next > NewCount()) return;
    if (old == next) {
      if (!s_.jumpCut[next]) return;
      Measure(next);
    } else {
      Join(at, next);
    }
    at = next;
    next = NextScanLine(Entry(at).furthestNext);
  }
}

void MovedLineFinder::MendChain() {
  std::vector<std::int32_t>& touched = s_.touched;
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (const int line : touched) {
    if (!s_.inChain[line]) continue;
    if (Taken(line)) {
      const int before = s_.chainPrev[line];
      Leave(line);
      Mend(before);
    } else if (s_.jumpCut[line]) {
      Measure(line);
      Mend(line);
    }
  }
  touched.clear();
}

// Notes are kept on the new side at positive and on the old side at negative line numbers.
void MovedLineFinder::Note(int line, int at) {
  std::int32_t& head = at > 0 ? s_.newNoted[at] : s_.oldNoted[-at];
  s_.notes.push_back({line, s_.stamp[line], head});
  head = static_cast<std::int32_t>(s_.notes.size()) - 1;
  ++s_.lineNoteCount[line];
  ++s_.liveNotes;
}

// The jump is the end of the forward part of the furthest run; every other run only gets
// shorter, so only a mark inside that part can shorten the jump. The line itself is found
// through the chain instead.
void MovedLineFinder::NoteRuns(int line) {
  const MovedScanEntry& entry = Entry(line);
  if (entry.furthest < 0) return;
  const Run& furthest = entry.runs[entry.furthest];
  int o = furthest.OldStart;
  for (int n = furthest.NewStart; n < line; n = NextNew(n)) o = NextOld(o);
  for (; o <= furthest.OldEnd; o = NextOld(o)) Note(line, -o);
  for (int n = NextNew(line); n < entry.furthestNext; n = NextNew(n)) Note(line, n);
}

void MovedLineFinder::DropNotes(int line) {
  ++s_.stamp[line];
  s_.liveNotes -= s_.lineNoteCount[line];
  s_.lineNoteCount[line] = 0;
}

void MovedLineFinder::CompactNotes() {
  std::fill(s_.newNoted.begin(), s_.newNoted.end(), 0);
  std::fill(s_.oldNoted.begin(), s_.oldNoted.end(), 0);
  ResetNotePool();
  for (int line = s_.chainNext[0]; line != ChainEnd(); line = s_.chainNext[line]) {
    s_.lineNoteCount[line] = 0;
    NoteRuns(line);
  }
}

void MovedLineFinder::ResetNotePool() {
  // Note 0 stands for "none".
  s_.notes.assign(1, MovedLineScratch::LineNote{});
  s_.liveNotes = 0;
}

// A marked line is never in a run again, so its notes are used up.
void MovedLineFinder::Touch(std::int32_t& head) {
  for (int node = head; node != 0; node = s_.notes[node].next) {
    const int line = s_.notes[node].line;
    if (s_.notes[node].stamp != s_.stamp[line] || s_.jumpCut[line]) continue;
    s_.jumpCut[line] = 1;
    s_.touched.push_back(line);
  }
  head = 0;
}

// A run that no mark has cut since it was measured is what measuring would give again: marks
// only take lines away, so its ends still end it.
bool MovedLineFinder::Intact(const Run& run) const {
  for (int n = run.NewStart, o = run.OldStart; n <= run.NewEnd; n = NextNew(n), o = NextOld(o))
    if (s_.freeNewText[n] == kTakenNew || s_.freeOldText[o] == kTakenOld) return false;
  return true;
}

// The run a chain line offers next wins over another's when it is longer, or as long and from
// an earlier line (a line's own runs come in its slot order).
void MovedLineFinder::Offer(int line) {
  const int head = s_.headRun[line];
  const MovedScanEntry* const entry = s_.inChain[line] ? &Entry(line) : nullptr;
  const bool offers = entry != nullptr && head < entry->count;
  auto node = static_cast<std::size_t>(leaves_ + line);
  s_.best[node] = offers ? static_cast<std::uint64_t>(entry->runs[head].Length) << 32 |
                               (0xFFFFFFFFu - static_cast<std::uint32_t>(line))
                         : 0;
  // Above a node that keeps its winner nothing changes.
  for (node /= 2; node >= 1; node /= 2) {
    const std::uint64_t winner = std::max(s_.best[2 * node], s_.best[2 * node + 1]);
    if (s_.best[node] == winner) break;
    s_.best[node] = winner;
  }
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
          !old_[o].Moved && !a.NoPartner && !a.DpLine && !a.Matched && SameText(w_, m_, n, o);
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
    if (FreeOld(o)) UnlinkFreeOldLine(o);
    TakeNewWindowLine(n);
    TakeOldWindowLine(o);
    s_.freeNewText[n] = kTakenNew;
    s_.freeOldText[o] = kTakenOld;
    SetTaken(s_.newTaken, n);
    SetTaken(s_.oldTaken, o);
    new_[n].Moved = 1;
    old_[o].Moved = 1;
    new_[n].NoPartner = 1;
    Touch(s_.newNoted[n]);
    Touch(s_.oldNoted[o]);
    if (s_.inChain[n]) s_.touched.push_back(n);
    n = NextNew(n);
    o = NextOld(o);
  }
}

void MovedLineFinder::StartWindows() {
  auto live = [](const LineTable& table, int count, std::vector<std::int32_t>& lines,
                 std::vector<std::int32_t>& pos, std::vector<std::int32_t>& classes,
                 const std::vector<std::int32_t>& lineClass, std::vector<std::int32_t>& free,
                 const std::vector<std::int32_t>& freeText, std::int32_t takenText) {
    lines.clear();
    classes.clear();
    free.assign(1, takenText);
    pos.assign(static_cast<std::size_t>(count) + 2, -1);
    for (int k = 1; k <= count; ++k) {
      if (table[k].DpLine) continue;
      pos[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(lines.size());
      lines.push_back(k);
      classes.push_back(lineClass[static_cast<std::size_t>(k)]);
      free.push_back(freeText[static_cast<std::size_t>(k)]);
    }
    // A step from the last line lands on the end sentinel.
    lines.push_back(count + 1);
    free.push_back(takenText);
  };
  live(new_, NewCount(), s_.liveNew, s_.newLivePos, s_.liveNewClass, m_.newClass, s_.liveNewFree,
       s_.freeNewText, kTakenNew);
  live(old_, OldCount(), s_.liveOld, s_.oldLivePos, s_.liveOldClass, m_.oldClass, s_.liveOldFree,
       s_.freeOldText, kTakenOld);
  newFloor_ = s_.liveNew[0] == 1 ? 1 : 0;
  oldFloor_ = s_.liveOld[0] == 1 ? 1 : 0;
  auto taken = [](const std::vector<std::int32_t>& free, std::int32_t takenText,
                  std::vector<std::uint64_t>& bits) {
    bits.assign(free.size() / 64 + 2, 0);
    for (std::size_t bit = 0; bit < bits.size() * 64; ++bit)
      if (bit >= free.size() || free[bit] == takenText)
        bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  };
  taken(s_.liveNewFree, kTakenNew, s_.newTakenLive);
  taken(s_.liveOldFree, kTakenOld, s_.oldTakenLive);
  s_.builtLevels = 1;
  windowCap_ = kLongestWindow;
  if (s_.levels.size() < 2) s_.levels.resize(2);
  // Stamps from an earlier window must not pass for this one's.
  s_.memberNotes.assign(static_cast<std::size_t>(OldCount()) + 2, {});
  s_.runStampNow = s_.seenStampNow = 0;
}

// Windows are named only as long as a scan line asks for them.
const MovedLineScratch::WindowLevel& MovedLineFinder::Level(int q) {
  while (s_.builtLevels < q) NameWindows(s_.builtLevels + 1);
  return s_.levels[static_cast<std::size_t>(q)];
}

void MovedLineFinder::NameWindows(int q) {
  if (s_.levels.size() <= static_cast<std::size_t>(q))
    s_.levels.resize(static_cast<std::size_t>(q) + 1);
  MovedLineScratch::WindowLevel& level = s_.levels[static_cast<std::size_t>(q)];
  const auto shorter = [&](bool newSide, int k) -> std::int32_t {
    const auto at = static_cast<std::size_t>(k);
    if (q == 2) return newSide ? s_.liveNewClass[at] : s_.liveOldClass[at];
    const MovedLineScratch::WindowLevel& below = s_.levels[static_cast<std::size_t>(q - 1)];
    return newSide ? below.newName[at] : below.oldName[at];
  };
  const int newCount = NewLiveCount();
  const int oldCount = OldLiveCount();
  std::size_t capacity = 16;
  while (capacity < 2 * static_cast<std::size_t>(oldCount)) capacity *= 2;
  const std::size_t mask = capacity - 1;
  const int shift = 64 - __builtin_ctzll(capacity);
  s_.internKeys.assign(capacity, 0);
  s_.internNames.resize(capacity);
  // Names and classes fit in 31 bits, so a key is never 0, the empty slot.
  const auto key = [](std::int32_t front, std::int32_t last) {
    return (static_cast<std::uint64_t>(front) << 32 | static_cast<std::uint32_t>(last)) + 1;
  };
  const auto slotOf = [&](std::uint64_t k) {
    std::size_t slot = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ULL) >> shift);
    while (s_.internKeys[slot] != 0 && s_.internKeys[slot] != k) slot = (slot + 1) & mask;
    return slot;
  };
  std::int32_t names = 0;
  level.oldName.assign(static_cast<std::size_t>(oldCount), -1);
  for (int k = 0; k + q <= oldCount; ++k) {
    const std::uint64_t k64 =
        key(shorter(false, k), s_.liveOldClass[static_cast<std::size_t>(k + q - 1)]);
    const std::size_t slot = slotOf(k64);
    if (s_.internKeys[slot] == 0) {
      s_.internKeys[slot] = k64;
      s_.internNames[slot] = names++;
    }
    level.oldName[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(s_.internNames[slot]);
  }
  level.newName.assign(static_cast<std::size_t>(newCount), -1);
  for (int k = 0; k + q <= newCount; ++k) {
    const std::int32_t front = shorter(true, k);
    if (front < 0) continue;
    const std::size_t slot =
        slotOf(key(front, s_.liveNewClass[static_cast<std::size_t>(k + q - 1)]));
    if (s_.internKeys[slot] != 0)
      level.newName[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(s_.internNames[slot]);
  }
  level.head.assign(static_cast<std::size_t>(names), -1);
  level.size.assign(static_cast<std::size_t>(names), 0);
  level.next.assign(static_cast<std::size_t>(oldCount), -1);
  level.prev.assign(static_cast<std::size_t>(oldCount), MovedLineScratch::kUnlisted);
  // From the last window back, so that each name's list comes out in increasing order.
  int taken = oldCount;  // the first position at or after k whose line is not free
  for (int k = oldCount - 1; k >= 0; --k) {
    if (s_.liveOldFree[static_cast<std::size_t>(k) + 1] == kTakenOld) taken = k;
    if (k + q > oldCount || taken < k + q) continue;
    const std::int32_t name = level.oldName[static_cast<std::size_t>(k)];
    std::int16_t& head = level.head[static_cast<std::size_t>(name)];
    level.next[static_cast<std::size_t>(k)] = head;
    level.prev[static_cast<std::size_t>(k)] = -1;
    if (head >= 0) level.prev[static_cast<std::size_t>(head)] = static_cast<std::int16_t>(k);
    head = static_cast<std::int16_t>(k);
    ++level.size[static_cast<std::size_t>(name)];
  }
  s_.builtLevels = q;
  if (level.size.empty() || *std::max_element(level.size.begin(), level.size.end()) <= kFewWindows)
    windowCap_ = q;
}

void MovedLineFinder::TakeNewWindowLine(int n) {
  const int k = s_.newLivePos[static_cast<std::size_t>(n)];
  SetTaken(s_.newTakenLive, k + 1);
  s_.liveNewFree[static_cast<std::size_t>(k) + 1] = kTakenNew;
}

// A marked old line takes every listed window that holds it out of its list.
void MovedLineFinder::TakeOldWindowLine(int o) {
  const int k = s_.oldLivePos[static_cast<std::size_t>(o)];
  SetTaken(s_.oldTakenLive, k + 1);
  s_.liveOldFree[static_cast<std::size_t>(k) + 1] = kTakenOld;
  const int oldCount = OldLiveCount();
  for (int q = 2; q <= s_.builtLevels; ++q) {
    MovedLineScratch::WindowLevel& level = s_.levels[static_cast<std::size_t>(q)];
    for (int w = std::max(0, k - q + 1); w <= k && w + q <= oldCount; ++w) {
      const auto at = static_cast<std::size_t>(w);
      const std::int16_t before = level.prev[at];
      if (before == MovedLineScratch::kUnlisted) continue;
      const std::int16_t after = level.next[at];
      if (before >= 0)
        level.next[static_cast<std::size_t>(before)] = after;
      else
        level.head[static_cast<std::size_t>(level.oldName[at])] = after;
      if (after >= 0) level.prev[static_cast<std::size_t>(after)] = before;
      level.prev[at] = MovedLineScratch::kUnlisted;
      --level.size[static_cast<std::size_t>(level.oldName[at])];
    }
  }
}

// MemberRun for the scan line at new position p and the member at old position w, stepping
// over positions instead of lines, from a back and forward part known to be in the run.
Run MovedLineFinder::LiveRun(int p, int w, int back, int forward, int& nx) const {
  const std::int32_t* const newFree = s_.liveNewFree.data() + 1;
  const std::int32_t* const oldFree = s_.liveOldFree.data() + 1;
  if (ladderReady_) {
    // Taken lines equal nothing: the walk would end at the first one on either side.
    const int a = p + forward, b = w + forward;
    const int free = std::min(NextTaken(s_.newTakenLive, a + 1) - 1 - a,
                              NextTaken(s_.oldTakenLive, b + 1) - 1 - b);
    forward += free > 0 ? m_.ladder.EqualSteps(a, b, free) : 0;
  } else {
    while (newFree[p + forward] == oldFree[w + forward]) ++forward;
    memberSteps_ += forward;
  }
  // Lines above line 1 only: the first position is line 1 unless that is a Dp line.
  while (p - back > newFloor_ && w - back > oldFloor_ &&
         newFree[p - back - 1] == oldFree[w - back - 1])
    ++back;
  const auto line = [](const std::vector<std::int32_t>& lines, int at) {
    return lines[static_cast<std::size_t>(at)];
  };
  nx = line(s_.liveNew, p + forward);
  return Run{forward + back, line(s_.liveNew, p - back), line(s_.liveOld, w - back),
             line(s_.liveNew, p + forward - 1), line(s_.liveOld, w + forward - 1)};
}

const Run& MovedLineFinder::CachedRun(int p, int w, int back, int forward) {
  const auto at = static_cast<std::size_t>(w);
  if (s_.memberNotes[at].runStamp != s_.runStampNow) {
    s_.memberNotes[at].runStamp = s_.runStampNow;
    int nx = 0;
    s_.memberNotes[at].run = LiveRun(p, w, back, forward, nx);
    s_.memberNotes[at].next = nx;
  }
  return s_.memberNotes[at].run;
}

// The scan line's table is the nine longest of its runs, the earlier member first at equal
// length; every run of at least q pairs is found from the windows of q lines around the scan
// line, so once nine of them are found the shorter runs cannot enter, and with fewer than nine
// runs of two pairs or more the rest of the table are the first members whose run is one pair.
// The jump comes from the furthest forward part: the longest new window from the scan line on
// that a free old window shares, whose first such window is the first member that reaches it.
bool MovedLineFinder::MeasureByWindows(int cur, MovedScanEntry& entry) {
  const auto text = static_cast<std::size_t>(m_.newClass[cur]);
  if (text >= s_.membersEnd.size()) return false;
  const std::int32_t* const firstMember = s_.freeMembers.data() + s_.membersBegin[text];
  const std::int32_t* const lastMember = s_.freeMembers.data() + s_.membersEnd[text];
  const std::int64_t members = s_.membersFree[text];
  if (members <= kMembersVisited) return false;
  const int p = s_.newLivePos[static_cast<std::size_t>(cur)];
  // The free stretch of new positions around the scan line, [lo, hi), as far as the longest
  // windows reach.
  int lo = p, hi = p + 1;
  const std::int32_t* const newFree = s_.liveNewFree.data() + 1;
  while (lo > 0 && lo > p - windowCap_ && newFree[lo - 1] != kTakenNew) --lo;
  while (hi < p + windowCap_ && newFree[hi] != kTakenNew) ++hi;
  if (++s_.runStampNow == 0) {
    for (MovedLineScratch::MemberNote& note : s_.memberNotes) note.runStamp = 0;
    s_.runStampNow = 1;
  }
  int reach = 1;
  while (reach < windowCap_ && p + reach + 1 <= hi) {
    const MovedLineScratch::WindowLevel& level = Level(reach + 1);
    const std::int32_t name = level.newName[static_cast<std::size_t>(p)];
    if (name < 0 || level.size[static_cast<std::size_t>(name)] == 0) break;
    ++reach;
  }
  int furthestMember = -1;  // old position
  if (reach >= 2) {
    const MovedLineScratch::WindowLevel& level = s_.levels[static_cast<std::size_t>(reach)];
    std::int32_t w =
        level.head[static_cast<std::size_t>(level.newName[static_cast<std::size_t>(p)])];
    if (reach < windowCap_) {
      furthestMember = w;
      CachedRun(p, w, 0, reach);
    } else {
      // Members that share the longest window may reach further still: each is measured.
      int furthestNext = 0;
      for (; w >= 0; w = level.next[static_cast<std::size_t>(w)]) {
        const int member = w;
        CachedRun(p, w, 0, reach);
        if (s_.memberNotes[static_cast<std::size_t>(member)].next > furthestNext) {
          furthestNext = s_.memberNotes[static_cast<std::size_t>(member)].next;
          furthestMember = member;
        }
      }
    }
  }
  std::vector<std::int32_t>& chosen = s_.chosen;
  chosen.clear();
  if (++s_.seenStampNow == 0) {
    for (MovedLineScratch::MemberNote& note : s_.memberNotes) note.seenStamp = 0;
    s_.seenStampNow = 1;
  }
  // Visiting every member would cost this many list steps.
  std::int64_t budget = kWindowCostFactor * members;
  const int first = std::min(reach + kFirstWindowOver, windowCap_);
  for (int q = first;; --q) {
    const MovedLineScratch::WindowLevel& level = Level(q);
    // Each window's old windows, from the lowest member on: (old window, member - window).
    std::array<std::pair<std::int32_t, std::int32_t>, kLongestWindow> lists{};
    int listCount = 0;
    // A window that holds line 1 before the scan line is never reached back to; every run
    // through the scan line holds one that is not.
    for (int start = std::max({lo, p - q + 1, std::min(p, newFloor_)});
         start <= p && start + q <= hi; ++start) {
      const std::int32_t name = level.newName[static_cast<std::size_t>(start)];
      if (name < 0) continue;
      budget -= level.size[static_cast<std::size_t>(name)];
      if (budget < 0) return false;
      std::int32_t w = level.head[static_cast<std::size_t>(name)];
      if (start < p)
        while (w >= 0 && w < oldFloor_) w = level.next[static_cast<std::size_t>(w)];
      if (w >= 0) lists[static_cast<std::size_t>(listCount++)] = {w, p - start};
    }
    // The longest window's members may reach further, so all are measured; below it every
    // run longer than q was met at a longer window, so a member met first here has the window
    // as its run, and the table wants only the lowest of those.
    while (listCount > 0 && (q == first || static_cast<int>(chosen.size()) < kRunSlots)) {
      int lowest = 0;
      for (int k = 1; k < listCount; ++k)
        if (lists[static_cast<std::size_t>(k)].first + lists[static_cast<std::size_t>(k)].second <
            lists[static_cast<std::size_t>(lowest)].first +
                lists[static_cast<std::size_t>(lowest)].second)
          lowest = k;
      auto& [w, shift] = lists[static_cast<std::size_t>(lowest)];
      const int window = w, at = w + shift;
      w = level.next[static_cast<std::size_t>(w)];
      if (w < 0)
        lists[static_cast<std::size_t>(lowest)] = lists[static_cast<std::size_t>(--listCount)];
      const auto member = static_cast<std::size_t>(at);
      if (s_.memberNotes[member].seenStamp == s_.seenStampNow) continue;
      s_.memberNotes[member].seenStamp = s_.seenStampNow;
      chosen.push_back(static_cast<std::int32_t>(member));
      if (s_.memberNotes[member].runStamp == s_.runStampNow) continue;
      const int start = p - (at - window);
      if (q == first) {
        CachedRun(p, at, p - start, start + q - p);
        continue;
      }
      s_.memberNotes[member].runStamp = s_.runStampNow;
      s_.memberNotes[member].run = Run{q, s_.liveNew[static_cast<std::size_t>(start)],
                                       s_.liveOld[static_cast<std::size_t>(window)],
                                       s_.liveNew[static_cast<std::size_t>(start + q - 1)],
                                       s_.liveOld[static_cast<std::size_t>(window + q - 1)]};
    }
    if (static_cast<int>(chosen.size()) >= kRunSlots || q == 2) break;
  }
  // Fewer than nine runs of two pairs or more: the first members of one pair fill the table.
  for (const std::int32_t* member = firstMember;
       member != lastMember && static_cast<int>(chosen.size()) < kRunSlots; ++member) {
    const std::int32_t at = s_.oldLivePos[static_cast<std::size_t>(*member)];
    if (s_.memberNotes[static_cast<std::size_t>(at)].seenStamp != s_.seenStampNow &&
        s_.freeOldText[static_cast<std::size_t>(*member)] != kTakenOld)
      chosen.push_back(at);
  }
  std::sort(chosen.begin(), chosen.end());
  RunTable table;
  for (const std::int32_t position : chosen) {
    const auto at = static_cast<std::size_t>(position);
    const std::int32_t member = s_.liveOld[at];
    EnterRun(table, s_.memberNotes[at].seenStamp == s_.seenStampNow
                        ? s_.memberNotes[at].run
                        : Run{1, cur, member, cur, member});
  }
  entry.count = static_cast<std::int8_t>(table.RunCount);
  for (int k = 0; k < table.RunCount; ++k) entry.runs[k] = table[k + 1];
  entry.furthest = -1;
  entry.furthestNext = NextNew(cur);
  if (furthestMember >= 0) {
    entry.furthestNext = s_.memberNotes[static_cast<std::size_t>(furthestMember)].next;
    entry.furthest = static_cast<std::int8_t>(entry.count);
    entry.runs[entry.count] = s_.memberNotes[static_cast<std::size_t>(furthestMember)].run;
  }
  return true;
}

}  // namespace

void FindMovedLines(const RunConfig& config, PairWindow window, MatchState& match) {
  MovedLineFinder(config, window, match).Find();
}

}  // namespace trelmox
