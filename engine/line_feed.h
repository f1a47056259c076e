// The line feed: both inputs of a text pair read, split and prepared (Dp filter, case folding,
// blank squeezing, keys) on worker threads ahead of their windows, so that the run's thread only
// takes the prepared lines into its tables, matches and lists. A line is read and prepared once
// however the windows are cut: the lines a cut window leaves over wait in the feed for the next.
#ifndef TRELMOX_ENGINE_LINE_FEED_H_
#define TRELMOX_ENGINE_LINE_FEED_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/dp_state.h"
#include "engine/reader_split.h"
#include "engine/run_context.h"

namespace trelmox {

// One line of a file, as read and as prepared. Its bytes stay put until the feed is released
// past it.
struct FedLine {
  char* text;        // as read, with kTextSpare zero bytes after it and its compare text after them
  std::int64_t end;  // the file offset after it
  std::int32_t longest;  // the input's LongestLine once it was read
  std::int16_t len, cmpLen;
  std::uint16_t key;
  Switch cobolComment;    // DpLine as the reading marks it (Dcob's "*" in column 7)
  Switch dpLine, partDp;  // as the compare pass's Dp filter leaves them
  Switch split, eofChar;  // the input's LineSplit and EofCharSeen once it was read
  DpCarry carryBefore, carryAfter;

  // Len + kTextSpare bytes of room of its own: the line as read stays for the listing pass.
  char* Compare() const { return text + len + kTextSpare; }
};

// What reading beyond the last line of a file leaves in the input.
struct FeedEnd {
  std::int64_t offset = 0;  // of the file's end as read
  std::int32_t longest = 0;
  Switch split = 0, eofChar = 0;
};

// Whether a pair may be read ahead on workers, and how.
struct FeedPlan {
  Env* env = nullptr;  // opens the pair's files again for the workers
  int jobs = 1;        // the run's workers; the feed takes jobs - 1 of them
  // The two files' bytes at least: below them the threads do not pay.
  std::int64_t minBytes = 0;
  // A pair compared ahead of its turn is itself on a worker; its reading stays on that thread.
  bool aheadOfTurn = false;
  // Once the matcher cuts a window, the rest of the pair is read through a feed without workers,
  // so that the lines the cut left over are not read and prepared again for the next window.
  bool keepCutTails = true;
};

class LineFeed {
 public:
  // Whether the pair is read through a feed: more than one job, a pair of the run's own thread
  // large enough to repay the threads, and options whose preparation needs nothing of the run's
  // thread (no compare columns, no Dudc, whose tag the host gives at each line).
  static bool Wanted(const RunConfig& config, const FeedPlan& plan, const InputFile& newInput,
                     const InputFile& oldInput);
  // Whether a pair not read through a threaded feed keeps the lines a cut window leaves over in
  // a feed of the run's own thread (FeedPlan::keepCutTails), under the same options as Wanted.
  static bool KeepsCutTails(const RunConfig& config, const FeedPlan& plan,
                            const InputFile& newInput, const InputFile& oldInput);
  // Opens both files of the pair again and starts reading them from the lines the window about
  // to be read starts with (WinStart, the carry switches as they stand) on the given number of
  // workers (at most kFeedWorkers; with none, each line is split and prepared on the run's
  // thread when it is first asked for); nullptr when a file cannot be opened or positioned again,
  // or the reader does not know where the window starts.
  static std::unique_ptr<LineFeed, LineFeedRelease> Start(const RunConfig& config,
                                                          const FeedPlan& plan,
                                                          const InputFile& newInput,
                                                          const InputFile& oldInput, int workers);
  // The workers a threaded feed of the plan takes: jobs - 1, at least 1, at most kFeedWorkers.
  static int WorkersOf(const FeedPlan& plan);

  LineFeed(const LineFeed&) = delete;
  LineFeed& operator=(const LineFeed&) = delete;
  // Stops the workers and waits for them.
  ~LineFeed();

  // Line number line (0-based) of side 0 (new) or 1 (old), once a worker has it; nullptr when
  // the file ends before it, End then holding what the last read left. Rethrows a worker's fault.
  // Inline: the run's thread asks it for every line of every window.
  const FedLine* Line(int side, std::int32_t line) {
    const ChunkView& chunk = sides_[side].inHand;
    const std::int32_t at = line - chunk.first;
    if (at >= 0 && at < chunk.count) {
      // The records were written on other processors; the lines are taken in order.
      constexpr std::int32_t kPrefetchAhead = 4;
      if (at + kPrefetchAhead < chunk.count) __builtin_prefetch(chunk.line + at + kPrefetchAhead);
      return chunk.line + at;
    }
    return FindLine(side, line);
  }
  const FeedEnd& End(int side) const;
  // The file offset at which line starts. REQUIRES: the side's last Line call gave that line.
  std::int64_t StartOf(int side, std::int32_t line) const;
  // The lines before line are wanted no more; their room is used again.
  void Release(int side, std::int32_t line);
  // The window's entry k of a side is fed line line; PrepareWindow takes it from here.
  void SetWindowLine(int side, int k, const FedLine* line) {
    sides_[side].window[static_cast<std::size_t>(k)] = line;
  }
  const FedLine& WindowLine(int side, int k) const {
    return *sides_[side].window[static_cast<std::size_t>(k)];
  }

 private:
  // The chunks a side holds at once at most, ring fashion: a window of the longest lines and as
  // many again read ahead.
  static constexpr int kRingChunks = 1024;
  // The lines of the chunk the run's thread took its last line from (none: count 0), so that
  // taking the next line of it reads nothing of the chunk but its records.
  struct ChunkView {
    std::int32_t first = 0;
    std::int32_t count = 0;
    const FedLine* line = nullptr;
  };
  struct Chunk;
  struct Side {
    InputFile input{};  // the worker's own reading of the file
    DpCarry carry;
    // Chunk number n is ring[n % kRingChunks] while it is held.
    std::vector<Chunk*> ring;
    // The workers' side, under the lock: the chunks made, those not held, and the count of the
    // released chunks taken back among them.
    std::vector<std::unique_ptr<Chunk>> owned;
    std::vector<Chunk*> spare;
    std::int32_t reclaimed = 0;
    std::int32_t splitChunks = 0;    // chunks split or being split
    std::int32_t splitLines = 0;     // lines split
    std::int64_t splitBytes = 0;     // bytes of the chunks split
    std::int32_t publishChunks = 0;  // chunks published, as the workers count them
    bool splitting = false;          // a worker is splitting chunk splitChunks - 1
    bool splitEnded = false;         // the last chunk is split
    // Shared without the lock: the run's thread takes published chunks (whose lines no worker
    // touches again) and gives back the chunks before released (which only then are used again).
    std::atomic<std::int32_t> published{0};
    std::atomic<std::int32_t> released{0};
    std::atomic<std::int32_t> wanted{0};  // the run's thread has asked for the lines before it
    // The run thread's own.
    std::int32_t cursor = 0;  // the chunk it took its last line from
    Chunk* cached = nullptr;
    ChunkView inHand;
    std::vector<const FedLine*> window;
  };

  explicit LineFeed(const RunConfig& run);
  // Line beyond the chunk in hand: found among the published chunks, or split and prepared.
  const FedLine* FindLine(int side, std::int32_t line);
  // A worker: prepares split chunks, the side furthest behind first, and splits when none waits.
  void Work();
  // Takes one step of the work (a chunk to prepare, else one to split) and does it, the lock
  // let go meanwhile; false when there is none. With only, the run's thread helps its side.
  // REQUIRES: lock holds mutex_.
  bool RunTask(std::unique_lock<std::mutex>& lock, Side* only);
  // The in-order step of a chunk: lines split from the side's file and Dp-filtered.
  void Split(Side& side, Chunk& chunk);
  // The step a chunk takes on its own: folding, squeezing, keys.
  void Prepare(Chunk& chunk);
  // Bytes of the side's split chunks that hold only lines from wanted on. REQUIRES: the lock.
  std::int64_t BytesAhead(const Side& side, std::int32_t wanted) const;
  // Publishes the side's prepared chunks that no unprepared one precedes. REQUIRES: the lock.
  void Publish(Side& side);
  Chunk& At(const Side& side, std::int32_t n) const {
    return *side.ring[static_cast<std::size_t>(n % kRingChunks)];
  }

  const RunConfig run_;  // copied: the workers read it beside the run's thread
  Side sides_[2];
  std::mutex mutex_;
  std::condition_variable fed_;   // the run's thread waits for lines
  std::condition_variable room_;  // the workers wait for work
  int idle_ = 0;                  // workers waiting for work
  bool runWaiting_ = false;       // the run's thread waits for lines
  std::atomic<int> sleepers_{0};  // idle workers that no longer look for work by themselves
  bool stop_ = false;
  std::exception_ptr fault_;
  std::vector<std::thread> workers_;
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_LINE_FEED_H_
