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
#include "run/option_decode.h"
#include "run/pair_step.h"

namespace trelmox {
namespace {

// Thrown on a worker where only the run's own host can answer (a question, a message).
struct MergeMustCompare {};

// The host of a shard's workers: answers as an undisturbed run does and shows nothing; the pair
// that would show something is left to the merge.
class ShardHost final : public Host {
 public:
  ShardHost(const OptionSnapshot& options, const std::atomic<bool>& cancel)
      : options_(options), cancel_(cancel) {}
  void ShowStatus(std::string_view) override {}
  bool WantsStatus() const override { return false; }
  void SetBusyPictures(bool, bool) override {}
  void LetEventsRun() override {}
  bool AskYesNo(std::string_view) override { throw MergeMustCompare{}; }
  void ShowMessage(std::string_view) override { throw MergeMustCompare{}; }
  bool HaltRequested() const override { return cancel_.load(std::memory_order_relaxed); }
  void SetHaltRequested(bool) override { throw MergeMustCompare{}; }
  bool FmvlChecked() override { return options_.fmvlLive; }
  std::string UdcTag() override { return options_.udcTag; }
  std::string UdcEmbedded() override { return options_.udcEmbedded; }

 private:
  const OptionSnapshot& options_;
  const std::atomic<bool>& cancel_;
};

class LineStore final : public ReportLineSink {
 public:
  void TakeLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The totals of a finished changed text pair written again, as they are and as they are with
// the earlier binary pairs the other way, so that the pair holds for either state.
class OtherTotalsWriter final : public PairObserver {
 public:
  OtherTotalsWriter(RunContext& ctx, LineStore& main, LineStore& old)
      : ctx_(ctx), main_(main), old_(old) {}
  void WindowReported(const RunContext&) override {}
  void PairEnded(const RunContext&) override {
    RunContext& c = ctx_;
    if (!c.pair.Finished || !c.pair.Differs || c.pair.Binary || c.run.ReportSuspended ||
        c.PairCount == 1)
      return;
    const std::size_t mainEnd = main_.lines.size(), oldEnd = old_.lines.size();
    const std::int32_t binaryPairs = c.run.BinaryPairs;
    ReportOutput out = ReportOutputOf(c);
    IndividualTotals(c.run, c.run, c.pair, c.options, c.PairCount, out);
    const std::size_t mainAgain = main_.lines.size(), oldAgain = old_.lines.size();
    c.run.BinaryPairs = binaryPairs > 0 ? 0 : 1;
    IndividualTotals(c.run, c.run, c.pair, c.options, c.PairCount, out);
    c.run.BinaryPairs = binaryPairs;
    c.run.HeaderPending = 0;
    const std::size_t mainTotals = mainAgain - mainEnd, oldTotals = oldAgain - oldEnd;
    const auto tailIs = [](const std::vector<std::string>& lines, std::size_t end,
                           std::size_t count) {
      return count <= end && std::equal(lines.begin() + static_cast<std::ptrdiff_t>(end - count),
                                        lines.begin() + static_cast<std::ptrdiff_t>(end),
                                        lines.begin() + static_cast<std::ptrdiff_t>(end));
    };
    // Written twice alike, the pair's own totals are the tail of its lines.
    if (tailIs(main_.lines, mainEnd, mainTotals) && tailIs(old_.lines, oldEnd, oldTotals)) {
      other.mainKeep = static_cast<std::int32_t>(mainEnd - mainTotals);
      other.oldKeep = static_cast<std::int32_t>(oldEnd - oldTotals);
      other.mainLines.assign(main_.lines.begin() + static_cast<std::ptrdiff_t>(mainAgain),
                             main_.lines.end());
      other.oldLines.assign(old_.lines.begin() + static_cast<std::ptrdiff_t>(oldAgain),
                            old_.lines.end());
    }
    main_.lines.resize(mainEnd);
    old_.lines.resize(oldEnd);
  }

  ShardPairOutcome::OtherTotals other;

 private:
  RunContext& ctx_;
  LineStore& main_;
  LineStore& old_;
};

// The run as its first pair decodes it, before any pair has added to its totals.
struct ShardTemplate {
  const RunInputs* inputs = nullptr;
  const OptionSnapshot* options = nullptr;
  Env* env = nullptr;
  CompareRun run{};  // the column ranges included
  std::int32_t pairCount = 0;
};

// A worker's context, comparing one pair at a time.
class ShardWorker {
 public:
  ShardWorker(const ShardTemplate& t, const ShardOutputs& outputs, const std::atomic<bool>& cancel)
      : t_(t), outputs_(outputs), host_(*t.options, cancel), ctx_(host_) {
    // Only the pair in hand is named; the directory lists are the merge's (the grouped summary,
    // the unpaired names of the unified diff).
    RunInputs& in = ctx_.inputs;
    const RunInputs& all = *t.inputs;
    in.NewInputDir = all.NewInputDir;
    in.OldInputDir = all.OldInputDir;
    in.UnpairedNewCount = all.UnpairedNewCount;
    in.UnpairedOldCount = all.UnpairedOldCount;
    in.LikeNamedDialogOpen = all.LikeNamedDialogOpen;
    in.PairDialogOpen = all.PairDialogOpen;
    in.CompareType = all.CompareType;
    in.NewInputText = all.NewInputText;
    in.OldInputText = all.OldInputText;
    in.NewPairNames.resize(all.NewPairNames.size());
    in.OldPairNames.resize(all.OldPairNames.size());
    ctx_.options = *t.options;
    ctx_.env = t.env;
    ctx_.runRecordsExist = 1;
    ctx_.newInput.Reset();
    ctx_.oldInput.Reset();
    ctx_.BlankLine.fill(' ');
    ctx_.dp.StartRun();
    ctx_.match.StartRun();
    ctx_.listing = ListingState{};
    ctx_.MainReport.SetSink(&main_);
    ctx_.OldSideReport.SetSink(&old_);
  }

  // Compares pair index from state a into *out.
  void Compare(std::int32_t index, const ShardAssumption& a, ShardPairOutcome* out) {
    Name(index);
    ctx_.run = t_.run;
    ctx_.run.BinaryPairs = a.binarySeen ? 1 : 0;
    ctx_.PairIndex = index;
    ctx_.PairCount = t_.pairCount;
    ctx_.RunAborted = 0;
    ctx_.summaries.clear();
    ctx_.FirstSummaryIndex = index;
    ctx_.MainReport.Clear();
    ctx_.OldSideReport.Clear();
    main_.lines.clear();
    old_.lines.clear();
    for (std::int32_t i = 0; i < a.mainLines; ++i) ctx_.MainReport.Add(" ");
    for (std::int32_t i = 0; i < a.oldLines; ++i) ctx_.OldSideReport.Add(" ");
    JsonReport json;
    LineStore patchLines;
    std::unique_ptr<UnifiedDiffWriter> patch;
    OtherTotalsWriter otherTotals(ctx_, main_, old_);
    ctx_.observers = {&json};
    if (outputs_.patch) {
      patch = std::make_unique<UnifiedDiffWriter>(*t_.env, patchLines, outputs_.patchContext);
      ctx_.observers.push_back(patch.get());
    }
    ctx_.observers.push_back(&otherTotals);
    *out = ShardPairOutcome{};
    out->index = index;
    out->assumed = a;
    bool taken = false;
    try {
      taken = RunPair(ctx_, state_, ctx_.bufferPool) && !host_.HaltRequested();
    } catch (...) {
      // A question, a message or a fault: the merge meets it again in the pair's turn.
      ReleasePair(ctx_, state_, ctx_.bufferPool);
    }
    ctx_.observers.clear();
    if (!taken || ctx_.summaries.size() != 1) {
      out->finished = 0;
      out->index = -1;
      return;
    }
    out->run = ctx_.run;
    out->run.BinaryPairs -= a.binarySeen ? 1 : 0;
    out->summary = ctx_.summaries.back();
    out->binary = ctx_.pair.Binary;
    out->equalStamps = ctx_.pair.EqualStamps;
    out->differs = ctx_.pair.Differs;
    out->finished = ctx_.pair.Finished;
    out->mainLines.assign(main_.lines.begin() + a.mainLines, main_.lines.end());
    out->oldLines.assign(old_.lines.begin() + a.oldLines, old_.lines.end());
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
  void Name(std::int32_t index) {
    RunInputs& in = ctx_.inputs;
    if (named_ >= 0) {
      in.NewPairNames[static_cast<std::size_t>(named_)].clear();
      in.OldPairNames[static_cast<std::size_t>(named_)].clear();
    }
    const std::size_t at = static_cast<std::size_t>(index);
    in.NewPairNames.at(at) = t_.inputs->NewPairNames.at(at);
    in.OldPairNames.at(at) = t_.inputs->OldPairNames.at(at);
    named_ = index;
  }

  const ShardTemplate& t_;
  const ShardOutputs& outputs_;
  ShardHost host_;
  RunContext ctx_;
  PairState state_;
  LineStore main_, old_;
  std::int32_t named_ = -1;
};

// The lists' state as a pair at this point sees it (see ShardAssumption): without Sbsl only
// whether each list is empty, under Sbsl how much longer one list is than the other, on top of
// one line in each when both hold lines.
ShardAssumption Normalized(std::size_t mainLines, std::size_t oldLines, bool sbsl) {
  ShardAssumption a;
  if (!sbsl) {
    a.mainLines = mainLines > 0 ? 1 : 0;
    a.oldLines = oldLines > 0 ? 1 : 0;
    return a;
  }
  const std::size_t common = std::min(mainLines, oldLines);
  const std::size_t drop = common > 0 ? common - 1 : 0;
  a.mainLines = static_cast<std::int32_t>(mainLines - drop);
  a.oldLines = static_cast<std::int32_t>(oldLines - drop);
  return a;
}

// Whether the outcome is what the pair gives from state actual: as it stands, with its other
// totals, or not at all.
enum class Fit { kNone, kAsIs, kOtherTotals };
Fit Holds(const ShardPairOutcome& o, const ShardAssumption& actual, bool sbsl) {
  // Under Sbsl even a pair that writes nothing levels the lists; otherwise the lists' state only
  // shapes the lines a pair writes.
  const bool wrote = !o.mainLines.empty() || !o.oldLines.empty();
  if ((wrote || sbsl) &&
      (o.assumed.mainLines != actual.mainLines || o.assumed.oldLines != actual.oldLines))
    return Fit::kNone;
  // Only the totals of a changed text pair look at earlier binary pairs.
  const bool totalsWritten = o.differs && !o.binary;
  if (!totalsWritten || o.assumed.binarySeen == actual.binarySeen) return Fit::kAsIs;
  return o.otherTotals.mainKeep >= 0 ? Fit::kOtherTotals : Fit::kNone;
}

// The state after the pair, from the state it went on.
ShardAssumption After(const ShardPairOutcome& o, bool sbsl) {
  ShardAssumption next =
      Normalized(static_cast<std::size_t>(o.assumed.mainLines) + o.mainLines.size(),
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
  CompareRun& run = r.run;
  const CompareRun& p = o.run;
  run.totals += p.totals;
  run.BinaryPairs += p.BinaryPairs;
  run.EqualStampPairs += p.EqualStampPairs;
  run.BinaryOmitted += p.BinaryOmitted;
  run.ChangedPairs += p.ChangedPairs;
  run.MaxReturnCode = std::max(run.MaxReturnCode, p.MaxReturnCode);
  // A text pair clears the header switch before it can be read; any other pair can only arm it.
  const bool textPair = !o.binary && !o.equalStamps;
  run.HeaderArmed = textPair ? p.HeaderArmed : static_cast<Switch>(run.HeaderArmed | p.HeaderArmed);
  run.HeaderPending = p.HeaderPending;
  run.ReportSuspended = p.ReportSuspended;
  run.CarriedMatches = p.CarriedMatches;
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
  ShardTemplate t;
  t.inputs = &ctx.inputs;
  t.options = &ctx.options;
  t.env = ctx.env;
  t.run = ctx.run;
  t.pairCount = pairCount;
  const bool sbsl = ctx.run.Sbsl != 0;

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
  return RunCompare(ctx, [&](RunContext& run, PairState& state, BufferPool& pool) {
    const std::int32_t last = run.PairCount - 1;
    for (std::int32_t index = 0; index < run.PairCount; ++index) {
      run.PairIndex = index;
      const ShardPairOutcome* o = source.Outcome(index);
      Fit fit = Fit::kNone;
      if (o != nullptr && index != 0 && index != last && !run.host.HaltRequested() &&
          run.run.HeaderPending == 0 && run.run.ReportSuspended == 0 &&
          run.run.CarriedMatches == 0) {
        ShardAssumption actual =
            Normalized(run.MainReport.size(), run.OldSideReport.size(), run.run.Sbsl != 0);
        actual.binarySeen = run.run.BinaryPairs > 0;
        fit = Holds(*o, actual, run.run.Sbsl != 0);
      }
      const bool takeIn = fit != Fit::kNone;
      if (!takeIn) {
        if (!RunPair(run, state, pool)) break;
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
