// Directory runs on several cores. A worker compares a pair ahead of its turn in a context of its
// own, noting every host call with the answer it went on and every step whose effect depends on
// the run so far; in its turn the main thread replays those notes on the run's host and takes
// the pair's report lines and totals in. Where the replay meets an answer other than the one the
// worker went on (Halt pressed, a box changed), or the worker met a question it cannot answer,
// the pair is compared again in its turn on the main thread, the calls already made being
// answered from what the host said, so that the host sees each call once and in serial order.
#include "run/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/host.h"
#include "platform/heap.h"
#include "report/report_output.h"

namespace trelmox {
namespace {

struct PairEvent {
  enum class Kind : std::uint8_t {
    kStatus,
    kBusy,
    kEvents,
    kQuestion,
    kMessage,
    kHalt,
    kSetHalt,
    kFmvl,
    kUdcTag,
    kUdcEmbedded,
    kToggle,
    kShowFirst,
    kHide,
    kLines  // tapped steps, carried out on the run's own state
  };
  Kind kind;
  bool answer = false;
  // kLines: listing lines counted in a row; kHalt: polls in a row with the same answer (the
  // reader polls at every line, so a pair's notes are mostly one such run per window).
  std::int32_t count = 0;
  std::string text;
};

// Where a pair's output depends on the run's state at its start: whether the report lists are
// empty (a blank line opens a header or the totals), their difference in length under Sbsl, and
// whether an earlier pair was binary (the totals' binary size line). Stand-in lines give a
// pair's own lists the same emptiness and difference.
struct PairAssumption {
  std::size_t mainLines = 0, oldLines = 0;
  bool binarySeen = false;
};

PairAssumption Observe(const RunContext& ctx) {
  PairAssumption a;
  std::size_t m = ctx.MainReport.size(), o = ctx.OldSideReport.size();
  if (!ctx.run.Sbsl) {
    a.mainLines = m > 0 ? 1 : 0;
    a.oldLines = o > 0 ? 1 : 0;
  } else {
    const std::size_t common = std::min(m, o);
    const std::size_t drop = common > 0 ? common - 1 : 0;
    a.mainLines = m - drop;
    a.oldLines = o - drop;
  }
  a.binarySeen = ctx.run.BinaryPairs > 0;
  return a;
}

// The state a pair compared ahead is assumed to start from. Without Sbsl the main list's state
// is only whether it is empty, and once a pair writes it never is again: a pair far ahead that
// writes most likely follows one that wrote, so only the first writer of an empty report goes
// on a state the run does not have and is compared again.
PairAssumption Foresee(const RunContext& ctx) {
  PairAssumption a = Observe(ctx);
  if (!ctx.run.Sbsl) a.mainLines = 1;
  return a;
}

// Report lines held for a pair's turn, packed: a long report holds little more than its text.
class PackedLines final : public ReportLineSink {
 public:
  void TakeLine(std::string_view line) override {
    bytes_.append(line);
    ends_.push_back(bytes_.size());
  }
  std::size_t size() const { return ends_.size(); }
  std::size_t HeldBytes() const { return bytes_.size() + ends_.size() * sizeof(std::size_t); }
  // Appends lines from..size() to list.
  void AddTo(ReportList& list, std::size_t from) const {
    for (std::size_t k = from; k < ends_.size(); ++k) {
      const std::size_t start = k == 0 ? 0 : ends_[k - 1];
      list.Add(std::string_view(bytes_).substr(start, ends_[k] - start));
    }
  }
  void Clear() {
    bytes_.clear();
    ends_.clear();
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

// A pair's result, ready to be taken into the run.
struct PairOutcome {
  bool replayable = false;  // false: compare the pair again in its turn
  PairAssumption assumed;
  std::vector<PairEvent> events;
  PackedLines mainLines, oldLines;  // stand-in lines first
  CompareRun run{};                 // the pair's own part of the totals
  std::int32_t binaryStart = 0;
  std::int32_t passCounter = 0;  // the matcher's, as the pair left it
  std::size_t heldBytes = 0;     // what the report lines hold
  PairControl pair{};
  PairSummary summary{};
};

// What every pair context starts from: the run as the first pair decoded it, with no totals.
struct PairTemplate {
  const RunInputs* inputs = nullptr;
  OptionSnapshot options;
  Env* env = nullptr;
  CompareRun run{};
  std::int32_t pairCount = 0;
  bool wantsStatus = true;
};

// Keeps the run's configuration and starts everything the pairs add up from nothing.
void ZeroTotals(CompareRun& run) {
  CompareRun fresh{};
  static_cast<RunConfig&>(fresh) = run;
  run = fresh;
}

// A context that compares one pair at a time apart from the run's own.
struct PairContext {
  explicit PairContext(Host& host) : ctx(host) {}
  PairContext(Host& host, const PairTemplate& t) : ctx(host) { Bind(t); }

  // Readies the context for the run t stands for, as a context made for it would be; the room
  // its tables and buffers have taken stays.
  void Bind(const PairTemplate& t) {
    inputs_ = t.inputs;
    // Only the pair in hand is named: a copy of every name for each worker cost a directory
    // run of thousands of files more than a millisecond before its first pair. The directory
    // lists are read by the grouped summary alone, which the run's own context writes.
    RunInputs& in = ctx.inputs;
    in = RunInputs{};
    in.NewInputDir = inputs_->NewInputDir;
    in.OldInputDir = inputs_->OldInputDir;
    in.UnpairedNewCount = inputs_->UnpairedNewCount;
    in.UnpairedOldCount = inputs_->UnpairedOldCount;
    in.AllLikeNamedRun = inputs_->AllLikeNamedRun;
    in.LikeNamedDialogOpen = inputs_->LikeNamedDialogOpen;
    in.PairDialogOpen = inputs_->PairDialogOpen;
    in.CompareType = inputs_->CompareType;
    in.NewInputText = inputs_->NewInputText;
    in.OldInputText = inputs_->OldInputText;
    in.NewPairNames.resize(1);
    in.OldPairNames.resize(1);
    ctx.options = t.options;
    ctx.env = t.env;
    ctx.runRecordsExist = 1;
    ctx.newInput.Reset();
    ctx.oldInput.Reset();
    // The stages start with nothing carried over from an earlier run, as the first pair of a
    // run starts them.
    ctx.dp.StartRun();
    ctx.match.StartRun();
    ctx.listing = ListingState{};
  }

  void Prepare(const PairTemplate& t, std::int32_t index, const PairAssumption& a) {
    Name(index);
    ctx.run = t.run;
    ctx.run.BinaryPairs = a.binarySeen ? 1 : 0;
    ctx.PairIndex = index;
    ctx.PairCount = t.pairCount;
    ctx.RunAborted = 0;
    ctx.summaries.clear();
    ctx.FirstSummaryIndex = index;
    ctx.MainReport.Clear();
    ctx.OldSideReport.Clear();
    mainLines.Clear();
    oldLines.Clear();
    ctx.MainReport.SetSink(&mainLines);
    ctx.OldSideReport.SetSink(&oldLines);
    for (std::size_t i = 0; i < a.mainLines; ++i) ctx.MainReport.Add(" ");
    for (std::size_t i = 0; i < a.oldLines; ++i) ctx.OldSideReport.Add(" ");
    assumed = a;
  }

  // Moves the pair's results out. REQUIRES: the pair was set up (one summary).
  void Harvest(PairOutcome& out) {
    out.assumed = assumed;
    // Swapped, so that the lists' room goes back and forth instead of being made anew.
    std::swap(out.mainLines, mainLines);
    std::swap(out.oldLines, oldLines);
    out.run = ctx.run;
    out.binaryStart = assumed.binarySeen ? 1 : 0;
    out.passCounter = ctx.match.PassCounter;
    out.heldBytes = out.mainLines.HeldBytes() + out.oldLines.HeldBytes();
    out.pair = ctx.pair;
    out.summary = ctx.summaries.empty() ? PairSummary{} : ctx.summaries.back();
  }

  RunContext ctx;
  PairState state;
  BufferPool pool;
  PairAssumption assumed;
  PackedLines mainLines, oldLines;  // what the pair's report lists take

 private:
  // The context's name lists hold the pair in hand alone: a list as long as the run's for each
  // worker, empty but for one name, cost a run of 100,000 pairs 6 MB a worker.
  void Name(std::int32_t index) {
    RunInputs& in = ctx.inputs;
    const std::size_t at = static_cast<std::size_t>(index);
    in.NewPairNames.front() = inputs_->NewPairNames.at(at);
    in.OldPairNames.front() = inputs_->OldPairNames.at(at);
    in.PairNamesFrom = index;
  }

  const RunInputs* inputs_ = nullptr;
};

// The matcher's pass counter carries from pair to pair until a window with lines on both sides
// sets it to 0; a window with an empty side shows a status text by it and counts on. A pair
// compared ahead starts it here, far above any count of cycles: ending above it shows that the
// pair went on the count of the pairs before, ending at it that the pair left it as it was.
constexpr std::int32_t kUnknownPassCount = 1 << 30;

// Thrown on a worker when the pair needs an answer only its turn can give.
struct TurnNeeded {};

// The host of a worker: notes every call and answers as an undisturbed run would.
class RecordingHost final : public Host, public PairTap {
 public:
  void Bind(const PairTemplate& t, const std::atomic<bool>& cancel) {
    wantsStatus_ = t.wantsStatus;
    options_ = &t.options;
    cancel_ = &cancel;
  }

  void Begin(std::vector<PairEvent>* events) { events_ = events; }

  void ShowStatus(std::string_view text) override { Note(PairEvent::Kind::kStatus, false, text); }
  bool WantsStatus() const override { return wantsStatus_; }
  void SetBusyPictures(bool, bool) override { throw std::logic_error("busy pictures untapped"); }
  void LetEventsRun() override { Note(PairEvent::Kind::kEvents, false, {}); }
  bool AskYesNo(std::string_view) override { throw TurnNeeded{}; }
  void ShowMessage(std::string_view text) override { Note(PairEvent::Kind::kMessage, false, text); }
  // A cancelled run ends the pair early; its outcome is dropped.
  bool HaltRequested() const override {
    if (!events_->empty() && events_->back().kind == PairEvent::Kind::kHalt) {
      ++events_->back().count;
    } else {
      events_->push_back(PairEvent{PairEvent::Kind::kHalt, false, 1, {}});
    }
    return cancel_->load(std::memory_order_relaxed);
  }
  void SetHaltRequested(bool) override { throw TurnNeeded{}; }
  bool FmvlChecked() override {
    Note(PairEvent::Kind::kFmvl, options_->fmvlLive, {});
    return options_->fmvlLive;
  }
  std::string UdcTag() override {
    Note(PairEvent::Kind::kUdcTag, false, options_->udcTag);
    return options_->udcTag;
  }
  std::string UdcEmbedded() override {
    Note(PairEvent::Kind::kUdcEmbedded, false, options_->udcEmbedded);
    return options_->udcEmbedded;
  }

  void BusyStep(Busy step) override {
    Note(step == Busy::kToggle      ? PairEvent::Kind::kToggle
         : step == Busy::kShowFirst ? PairEvent::Kind::kShowFirst
                                    : PairEvent::Kind::kHide,
         false, {});
  }
  void ListingLineCounted() override {
    if (!events_->empty() && events_->back().kind == PairEvent::Kind::kLines) {
      ++events_->back().count;
      return;
    }
    events_->push_back(PairEvent{PairEvent::Kind::kLines, false, 1, {}});
  }

 private:
  void Note(PairEvent::Kind kind, bool answer, std::string_view text) const {
    events_->push_back(PairEvent{kind, answer, 0, std::string(text)});
  }

  bool wantsStatus_ = true;
  const OptionSnapshot* options_ = nullptr;
  const std::atomic<bool>* cancel_ = nullptr;
  std::vector<PairEvent>* events_ = nullptr;
};

// The run's host as a pair in its turn meets it. It forwards every call and keeps the answers;
// after Rewind it answers the calls made so far from what it kept, and forwards the rest.
class TurnHost final : public Host {
 public:
  explicit TurnHost(Host& host) : host_(host) {}

  void Reset() {
    calls_.clear();
    next_ = 0;
    polled_ = 0;
    replaying_ = false;
  }
  void Rewind() {
    next_ = 0;
    polled_ = 0;
    replaying_ = true;
  }

  void ShowStatus(std::string_view text) override {
    if (!Replayed(PairEvent::Kind::kStatus)) Keep(PairEvent::Kind::kStatus), host_.ShowStatus(text);
  }
  bool WantsStatus() const override { return host_.WantsStatus(); }
  void SetBusyPictures(bool first, bool second) override {
    if (!Replayed(PairEvent::Kind::kBusy))
      Keep(PairEvent::Kind::kBusy), host_.SetBusyPictures(first, second);
  }
  void LetEventsRun() override {
    if (!Replayed(PairEvent::Kind::kEvents)) Keep(PairEvent::Kind::kEvents), host_.LetEventsRun();
  }
  bool AskYesNo(std::string_view question) override {
    if (Replayed(PairEvent::Kind::kQuestion)) return calls_[next_ - 1].answer;
    return Keep(PairEvent::Kind::kQuestion).answer = host_.AskYesNo(question);
  }
  void ShowMessage(std::string_view text) override {
    if (!Replayed(PairEvent::Kind::kMessage))
      Keep(PairEvent::Kind::kMessage), host_.ShowMessage(text);
  }
  bool HaltRequested() const override {
    if (replaying_ && next_ < calls_.size()) {
      PairEvent& kept = calls_[next_];
      if (kept.kind != PairEvent::Kind::kHalt)
        throw std::logic_error("pair compared again took another path");
      const bool answer = kept.answer;
      if (++polled_ == kept.count) {
        polled_ = 0;
        ++next_;
      }
      return answer;
    }
    const bool answer = host_.HaltRequested();
    // A run of polls with one answer is kept as its count.
    if (!replaying_) {
      if (!calls_.empty() && calls_.back().kind == PairEvent::Kind::kHalt &&
          calls_.back().answer == answer) {
        ++calls_.back().count;
      } else {
        calls_.push_back(PairEvent{PairEvent::Kind::kHalt, answer, 1, {}});
      }
    }
    return answer;
  }
  void SetHaltRequested(bool on) override {
    if (!Replayed(PairEvent::Kind::kSetHalt))
      Keep(PairEvent::Kind::kSetHalt), host_.SetHaltRequested(on);
  }
  bool FmvlChecked() override {
    if (Replayed(PairEvent::Kind::kFmvl)) return calls_[next_ - 1].answer;
    return Keep(PairEvent::Kind::kFmvl).answer = host_.FmvlChecked();
  }
  std::string UdcTag() override {
    if (Replayed(PairEvent::Kind::kUdcTag)) return calls_[next_ - 1].text;
    return Keep(PairEvent::Kind::kUdcTag).text = host_.UdcTag();
  }
  std::string UdcEmbedded() override {
    if (Replayed(PairEvent::Kind::kUdcEmbedded)) return calls_[next_ - 1].text;
    return Keep(PairEvent::Kind::kUdcEmbedded).text = host_.UdcEmbedded();
  }

 private:
  // True when the call was made before the rewind; the pair, compared again, makes the same
  // calls in the same order up to there.
  bool Replayed(PairEvent::Kind kind) const {
    if (!replaying_ || next_ >= calls_.size()) return false;
    if (calls_[next_].kind != kind) throw std::logic_error("pair compared again took another path");
    ++next_;
    return true;
  }
  PairEvent& Keep(PairEvent::Kind kind) const {
    if (replaying_) {
      scratch_ = PairEvent{kind, false, 0, {}};
      return scratch_;
    }
    calls_.push_back(PairEvent{kind, false, 0, {}});
    return calls_.back();
  }

  Host& host_;
  mutable std::vector<PairEvent> calls_;
  mutable std::size_t next_ = 0;
  mutable std::int32_t polled_ = 0;  // polls of the halt run at calls_[next_] answered so far
  mutable PairEvent scratch_{};
  bool replaying_ = false;
};

// Whether the pair's output is what it would have been from the state actual.
bool Holds(const PairOutcome& outcome, const PairAssumption& actual, bool sbsl) {
  // Under Sbsl even a pair that writes nothing levels the lists; otherwise the lists' state
  // only shapes the lines a pair writes.
  const bool wrote = outcome.mainLines.size() > outcome.assumed.mainLines ||
                     outcome.oldLines.size() > outcome.assumed.oldLines;
  if ((wrote || sbsl) && (outcome.assumed.mainLines != actual.mainLines ||
                          outcome.assumed.oldLines != actual.oldLines))
    return false;
  // Only the totals of a changed text pair look at earlier binary pairs.
  const bool totalsWritten = outcome.pair.Differs && !outcome.pair.Binary;
  return !totalsWritten || outcome.assumed.binarySeen == actual.binarySeen;
}

// A worker's host and context.
struct Worker {
  Worker() : pc(host) { pc.ctx.tap = &host; }
  void Bind(const PairTemplate& t, const std::atomic<bool>& cancel) {
    host.Bind(t, cancel);
    pc.Bind(t);
  }
  RecordingHost host;
  PairContext pc;
};

// Workers' contexts kept from one directory run to the next, as the run's own context keeps its
// buffers and tables: a run of many small pairs would otherwise spend a good part of its time
// having the system hand out and take back the workers' memory. Never released; a process runs
// no more workers at once than it has cores, or than -j asks for.
class ParkedWorkers {
 public:
  static ParkedWorkers& Get() {
    static ParkedWorkers* parked = new ParkedWorkers;
    return *parked;
  }
  std::unique_ptr<Worker> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (workers_.empty()) return nullptr;
    std::unique_ptr<Worker> worker = std::move(workers_.back());
    workers_.pop_back();
    return worker;
  }
  void Park(std::vector<std::unique_ptr<Worker>>* workers) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::unique_ptr<Worker>& worker : *workers) workers_.push_back(std::move(worker));
    workers->clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

// The workers and the pairs they have compared ahead. Pairs are handed out in runs of
// neighbours, so that a directory of small files does not pay a hand-over for each pair.
class PairWorkers {
 public:
  PairWorkers(const PairTemplate& t, int threads, std::int32_t firstPair, std::int32_t lastPair)
      : template_(t),
        slots_(static_cast<std::size_t>(lastPair) + 1),
        nextPair_(firstPair),
        lastPair_(lastPair) {
    const std::int32_t pairs = lastPair - firstPair + 1;
    chunk_ = std::clamp<std::int32_t>(pairs / (threads * kChunksPerWorker), 1, kLargestChunk);
    ahead_ = std::max(threads * kChunksAheadPerWorker * chunk_, kLeastPairsAhead);
    heldBudget_ = static_cast<std::size_t>(threads) * kHeldBytesPerWorker;
    GrowHeapsInLargeSteps();
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~PairWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancel_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (std::atomic<PairOutcome*>& slot : slots_) delete slot.load();
    // Kept for the next run rather than released: a run of small pairs spent about a tenth of
    // its time in the system taking back the memory its workers had touched.
    ParkedWorkers::Get().Park(&retired_);
  }

  // Gives a taken outcome's room back for a pair to come.
  void Recycle(std::unique_ptr<PairOutcome> outcome) { taken_.push_back(std::move(outcome)); }

  // The run's state has moved away from what the pairs from index on were compared from: the
  // queued ones take now as their assumption, and those done whose outcome it changes are
  // queued again, first. The rest are kept: most pairs of a directory write nothing, and the
  // state only shapes what a pair writes. A pair in hand is checked in its turn as any other.
  void Restart(std::int32_t index, const PairAssumption& now, bool sbsl) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Task& task : queue_) task.assumed = now;
    std::vector<Task> again;
    for (std::int32_t k = index; k < nextPair_; ++k) {
      std::atomic<PairOutcome*>& slot = slots_[static_cast<std::size_t>(k)];
      PairOutcome* done = slot.load();
      if (done == nullptr || !done->replayable || Holds(*done, now, sbsl)) continue;
      slot.store(nullptr);
      heldBytes_ -= done->heldBytes;
      spare_.emplace_back(done);
      if (!again.empty() && again.back().first + again.back().count == k) {
        ++again.back().count;
      } else {
        again.push_back({k, 1, now});
      }
    }
    queue_.insert(queue_.begin(), again.begin(), again.end());
    if (!again.empty()) queued_.notify_all();
  }

  // Waits for the outcome of pair index, after queueing the pairs up to the look-ahead with the
  // run's state now as their assumption. REQUIRES: pairs are taken in order.
  std::unique_ptr<PairOutcome> Take(std::int32_t index, const PairAssumption& now) {
    // Pairs with long reports hold their lines until their turn: beyond the budget only the
    // pair waited for is queued.
    auto due = [&] {
      return nextPair_ <= lastPair_ && (nextPair_ <= index || (nextPair_ < index + ahead_ &&
                                                               heldBytes_.load() < heldBudget_));
    };
    if (due()) {
      std::lock_guard<std::mutex> lock(mutex_);
      while (due()) {
        const std::int32_t count = std::min(chunk_, lastPair_ - nextPair_ + 1);
        queue_.push_back({nextPair_, count, now});
        nextPair_ += count;
        queued_.notify_one();
      }
      for (std::unique_ptr<PairOutcome>& room : taken_) spare_.push_back(std::move(room));
      taken_.clear();
    }
    std::atomic<PairOutcome*>& slot = slots_[static_cast<std::size_t>(index)];
    PairOutcome* done = slot.load();
    if (done == nullptr) {
      std::unique_lock<std::mutex> lock(mutex_);
      // Set before the slot is looked at again, and the worker looks at it after filling the
      // slot: one of the two sees the other's store, so the wake-up cannot be missed.
      waitingFor_.store(index);
      while ((done = slot.load()) == nullptr) done_.wait(lock);
      waitingFor_.store(-1);
    }
    slot.store(nullptr);
    heldBytes_ -= done->heldBytes;
    return std::unique_ptr<PairOutcome>(done);
  }

 private:
  // Runs per worker that the pairs are cut into, at most kLargestChunk pairs each; runs queued
  // ahead per worker.
  static constexpr int kChunksPerWorker = 8;
  static constexpr std::int32_t kLargestChunk = 32;
  static constexpr int kChunksAheadPerWorker = 3;
  // A tree of a few large files among many small ones starts the large ones early, while the
  // main thread still waits for a pair before them.
  static constexpr std::int32_t kLeastPairsAhead = 512;
  // Report bytes held for pairs ahead, per worker; the rest of a worker's 16 MB is its context.
  static constexpr std::size_t kHeldBytesPerWorker = 8u << 20;

  struct Task {
    std::int32_t first = 0, count = 0;
    PairAssumption assumed;
  };

  void Work() {
    std::unique_ptr<Worker> worker = ParkedWorkers::Get().Take();
    if (worker == nullptr) worker = std::make_unique<Worker>();
    worker->Bind(template_, cancel_);
    std::vector<std::unique_ptr<PairOutcome>> rooms;
    for (;;) {
      Task task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        queued_.wait(lock, [&] { return cancel_ || !queue_.empty(); });
        if (cancel_) break;
        task = queue_.front();
        queue_.pop_front();
        // Room for the whole run of pairs, taken while the lock is held anyway: the pairs are
        // then handed over without it.
        while (rooms.size() < static_cast<std::size_t>(task.count) && !spare_.empty()) {
          rooms.push_back(std::move(spare_.back()));
          spare_.pop_back();
        }
      }
      for (std::int32_t index = task.first; index < task.first + task.count; ++index) {
        if (rooms.empty()) rooms.push_back(std::make_unique<PairOutcome>());
        PairOutcome* outcome = rooms.back().release();
        rooms.pop_back();
        ComparePair(*worker, index, task.assumed, *outcome);
        if (cancel_) {
          delete outcome;
          break;
        }
        heldBytes_ += outcome->heldBytes;
        slots_[static_cast<std::size_t>(index)].store(outcome);
        if (waitingFor_.load() == index) {
          std::lock_guard<std::mutex> lock(mutex_);
          done_.notify_one();
        }
      }
    }
    rooms.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    retired_.push_back(std::move(worker));
  }

  // Compares the pair into outcome, whatever an earlier pair left there.
  void ComparePair(Worker& worker, std::int32_t index, const PairAssumption& assumed,
                   PairOutcome& outcome) {
    RecordingHost& host = worker.host;
    PairContext& pc = worker.pc;
    outcome.events.clear();
    host.Begin(&outcome.events);
    pc.Prepare(template_, index, assumed);
    pc.ctx.match.PassCounter = kUnknownPassCount;
    try {
      outcome.replayable = RunPair(pc.ctx, pc.state, pc.pool);
      if (outcome.replayable) pc.Harvest(outcome);
      if (outcome.passCounter > kUnknownPassCount) outcome.replayable = false;
    } catch (...) {
      // A question, or a fault the pair will meet again in its turn.
      ReleasePair(pc.ctx, pc.state, pc.pool);
      outcome.replayable = false;
    }
    if (!outcome.replayable) {
      outcome.events.clear();
      outcome.heldBytes = 0;
    }
  }

  const PairTemplate& template_;
  std::mutex mutex_;
  std::condition_variable queued_, done_;
  std::deque<Task> queue_;
  // By pair index: an outcome a worker has handed over and the main thread not yet taken.
  std::vector<std::atomic<PairOutcome*>> slots_;
  std::int32_t nextPair_, lastPair_;  // the main thread's only
  std::int32_t chunk_ = 1, ahead_ = 1;
  std::atomic<std::int32_t> waitingFor_{-1};  // the pair the main thread waits for
  std::atomic<std::size_t> heldBytes_{0};     // report bytes of the outcomes not yet taken
  std::size_t heldBudget_;
  std::atomic<bool> cancel_{false};
  std::vector<std::thread> threads_;
  std::vector<std::unique_ptr<PairOutcome>> spare_;  // taken outcomes, their room kept
  std::vector<std::unique_ptr<PairOutcome>> taken_;  // the main thread's, not yet spare
  std::vector<std::unique_ptr<Worker>> retired_;     // the contexts of workers that are done
};

// Takes a pair into the run in its turn: replays a worker's outcome, or compares the pair here.
class TurnTaker {
 public:
  TurnTaker(RunContext& run, const PairTemplate& t) : run_(run), host_(run.host), pc_(host_, t) {}

  // False when the run stops at this pair. *stale tells whether the pair's outcome was computed
  // from a state of the run other than the actual one.
  bool TakeIn(std::int32_t index, const PairTemplate& t, PairOutcome* outcome, bool* stale) {
    const PairAssumption actual = Observe(run_);
    host_.Reset();
    Follow(index);
    *stale = outcome != nullptr && outcome->replayable &&
             (!Holds(*outcome, actual, run_.run.Sbsl != 0) || run_.run.HeaderPending != 0 ||
              run_.run.ReportSuspended != 0 || run_.run.CarriedMatches != 0);
    if (outcome != nullptr && outcome->replayable && !*stale && Replay(*outcome)) {
      Commit(*outcome);
      return true;
    }
    host_.Rewind();
    Follow(index);
    pc_.Prepare(t, index, actual);
    PairOutcome own;
    bool goOn = false;
    try {
      goOn = RunPair(pc_.ctx, pc_.state, pc_.pool);
    } catch (...) {
      // The serial run keeps what a faulting pair wrote before the fault.
      ReleasePair(pc_.ctx, pc_.state, pc_.pool);
      pc_.Harvest(own);
      own.mainLines.AddTo(run_.MainReport, own.assumed.mainLines);
      own.oldLines.AddTo(run_.OldSideReport, own.assumed.oldLines);
      throw;
    }
    pc_.Harvest(own);
    Commit(own);
    return goOn;
  }

 private:
  // The pair's context takes the run's pictures and listing count.
  void Follow(std::int32_t index) {
    RunContext& c = pc_.ctx;
    c.PairIndex = index;
    c.PairCount = run_.PairCount;
    c.OutputLineCount = run_.OutputLineCount;
    c.match.PassCounter = run_.match.PassCounter;
    c.busyFirstVisible = run_.busyFirstVisible;
    c.busySecondVisible = run_.busySecondVisible;
  }

  bool Replay(const PairOutcome& outcome) {
    RunContext& c = pc_.ctx;
    for (const PairEvent& e : outcome.events) {
      switch (e.kind) {
        case PairEvent::Kind::kStatus:
          host_.ShowStatus(e.text);
          break;
        case PairEvent::Kind::kEvents:
          host_.LetEventsRun();
          break;
        case PairEvent::Kind::kMessage:
          host_.ShowMessage(e.text);
          break;
        case PairEvent::Kind::kHalt:
          for (std::int32_t i = 0; i < e.count; ++i)
            if (host_.HaltRequested()) return false;
          break;
        case PairEvent::Kind::kFmvl:
          if (host_.FmvlChecked() != e.answer) return false;
          break;
        case PairEvent::Kind::kUdcTag:
          if (host_.UdcTag() != e.text) return false;
          break;
        case PairEvent::Kind::kUdcEmbedded:
          if (host_.UdcEmbedded() != e.text) return false;
          break;
        case PairEvent::Kind::kToggle:
          c.ToggleBusy();
          break;
        case PairEvent::Kind::kShowFirst:
          c.ShowFirstBusy();
          break;
        case PairEvent::Kind::kHide:
          c.HideBusy();
          break;
        case PairEvent::Kind::kLines: {
          ReportOutput out = ReportOutputOf(c);
          for (std::int32_t i = 0; i < e.count; ++i) CountListingLine(out);
          break;
        }
        case PairEvent::Kind::kBusy:
        case PairEvent::Kind::kQuestion:
        case PairEvent::Kind::kSetHalt:
          throw std::logic_error("a worker noted a call it cannot make");
      }
    }
    return true;
  }

  void Commit(PairOutcome& outcome) {
    RunContext& r = run_;
    const RunContext& c = pc_.ctx;
    r.OutputLineCount = c.OutputLineCount;
    if (outcome.passCounter != kUnknownPassCount) r.match.PassCounter = outcome.passCounter;
    r.busyFirstVisible = c.busyFirstVisible;
    r.busySecondVisible = c.busySecondVisible;
    outcome.mainLines.AddTo(r.MainReport, outcome.assumed.mainLines);
    outcome.oldLines.AddTo(r.OldSideReport, outcome.assumed.oldLines);
    r.summaries.push_back(outcome.summary);
    const CompareRun& p = outcome.run;
    CompareRun& run = r.run;
    run.totals += p.totals;
    run.BinaryPairs += p.BinaryPairs - outcome.binaryStart;
    run.EqualStampPairs += p.EqualStampPairs;
    run.BinaryOmitted += p.BinaryOmitted;
    run.ChangedPairs += p.ChangedPairs;
    run.MaxReturnCode = std::max(run.MaxReturnCode, p.MaxReturnCode);
    // A text pair clears the header switch before it can be read; any other pair can only arm it.
    const bool textPair = !outcome.pair.Binary && !outcome.pair.EqualStamps;
    run.HeaderArmed =
        textPair ? p.HeaderArmed : static_cast<Switch>(run.HeaderArmed | p.HeaderArmed);
    run.HeaderPending = p.HeaderPending;
    run.ReportSuspended = p.ReportSuspended;
    run.CarriedMatches = p.CarriedMatches;
    r.pair = outcome.pair;
  }

  RunContext& run_;
  TurnHost host_;
  PairContext pc_;
};

}  // namespace

bool UseParallelRun(const RunContext& ctx) {
  // A report list with a lowered capacity fills at a point only the serial order knows.
  const std::size_t unlimited = ReportList().Capacity();
  // Observers read each window's matching in the run's own context, in pair order.
  return ctx.jobs > 1 && ctx.PairCount > 2 && ctx.MainReport.Capacity() == unlimited &&
         ctx.OldSideReport.Capacity() == unlimited && ctx.observers.empty();
}

void RunPairsInParallel(RunContext& ctx, PairState& state, BufferPool& pool) {
  const std::int32_t last = ctx.PairCount - 1;
  ctx.PairIndex = 0;
  // The first pair decodes the options every other pair starts from.
  if (!RunPair(ctx, state, pool)) return;

  PairTemplate t;
  t.inputs = &ctx.inputs;
  t.options = ctx.options;
  t.env = ctx.env;
  t.run = ctx.run;
  ZeroTotals(t.run);
  t.pairCount = ctx.PairCount;
  t.wantsStatus = ctx.host.WantsStatus();
  {
    TurnTaker taker(ctx, t);
    // No more workers than pairs to compare ahead.
    PairWorkers workers(t, std::min(ctx.jobs, last - 1), 1, last - 1);
    for (std::int32_t index = 1; index < last; ++index) {
      ctx.PairIndex = index;
      std::unique_ptr<PairOutcome> outcome = workers.Take(index, Foresee(ctx));
      bool stale = false;
      if (!taker.TakeIn(index, t, outcome.get(), &stale)) return;
      if (outcome != nullptr) workers.Recycle(std::move(outcome));
      // The pairs ahead went on the same state: compare them again from the actual one.
      if (stale) workers.Restart(index + 1, Foresee(ctx), ctx.run.Sbsl != 0);
    }
  }
  ctx.PairIndex = last;
  RunPair(ctx, state, pool);
}

}  // namespace trelmox
