// The line feed's workers and the run thread's side of it.
#include "engine/line_feed.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>

#include "engine/dp_filter.h"
#include "engine/reader_split.h"

namespace trelmox {
namespace {

// Lines a chunk holds at most: the run's thread takes the lock once per chunk.
constexpr int kChunkLines = 512;
// Bytes of a chunk: a few hundred ordinary lines, and room for the longest line twice over.
constexpr std::size_t kChunkBytes = std::size_t{256} * 1024;
constexpr std::size_t kLineRoom = 2 * (kLineLimit + kTextSpare);
// Lines a side is read ahead of the last one asked for: a window's worth, so that the next
// window is ready while the run's thread matches and lists this one, and no more, so that the
// memory stays that of two windows.
constexpr std::int32_t kAheadLines = kWindowLineLimit + kChunkLines;
// Bytes of chunks a side is read ahead at most, counted from the chunks wholly after the line
// last asked for (so the window in hand is never held back): a window of long lines would
// otherwise be read ahead whole (7,999 lines of 2,048 characters take 33 MB a side in chunks).
// Many chunks' worth still, so that the workers keep ahead.
constexpr std::int64_t kAheadBytes = std::int64_t{4} << 20;
// A window of more bytes than this a side is not fed: the feed holds the window in hand and the
// lines ahead twice over (as read and as compared), more than the reader alone holds, and over
// lines that long the work is per byte, which the workers save the run's thread little of.
constexpr std::int64_t kFedWindowBytes = std::int64_t{8} << 20;
// Room ahead at which idle workers are woken again: waking them costs the run's thread a system
// call, so it wakes them once for several chunks.
constexpr std::int32_t kWakeLines = kAheadLines / 2;
// Workers of one feed at most: the run's thread matches and lists at about the pace of three
// or four preparing ones, and more would only wait.
constexpr int kFeedWorkers = 3;
// How often an idle worker looks for room by itself, and for how many looks before it waits to be
// woken: a chunk of ordinary lines lasts the run's thread some tens of microseconds.
constexpr std::chrono::microseconds kIdlePoll{100};
constexpr int kIdlePolls = 100;
// How long the run's thread looks for a chunk in a worker's hands before it sleeps.
constexpr std::chrono::microseconds kRunSpin{100};

// A hint to the processor that this is a wait loop.
inline void Pause() {
#if defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

struct LineFeed::Chunk {
  enum State { kSplitting, kSplit, kPreparing, kPrepared };
  State state = kSplit;
  Side* side = nullptr;
  std::int32_t first = 0;  // its first line
  std::int32_t count = 0;
  std::int64_t firstStart = 0;  // the file offset of its first line
  std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(kChunkBytes);
  std::int64_t bytesBefore = 0;  // bytes of the side's chunks split before it
  std::int64_t used = 0;         // of its bytes
  std::vector<FedLine> lines;
  bool last = false;  // the file ends after its lines
  FeedEnd end;
};

namespace {

// Whether a window of lines as long as those before the window about to be read holds more than
// kFedWindowBytes.
bool LongWindow(const InputFile& input) {
  const ReaderState& reader = input.reader;
  const std::int64_t skip = std::int64_t{input.WinStart} - reader.baseLine;
  if (input.WinStart <= 0 || skip < 0 ||
      skip >= static_cast<std::int64_t>(reader.lineStarts.size()))
    return false;
  const std::int64_t before = reader.lineStarts[static_cast<std::size_t>(skip)];
  return before / input.WinStart * kWindowLineLimit > kFedWindowBytes;
}

// Whether the pair's lines can be prepared apart from the reading on the run's thread: no compare
// columns and no Dudc (whose tag the host gives at each line), both files open with their sizes
// known, and windows of ordinary lines.
bool Feedable(const RunConfig& config, const InputFile& newInput, const InputFile& oldInput) {
  return !config.Ccol && DpRuleRunsAhead(config) && newInput.reader.fileSize >= 0 &&
         oldInput.reader.fileSize >= 0 && !newInput.OpenError && !oldInput.OpenError &&
         !LongWindow(newInput) && !LongWindow(oldInput);
}

}  // namespace

void LineFeedRelease::operator()(LineFeed* feed) const { delete feed; }

bool LineFeed::Wanted(const RunConfig& config, const FeedPlan& plan, const InputFile& newInput,
                      const InputFile& oldInput) {
  return plan.jobs > 1 && !plan.aheadOfTurn &&
         newInput.reader.fileSize + oldInput.reader.fileSize >= plan.minBytes &&
         Feedable(config, newInput, oldInput);
}

bool LineFeed::KeepsCutTails(const RunConfig& config, const FeedPlan& plan,
                             const InputFile& newInput, const InputFile& oldInput) {
  return plan.keepCutTails && Feedable(config, newInput, oldInput);
}

int LineFeed::WorkersOf(const FeedPlan& plan) { return std::clamp(plan.jobs - 1, 1, kFeedWorkers); }

LineFeed::LineFeed(const RunConfig& run) : run_(run) {}

std::unique_ptr<LineFeed, LineFeedRelease> LineFeed::Start(const RunConfig& config,
                                                           const FeedPlan& plan,
                                                           const InputFile& newInput,
                                                           const InputFile& oldInput, int workers) {
  std::unique_ptr<LineFeed, LineFeedRelease> feed(new LineFeed(config));
  const InputFile* inputs[2] = {&newInput, &oldInput};
  for (int s = 0; s < 2; ++s) {
    Side& side = feed->sides_[s];
    // The feed goes on from the window about to be read, whose start the reader knows.
    const ReaderState& reader = inputs[s]->reader;
    const std::int64_t skip = std::int64_t{inputs[s]->WinStart} - reader.baseLine;
    if (skip < 0 || skip >= static_cast<std::int64_t>(reader.lineStarts.size())) return nullptr;
    const std::int64_t offset = reader.lineStarts[static_cast<std::size_t>(skip)];
    StatusOr<std::unique_ptr<File>> opened = plan.env->OpenForRead(inputs[s]->FileName);
    if (!opened.ok() || !opened.value()->Seek(offset).ok()) return nullptr;
    side.input.Handle = std::move(opened).value();
    side.input.reader.bufFileOffset = offset;
    side.splitLines = inputs[s]->WinStart;
    side.wanted.store(inputs[s]->WinStart, std::memory_order_relaxed);
    side.input.ReadBuf = std::make_unique_for_overwrite<char[]>(kReadBufSize);
    side.input.reader.recording = false;
    side.carry = inputs[s]->carry;
    side.ring.assign(kRingChunks, nullptr);
    side.window.assign(kLineTableSlots, nullptr);
  }
  for (int w = 0; w < std::min(workers, kFeedWorkers); ++w)
    feed->workers_.emplace_back([f = feed.get()] { f->Work(); });
  return feed;
}

LineFeed::~LineFeed() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool LineFeed::RunTask(std::unique_lock<std::mutex>& lock, Side* only) {
  Chunk* prepare = nullptr;
  std::int32_t prepareLead = 0;
  Side* splitSide = nullptr;
  std::int32_t splitLead = 0;
  for (Side& side : sides_) {
    if (only != nullptr && &side != only) continue;
    const std::int32_t wanted = side.wanted.load(std::memory_order_relaxed);
    for (std::int32_t n = side.publishChunks; n < side.splitChunks; ++n) {
      Chunk& chunk = At(side, n);
      if (chunk.state != Chunk::kSplit) continue;
      if (prepare == nullptr || chunk.first - wanted < prepareLead) {
        prepare = &chunk;
        prepareLead = chunk.first - wanted;
      }
      break;
    }
    const std::int32_t lead = side.splitLines - wanted;
    if (!side.splitEnded && !side.splitting && lead < kAheadLines &&
        BytesAhead(side, wanted) < kAheadBytes &&
        side.splitChunks - side.released.load(std::memory_order_acquire) < kRingChunks &&
        (splitSide == nullptr || lead < splitLead)) {
      splitSide = &side;
      splitLead = lead;
    }
  }
  if (prepare == nullptr && splitSide == nullptr) return false;
  // A fault (no memory) ends the feed; the run's thread meets it as the driver's fault.
  std::exception_ptr fault;
  if (prepare != nullptr) {
    prepare->state = Chunk::kPreparing;
    lock.unlock();
    try {
      Prepare(*prepare);
    } catch (...) {
      fault = std::current_exception();
    }
    lock.lock();
    prepare->state = Chunk::kPrepared;
    if (fault == nullptr) Publish(*prepare->side);
  } else {
    Side& side = *splitSide;
    const std::int32_t released = side.released.load(std::memory_order_acquire);
    for (; side.reclaimed < released; ++side.reclaimed)
      side.spare.push_back(&At(side, side.reclaimed));
    Chunk* chunk;
    if (side.spare.empty()) {
      side.owned.push_back(std::make_unique<Chunk>());
      chunk = side.owned.back().get();
      chunk->lines.reserve(kChunkLines);
      chunk->side = &side;
    } else {
      chunk = side.spare.back();
      side.spare.pop_back();
    }
    chunk->first = side.splitLines;
    chunk->bytesBefore = side.splitBytes;
    chunk->state = Chunk::kSplitting;
    side.ring[static_cast<std::size_t>(side.splitChunks % kRingChunks)] = chunk;
    ++side.splitChunks;
    side.splitting = true;
    lock.unlock();
    try {
      Split(side, *chunk);
    } catch (...) {
      fault = std::current_exception();
    }
    lock.lock();
    side.splitting = false;
    side.splitLines += chunk->count;
    side.splitBytes += chunk->used;
    side.splitEnded = chunk->last;
    chunk->state = Chunk::kSplit;
    // Another worker may prepare it while this one splits on.
    if (idle_ > 0) room_.notify_one();
  }
  if (fault != nullptr) {
    fault_ = fault;
    fed_.notify_all();
    room_.notify_all();
  }
  return true;
}

void LineFeed::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  int idlePolls = 0;
  for (;;) {
    if (stop_ || fault_ != nullptr) return;
    if (RunTask(lock, nullptr)) {
      idlePolls = 0;
      continue;
    }
    // Idle: the run's thread takes lines without the lock and without waking anyone, so an idle
    // worker looks again for room by itself, and only after a long while of none waits until
    // the run's thread wakes it.
    ++idle_;
    if (idlePolls < kIdlePolls) {
      ++idlePolls;
      room_.wait_for(lock, kIdlePoll);
    } else {
      sleepers_.fetch_add(1, std::memory_order_relaxed);
      room_.wait(lock);
      sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }
    --idle_;
  }
}

void LineFeed::Publish(Side& side) {
  const std::int32_t before = side.publishChunks;
  while (side.publishChunks < side.splitChunks &&
         At(side, side.publishChunks).state == Chunk::kPrepared)
    ++side.publishChunks;
  if (side.publishChunks == before) return;
  side.published.store(side.publishChunks, std::memory_order_release);
  if (runWaiting_) fed_.notify_all();
}

void LineFeed::Split(Side& side, Chunk& chunk) {
  InputFile& input = side.input;
  chunk.lines.clear();
  chunk.last = false;
  std::size_t used = 0;
  char* bytes = chunk.bytes.get();
  while (chunk.lines.size() < kChunkLines && used + kLineRoom <= kChunkBytes) {
    const std::int64_t start = NextLineOffset(input);
    char* text = bytes + used;
    SplitNextLine(input, text, false, run_.Ieof != 0);
    if (input.Eof) {
      chunk.last = true;
      chunk.end = {NextLineOffset(input), input.LongestLine, input.LineSplit, input.EofCharSeen};
      break;
    }
    const int len = input.LineLen;
    std::memset(text + len, 0, kTextSpare);
    used += static_cast<std::size_t>(len) + kTextSpare;
    if (chunk.lines.empty()) chunk.firstStart = start;
    FedLine& line = chunk.lines.emplace_back();
    line.text = text;
    line.end = NextLineOffset(input);
    line.longest = input.LongestLine;
    line.len = static_cast<std::int16_t>(len);
    line.split = input.LineSplit;
    line.eofChar = input.EofCharSeen;
    line.cobolComment = run_.Dcob && len >= 7 && text[6] == '*';
    LineEntry entry{};
    entry.Len = line.len;
    entry.DpLine = line.cobolComment;
    line.carryBefore = side.carry;
    FilterFedLine(run_, side.carry, entry, text, bytes + used);
    used += static_cast<std::size_t>(len) + kTextSpare;
    line.carryAfter = side.carry;
    // A byte at a time: taken as one word, the two would be loaded across the entry's separate
    // stores of them, which cannot be forwarded and wait for the stores to reach the cache.
    line.dpLine = entry.DpLine != 0;
    line.partDp = entry.PartDp != 0;
  }
  chunk.count = static_cast<std::int32_t>(chunk.lines.size());
  chunk.used = static_cast<std::int64_t>(used);
}

std::int64_t LineFeed::BytesAhead(const Side& side, std::int32_t wanted) const {
  // The split chunks are in line order: the first one wholly at or beyond wanted is found by
  // halving.
  std::int32_t low = side.released.load(std::memory_order_relaxed);
  std::int32_t high = side.splitChunks;
  while (low < high) {
    const std::int32_t mid = low + (high - low) / 2;
    if (At(side, mid).first < wanted)
      low = mid + 1;
    else
      high = mid;
  }
  return low < side.splitChunks ? side.splitBytes - At(side, low).bytesBefore : 0;
}

void LineFeed::Prepare(Chunk& chunk) {
  for (FedLine& line : chunk.lines) {
    LineEntry entry{};
    entry.Len = line.len;
    entry.Text = line.Compare();
    entry.DpLine = line.dpLine;
    FinishFedLine(run_, entry, line.text);
    line.cmpLen = entry.CmpLen;
    line.key = entry.Key;
  }
}

const FedLine* LineFeed::FindLine(int sideIndex, std::int32_t line) {
  Side& side = sides_[sideIndex];
  const Chunk* chunk = side.cached;
  side.wanted.store(line + 1, std::memory_order_relaxed);
  if (sleepers_.load(std::memory_order_relaxed) > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    room_.notify_all();
  }
  const std::int32_t released = side.released.load(std::memory_order_relaxed);
  std::int32_t n = chunk != nullptr ? side.cursor : released;
  for (;;) {
    const std::int32_t published = side.published.load(std::memory_order_acquire);
    while (n < published) {
      Chunk& at = At(side, n);
      if (line < at.first) {
        // Behind the chunk: a window starts again inside the lines of the last one.
        assert(n > released);
        --n;
        continue;
      }
      if (line - at.first < at.count) {
        side.cached = &at;
        side.inHand = {at.first, at.count, at.lines.data()};
        side.cursor = n;
        return &at.lines[static_cast<std::size_t>(line - at.first)];
      }
      if (at.last) return nullptr;
      ++n;
    }
    if (published > 0 && At(side, published - 1).last) return nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    if (fault_ != nullptr) std::rethrow_exception(fault_);
    // Rather than wait, the run's thread does the side's next step itself: on a machine whose
    // processors are taken by others, a worker put off its processor would hold it up.
    if (side.published.load(std::memory_order_relaxed) > published || RunTask(lock, &side))
      continue;
    // The chunk it waits for is in a worker's hands: the other side's next step is wanted soon.
    // Without workers the side's own step is always there to take.
    assert(!workers_.empty());
    if (RunTask(lock, &sides_[1 - sideIndex])) continue;
    // A step takes some tens of microseconds: the run's thread looks on for about that long
    // before it sleeps, since on a loaded machine a sleeping thread waits for a processor again.
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + kRunSpin;
    bool arrived = false;
    while (!arrived && std::chrono::steady_clock::now() < until) {
      for (int k = 0; k < 64 && !arrived; ++k) {
        arrived = side.published.load(std::memory_order_acquire) > published;
        Pause();
      }
    }
    if (arrived) continue;
    lock.lock();
    runWaiting_ = true;
    room_.notify_all();
    fed_.wait(lock, [&] {
      return side.published.load(std::memory_order_relaxed) > published || fault_ != nullptr;
    });
    runWaiting_ = false;
    if (fault_ != nullptr) std::rethrow_exception(fault_);
  }
}

const FeedEnd& LineFeed::End(int sideIndex) const {
  const Side& side = sides_[sideIndex];
  return At(side, side.published.load(std::memory_order_acquire) - 1).end;
}

std::int64_t LineFeed::StartOf(int sideIndex, std::int32_t line) const {
  const Chunk& chunk = *sides_[sideIndex].cached;
  const std::size_t at = static_cast<std::size_t>(line - chunk.first);
  return at == 0 ? chunk.firstStart : chunk.lines[at - 1].end;
}

void LineFeed::Release(int sideIndex, std::int32_t line) {
  Side& side = sides_[sideIndex];
  const std::int32_t published = side.published.load(std::memory_order_acquire);
  std::int32_t n = side.released.load(std::memory_order_relaxed);
  while (n < published && At(side, n).first + At(side, n).count <= line && !At(side, n).last) ++n;
  if (side.cached != nullptr && side.cursor < n) {
    side.cached = nullptr;
    side.inHand = {};
  }
  side.released.store(n, std::memory_order_release);
}

}  // namespace trelmox
