// The line feed's workers and the run thread's side of it.
#include "engine/line_feed.h"

#include <algorithm>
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
// Room ahead at which idle workers are woken again: waking them costs the run's thread a system
// call, so it wakes them once for several chunks.
constexpr std::int32_t kWakeLines = kAheadLines / 2;
// Workers of one feed at most: the run's thread matches and lists at about the pace of three
// or four preparing ones, and more would only wait.
constexpr int kFeedWorkers = 4;

}  // namespace

struct LineFeed::Chunk {
  enum State { kSplit, kPreparing, kPrepared };
  State state = kSplit;
  Side* side = nullptr;
  std::int32_t first = 0;  // its first line
  std::int32_t count = 0;
  std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(kChunkBytes);
  std::vector<FedLine> lines;
  bool last = false;  // the file ends after its lines
  FeedEnd end;
};

void LineFeedRelease::operator()(LineFeed* feed) const { delete feed; }

bool LineFeed::Wanted(const RunContext& ctx) {
  const std::int64_t newSize = ctx.newInput.reader.fileSize;
  const std::int64_t oldSize = ctx.oldInput.reader.fileSize;
  return ctx.jobs > 1 && ctx.tap == nullptr && !ctx.run.Ccol && DpRuleRunsAhead(ctx.run) &&
         newSize >= 0 && oldSize >= 0 && newSize + oldSize >= ctx.feedMinBytes &&
         !ctx.newInput.OpenError && !ctx.oldInput.OpenError;
}

LineFeed::LineFeed(const CompareRun& run) : run_(run) {}

std::unique_ptr<LineFeed, LineFeedRelease> LineFeed::Start(RunContext& ctx) {
  std::unique_ptr<LineFeed, LineFeedRelease> feed(new LineFeed(ctx.run));
  const InputFile* inputs[2] = {&ctx.newInput, &ctx.oldInput};
  for (int s = 0; s < 2; ++s) {
    Side& side = feed->sides_[s];
    side.input.Handle = ctx.env->OpenForRead(inputs[s]->FileName);
    if (side.input.Handle == nullptr) return nullptr;
    side.input.ReadBuf = std::make_unique_for_overwrite<char[]>(kReadBufSize);
    side.input.reader.recording = false;
    side.carry = {inputs[s]->QuoteOpen, inputs[s]->CBlockOpen, inputs[s]->ParenStarOpen,
                  inputs[s]->HtmlOpen, inputs[s]->BraceOpen};
    side.window.assign(kLineTableSlots, nullptr);
  }
  const int workers = std::clamp(ctx.jobs - 1, 1, kFeedWorkers);
  for (int w = 0; w < workers; ++w) feed->workers_.emplace_back([f = feed.get()] { f->Work(); });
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

void LineFeed::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stop_ || fault_ != nullptr) return;
    // The oldest chunk waiting to be prepared, of the side furthest behind what is wanted.
    Chunk* prepare = nullptr;
    std::int32_t prepareLead = 0;
    Side* splitSide = nullptr;
    for (Side& side : sides_) {
      for (Chunk* chunk : side.pending) {
        if (chunk->state != Chunk::kSplit) continue;
        if (prepare == nullptr || chunk->first - side.wanted < prepareLead) {
          prepare = chunk;
          prepareLead = chunk->first - side.wanted;
        }
        break;
      }
      if (!side.splitEnded && !side.splitting && side.split - side.wanted < kAheadLines &&
          (splitSide == nullptr || side.split - side.wanted < splitSide->split - splitSide->wanted))
        splitSide = &side;
    }
    if (prepare == nullptr && splitSide == nullptr) {
      ++idle_;
      room_.wait(lock);
      --idle_;
      continue;
    }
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
      chunk->first = side.split;
      side.splitting = true;
      lock.unlock();
      try {
        Split(side, *chunk);
      } catch (...) {
        fault = std::current_exception();
      }
      lock.lock();
      side.splitting = false;
      side.split += chunk->count;
      side.splitEnded = chunk->last;
      chunk->state = Chunk::kSplit;
      side.pending.push_back(chunk);
      // Another worker may prepare it while this one splits on.
      if (idle_ > 0) room_.notify_one();
    }
    if (fault != nullptr) {
      fault_ = fault;
      fed_.notify_all();
      room_.notify_all();
      return;
    }
  }
}

void LineFeed::Publish(Side& side) {
  std::size_t n = 0;
  bool published = false;
  for (; n < side.pending.size() && side.pending[n]->state == Chunk::kPrepared; ++n) {
    Chunk* chunk = side.pending[n];
    side.live.push_back(chunk);
    side.produced += chunk->count;
    if (chunk->last) {
      side.ended = true;
      side.end = chunk->end;
    }
    published = true;
  }
  side.pending.erase(side.pending.begin(), side.pending.begin() + static_cast<std::ptrdiff_t>(n));
  if (published) fed_.notify_all();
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
    FedLine& line = chunk.lines.emplace_back();
    line.text = text;
    line.start = start;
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
    line.compare = entry.Text;
    line.dpLine = entry.DpLine;
    line.partDp = entry.PartDp;
  }
  chunk.count = static_cast<std::int32_t>(chunk.lines.size());
}

void LineFeed::Prepare(Chunk& chunk) {
  for (FedLine& line : chunk.lines) {
    LineEntry entry{};
    entry.Len = line.len;
    entry.Text = line.compare;
    entry.DpLine = line.dpLine;
    FinishFedLine(run_, entry, line.text);
    line.cmpLen = entry.CmpLen;
    line.key = entry.Key;
  }
}

const FedLine* LineFeed::Line(int sideIndex, std::int32_t line) {
  Side& side = sides_[sideIndex];
  Chunk* chunk = side.cached;
  if (chunk != nullptr && line >= chunk->first && line - chunk->first < chunk->count) {
    // The records were written on other processors; the lines are taken in order.
    constexpr std::int32_t kPrefetchAhead = 4;
    const std::int32_t at = line - chunk->first;
    if (at + kPrefetchAhead < chunk->count)
      __builtin_prefetch(&chunk->lines[static_cast<std::size_t>(at + kPrefetchAhead)]);
    return &chunk->lines[static_cast<std::size_t>(at)];
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (line + 1 > side.wanted) {
    side.wanted = line + 1;
    // Idle workers are woken once there is room for a few chunks, not at every chunk taken.
    if (idle_ > 0 && !side.splitEnded && side.split - side.wanted <= kAheadLines - kWakeLines)
      room_.notify_all();
  }
  for (;;) {
    for (Chunk* live : side.live) {
      if (line >= live->first && line - live->first < live->count) {
        side.cached = live;
        return &live->lines[static_cast<std::size_t>(line - live->first)];
      }
    }
    if (side.ended && line >= side.produced) return nullptr;
    if (fault_ != nullptr) std::rethrow_exception(fault_);
    fed_.wait(lock);
  }
}

void LineFeed::Release(int sideIndex, std::int32_t line) {
  Side& side = sides_[sideIndex];
  std::lock_guard<std::mutex> lock(mutex_);
  auto keep = side.live.begin();
  while (keep != side.live.end() && (*keep)->first + (*keep)->count <= line) {
    if (*keep == side.cached) side.cached = nullptr;
    side.spare.push_back(*keep);
    ++keep;
  }
  side.live.erase(side.live.begin(), keep);
}

}  // namespace trelmox
