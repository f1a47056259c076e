// A pair compared apart from the run: in a context of its own, from an assumed state of the run
// before it, giving the pair as a value (its report lines, counts and summary, and the events
// the run's host must see), which the parallel run and the shard merge take into the run in
// pair order; internal to run/ (the shard files name PairStart).
#ifndef TRELMOX_RUN_DETACHED_PAIR_H_
#define TRELMOX_RUN_DETACHED_PAIR_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host.h"
#include "engine/run_context.h"

namespace trelmox {

// What a pair's lines depend on of the run before it: the report lists' state (empty or not
// and, under Sbsl, how much longer one is, as stand-in lines give it) and whether an earlier
// pair was binary (a binary size line in the pair's totals).
struct PairStart {
  std::int32_t mainLines = 1, oldLines = 0;
  bool binarySeen = false;
  bool operator==(const PairStart&) const = default;
};

// The lists' state as a pair sees it: without Sbsl only whether each list is empty, under Sbsl
// how much longer one list is than the other, on top of one line in each when both hold lines.
PairStart NormalizedStart(std::size_t mainLines, std::size_t oldLines, bool sbsl);
// The state the run's records give its next pair.
PairStart StartOf(const RunContext& run);

// How a pair compared from one state fits the run's actual state: as it stands, with its
// totals written the other way (a shard keeps both), or not at all.
enum class Fit { kNone, kAsIs, kOtherTotals };
// REQUIRES: wrote tells whether the pair wrote report lines, totalsWritten whether it wrote
// the totals of a changed text pair (the only lines that look at earlier binary pairs).
Fit FitOf(const PairStart& assumed, bool wrote, bool totalsWritten, bool haveOtherTotals,
          const PairStart& actual, bool sbsl);

// True when the run leaves its next pair nothing a pair compared apart cannot know: no header
// pending, no report suspended, no matches carried.
bool NothingCarried(const CompareRun& run);

// Adds what a pair compared apart added to its own records (part) to the run's: the totals and
// counts, and the switches the pair leaves for the next one.
void AddPairPart(CompareRun& run, const CompareRun& part, bool textPair);

// Report lines held for a pair's turn, packed: a long report holds little more than its text.
class PackedLines final : public ReportLineSink {
 public:
  void TakeLine(std::string_view line) override;
  std::size_t size() const { return ends_.size(); }
  std::string_view Line(std::size_t k) const;
  std::size_t HeldBytes() const { return bytes_.size() + ends_.size() * sizeof(std::size_t); }
  // Appends lines from..size() to list.
  void AddTo(ReportList& list, std::size_t from) const;
  // Keeps the first n lines.
  void Truncate(std::size_t n);
  void Clear() { Truncate(0); }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

// A step of a pair that the run's host must see or whose effect depends on the run before it
// (the busy pictures toggle from their state, a progress text every 60 listing lines of the
// run): carried out on the run's host and records in pair order.
struct PairEvent {
  enum class Kind : std::uint8_t {
    kStatus,
    kEvents,
    kMessage,
    kToggle,
    kShowFirst,
    kHide,
    kLines,
    kFmvl  // the live Fmvl box read, and what it said
  };
  Kind kind = Kind::kStatus;
  std::int32_t count = 0;  // kLines: listing lines counted in a row; kFmvl: 1 checked
  std::string text;        // kStatus, kMessage
};

// The matcher's pass counter carries from pair to pair until a window with lines on both sides
// sets it to 0; a window with an empty side shows a status text by it and counts on. A pair
// compared apart starts it here, far above any count of cycles: ending above it shows that the
// pair went on the count of the pairs before, ending at it that the pair left it as it was.
inline constexpr std::int32_t kUnknownPassCount = 1 << 30;

// A pair as a value.
struct PairResult {
  // False: only the pair's turn can compare it (it asked a question, faulted, went on the pass
  // count of the pairs before, or was cancelled).
  bool complete = false;
  PairStart start;  // the state it was compared from
  std::vector<PairEvent> events;
  PackedLines mainLines, oldLines;  // the stand-in lines of start first
  CompareRun run{};                 // the pair's part of the totals, the switches it leaves
  PairControl pair{};
  PairSummary summary{};
  std::int32_t passCounter = kUnknownPassCount;  // the matcher's, as the pair left it
  bool readUdc = false;                          // it went on the snapshot's Dudc tag and Yes/No
  std::size_t heldBytes = 0;                     // what its report lines hold

  bool Wrote() const {
    return mainLines.size() > static_cast<std::size_t>(start.mainLines) ||
           oldLines.size() > static_cast<std::size_t>(start.oldLines);
  }
  bool ShowsMessage() const;
};

// How the host of a pair compared again in its turn answers: Halt set from step haltAt on (0
// never), and the live Fmvl box read from live from step liveFrom on (0 never). The steps are
// the pair's event runs, listing lines and Fmvl reads, counted together as ApplyEvents counts
// them.
struct TurnAnswers {
  std::int32_t haltAt = 0;
  std::int32_t liveFrom = 0;
  Host* live = nullptr;
};

// What every pair compared apart starts from: the run as its first pair decoded it.
struct RunTemplate {
  const RunInputs* inputs = nullptr;
  const OptionSnapshot* options = nullptr;
  Env* env = nullptr;
  std::shared_ptr<const RunConfig> config;
  std::int32_t pairCount = 0;
  bool wantsStatus = true;

  // REQUIRES: run's first pair decoded the options. t keeps pointers into run.
  static RunTemplate Of(const RunContext& run, bool wantsStatus);
};

// A context of its own that compares one pair at a time apart from the run. Its host shows
// nothing: it notes what the run's host must see as events, answers the live boxes as the
// snapshot has them and Halt as cancelled or from a given event run on, and leaves a question
// to the pair's turn.
class DetachedPair {
 public:
  DetachedPair();
  // Readies the context for the run t stands for, as a context made for it would be; the room
  // its tables and buffers have taken stays. REQUIRES: t and cancel outlive the compares.
  void Bind(const RunTemplate& t, const std::atomic<bool>& cancel);
  // Compares pair index from state start into out, whatever an earlier pair left there,
  // answering as `answers` says where the run's host went otherwise than the snapshot.
  void Compare(std::int32_t index, const PairStart& start, PairResult& out,
               const TurnAnswers& answers = {});
  // The pair's records while it is compared (observers read them) and its observers.
  RunContext& context() { return ctx_; }

 private:
  class EventHost final : public Host, public PairTap {
   public:
    void Begin(const RunTemplate& t, const std::atomic<bool>& cancel, PairResult& out,
               const TurnAnswers& answers);
    void ShowStatus(std::string_view text) override;
    bool WantsStatus() const override { return wantsStatus_; }
    void SetBusyPictures(bool, bool) override;
    void LetEventsRun() override;
    bool AskYesNo(std::string_view) override;
    void ShowMessage(std::string_view text) override;
    bool HaltRequested() const override {
      return cancel_->load(std::memory_order_relaxed) ||
             (answers_.haltAt > 0 && steps_ >= answers_.haltAt);
    }
    void SetHaltRequested(bool) override;
    bool FmvlChecked() override;
    std::string UdcTag() override;
    std::string UdcEmbedded() override;
    void BusyStep(Busy step) override;
    void ListingLineCounted() override;

   private:
    bool wantsStatus_ = true;
    const OptionSnapshot* options_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
    PairResult* out_ = nullptr;
    TurnAnswers answers_;
    // Event runs, listing lines and Fmvl reads so far: at the first two the run's host may run
    // pending events, at the third it reads a box the user may have changed meanwhile.
    std::int32_t steps_ = 0;
  };

  void Name(std::int32_t index);

  EventHost host_;
  RunContext ctx_;
  const RunTemplate* t_ = nullptr;
  const std::atomic<bool>* cancel_ = nullptr;
};

// Where a pair's events went otherwise on the run's host than the pair went on: the step (0:
// nowhere) after which Halt was found set, or at which the Fmvl box said otherwise.
struct Divergence {
  std::int32_t step = 0;
  bool halted = false;
};
// Carries out the events on the run's host and records in order, but for those of the first
// shownSteps steps (the events between them included), which were carried out before; stops at
// the first divergence (with watchHalt, Halt found set is one).
Divergence ApplyEvents(RunContext& run, const std::vector<PairEvent>& events,
                       std::int32_t shownSteps, bool watchHalt);

// Takes a complete result into the run in its turn: its lines after the stand-ins, its summary,
// its totals and switches, the pass counter it left. REQUIRES: its events were carried out.
void TakeResultIn(RunContext& run, const PairResult& result);

}  // namespace trelmox

#endif  // TRELMOX_RUN_DETACHED_PAIR_H_
