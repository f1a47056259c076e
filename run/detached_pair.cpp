// A pair compared apart from the run, and its value taken into the run in its turn.
#include "run/detached_pair.h"

#include <algorithm>
#include <stdexcept>

#include "report/report_output.h"
#include "run/pair_step.h"

namespace trelmox {
namespace {

// Thrown on a pair compared apart where only the run's own host can answer.
struct TurnNeeded {};

// A step of the pair that only shows something.
void ApplyShownEvent(RunContext& run, const PairEvent& e) {
  switch (e.kind) {
    case PairEvent::Kind::kStatus:
      run.host.ShowStatus(e.text);
      break;
    case PairEvent::Kind::kMessage:
      run.host.ShowMessage(e.text);
      break;
    case PairEvent::Kind::kToggle:
      run.ToggleBusy();
      break;
    case PairEvent::Kind::kShowFirst:
      run.ShowFirstBusy();
      break;
    case PairEvent::Kind::kHide:
      run.HideBusy();
      break;
    case PairEvent::Kind::kEvents:
    case PairEvent::Kind::kLines:
    case PairEvent::Kind::kFmvl:
      break;
  }
}

}  // namespace

PairStart NormalizedStart(std::size_t mainLines, std::size_t oldLines, bool sbsl) {
  PairStart a;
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

PairStart StartOf(const RunContext& run) {
  PairStart a =
      NormalizedStart(run.MainReport.size(), run.OldSideReport.size(), run.config->Sbsl != 0);
  a.binarySeen = run.run.BinaryPairs > 0;
  return a;
}

Fit FitOf(const PairStart& assumed, bool wrote, bool totalsWritten, bool haveOtherTotals,
          const PairStart& actual, bool sbsl) {
  // Under Sbsl even a pair that writes nothing levels the lists; otherwise the lists' state
  // only shapes the lines a pair writes.
  if ((wrote || sbsl) &&
      (assumed.mainLines != actual.mainLines || assumed.oldLines != actual.oldLines))
    return Fit::kNone;
  if (!totalsWritten || assumed.binarySeen == actual.binarySeen) return Fit::kAsIs;
  return haveOtherTotals ? Fit::kOtherTotals : Fit::kNone;
}

bool NothingCarried(const CompareRun& run) {
  return run.HeaderPending == 0 && run.ReportSuspended == 0 && run.CarriedMatches == 0;
}

void AddPairPart(CompareRun& run, const CompareRun& part, bool textPair) {
  run.totals += part.totals;
  run.BinaryPairs += part.BinaryPairs;
  run.EqualStampPairs += part.EqualStampPairs;
  run.BinaryOmitted += part.BinaryOmitted;
  run.ChangedPairs += part.ChangedPairs;
  run.MaxReturnCode = std::max(run.MaxReturnCode, part.MaxReturnCode);
  // A text pair clears the header switch before it can be read; any other pair can only arm it.
  run.HeaderArmed =
      textPair ? part.HeaderArmed : static_cast<Switch>(run.HeaderArmed | part.HeaderArmed);
  run.HeaderPending = part.HeaderPending;
  run.ReportSuspended = part.ReportSuspended;
  run.CarriedMatches = part.CarriedMatches;
}

void PackedLines::TakeLine(std::string_view line) {
  bytes_.append(line);
  ends_.push_back(bytes_.size());
}

std::string_view PackedLines::Line(std::size_t k) const {
  const std::size_t start = k == 0 ? 0 : ends_[k - 1];
  return std::string_view(bytes_).substr(start, ends_[k] - start);
}

void PackedLines::AddTo(ReportList& list, std::size_t from) const {
  for (std::size_t k = from; k < ends_.size(); ++k) list.Add(Line(k));
}

void PackedLines::Truncate(std::size_t n) {
  if (n >= ends_.size()) return;
  bytes_.resize(n == 0 ? 0 : ends_[n - 1]);
  ends_.resize(n);
}

bool PairResult::ShowsMessage() const {
  return std::any_of(events.begin(), events.end(),
                     [](const PairEvent& e) { return e.kind == PairEvent::Kind::kMessage; });
}

RunTemplate RunTemplate::Of(const RunContext& run, bool wantsStatus) {
  RunTemplate t;
  t.inputs = &run.inputs;
  t.options = &run.options;
  t.env = run.env;
  t.config = run.config;
  t.pairCount = run.PairCount;
  t.wantsStatus = wantsStatus;
  return t;
}

void DetachedPair::EventHost::Begin(const RunTemplate& t, const std::atomic<bool>& cancel,
                                    PairResult& out, const TurnAnswers& answers) {
  wantsStatus_ = t.wantsStatus;
  options_ = t.options;
  cancel_ = &cancel;
  out_ = &out;
  answers_ = answers;
  steps_ = 0;
}

void DetachedPair::EventHost::ShowStatus(std::string_view text) {
  out_->events.push_back({PairEvent::Kind::kStatus, 0, std::string(text)});
}

void DetachedPair::EventHost::SetBusyPictures(bool, bool) {
  // The context's busy steps come through the tap, which the run's own pictures carry out.
  throw std::logic_error("busy pictures of a pair compared apart");
}

void DetachedPair::EventHost::LetEventsRun() {
  ++steps_;
  out_->events.push_back({PairEvent::Kind::kEvents, 0, {}});
}

bool DetachedPair::EventHost::AskYesNo(std::string_view) { throw TurnNeeded{}; }

void DetachedPair::EventHost::ShowMessage(std::string_view text) {
  out_->events.push_back({PairEvent::Kind::kMessage, 0, std::string(text)});
}

void DetachedPair::EventHost::SetHaltRequested(bool) { throw TurnNeeded{}; }

bool DetachedPair::EventHost::FmvlChecked() {
  ++steps_;
  const bool live = answers_.liveFrom > 0 && steps_ >= answers_.liveFrom;
  const bool checked = live ? answers_.live->FmvlChecked() : options_->fmvlLive;
  out_->events.push_back({PairEvent::Kind::kFmvl, checked ? 1 : 0, {}});
  return checked;
}

std::string DetachedPair::EventHost::UdcTag() {
  out_->readUdc = true;
  return options_->udcTag;
}

std::string DetachedPair::EventHost::UdcEmbedded() {
  out_->readUdc = true;
  return options_->udcEmbedded;
}

void DetachedPair::EventHost::BusyStep(Busy step) {
  const PairEvent::Kind kind = step == Busy::kToggle      ? PairEvent::Kind::kToggle
                               : step == Busy::kShowFirst ? PairEvent::Kind::kShowFirst
                                                          : PairEvent::Kind::kHide;
  out_->events.push_back({kind, 0, {}});
}

void DetachedPair::EventHost::ListingLineCounted() {
  ++steps_;
  std::vector<PairEvent>& events = out_->events;
  if (!events.empty() && events.back().kind == PairEvent::Kind::kLines) {
    ++events.back().count;
    return;
  }
  events.push_back({PairEvent::Kind::kLines, 1, {}});
}

DetachedPair::DetachedPair() : ctx_(host_) { ctx_.tap = &host_; }

void DetachedPair::Bind(const RunTemplate& t, const std::atomic<bool>& cancel) {
  t_ = &t;
  cancel_ = &cancel;
  // Only the pair in hand is named: a copy of every name for each worker cost a directory run
  // of thousands of files more than a millisecond before its first pair, and a list as long as
  // the run's, empty but for one name, 6 MB a worker for 100,000 pairs. The directory lists
  // are read by the grouped summary and the unpaired names alone, which the run writes itself.
  const RunInputs& all = *t.inputs;
  RunInputs& in = ctx_.inputs;
  in = RunInputs{};
  in.NewInputDir = all.NewInputDir;
  in.OldInputDir = all.OldInputDir;
  in.UnpairedNewCount = all.UnpairedNewCount;
  in.UnpairedOldCount = all.UnpairedOldCount;
  in.AllLikeNamedRun = all.AllLikeNamedRun;
  in.LikeNamedDialogOpen = all.LikeNamedDialogOpen;
  in.PairDialogOpen = all.PairDialogOpen;
  in.CompareType = all.CompareType;
  in.NewInputText = all.NewInputText;
  in.OldInputText = all.OldInputText;
  in.NewPairNames.resize(1);
  in.OldPairNames.resize(1);
  in.PairReadsWhole.assign(1, 0);
  ctx_.options = *t.options;
  ctx_.env = t.env;
  ctx_.runRecordsExist = 1;
  ctx_.newInput.Reset();
  ctx_.oldInput.Reset();
  ctx_.BlankLine.fill(' ');
  // The stages start with nothing carried over from an earlier run, as the first pair of a run
  // starts them.
  ctx_.dp.StartRun();
  ctx_.match.StartRun();
  ctx_.listing = ListingState{};
}

void DetachedPair::Name(std::int32_t index) {
  RunInputs& in = ctx_.inputs;
  in.NewPairNames.front() = t_->inputs->NewPairName(index);
  in.OldPairNames.front() = t_->inputs->OldPairName(index);
  in.PairReadsWhole.front() = t_->inputs->PairReadsWholeAt(index) ? 1 : 0;
  in.PairNamesFrom = index;
}

void DetachedPair::Compare(std::int32_t index, const PairStart& start, PairResult& out,
                           const TurnAnswers& answers) {
  Name(index);
  // Every pair adds up its own part from nothing.
  ctx_.run = CompareRun{};
  ctx_.config = t_->config;
  ctx_.run.BinaryPairs = start.binarySeen ? 1 : 0;
  ctx_.PairIndex = index;
  ctx_.PairCount = t_->pairCount;
  ctx_.RunAborted = 0;
  ctx_.summaries.clear();
  ctx_.FirstSummaryIndex = index;
  ctx_.match.PassCounter = kUnknownPassCount;
  out.start = start;
  out.events.clear();
  out.readUdc = false;
  out.mainLines.Clear();
  out.oldLines.Clear();
  ctx_.MainReport.Clear();
  ctx_.OldSideReport.Clear();
  ctx_.MainReport.SetSink(&out.mainLines);
  ctx_.OldSideReport.SetSink(&out.oldLines);
  for (std::int32_t i = 0; i < start.mainLines; ++i) ctx_.MainReport.Add(" ");
  for (std::int32_t i = 0; i < start.oldLines; ++i) ctx_.OldSideReport.Add(" ");
  host_.Begin(*t_, *cancel_, out, answers);
  bool complete = false;
  try {
    complete = RunPair(ctx_);
  } catch (...) {
    // A question, or a fault the pair meets again in its turn, where the run ends with it.
    ctx_.work.Release();
  }
  ctx_.MainReport.SetSink(nullptr);
  ctx_.OldSideReport.SetSink(nullptr);
  out.complete = complete && ctx_.summaries.size() == 1 &&
                 ctx_.match.PassCounter <= kUnknownPassCount &&
                 !cancel_->load(std::memory_order_relaxed);
  if (!out.complete) {
    out.events.clear();
    out.heldBytes = 0;
    return;
  }
  out.run = ctx_.run;
  // The stand-in binary pair is the run's, not the pair's.
  out.run.BinaryPairs -= start.binarySeen ? 1 : 0;
  out.pair = ctx_.pair;
  out.summary = ctx_.summaries.back();
  out.passCounter = ctx_.match.PassCounter;
  out.heldBytes = out.mainLines.HeldBytes() + out.oldLines.HeldBytes();
}

Divergence ApplyEvents(RunContext& run, const std::vector<PairEvent>& events,
                       std::int32_t shownSteps, bool watchHalt) {
  std::int32_t steps = 0;
  // Halt is pressed while pending events run, and from then on the pair goes otherwise.
  const auto halted = [&] { return watchHalt && run.host.HaltRequested(); };
  for (const PairEvent& e : events) {
    switch (e.kind) {
      case PairEvent::Kind::kEvents:
        if (++steps <= shownSteps) break;
        run.host.LetEventsRun();
        if (halted()) return {steps, true};
        break;
      case PairEvent::Kind::kLines: {
        // Each listing line may bring the run's progress text and its pending events.
        ReportOutput out = ReportOutputOf(run);
        for (std::int32_t i = 0; i < e.count; ++i) {
          if (++steps <= shownSteps) continue;
          CountListingLine(out);
          if (halted()) return {steps, true};
        }
        break;
      }
      case PairEvent::Kind::kFmvl:
        if (++steps <= shownSteps) break;
        if (run.host.FmvlChecked() != (e.count != 0)) return {steps, false};
        break;
      default:
        if (steps < shownSteps) break;
        ApplyShownEvent(run, e);
        break;
    }
  }
  return {};
}

void TakeResultIn(RunContext& run, const PairResult& result) {
  if (result.passCounter != kUnknownPassCount) run.match.PassCounter = result.passCounter;
  result.mainLines.AddTo(run.MainReport, static_cast<std::size_t>(result.start.mainLines));
  result.oldLines.AddTo(run.OldSideReport, static_cast<std::size_t>(result.start.oldLines));
  run.summaries.push_back(result.summary);
  const bool textPair = !result.pair.Binary && !result.pair.EqualStamps;
  AddPairPart(run.run, result.run, textPair);
  run.pair = result.pair;
}

}  // namespace trelmox
