// Fuzz target: a whole compare run of two files cut from the fuzzer's bytes, with random options
// and listing type, through the real driver over an in-memory file system. Checks what a user
// relies on: matched pairs never cross and name each other, matched lines have equal compare
// texts, every line is counted exactly once, no report line is longer than 132 characters, the
// end message fits, no run ends in the fault message, and a directory run of pairs cut from the
// same bytes gives on three workers what it gives serially.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/run_context.h"
#include "fuzz/fuzz_support.h"
#include "report/text_columns.h"
#include "run/driver.h"
#include "tests/mem_env.h"

namespace trelmox::fuzz {
namespace {

constexpr const char* kListTypes[] = {"Chng", "Delta", "Long", "Ovsum"};

// A directory run of five pairs cut from the same bytes, as the host and the report lists see
// it; with several workers it must be the serial run.
struct DirectorySeen {
  std::vector<std::string> mainReport, oldReport, statuses;
  std::string message;
  bool operator==(const DirectorySeen&) const = default;
};

DirectorySeen RunAsDirectory(const OptionSnapshot& options, const std::string& newBytes,
                             const std::string& oldBytes, int jobs) {
  // A context each for the serial and the parallel run, kept for all inputs as the main one is.
  static ReusedRun* const reused[2] = {new ReusedRun, new ReusedRun};
  MemEnv env;
  ReusedRun& run = *reused[jobs > 1 ? 1 : 0];
  RunContext& ctx = run.Fresh(env);
  FuzzHost& host = run.host;
  host.fmvl = options.fmvlLive;
  host.udcEmbedded = options.udcEmbedded;
  const std::string halfNew = newBytes.substr(0, newBytes.size() / 2);
  const std::pair<std::string, std::string> files[] = {{newBytes, oldBytes},
                                                       {oldBytes, newBytes},
                                                       {newBytes, newBytes},
                                                       {halfNew, oldBytes},
                                                       {oldBytes + "x\r\n", oldBytes}};
  ctx.jobs = jobs;
  ctx.options = options;
  ctx.inputs.NewInputDir = "/n";
  ctx.inputs.OldInputDir = "/o";
  ctx.inputs.CompareType = 2;
  for (std::size_t k = 0; k < std::size(files); ++k) {
    const std::string name = "p" + std::to_string(k) + ".txt";
    env.AddFile("/n/" + name, files[k].first);
    env.AddFile("/o/" + name, files[k].second);
    ctx.inputs.NewPairNames.push_back(name);
    ctx.inputs.OldPairNames.push_back(name);
  }
  DirectorySeen seen;
  host.onStatus = [&seen](std::string_view text) { seen.statuses.emplace_back(text); };
  seen.message = RunCompare(ctx).message;
  seen.mainReport = ctx.MainReport.Lines();
  seen.oldReport = ctx.OldSideReport.Lines();
  return seen;
}

// Built only when a check fails.
#define where ("new line " + std::to_string(i))

// Walks the new side first and follows each partner into the old table, then walks the old side,
// because an old line marked as matched that no new line names would escape the first walk.
void CheckMatchedWindow(const RunContext& ctx) {
  const int newCount = ctx.newInput.WinCount;
  const int oldCount = ctx.oldInput.WinCount;
  FUZZ_CHECK(newCount >= 0 && newCount < kWindowLineLimit);
  FUZZ_CHECK(oldCount >= 0 && oldCount < kWindowLineLimit);
  int lastPartner = 0;
  for (int i = 1; i <= newCount; ++i) {
    const LineEntry& e = ctx.newTable[i];
    if (e.Matched) {
      FUZZ_CHECK(!e.Moved, where + " matched and moved");
      FUZZ_CHECK(e.Partner >= 1 && e.Partner <= oldCount, where + " partner out of window");
      // Partners must rise strictly, which also rules out two new lines sharing one old line:
      // partners 2, 5, 4 fail at the third line, and 2, 2 at the second.
      FUZZ_CHECK(e.Partner > lastPartner, where + " crosses an earlier pair");
      lastPartner = e.Partner;
      const LineEntry& o = ctx.oldTable[e.Partner];
      FUZZ_CHECK(o.Matched && o.Partner == i, where + " partner does not name it");
      FUZZ_CHECK(!e.DpLine && !o.DpLine, where + " Dp line matched");
      FUZZ_CHECK(e.CmpLen == o.CmpLen && std::memcmp(e.Text, o.Text, e.CmpLen) == 0,
                 where + " matched to a different compare text");
    }
    // Moved pairs must name each other as well, but their order is not checked, since a moved line
    // may cross other pairs.
    if (e.Moved) {
      FUZZ_CHECK(e.Partner >= 1 && e.Partner <= oldCount, where + " moved partner");
      const LineEntry& o = ctx.oldTable[e.Partner];
      FUZZ_CHECK(o.Moved && !o.Matched && o.Partner == i, where + " moved partner asymmetric");
    }
  }
  int matchedOld = 0, matchedNew = 0;
  // Adds the switch itself, which works because a Switch holds only 0 or 1.
  for (int i = 1; i <= newCount; ++i) matchedNew += ctx.newTable[i].Matched;
  for (int j = 1; j <= oldCount; ++j) {
    const LineEntry& o = ctx.oldTable[j];
    if (!o.Matched) continue;
    ++matchedOld;
    FUZZ_CHECK(o.Partner >= 1 && o.Partner <= newCount, "old partner out of window");
    FUZZ_CHECK(ctx.newTable[o.Partner].Matched && ctx.newTable[o.Partner].Partner == j,
               "old partner asymmetric");
  }
  FUZZ_CHECK(matchedOld == matchedNew, "matched counts of the two sides differ");
}
#undef where

// Makes a pair of files of several windows from a small input (at most 512 bytes), so the fuzzer
// reaches window cuts, identical windows and refills without inputs of hundreds of kilobytes: the
// new file is its bytes again and again, each time followed by a numbered line; the old file is the
// same with the old bytes in place of one repetition and another repetition left out.
void Stretch(std::uint8_t stretch, std::uint8_t repeats, std::string* newBytes,
             std::string* oldBytes) {
  // Up to about one and a half windows of lines (or 1 MiB), so an input still takes
  // milliseconds: a second window needs 8,000 lines, more only repeat what it reaches.
  const std::size_t count = 1 + static_cast<std::size_t>(repeats) * 48;
  const std::size_t byteLimit = std::size_t{1} << 20;
  const std::size_t linesEach =
      1 + static_cast<std::size_t>(std::count(newBytes->begin(), newBytes->end(), '\n'));
  const std::size_t replaced = count * (stretch & 31) / 32;
  const std::size_t dropped = (stretch & 32) ? count - 1 - replaced : count;
  std::string stretchedNew, stretchedOld;
  for (std::size_t k = 0; k < count && stretchedNew.size() < byteLimit && k * linesEach < 12000;
       ++k) {
    const std::string numbered = std::to_string(k) + "\n";
    stretchedNew += *newBytes + numbered;
    if (k != dropped) stretchedOld += (k == replaced ? *oldBytes : *newBytes) + numbered;
  }
  *newBytes = std::move(stretchedNew);
  *oldBytes = std::move(stretchedOld);
}

}  // namespace
}  // namespace trelmox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trelmox;
  using namespace trelmox::fuzz;
  ByteSource in(data, size);
  const std::uint8_t b0 = in.Byte();
  const std::uint16_t prefs = in.Word();
  const std::uint8_t b3 = in.Byte();
  const std::uint8_t b4 = in.Byte();
  const std::uint16_t split = in.Word();
  const std::uint8_t stretch = in.Byte();
  const std::uint8_t repeats = in.Byte();
  std::string bytes = in.Rest();
  const std::size_t cut = bytes.empty() ? 0 : split % (bytes.size() + 1);
  std::string newBytes = bytes.substr(0, cut);
  std::string oldBytes = bytes.substr(cut);
  const bool stretched = (stretch & 0xC0) == 0xC0 && bytes.size() <= 512 && OneInEight(data, size);
  if (stretched) Stretch(stretch, repeats, &newBytes, &oldBytes);

  MemEnv env;
  MemFileData& newFile = env.AddFile("/n/f.txt", newBytes);
  MemFileData& oldFile = env.AddFile("/o/f.txt", oldBytes);
  if (b4 & 1) oldFile.dosStamp = newFile.dosStamp + 1;
  const bool twoPairs = b0 & 64;
  if (twoPairs) {
    env.AddFile("/n/g.txt", oldBytes);
    env.AddFile("/o/g.txt", newBytes);
  }

  RunContext& ctx = Reused().Fresh(env);
  FuzzHost& host = Reused().host;
  OptionSnapshot& options = ctx.options;
  options.listType = kListTypes[b0 & 3];
  options.dpItemIndex = ((b0 >> 2) & 15) % 11;
  // Every preference but Ccol from one bit each, in panel order.
  int bit = 0;
  for (PreferenceBox& box : options.preferences) {
    if (box.caption == KeywordOf(Preference::kCcol)) continue;
    box.checked = (prefs >> bit++) & 1;
  }
  options.xtabWidth = 1 + b3 % 8;
  options.subcChar = static_cast<char>('!' + (b3 >> 3) % 90);
  if (b0 & 128) {
    options.Check(Preference::kCcol);
    const int start = 1 + (b4 >> 1) % 8;
    options.ccolNew1 = options.ccolOld1 =
        std::to_string(start) + ":" + ((b4 & 32) ? "eol" : std::to_string(start + b3 % 20));
    options.ccolNew2 = options.ccolOld2 = "";
  }
  options.fmvlLive = host.fmvl = options.Checked(Preference::kFmvl);
  host.udcTag = "#";
  host.udcEmbedded = (b4 & 64) ? "Yes" : "No";

  ctx.inputs.NewInputDir = "/n";
  ctx.inputs.OldInputDir = "/o";
  ctx.inputs.NewPairNames = {"f.txt"};
  ctx.inputs.OldPairNames = {"f.txt"};
  if (twoPairs) {
    ctx.inputs.NewPairNames.push_back("g.txt");
    ctx.inputs.OldPairNames.push_back("g.txt");
  }

  host.onStatus = [&ctx](std::string_view text) {
    // The report status comes after the window is matched and before the listing reads it.
    if (text.rfind("Generating Report", 0) == 0) CheckMatchedWindow(ctx);
  };
  RunResult result = RunCompare(ctx);

  // One input in eight: three workers and two run contexts cost more than the rest of an input.
  if ((b4 & 128) && !stretched && (stretch & 7) == 7)
    FUZZ_CHECK(RunAsDirectory(options, newBytes, oldBytes, 1) ==
                   RunAsDirectory(options, newBytes, oldBytes, 3),
               "a directory run on three workers differs from the serial one");

  FUZZ_CHECK(result.message != kMsgFault, "the run ended in the fault message");
  FUZZ_CHECK(result.returnCode == 0);
  FUZZ_CHECK(result.message.size() <= static_cast<std::size_t>(kEndMessageLimit));
  for (const ReportList* list : {&ctx.MainReport, &ctx.OldSideReport})
    for (const std::string& line : list->Lines())
      FUZZ_CHECK(TextColumns(line) <= kReportLineLimit,
                 "report line of " + std::to_string(TextColumns(line)) + " columns: " + line);

  const RunConfig& config = *ctx.config;
  const CompareRun& run = ctx.run;
  if (ctx.pair.CcolError) return 0;
  FUZZ_CHECK(run.totals.Matches + run.totals.Reformats + run.totals.Inserts + run.totals.NewDp ==
                 run.totals.NewLines,
             "new lines not each counted once");
  FUZZ_CHECK(run.totals.Matches + run.totals.Reformats + run.totals.Deletes + run.totals.OldDp ==
                 run.totals.OldLines,
             "old lines not each counted once");
  FUZZ_CHECK(run.totals.PairedChanges <= std::min(run.totals.Inserts, run.totals.Deletes),
             "PairedChanges");
  // Every listing but Ovsum shows each change once, under its change flag.
  if (!config.ListOvsum && config.ListType[0] != 0 && !run.ReportSuspended) {
    int inserted = 0, deleted = 0, reformedNew = 0, reformedOld = 0;
    for (const ReportList* list : {&ctx.MainReport, &ctx.OldSideReport}) {
      for (const std::string& line : list->Lines()) {
        std::string_view flag = std::string_view(line).substr(0, 4);
        inserted += flag == "I - " || flag == "IM- ";
        deleted += flag == "D - " || flag == "DM- ";
        reformedNew += flag == "RN- ";
        reformedOld += flag == "RO- ";
      }
    }
    FUZZ_CHECK(inserted == run.totals.Inserts, "inserted lines listed " + std::to_string(inserted) +
                                                   ", counted " +
                                                   std::to_string(run.totals.Inserts));
    FUZZ_CHECK(deleted == run.totals.Deletes, "deleted lines listed " + std::to_string(deleted) +
                                                  ", counted " +
                                                  std::to_string(run.totals.Deletes));
    FUZZ_CHECK(reformedNew == run.totals.Reformats, "reformatted lines listed");
    FUZZ_CHECK(reformedOld == (config.Lorl ? run.totals.Reformats : 0),
               "old reformatted lines listed");
  }
  FUZZ_CHECK(run.totals.MovedLines <= run.totals.Deletes, "moved lines are deleted lines too");
  if (!ctx.pair.Binary && ctx.pair.Finished && !twoPairs && !ctx.pair.EqualStamps) {
    const bool ieof = config.Ieof;
    const std::vector<std::string> newModel = ModelLines(newBytes, ieof);
    const std::vector<std::string> oldModel = ModelLines(oldBytes, ieof);
    FUZZ_CHECK(run.totals.NewLines == static_cast<int>(newModel.size()), "new lines processed");
    FUZZ_CHECK(run.totals.OldLines == static_cast<int>(oldModel.size()), "old lines processed");
    if (newModel == oldModel)
      FUZZ_CHECK(run.totals.Inserts + run.totals.Deletes + run.totals.Reformats == 0,
                 "equal files differ");
  }
  if (ctx.pair.Binary && !ctx.pair.EqualStamps && !config.Txfo && !twoPairs)
    FUZZ_CHECK(ctx.pair.Differs == (newBytes != oldBytes), "binary compare");
  return 0;
}
