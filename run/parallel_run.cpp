// Directory runs on several cores: a map over the pairs and an ordered merge. Workers compare
// the pairs between the first and the last apart from the run, each from the state the run most
// likely has at it, into values (report lines, counts, the events the host must see); on the
// run's thread each pair is taken in in its turn, its events carried out on the run's host and
// records, where the state it went on proves the run's. Otherwise the pair is compared in its
// turn as the serial run compares it, so that the report, the totals, the end message and every
// host call are the serial run's.
#include "run/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/host.h"
#include "platform/heap.h"
#include "run/detached_pair.h"
#include "run/option_decode.h"

namespace trelmox {
namespace {

// The state a pair compared ahead is assumed to start from. Without Sbsl the main list's state
// is only whether it is empty, and once a pair writes it never is again: a pair far ahead that
// writes most likely follows one that wrote, so only the first writer of an empty report goes
// on a state the run does not have and is compared again.
PairStart Foresee(const RunContext& ctx) {
  PairStart a = StartOf(ctx);
  if (!ctx.config->Sbsl) a.mainLines = 1;
  return a;
}

// Whether the pair's value is what it gives from the state actual.
bool Holds(const PairResult& r, const PairStart& actual, bool sbsl) {
  const bool totalsWritten = r.pair.Differs && !r.pair.Binary;
  return FitOf(r.start, r.Wrote(), totalsWritten, false, actual, sbsl) == Fit::kAsIs;
}

// A worker's context; kept from run to run.
struct Worker {
  DetachedPair pair;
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
  PairWorkers(const RunTemplate& t, int threads, std::int32_t firstPair, std::int32_t lastPair)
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
    for (std::atomic<PairResult*>& slot : slots_) delete slot.load();
    // Kept for the next run rather than released: a run of small pairs spent about a tenth of
    // its time in the system taking back the memory its workers had touched.
    ParkedWorkers::Get().Park(&retired_);
  }

  // Gives a taken outcome's room back for a pair to come.
  void Recycle(std::unique_ptr<PairResult> outcome) { taken_.push_back(std::move(outcome)); }

  // The run's state has moved away from what the pairs from index on were compared from: the
  // queued ones take now as their assumption, and those done whose outcome it changes are
  // queued again, first. The rest are kept: most pairs of a directory write nothing, and the
  // state only shapes what a pair writes. A pair in hand is checked in its turn as any other.
  void Restart(std::int32_t index, const PairStart& now, bool sbsl) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Task& task : queue_) task.assumed = now;
    std::vector<Task> again;
    for (std::int32_t k = index; k < nextPair_; ++k) {
      std::atomic<PairResult*>& slot = slots_[static_cast<std::size_t>(k)];
      PairResult* done = slot.load();
      if (done == nullptr || !done->complete || Holds(*done, now, sbsl)) continue;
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
  std::unique_ptr<PairResult> Take(std::int32_t index, const PairStart& now) {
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
      for (std::unique_ptr<PairResult>& room : taken_) spare_.push_back(std::move(room));
      taken_.clear();
    }
    std::atomic<PairResult*>& slot = slots_[static_cast<std::size_t>(index)];
    PairResult* done = slot.load();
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
    return std::unique_ptr<PairResult>(done);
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
    PairStart assumed;
  };

  void Work() {
    std::unique_ptr<Worker> worker = ParkedWorkers::Get().Take();
    if (worker == nullptr) worker = std::make_unique<Worker>();
    worker->pair.Bind(template_, cancel_);
    std::vector<std::unique_ptr<PairResult>> rooms;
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
        if (rooms.empty()) rooms.push_back(std::make_unique<PairResult>());
        PairResult* outcome = rooms.back().release();
        rooms.pop_back();
        worker->pair.Compare(index, task.assumed, *outcome);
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

  const RunTemplate& template_;
  std::mutex mutex_;
  std::condition_variable queued_, done_;
  std::deque<Task> queue_;
  // By pair index: an outcome a worker has handed over and the main thread not yet taken.
  std::vector<std::atomic<PairResult*>> slots_;
  std::int32_t nextPair_, lastPair_;  // the main thread's only
  std::int32_t chunk_ = 1, ahead_ = 1;
  std::atomic<std::int32_t> waitingFor_{-1};  // the pair the main thread waits for
  std::atomic<std::size_t> heldBytes_{0};     // report bytes of the outcomes not yet taken
  std::size_t heldBudget_;
  std::atomic<bool> cancel_{false};
  std::vector<std::thread> threads_;
  std::vector<std::unique_ptr<PairResult>> spare_;  // taken outcomes, their room kept
  std::vector<std::unique_ptr<PairResult>> taken_;  // the main thread's, not yet spare
  std::vector<std::unique_ptr<Worker>> retired_;    // the contexts of workers that are done
};

// The run's thread's part: each pair taken in in its turn.
class TurnTaker {
 public:
  TurnTaker(RunContext& run, const RunTemplate& t, const std::atomic<bool>& never)
      : run_(run), template_(t), never_(never) {}

  // False when the run stops at this pair. *stale tells whether the pair's value was computed
  // from a state of the run other than the actual one.
  bool TakeIn(std::int32_t index, const PairResult* result, bool* stale) {
    *stale = result != nullptr && result->complete &&
             (!Holds(*result, StartOf(run_), run_.config->Sbsl != 0) || !NothingCarried(run_.run));
    if (result == nullptr || !result->complete || *stale || !LiveBoxesAgree(*result) ||
        run_.host.HaltRequested())
      return RunPair(run_);
    const PairResult* taken = result;
    TurnAnswers answers;
    for (;;) {
      // A pair compared again with Halt set goes on it already.
      const Divergence went =
          ApplyEvents(run_, taken->events, answers.liveFrom, answers.haltAt == 0);
      if (went.step == 0) break;
      // Halt came while the pair's events ran, or the Fmvl box was changed meanwhile: the pair
      // as the run has it goes as the worker's did up to that step and then as the host says.
      // Its events up to there are carried out already.
      if (went.halted) answers.haltAt = went.step;
      answers.liveFrom = went.step;
      answers.live = &run_.host;
      if (again_ == nullptr) {
        // Made only when a pair goes otherwise in the middle: its tables take room.
        again_ = std::make_unique<DetachedPair>();
        again_->Bind(template_, never_);
      }
      again_->Compare(index, result->start, againResult_, answers);
      if (!againResult_.complete) throw UnexpectedFault("pair compared again went otherwise");
      taken = &againResult_;
    }
    TakeResultIn(run_, *taken);
    return true;
  }

 private:
  // The pair went on the Dudc tag and Yes/No as the run's host gives them. They are read at
  // every line and asked once a pair; the Fmvl box, read once a window, is checked at each read.
  bool LiveBoxesAgree(const PairResult& r) {
    const OptionSnapshot& o = run_.options;
    return !r.readUdc ||
           (run_.host.UdcTag() == o.udcTag && run_.host.UdcEmbedded() == o.udcEmbedded);
  }

  RunContext& run_;
  const RunTemplate& template_;
  const std::atomic<bool>& never_;
  std::unique_ptr<DetachedPair> again_;
  PairResult againResult_;
};

}  // namespace

bool UseParallelRun(const RunContext& ctx) {
  // A report list with a lowered capacity fills at a point only the serial order knows.
  const std::size_t unlimited = ReportList().Capacity();
  // Observers read each window's matching in the run's own context, in pair order.
  return ctx.jobs > 1 && ctx.PairCount > 2 && ctx.MainReport.Capacity() == unlimited &&
         ctx.OldSideReport.Capacity() == unlimited && ctx.observers.empty();
}

void RunPairsInParallel(RunContext& ctx) {
  const std::int32_t last = ctx.PairCount - 1;
  ctx.PairIndex = 0;
  // The first pair decodes the options every other pair starts from.
  if (!RunPair(ctx)) return;

  const RunTemplate t = RunTemplate::Of(ctx, ctx.host.WantsStatus());
  const std::atomic<bool> never{false};
  {
    TurnTaker taker(ctx, t, never);
    // No more workers than pairs to compare ahead.
    PairWorkers workers(t, std::min(ctx.jobs, last - 1), 1, last - 1);
    for (std::int32_t index = 1; index < last; ++index) {
      ctx.PairIndex = index;
      std::unique_ptr<PairResult> result = workers.Take(index, Foresee(ctx));
      bool stale = false;
      if (!taker.TakeIn(index, result.get(), &stale)) return;
      if (result != nullptr) workers.Recycle(std::move(result));
      // The pairs ahead went on the same state: compare them again from the actual one.
      if (stale) workers.Restart(index + 1, Foresee(ctx), ctx.config->Sbsl != 0);
    }
  }
  ctx.PairIndex = last;
  RunPair(ctx);
}

}  // namespace trelmox
