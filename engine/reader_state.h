// The input reader's own bookkeeping for one input: where in the file each line of the current
// window starts, so that a window start or the listing pass can position the file directly
// instead of reading it again from its start.
#ifndef TRELMOX_ENGINE_READER_STATE_H_
#define TRELMOX_ENGINE_READER_STATE_H_

#include <cstdint>
#include <vector>

#include "engine/squeeze.h"

namespace trelmox {

// A line of the window as read, in the room of the window's line table.
struct KeptLine {
  char* text;
  std::int32_t len;
};

struct ReaderState {
  // File offset of ReadBuf[0]; the next unread byte lies at bufFileOffset + BufPos.
  std::int64_t bufFileOffset = 0;
  // lineStarts[d] is the offset at which line baseLine + d + 1 of the file starts. Lines end on
  // byte boundaries with nothing carried from one line to the next (a CR LF split by a refill,
  // a left-unread 26 and a segment continuation all resume at a plain offset), so an offset is
  // all a reposition needs.
  std::int32_t baseLine = 0;
  std::vector<std::int64_t> lineStarts;
  // Lines read since the input was last positioned; a line beyond the known starts adds one.
  std::int32_t linesSinceRewind = 0;
  bool recording = true;
  // A failed read ends the input as the end of the file does, until it is positioned again.
  bool readFailed = false;

  // The lines of the current window as the compare pass read them, so that the listing pass
  // gets the same lines again from memory instead of from the file. keptStart is the window's
  // first line (0-based), -1 when nothing is kept.
  std::int32_t keptStart = -1;
  std::int32_t keptCount = 0;
  // Bytes of the kept lines: a window of long lines keeps only its first lines (see
  // kKeptWindowBytes), the rest are read again from the file.
  std::int64_t keptTextBytes = 0;
  // Lines 1 to this of the prepared window have compare texts in room of their own that ends
  // after the squeezed text, shorter than the line.
  std::int32_t shortRoomLines = 0;
  // Lines 1 to this of the window read have their compare texts, lengths and keys made as they
  // were split, each compare text right after its line's room.
  std::int32_t squeezedAhead = 0;
  SqueezeTrails trails;
  // Without compare columns the lines stay in the window's table as read (preparation writes
  // the compare texts elsewhere) and keptLines[k] is line k + 1 there. With compare columns the
  // table holds the columns, so keptEnds[k] is where line k + 1 ends in a copy, keptBytes.
  bool keptInTable = false;
  std::vector<KeptLine> keptLines;
  std::vector<char> keptBytes;
  std::vector<std::int32_t> keptEnds;
  // The listing pass may change the table's lines (the Dp filter works on them in place), so
  // they are given back once only; a second pass reads the file.
  bool replayedOnce = false;
  bool keeping = false;         // the compare pass is reading a window
  bool replaying = false;       // lines come from the kept ones
  std::int32_t replayNext = 0;  // the kept line given next

  // A pair of byte-identical files counted instead of read: its number of lines (-1 when the
  // pair is read as ever) and what reading them all sets.
  std::int64_t fileSize = -1;  // as the pair's set-up found it
  // The file's last-write time when a pair of more than one window was counted: its later
  // windows are counted only while neither file has changed since.
  std::int64_t countedTime = -1;
  std::int32_t countedNanoseconds = 0;
  bool identicalChecked = false;
  // Windows of the pair read (not counted), and whether the second looked for a line feed
  // (engine/line_feed.h).
  std::int32_t windowsRead = 0;
  bool feedTried = false;
  // The first line of the window read last from the file (PairControl's NewCount and OldCount
  // are the lines it read, before the matcher cut it), the windows cut early so far, and
  // whether the cut windows' left-over lines started a feed of the run's own thread.
  std::int32_t readStart = 0;
  std::int32_t earlyCuts = 0;
  bool tailFeedTried = false;
  // The window's entries were left prepared as they were taken from the feed.
  bool fedPrepared = false;
  std::int64_t identicalLines = -1;
  std::int32_t identicalLongest = 0;
  bool identicalSplit = false;
  bool identicalEofChar = false;
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_READER_STATE_H_
