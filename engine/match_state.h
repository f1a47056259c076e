// Scratch state of the line matcher and the moved-line pass: the sync point, the bucket heads of
// the old window and the table of the best runs of a cycle. Lives in the run context; only
// PassCounter carries from one window to the next.
#ifndef TRELMOX_ENGINE_MATCH_STATE_H_
#define TRELMOX_ENGINE_MATCH_STATE_H_

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/reader_state.h"
#include "engine/run_ladder.h"

namespace trelmox {

// Buckets are chosen by the low 13 bits of a line's 16-bit key.
inline constexpr int kBucketCount = 8192;
inline constexpr std::uint16_t kBucketMask = 0x1FFF;
// A cycle keeps its nine best runs; slot 9 holds the entry threshold, slot 10 is a stop mark.
inline constexpr int kRunSlots = 9;

struct Run {
  std::int32_t Length;  // equal pairs only; a bridged gap adds nothing
  std::int32_t NewStart, OldStart;
  std::int32_t NewEnd, OldEnd;
};

struct RunTable {
  std::array<Run, kRunSlots + 2> entries{};  // slots 1..10 are used; 0 is never touched
  std::int32_t RunCount = 0;

  Run& operator[](int k) { return entries[k]; }
  const Run& operator[](int k) const { return entries[k]; }
};

// What one scan line of the moved-line pass gave when it was last measured: its best runs, in
// the order its own table kept them, and how far it lets the scan jump. Marks only take lines
// away, so the lengths bound what the runs are now, and the jump stands as long as no mark falls
// inside the forward part of the run that reaches furthest.
struct MovedScanEntry {
  std::int8_t count = 0;      // runs[0..count) are the line's table, in slot order
  std::int8_t furthest = -1;  // runs[furthest] reaches furthest; -1 when none
  std::int32_t furthestNext = 0;
  std::array<Run, kRunSlots + 1> runs{};
};

// The moved-line pass keeps the lines its sweeps scan as one chain and mends only the part of it
// that a sweep's marks changed, so that a sweep costs what it marks rather than the whole window.
struct MovedLineScratch {
  // The chain lines' entries, each at its line's entrySlot (-1 off the chain); a line leaving
  // the chain gives its room to the next one that joins, so that the room grows with the
  // chain and not with the window.
  std::vector<MovedScanEntry> entries;
  std::vector<std::int32_t> entrySlot, freeEntries;
  std::vector<std::int32_t> chainNext, chainPrev;  // 0 heads the chain, new WinCount + 1 ends it
  std::vector<std::uint8_t> inChain;
  // A mark cut the run that reaches furthest of this chain line: its jump may be shorter, so
  // the chain is mended there.
  std::vector<std::uint8_t> jumpCut;
  std::vector<std::int8_t> headRun;  // the line's run offered to the sweep's table next
  // Tournament over the chain's lines: each leaf holds the length of the run its line offers
  // next and the line, packed so that the larger key wins (longer, then the earlier line).
  std::vector<std::uint64_t> best;
  std::vector<std::int32_t> skipTo;  // a taken new line's known next scan position
  // Each chain line is noted at the lines of the forward part of its furthest run, so that
  // marking a line finds the chain lines whose jump it may shorten. A note counts only while it
  // carries its line's stamp; a measure or a line leaving the chain renews the stamp, and the
  // pool is compacted once dead notes outnumber the live ones.
  std::vector<std::int32_t> newNoted, oldNoted;  // first note at each new and old line, 0 none
  struct LineNote {
    std::int32_t line;
    std::uint32_t stamp;
    std::int32_t next;
  };
  std::vector<LineNote> notes;
  std::vector<std::uint32_t> stamp;
  std::vector<std::int32_t> lineNoteCount;
  std::int64_t liveNotes = 0;
  std::vector<std::int32_t> touched;  // chain lines a sweep's marks took or cut the jump of
  // The free old lines of each text class, in increasing order and side by side, so that
  // measuring a scan line runs through only the members that can still start a run; members
  // taken since are passed over until they are cleared out.
  std::vector<std::int32_t> freeMembers, membersBegin, membersEnd;
  std::vector<std::int32_t> membersFree;  // per class, its members that are still free
  // The class number of each free line, -1 (new) or -2 (old) for a line that is not free and
  // for the end sentinels: a run grows while the two numbers agree.
  std::vector<std::int32_t> freeNewText, freeOldText;
  // The lines that are not free, one bit each (the end sentinels too): how far a free stretch
  // reaches, for member walks measured by block names.
  std::vector<std::uint64_t> newTaken, oldTaken;

  // Windows of q lines in a row (Dp lines passed over), for a class whose free members are too
  // many to visit from every scan line: every run of at least q pairs through a scan line holds
  // a free window of q lines around it on both sides, so the longest runs are found from the
  // old windows named like the new ones around the scan line. Positions count the lines that
  // are not Dp lines, from 0.
  struct WindowLevel {
    // Per position, the name of the q classes from there: equal exactly when the classes are;
    // -1 when the window runs past the end or (new side) no old window holds those classes.
    // 16 bits each, as line numbers are: a window holds fewer than 2^15 lines and names.
    std::vector<std::int16_t> newName, oldName;
    std::vector<std::int16_t> head, size;  // per name: the first old window listed, how many
    // Per old position: the old windows of one name whose lines are all free, in increasing
    // order; prev is kUnlisted for a window that is not listed.
    std::vector<std::int16_t> next, prev;
  };
  static constexpr std::int16_t kUnlisted = -2;
  std::vector<WindowLevel> levels;  // levels[q] for q = 2 .. builtLevels
  int builtLevels = 1;
  // The line at each position, then the line a step from the last one lands on.
  std::vector<std::int32_t> liveNew, liveOld;
  // Per position + 1, the class of a free line, else -1 (new) or -2 (old); also at 0 and past
  // the end. A run grows while the two numbers agree.
  std::vector<std::int32_t> liveNewFree, liveOldFree;
  std::vector<std::int32_t> newLivePos, oldLivePos;  // per line, its position
  std::vector<std::int32_t> liveNewClass, liveOldClass;
  // Bit k + 1 for position k is set when that line is not free; bit 0 and the bits past the end
  // are set, so that a free stretch ends at a set bit on either side.
  std::vector<std::uint64_t> newTakenLive, oldTakenLive;
  std::vector<std::uint64_t> internKeys;  // open addressing while a level is named; 0 empty
  std::vector<std::int32_t> internNames;
  // Per old position, the run measured from the scan line in hand (valid while runStamp
  // matches), where its forward part stopped, and whether the scan line's windows have met it;
  // side by side, since a member's look-up reads them together.
  struct MemberNote {
    std::uint32_t runStamp, seenStamp;
    std::int32_t next;
    Run run;
  };
  std::vector<MemberNote> memberNotes;
  std::uint32_t runStampNow = 0, seenStampNow = 0;
  std::vector<std::int32_t> chosen;
};

// What the scan of a normal cycle found from one scan line whose runs all stayed out of the run
// table: for each candidate it tried, in order, the furthest next line and the longest run of
// that candidate and those after it. The forward runs depend only on the candidates and the
// region's limits, and the backward extensions only get shorter as the sync point moves on; so
// while the limits are the same, a scan that starts at one of these candidates tries the rest
// of them, and a table whose threshold is at least their longest run takes nothing from them.
struct ScanMemo {
  std::int32_t newLimit = 0, oldLimit = 0;  // 0: nothing known
  std::int32_t first = 0, count = 0;        // its segments in MatchState::memoRuns
  std::int32_t lastCand = 0;                // the last candidate it tried
};

// The candidates from cand up to the next segment's share these values: the largest next line
// of the runs from any of them to the last, and the longest of those runs.
struct MemoRun {
  std::int32_t cand;
  std::int32_t furthestNext;
  std::int32_t maxLength;
};

struct MatchState {
  std::int32_t NewCounter = 0, OldCounter = 0;
  std::int32_t NewLimit = 0, OldLimit = 0;
  // Filled per window and kept between windows and runs, so a window allocates nothing once the
  // first one has; the moved-line pass refills it when Fmvl is on.
  std::vector<std::uint16_t> BucketHeads;
  // Text classes of the window's lines: two lines are equal exactly when their numbers are, so
  // the passes that walk runs compare two integers instead of two texts. Sized to the windows
  // in hand, kept like the bucket heads.
  std::vector<std::int32_t> newClass, oldClass;
  bool classesNumbered = false;  // newClass and oldClass hold the current windows' classes
  std::int64_t textCompares = 0, textCompareBudget = 0;
  // Per new line of the window, the old line a run walk last found it equal to (0 for none):
  // a run is measured before it is applied, and the applied walk would compare each pair again.
  std::vector<std::int16_t> equalOld;
  // The window's lines as read, where they decide equality: the same bytes make the same compare
  // text unless a Dp filter's state, carried from line to line, takes part. Set per window, with
  // the counts of lines noted and kept (0 when the lines as read do not decide).
  std::int32_t notedLines = 0;
  const KeptLine* newRead = nullptr;
  const KeptLine* oldRead = nullptr;
  std::int32_t newReadLines = 0, oldReadLines = 0;
  std::vector<std::int32_t> classSlot;  // open-addressing table: 0 empty, else a class member
  std::vector<std::uint64_t> classSlotHash;
  // Skip links over the Dp lines of the windows being matched, for lines 1..WinCount + 1 of
  // each side: the first line at or after k that is not a Dp line (0 when the rest of the
  // window holds none) and the last at or before k that is not one, or line 1. A run walk steps
  // from the same line once per candidate, so stepping over a long stretch of Dp lines one by
  // one would cost its length every time. Valid only while skipLinksReady is set, that is during
  // MatchWindow; a cut only shortens the windows, which the readers of the links allow for.
  std::vector<std::int32_t> newNextLive, newPrevLive, oldNextLive, oldPrevLive;
  bool skipLinksReady = false;
  std::vector<ScanMemo> scanMemo;  // per new line, for the window being matched
  // Per old line of the window: how far along its class a candidate walk from it has got (0:
  // not yet), so that the walks of a class's scan lines share their steps.
  std::vector<std::int32_t> chainReached;
  std::vector<MemoRun> memoRuns;
  std::vector<MemoRun> memoScratch;  // the runs of the scan line in hand, one per candidate
  bool scanRecording = false;        // RecordRun notes the runs of the scan line in hand
  bool scanEntered = false;          // a run of the scan line in hand entered the table
  MovedLineScratch moved;
  // A window whose run walks step far more often than it has lines (the same long stretches
  // walked from candidate after candidate) gets its block names built, and from then on a walk
  // measures a stretch in a few lookups. walkLines and walkPos are the lines the walks visit in
  // order and, per line 1..WinCount + 1, how many of them lie before it; walkEnd is where a step
  // from the last one lands.
  RunLadder ladder;
  bool ladderReady = false;
  std::int64_t walkSteps = 0, walkStepBudget = 0;
  // Builds the block names at a window's first run step: tests set it, so that small windows
  // take the paths that only large repetitive ones reach otherwise.
  bool ladderAtOnce = false;
  std::vector<std::int32_t> newWalkLines, oldWalkLines, newWalkPos, oldWalkPos;
  std::vector<std::int32_t> newWalkClasses, oldWalkClasses;
  // Per old walk position, where the stretch of equal lines holding it begins: runs from the
  // candidates of one such stretch follow from each other without a walk.
  std::vector<std::int32_t> oldWalkStretch, oldWalkStretchEnd;  // and where it ends
  std::int32_t newWalkEnd = 0, oldWalkEnd = 0;
  // The states the run walk of the candidate in hand passed through, each where the walk's loop
  // took its next decision; the old line as a walk position past the candidate's own.
  struct WalkState {
    std::int32_t runLength, nx, oldAhead;
    bool bridged;
  };
  std::vector<WalkState> walkTrace;
  RunTable runs;
  bool LongRunPass = false;
  bool LastWindow = false;
  std::int32_t CutNew = 0, CutOld = 0;
  std::int32_t PassCounter = 0;  // kept from window to window

  // Scan of one region.
  std::int32_t cur = 0, cand = 0, nx = 0, ox = 0;
  std::int32_t runLength = 0;  // forward length of the run in hand
  std::int32_t furthestNext = 0;
  Run lastRun{};  // the run applied most recently by SelectRuns
  std::int32_t frontNew = 0, frontOld = 0;
  std::int32_t backNew = 0, backOld = 0;
  // Grows whenever a line becomes decided or the window is cut; a cycle that leaves it and the
  // sync point unchanged would repeat itself for ever.
  std::int64_t progress = 0;

  // A run starts from a fresh state; the tables keep their room, since every window fills the
  // part it uses before reading it.
  void StartRun() {
    MatchState fresh;
    fresh.BucketHeads.swap(BucketHeads);
    fresh.newClass.swap(newClass);
    fresh.oldClass.swap(oldClass);
    fresh.classSlot.swap(classSlot);
    fresh.classSlotHash.swap(classSlotHash);
    fresh.scanMemo.swap(scanMemo);
    fresh.chainReached.swap(chainReached);
    fresh.memoRuns.swap(memoRuns);
    fresh.memoScratch.swap(memoScratch);
    fresh.walkTrace.swap(walkTrace);
    fresh.newNextLive.swap(newNextLive);
    fresh.newPrevLive.swap(newPrevLive);
    fresh.oldNextLive.swap(oldNextLive);
    fresh.oldPrevLive.swap(oldPrevLive);
    std::swap(fresh.moved, moved);
    std::swap(fresh.ladder, ladder);
    *this = std::move(fresh);
  }
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_MATCH_STATE_H_
