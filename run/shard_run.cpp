// Shards of a directory run. A shard compares its pairs on workers, each pair in a context of its
// own from the state the run most likely has at it, and keeps each pair's outcome with the state
// it went on. The merge runs the whole run on one thread: where a pair's assumed state is the
// run's actual one its outcome is taken in, otherwise (and for the first pair, which decodes the
// options, and the last, which writes the grouped summary) the pair is compared again there, so
// that the report is the one run's, byte for byte.
#include "run/shard_run.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/host.h"
#include "platform/heap.h"
#include "report/json_report.h"
#include "report/totals.h"
#include "report/unified_diff.h"
#include "run/detached_pair.h"
#include "run/option_decode.h"
#include "run/pair_step.h"

namespace trelmox {
namespace {

class LineStore final : public ReportLineSink {
 public:
  void TakeLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The totals of a finished changed text pair written again, as they are and as they are with
// the earlier binary pairs the other way, so that the pair holds for either state.
class OtherTotalsWriter final : public PairObserver {
 public:
  OtherTotalsWriter(RunContext& ctx, PackedLines& main, PackedLines& old)
      : ctx_(ctx), main_(main), old_(old) {}
  void WindowReported(const RunContext&) override {}
  void PairEnded(const RunContext&) override {
    RunContext& c = ctx_;
    if (!c.pair.Finished || !c.pair.Differs || c.pair.Binary || c.run.ReportSuspended ||
        c.PairCount == 1)
      return;
    const std::size_t mainEnd = main_.size(), oldEnd = old_.size();
    const std::int32_t binaryPairs = c.run.BinaryPairs;
    ReportOutput out = ReportOutputOf(c);
    IndividualTotals(*c.config, c.run, c.pair, c.options, c.PairCount, out);
    const std::size_t mainAgain = main_.size(), oldAgain = old_.size();
    c.run.BinaryPairs = binaryPairs > 0 ? 0 : 1;
    IndividualTotals(*c.config, c.run, c.pair, c.options, c.PairCount, out);
    c.run.BinaryPairs = binaryPairs;
    c.run.HeaderPending = 0;
    const std::size_t mainTotals = mainAgain - mainEnd, oldTotals = oldAgain - oldEnd;
    const auto tailIs = [](const PackedLines& lines, std::size_t end, std::size_t count) {
      if (count > end) return false;
      for (std::size_t k = 0; k < count; ++k)
        if (lines.Line(end - count + k) != lines.Line(end + k)) return false;
      return true;
    };
    const auto copy = [](const PackedLines& lines, std::size_t from) {
      std::vector<std::string> copied;
      for (std::size_t k = from; k < lines.size(); ++k) copied.emplace_back(lines.Line(k));
      return copied;
    };
    // Written twice alike, the pair's own totals are the tail of its lines.
    if (tailIs(main_, mainEnd, mainTotals) && tailIs(old_, oldEnd, oldTotals)) {
      other.mainKeep = static_cast<std::int32_t>(mainEnd - mainTotals);
      other.oldKeep = static_cast<std::int32_t>(oldEnd - oldTotals);
      other.mainLines = copy(main_, mainAgain);
      other.oldLines = copy(old_, oldAgain);
    }
    main_.Truncate(mainEnd);
    old_.Truncate(oldEnd);
  }

  ShardPairOutcome::OtherTotals other;

 private:
  RunContext& ctx_;
  PackedLines& main_;
  PackedLines& old_;
};

// A worker of a shard: a pair compared apart, with the outputs the shard keeps beside its
// lines.
class ShardWorker {
 public:
  ShardWorker(const RunTemplate& t, const ShardOutputs& outputs, const std::atomic<bool>& cancel)
      : t_(t), outputs_(outputs), cancel_(cancel) {
    pair_.Bind(t, cancel);
  }

  // Compares pair index from state a into *out; index -1 when the merge must compare it (a
  // question, a message, a fault, Halt).
  void Compare(std::int32_t index, const ShardAssumption& a, ShardPairOutcome* out) {
    RunContext& ctx = pair_.context();
    JsonReport json;
    LineStore patchLines;
    std::unique_ptr<UnifiedDiffWriter> patch;
    OtherTotalsWriter otherTotals(ctx, result_.mainLines, result_.oldLines);
    ctx.observers = {&json};
    if (outputs_.patch) {
      patch = std::make_unique<UnifiedDiffWriter>(*t_.env, patchLines, outputs_.patchContext);
      ctx.observers.push_back(patch.get());
    }
    ctx.observers.push_back(&otherTotals);
    pair_.Compare(index, a, result_);
    ctx.observers.clear();
    *out = ShardPairOutcome{};
    // The shard shows nothing: a pair with a message to show is the merge's.
    if (!result_.complete || result_.ShowsMessage() || cancel_.load()) {
      out->index = -1;
      return;
    }
    out->index = index;
    out->assumed = a;
    out->run = result_.run;
    out->summary = result_.summary;
    out->binary = result_.pair.Binary;
    out->equalStamps = result_.pair.EqualStamps;
    out->differs = result_.pair.Differs;
    out->finished = result_.pair.Finished;
    const auto own = [](const PackedLines& lines, std::int32_t from) {
      std::vector<std::string> copied;
      for (std::size_t k = static_cast<std::size_t>(from); k < lines.size(); ++k)
        copied.emplace_back(lines.Line(k));
      return copied;
    };
    out->mainLines = own(result_.mainLines, a.mainLines);
    out->oldLines = own(result_.oldLines, a.oldLines);
    if (otherTotals.other.mainKeep >= a.mainLines && otherTotals.other.oldKeep >= a.oldLines) {
      out->otherTotals = std::move(otherTotals.other);
      out->otherTotals.mainKeep -= a.mainLines;
      out->otherTotals.oldKeep -= a.oldLines;
    }
    std::vector<std::string> objects = json.TakePairs();
    if (!objects.empty()) out->json = std::move(objects.front());
    if (patch != nullptr) {
      out->patchLines = std::move(patchLines.lines);
      out->patchDifferences = patch->FoundDifferences();
      out->patchFailed = patch->Failed();
    }
  }

 private:
  const RunTemplate& t_;
  const ShardOutputs& outputs_;
  const std::atomic<bool>& cancel_;
  DetachedPair pair_;
  PairResult result_;
};

// Whether the outcome is what the pair gives from state actual: as it stands, with its other
// totals, or not at all.
Fit Holds(const ShardPairOutcome& o, const ShardAssumption& actual, bool sbsl) {
  const bool wrote = !o.mainLines.empty() || !o.oldLines.empty();
  return FitOf(o.assumed, wrote, o.differs && !o.binary, o.otherTotals.mainKeep >= 0, actual, sbsl);
}

// The state after the pair, from the state it went on.
ShardAssumption After(const ShardPairOutcome& o, bool sbsl) {
  ShardAssumption next =
      NormalizedStart(static_cast<std::size_t>(o.assumed.mainLines) + o.mainLines.size(),
                      static_cast<std::size_t>(o.assumed.oldLines) + o.oldLines.size(), sbsl);
  next.binarySeen = o.assumed.binarySeen || o.run.BinaryPairs > 0;
  return next;
}

// Runs fn(worker, task) for every task on up to `threads` threads, polling the run's host for
// Halt meanwhile. False when halted.
// Neighbouring pairs go to a worker together: a directory of small files pays one hand-over
// per run of them.
constexpr std::size_t kTasksPerTake = 16;

template <typename Fn>
bool OnWorkers(RunContext& ctx, std::vector<std::unique_ptr<ShardWorker>>& workers,
               std::size_t tasks, std::atomic<bool>& cancel, const std::atomic<bool>& halt,
               const Fn& fn) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable done;
  const std::size_t started = std::min(workers.size(), (tasks + kTasksPerTake - 1) / kTasksPerTake);
  std::size_t running = started;
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < started; ++w) {
    threads.emplace_back([&, w] {
      for (;;) {
        const std::size_t from = next.fetch_add(kTasksPerTake);
        if (from >= tasks || cancel.load()) break;
        for (std::size_t k = from; k < std::min(tasks, from + kTasksPerTake); ++k)
          fn(*workers[w], k);
      }
      std::lock_guard<std::mutex> lock(mutex);
      --running;
      done.notify_one();
    });
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      done.wait_for(lock, std::chrono::milliseconds(100));
      if (halt.load() || ctx.host.HaltRequested()) cancel.store(true);
    }
  }
  for (std::thread& t : threads) t.join();
  return !cancel.load();
}

// The outcome's switches and totals taken into the run, as the pair's own run leaves them.
void TakeIn(RunContext& r, const ShardPairOutcome& o, Fit fit) {
  const ShardPairOutcome::OtherTotals& other = o.otherTotals;
  const bool otherTotals = fit == Fit::kOtherTotals;
  const auto add = [](ReportList& list, const std::vector<std::string>& lines, std::int32_t keep,
                      const std::vector<std::string>* then) {
    const std::size_t kept = keep < 0 ? lines.size() : static_cast<std::size_t>(keep);
    for (std::size_t k = 0; k < kept && k < lines.size(); ++k) list.Add(lines[k]);
    if (then != nullptr)
      for (const std::string& line : *then) list.Add(line);
  };
  add(r.MainReport, o.mainLines, otherTotals ? other.mainKeep : -1,
      otherTotals ? &other.mainLines : nullptr);
  add(r.OldSideReport, o.oldLines, otherTotals ? other.oldKeep : -1,
      otherTotals ? &other.oldLines : nullptr);
  r.summaries.push_back(o.summary);
  AddPairPart(r.run, o.run, !o.binary && !o.equalStamps);
  r.pair = PairControl{};
  r.pair.Binary = o.binary;
  r.pair.EqualStamps = o.equalStamps;
  r.pair.Differs = o.differs;
  r.pair.Finished = o.finished;
}

}  // namespace

PairRange ShardPairRange(std::int32_t pairCount, std::int32_t part, std::int32_t parts) {
  const auto cut = [&](std::int32_t k) {
    return static_cast<std::int32_t>(std::int64_t{pairCount} * k / parts);
  };
  return {cut(part), cut(part + 1) - cut(part)};
}

bool CompareShard(RunContext& ctx, PairRange range, int jobs, const ShardOutputs& outputs,
                  const std::atomic<bool>& halt, std::vector<ShardPairOutcome>* outcomes) {
  outcomes->clear();
  const std::int32_t pairCount = static_cast<std::int32_t>(ctx.inputs.NewPairNames.size());
  // The options as the run's first pair decodes them, from fresh records.
  ctx.PairIndex = 0;
  ctx.PairCount = pairCount;
  ctx.run = CompareRun{};
  ctx.pair = PairControl{};
  ctx.newInput.Reset();
  ctx.oldInput.Reset();
  try {
    DecodeOptions(ctx);
  } catch (const UnexpectedFault&) {
    return true;  // the merge's first pair ends the run with the fault
  }
  if (ctx.pair.ReturnCode != 0) return true;  // the run stops at its first pair
  // The shard's workers show nothing.
  const RunTemplate t = RunTemplate::Of(ctx, false);
  const bool sbsl = ctx.config->Sbsl != 0;

  std::vector<std::int32_t> indexes;
  for (std::int32_t index = range.first; index < range.first + range.count; ++index)
    if (index != 0 && index != pairCount - 1) indexes.push_back(index);
  std::vector<ShardPairOutcome> found(indexes.size());
  std::vector<ShardAssumption> assumed(indexes.size(), ShardAssumption{1, sbsl ? 1 : 0, false});
  std::vector<std::size_t> todo(indexes.size());
  for (std::size_t k = 0; k < todo.size(); ++k) todo[k] = k;

  std::atomic<bool> cancel{false};
  std::vector<std::unique_ptr<ShardWorker>> workers;
  GrowHeapsInLargeSteps();
  // No more workers than runs of pairs to hand out: each holds a context of its own.
  const std::size_t runs = (indexes.size() + kTasksPerTake - 1) / kTasksPerTake;
  const std::size_t workerCount =
      std::max<std::size_t>(std::min(static_cast<std::size_t>(std::max(jobs, 1)), runs), 1);
  for (std::size_t w = 0; w < workerCount; ++w)
    workers.push_back(std::make_unique<ShardWorker>(t, outputs, cancel));
  // A pair whose state proved other than assumed, once the pairs before it in the shard are
  // known, is compared again from the state they leave; that state can change the lines of
  // the pairs after it only under Sbsl, so a few rounds settle it. The merge checks each pair's
  // state anyway.
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds && !todo.empty(); ++round) {
    if (!OnWorkers(ctx, workers, todo.size(), cancel, halt,
                   [&](ShardWorker& worker, std::size_t k) {
                     const std::size_t at = todo[k];
                     worker.Compare(indexes[at], assumed[at], &found[at]);
                   }))
      return false;
    todo.clear();
    ShardAssumption state{1, sbsl ? 1 : 0, false};
    for (std::size_t k = 0; k < found.size(); ++k) {
      // A pair left to the merge leaves a state unknown here: the next is taken as it came.
      if (found[k].index < 0) continue;
      if (Holds(found[k], state, sbsl) == Fit::kNone) {
        assumed[k] = state;
        todo.push_back(k);
      }
      state = After(found[k], sbsl);
    }
  }
  for (ShardPairOutcome& o : found)
    if (o.index >= 0) outcomes->push_back(std::move(o));
  return true;
}

RunResult MergeShardRun(RunContext& ctx, ShardOutcomeSource& source, JsonReport* json,
                        UnifiedDiffWriter* patch) {
  return RunCompare(ctx, [&](RunContext& run) {
    const std::int32_t last = run.PairCount - 1;
    for (std::int32_t index = 0; index < run.PairCount; ++index) {
      run.PairIndex = index;
      const ShardPairOutcome* o = source.Outcome(index);
      Fit fit = Fit::kNone;
      if (o != nullptr && index != 0 && index != last && !run.host.HaltRequested() &&
          NothingCarried(run.run))
        fit = Holds(*o, StartOf(run), run.config->Sbsl != 0);
      const bool takeIn = fit != Fit::kNone;
      if (!takeIn) {
        if (!RunPair(run)) break;
        continue;
      }
      TakeIn(run, *o, fit);
      if (json != nullptr && !o->json.empty()) json->AddPair(o->json);
      if (patch != nullptr)
        patch->TakeWrittenPair(run, o->patchLines, o->patchDifferences, o->patchFailed);
    }
  });
}

}  // namespace trelmox
