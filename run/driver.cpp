// The compare run driver: the loop over the pairs and over the windows of each text pair, pair
// set-up and clean-up, binary and equal-stamp pairs, and the end-of-run message.
#include "run/driver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/dp_filter.h"
#include "engine/host.h"
#include "engine/line_feed.h"
#include "engine/matcher.h"
#include "engine/reader.h"
#include "engine/reader_prime.h"
#include "platform/cores.h"
#include "platform/cpu_features.h"
#include "report/report_window.h"
#include "run/option_decode.h"
#include "run/pair_step.h"
#include "run/parallel_run.h"

namespace trelmox {
namespace {

// The report step after a window; a finished pair joins the run totals before its totals and
// the run's summary are written from them.
void ReportStep(RunContext& ctx) {
  ReportOutput out = ReportOutputOf(ctx);
  PairListing records = PairListingOf(ctx, out);
  ReportWindow(*ctx.config, records);
  if (!ctx.pair.Finished) return;
  FinishPair(ctx.pair,
             ctx.summaries.at(static_cast<std::size_t>(ctx.PairIndex - ctx.FirstSummaryIndex)),
             ctx.run);
  ReportPairEnd(*ctx.config, ctx.run, ctx.pair, ctx.inputs, ctx.summaries, ctx.options,
                ctx.run.CarriedMatches, out);
}

std::int32_t SizeField(std::int64_t size) {
  // The records hold sizes in 32 bits; a larger file saturates instead of turning negative.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max()));
}

std::string LowerBaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

std::string FileNamesText(const RunContext& ctx) {
  return "NFile = " + LowerBaseName(ctx.newInput.FileName) +
         "   OFile = " + LowerBaseName(ctx.oldInput.FileName);
}

void AskExit(RunContext& ctx, const std::string& what, int code, const std::string& file) {
  ctx.pair.ReturnCode = 8;
  std::string question = "Error code \"" + std::to_string(code) + "\" while trying to " + what +
                         " \"" + file + "\". Exit Now?";
  if (ctx.host.AskYesNo(question)) ctx.host.SetHaltRequested(true);
}

// Opens one side's file (listed: as a listing's regular file, Env::OpenListedForRead); on
// failure asks whether to stop and gives false.
bool OpenSide(RunContext& ctx, InputFile& input, const char* side, bool listed) {
  // The question's text is only built when it is asked.
  auto what = [side] { return std::string("open ") + side + " Input File."; };
  // A longer path would have to be cut, and the cut one may name a different file.
  if (input.FileName.size() > static_cast<std::size_t>(kPathLimit)) {
    AskExit(ctx, what(), ENAMETOOLONG, input.FileName);
    return false;
  }
  StatusOr<std::unique_ptr<File>> opened =
      listed ? ctx.env->OpenListedForRead(input.FileName) : ctx.env->OpenForRead(input.FileName);
  if (!opened.ok()) {
    AskExit(ctx, what(), opened.status().code(), input.FileName);
    return false;
  }
  input.Handle = std::move(opened).value();
  return true;
}

// The set bits of a 16-bit mask, without the library call a machine without a count
// instruction needs.
int BitCount16(unsigned x) {
  x = x - ((x >> 1) & 0x5555u);
  x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}

#if defined(__x86_64__)
// The binary test's blocks of 32 bytes from p on, while a block holds no CR and its control
// characters cannot reach the threshold; gives where the 16-byte and byte loops go on. Half the
// steps of theirs over the sample every pair of a directory run takes.
__attribute__((target("avx2,popcnt"))) std::int64_t CountControls32(const unsigned char* sample,
                                                                    std::int64_t p,
                                                                    std::int64_t got,
                                                                    int* controls) {
  const __m256i k31 = _mm256_set1_epi8(31);
  const __m256i cr = _mm256_set1_epi8(13);
  const __m256i tab = _mm256_set1_epi8(9);
  const __m256i lf = _mm256_set1_epi8(10);
  for (; p + 32 <= got; p += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sample + p));
    if (!_mm256_testz_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, cr))) break;
    const __m256i low = _mm256_cmpeq_epi8(_mm256_max_epu8(v, k31), k31);
    const __m256i tabOrLf = _mm256_or_si256(_mm256_cmpeq_epi8(v, tab), _mm256_cmpeq_epi8(v, lf));
    const auto found32 =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_andnot_si256(tabOrLf, low)));
    if (found32 == 0) continue;
    const int found = __builtin_popcount(found32);
    if (*controls + found >= kBinaryThreshold) break;
    *controls += found;
  }
  return p;
}
#endif

// Reads a listed file's first refill for its first window (at least the binary test's sample
// unless the file ends first); gives whether it holds bytes, else the file stands at its start.
bool PrimeListedFile(InputFile& input) {
  const char* bytes = nullptr;
  if (PrimeFirstRefill(input, kBinarySample, &bytes) > 0) return true;
  // Seeking an open regular file to its start does not fail.
  input.Handle->Seek(0).IgnoreError();
  return false;
}

// Looks at the new file's first bytes (those the set-up primed, else a refill primed here),
// marking the pair and its summary binary when they say so; gives true when they are primed
// for the first window.
bool BinaryTest(InputFile& input, PairControl& pair, PairSummary& summary, std::int64_t size) {
  unsigned char* sample = reinterpret_cast<unsigned char*>(input.LineBuf.get());
  const std::int64_t want = std::clamp<std::int64_t>(size, 0, kBinarySample);
  std::int64_t got = 0;
  bool primed = false;
  if (want > 0) {
    // The sample is the start of the first refill, which the first window then consumes: one
    // read of the file's start instead of a sample read, a seek back and the read again.
    const char* bytes = nullptr;
    got = PrimedBytes(input, &bytes);
    if (got == 0) got = PrimeFirstRefill(input, want, &bytes);
    primed = got > 0;
    if (primed) {
      got = std::min(got, want);
      // The line buffer holds the sample afterwards, as when the sample was read into it.
      std::memcpy(sample, bytes, static_cast<std::size_t>(got));
    }
  }
  // The rest of the sample stays as the pair's start left the line buffer: all zero bytes.
  static_assert(kBinarySample <= kLineLimit);
  int controls = 0;
  std::int64_t p = 0;
#if defined(__x86_64__)
  static const bool wide = CpuHasAvx2Popcnt();
  if (wide) p = CountControls32(sample, p, got, &controls);
#endif
#if defined(__SSE2__)
  // Sixteen bytes at a time while a block holds no CR and cannot reach the threshold: then only
  // its count of control characters matters. The rest goes byte by byte.
  const __m128i k31 = _mm_set1_epi8(31);
  while (p + 16 <= got) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + p));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(13))) != 0) break;
    const __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(v, k31), k31);
    const __m128i tabOrLf =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(9)), _mm_cmpeq_epi8(v, _mm_set1_epi8(10)));
    const unsigned found16 =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(tabOrLf, low)));
    // Text has no control characters mostly: only a block that holds some needs counting.
    if (found16 == 0) {
      p += 16;
      continue;
    }
    const int found = BitCount16(found16);
    if (controls + found >= kBinaryThreshold) break;
    controls += found;
    p += 16;
  }
#endif
  for (; p < got; ++p) {
    unsigned char c = sample[p];
    if (c == 13 && p + 1 < got && sample[p + 1] == 10) break;
    bool control = c <= 8 || c == 11 || c == 12 || (c >= 14 && c <= 31);
    if (control && ++controls == kBinaryThreshold) {
      pair.Binary = 1;
      summary.Binary = 1;
      summary.Opened = 0;
      break;
    }
  }
  // Seeking an open regular file to its start does not fail.
  if (!primed) input.Handle->Seek(0).IgnoreError();
  return primed;
}

void SetUpPair(RunContext& ctx) {
  PairWork& work = ctx.work;
  work.StartPair();
  if (ctx.PairIndex == 0) {
    ctx.run = CompareRun{};
    ctx.BlankLine.fill(' ');
    ctx.runRecordsExist = 1;
    // The stages start a run with nothing carried over from the previous one.
    ctx.dp.StartRun();
    ctx.match.StartRun();
    ctx.listing = ListingState{};
    DecodeOptions(ctx);
  }

  ctx.summaries.push_back(PairSummary{});
  ctx.pair.Finished = 1;
  ctx.newInput.FileName = JoinPath(ctx.inputs.NewInputDir, ctx.inputs.NewPairName(ctx.PairIndex));
  ctx.oldInput.FileName = JoinPath(ctx.inputs.OldInputDir, ctx.inputs.OldPairName(ctx.PairIndex));

  // The files of a listing are read before their sizes are asked: one shorter than a refill,
  // as most of a tree's are, tells its size by that read, and neither needs a look of its own.
  // Equal stamps want the look before anything is read.
  const bool listed = ctx.inputs.PairReadsWholeAt(ctx.PairIndex) && !ctx.config->Aeqf;
  if (!OpenSide(ctx, ctx.newInput, "New", listed)) return;
  if (!OpenSide(ctx, ctx.oldInput, "Old", listed)) return;
  const bool newPrimed = listed && PrimeListedFile(ctx.newInput);
  const bool oldPrimed = listed && PrimeListedFile(ctx.oldInput);

  const StatusOr<std::int64_t> newSize = ctx.newInput.Handle->SizeAtOpen();
  const StatusOr<std::int64_t> oldSize = ctx.oldInput.Handle->SizeAtOpen();
  if (!newSize.ok() || !oldSize.ok()) {
    // The question names the old file either way; the old side's reason when both failed.
    const Status& failed = oldSize.ok() ? newSize.status() : oldSize.status();
    AskExit(ctx, "seek Input File.", failed.code(), ctx.oldInput.FileName);
    return;
  }
  work.newSize = *newSize;
  work.oldSize = *oldSize;
  // A primed input's count is of the bytes it holds.
  if (!newPrimed) ctx.newInput.BufCount = SizeField(work.newSize);
  if (!oldPrimed) ctx.oldInput.BufCount = SizeField(work.oldSize);
  ctx.newInput.reader.fileSize = work.newSize;
  ctx.oldInput.reader.fileSize = work.oldSize;

  // Seeking an open regular file to its start does not fail; a primed file stands after its
  // primed bytes, where the first window goes on reading.
  if (!newPrimed) ctx.newInput.Handle->Seek(0).IgnoreError();
  if (!oldPrimed) ctx.oldInput.Handle->Seek(0).IgnoreError();
  // Only equal stamps read the stamps here; the report's header takes its own look.
  ctx.newInput.FileAge = listed ? -1 : ctx.newInput.Handle->DosStamp().value_or(-1);
  ctx.oldInput.FileAge = listed ? -1 : ctx.oldInput.Handle->DosStamp().value_or(-1);
  PairSummary& summary = ctx.summaries.back();
  // Stamps that cannot be read prove nothing, even when both fail alike.
  const bool stampsKnown = ctx.newInput.FileAge != -1 && ctx.oldInput.FileAge != -1;
  if (ctx.config->Aeqf && stampsKnown && ctx.newInput.FileAge == ctx.oldInput.FileAge &&
      work.newSize == work.oldSize) {
    summary.EqualStamps = 1;
    ctx.pair.EqualStamps = 1;
    ++ctx.run.EqualStampPairs;
  }
  summary.Opened = 1;
  if (!ctx.config->Txal && BinaryTest(ctx.newInput, ctx.pair, summary, work.newSize) &&
      (ctx.pair.Binary || ctx.pair.EqualStamps)) {
    // Not read as text: the primed bytes go unused and the files stand at their start again.
    DropPrimedRefill(ctx.newInput);
    ctx.newInput.BufCount = SizeField(work.newSize);
    if (oldPrimed) {
      DropPrimedRefill(ctx.oldInput);
      ctx.oldInput.BufCount = SizeField(work.oldSize);
    }
  }
  ctx.pair.ChngHeld = 0;
}

// Compares the pair's two files byte for byte, its sizes first.
void CompareBinaryPair(PairWork& work) {
  PairControl& pair = work.pair;
  InputFile& newInput = work.newInput;
  InputFile& oldInput = work.oldInput;
  pair.counts.NewBinSize = SizeField(work.newSize);
  pair.counts.OldBinSize = SizeField(work.oldSize);
  pair.Finished = 1;
  if (work.newSize != work.oldSize) {
    pair.Differs = 1;
    pair.ReturnCode = 1;
    return;
  }
  if (pair.EqualStamps) return;
  std::int64_t newCount = work.newSize;
  std::int64_t oldCount = work.oldSize;
  // Both sides read the same amount into page-aligned room, so equal files give equal counts.
  char* newBuf = newInput.ReadBuf.get() + PagePad(newInput.ReadBuf.get());
  char* oldBuf = oldInput.ReadBuf.get() + PagePad(oldInput.ReadBuf.get());
  const std::int64_t chunk =
      kReadBufSize - std::max(PagePad(newInput.ReadBuf.get()), PagePad(oldInput.ReadBuf.get()));
  while (newCount == oldCount && newCount != 0 && !pair.Differs) {
    const StatusOr<std::int64_t> newGot = ReadFully(*newInput.Handle, newBuf, chunk);
    const StatusOr<std::int64_t> oldGot = ReadFully(*oldInput.Handle, oldBuf, chunk);
    newCount = newGot.value_or(-1);
    oldCount = oldGot.value_or(-1);
    // A failed read proves nothing equal; counting it as a difference also ends the loop.
    if (!newGot.ok() || !oldGot.ok() || newCount != oldCount ||
        (newCount > 0 && std::memcmp(newBuf, oldBuf, static_cast<std::size_t>(newCount)) != 0)) {
      pair.Differs = 1;
      pair.ReturnCode = 1;
    }
  }
}

void CompareTextPair(RunContext& ctx) {
  const RunConfig& config = *ctx.config;
  PairControl& pair = ctx.pair;
  CompareRun& run = ctx.run;
  Host& host = ctx.host;
  pair.Finished = 0;
  run.HeaderArmed = 0;
  run.HeaderPending = 0;
  run.ReportSuspended = 0;
  ctx.ShowFirstBusy();
  char text[120];
  // A run of many small pairs would spend a good part of its time on texts nobody sees.
  const bool status = host.WantsStatus();
  while (!pair.Finished && !host.HaltRequested() && !run.ReportSuspended) {
    ctx.newInput.WinStart = ctx.newInput.LinesDone;
    ctx.oldInput.WinStart = ctx.oldInput.LinesDone;
    if (status) {
      std::snprintf(text, sizeof text, "Reading Data File(%d) - Start Line = %d", ctx.PairIndex,
                    ctx.newInput.WinStart + 1);
      host.ShowStatus(text);
    }
    ctx.ToggleBusy();
    host.LetEventsRun();

    ReadWindow(config,
               FeedPlan{ctx.env, ctx.jobs, ctx.feedMinBytes, ctx.tap != nullptr, ctx.keepCutTails},
               pair, WindowOf(ctx), ctx.feed, StageHost(ctx));
    if (host.HaltRequested()) continue;

    // Identical raw lines with no filter to count need neither preparation nor matching.
    if (pair.Differs || (config.DpActive && !config.Dcob)) {
      if (status) host.ShowStatus("Processing Data   " + FileNamesText(ctx));
      ctx.ToggleBusy();
      host.LetEventsRun();
      PrepareWindow(config,
                    DpPass{pair.ListingPass != 0, ctx.PairIndex, &host, ctx.SaveLine.data()},
                    ctx.dp, WindowOf(ctx), ctx.feed.get(), host);
      if (status) {
        std::snprintf(
            text, sizeof text, "Finding Matching Lines(%d) - Start Line = %d UpTo Line = %d .",
            ctx.PairIndex, ctx.newInput.WinStart + 1, ctx.newInput.WinStart + ctx.newInput.WinLast);
        host.ShowStatus(text);
      }
      ctx.ToggleBusy();
      host.LetEventsRun();
      MatchWindow(*ctx.config, ctx.pair, WindowOf(ctx), ctx.match, StageHost(ctx));
    }

    if (status) host.ShowStatus("Generating Report   " + FileNamesText(ctx));
    host.LetEventsRun();
    ctx.ToggleBusy();
    ReportStep(ctx);
    for (PairObserver* observer : ctx.observers) observer->WindowReported(ctx);
    pair.ListingPass = 0;
    if (config.DpActive) {
      DpRestoreCarry(ctx.PairIndex, ctx.newInput, ctx.dp.newSide, ctx.newInput.WinCount + 1);
      DpRestoreCarry(ctx.PairIndex, ctx.oldInput, ctx.dp.oldSide, ctx.oldInput.WinCount + 1);
    }

    if (pair.Finished)
      ctx.HideBusy();
    else if (host.FmvlChecked())
      pair.MovedSubOptimal = 1;
    ctx.newInput.LinesDone += ctx.newInput.WinCount;
    ctx.oldInput.LinesDone += ctx.oldInput.WinCount;
  }
}

}  // namespace

bool RunPair(RunContext& ctx) {
  SetUpPair(ctx);
  if (ctx.pair.ReturnCode != 0 || ctx.host.HaltRequested()) {
    ctx.work.Release();
    return false;
  }
  if (ctx.pair.Binary) {
    if (!ctx.config->Txfo) {
      CompareBinaryPair(ctx.work);
      ReportStep(ctx);
    } else {
      ++ctx.run.BinaryOmitted;
      // The last pair still reports, so that the run's summary is written.
      if (ctx.PairIndex + 1 == ctx.PairCount) ReportStep(ctx);
    }
  } else if (ctx.pair.EqualStamps) {
    ctx.pair.Finished = 1;
    ReportStep(ctx);
  } else {
    CompareTextPair(ctx);
  }
  for (PairObserver* observer : ctx.observers) observer->PairEnded(ctx);
  ctx.work.Release();
  return true;
}

RunResult RunCompare(RunContext& ctx) {
  return RunCompare(ctx, [](RunContext& run) {
    if (UseParallelRun(run)) {
      RunPairsInParallel(run);
      return;
    }
    for (std::int32_t index = 0; index < run.PairCount; ++index) {
      run.PairIndex = index;
      if (!RunPair(run)) break;
    }
  });
}

RunResult RunCompare(RunContext& ctx, const PairLoop& loop) {
  ctx.RunAborted = 0;
  ctx.OutputLineCount = 0;
  ctx.PairCount = static_cast<std::int32_t>(ctx.inputs.NewPairNames.size());
  ctx.summaries.clear();
  ctx.FirstSummaryIndex = 0;
  ctx.summaries.reserve(static_cast<std::size_t>(ctx.PairCount));
  if (ctx.PairCount == 0) {
    // Nothing to set up: the end message must not read the records of an earlier run.
    ctx.config = std::make_shared<const RunConfig>();
    ctx.run = CompareRun{};
    ctx.pair = PairControl{};
  }
  try {
    loop(ctx);
  } catch (...) {
    // The one place that catches everything: any fault inside a pair ends the run.
    ctx.work.Release();
    ctx.newInput.Handle.reset();
    ctx.oldInput.Handle.reset();
    ctx.RunAborted = 1;
  }

  const RunEnd end =
      EndOfRun(*ctx.config, ctx.run, ctx.pair, ctx.RunAborted != 0, ctx.host.HaltRequested());
  ctx.EndMessage = EndMessageOf(end);
  RunResult result{ctx.EndMessage.substr(0, kEndMessageLimit), ctx.RunAborted ? 8 : 0, end,
                   ctx.pair.ReturnCode == 8};
  ctx.MainReport.Add(ctx.EndMessage);
  if (ctx.config->Sbsl) ctx.OldSideReport.Add(ctx.EndMessage);
  ctx.summaries.clear();
  return result;
}

int CoreCount() { return UsableCoreCount(); }

const char* EndMessageOf(RunEnd end) {
  switch (end) {
    case RunEnd::kFault:
      return kMsgFault;
    case RunEnd::kHalted:
      return kMsgHalt;
    case RunEnd::kCcolError:
      return kMsgCcolError;
    case RunEnd::kDifferences:
      return kMsgDifferences;
    case RunEnd::kNothingCompared:
      return kMsgNothingCompared;
    case RunEnd::kFilteredEquivalent:
      return kMsgFilteredEquivalent;
    case RunEnd::kEquivalent:
      break;
  }
  return kMsgEquivalent;
}

RunEnd EndOfRun(const RunConfig& config, const CompareRun& run, const PairControl& lastPair,
                bool aborted, bool halted) {
  const std::int64_t changes =
      std::int64_t{run.totals.Reformats} + run.totals.Inserts + run.totals.Deletes;
  const std::int64_t processed = std::int64_t{run.totals.NewLines} + run.totals.OldLines +
                                 run.totals.NewBinSize + run.totals.OldBinSize;
  if (aborted) return RunEnd::kFault;
  if (halted) return RunEnd::kHalted;
  if (lastPair.CcolError) return RunEnd::kCcolError;
  if (changes > 0 || run.MaxReturnCode == 1) return RunEnd::kDifferences;
  if (processed == 0) return RunEnd::kNothingCompared;
  if (config.DpActive || config.Icas || config.Rovr || config.Ccol)
    return RunEnd::kFilteredEquivalent;
  return RunEnd::kEquivalent;
}

void FinishPair(PairControl& pair, PairSummary& summary, CompareRun& run) {
  if (pair.Differs) {
    summary.Changed = 1;
    ++run.ChangedPairs;
  }
  // A binary pair counts its sizes alone, a text pair everything but sizes.
  PairCounts counted;
  if (summary.Binary) {
    counted.NewBinSize = pair.counts.NewBinSize;
    counted.OldBinSize = pair.counts.OldBinSize;
    ++run.BinaryPairs;
  } else {
    PairCounts& counts = pair.counts;
    counts.TotalChanges = counts.Reformats + counts.Inserts + counts.Deletes - counts.PairedChanges;
    counted = counts;
    counted.NewBinSize = counted.OldBinSize = 0;
  }
  summary.counts = counted;
  run.totals += counted;
  run.MaxReturnCode = std::max(run.MaxReturnCode, pair.ReturnCode);
}

}  // namespace trelmox
