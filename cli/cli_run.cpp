// trelmox-cli's run: the headless front end over the compare core. It does what the Start button
// of the desktop program does, with the command line in place of the main window, and writes the
// report lines to standard output or a file.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/brief_compare.h"
#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/coloured_files.h"
#include "cli/report_file.h"
#include "cli/shard_cli.h"
#include "cli/terminal_colour.h"
#include "engine/run_context.h"
#include "report/json_report.h"
#include "report/unified_diff.h"
#include "run/driver.h"
#include "run/pairing.h"

namespace trelmox {
namespace {

constexpr int kExitEquivalent = 0;
constexpr int kExitDifferences = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFileFault = 8;
constexpr int kExitHalted = 130;

// One line whatever the message quotes: an argument may hold line breaks.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "trelmox-cli: %s\n", OneLine(message).c_str());
  return kExitUsage;
}

int Refused(const PairingResult& result) {
  for (const std::string& message : result.messages)
    std::fprintf(stderr, "%s\n", OneLine(message).c_str());
  return kExitUsage;
}

// Names on standard error each entry of the directories that takes part in nothing, and why.
void ReportLeftOut(const RunInputs& inputs) {
  for (const bool newSide : {true, false}) {
    const std::string& dir = newSide ? inputs.NewInputDir : inputs.OldInputDir;
    for (const LeftOutEntry& entry : newSide ? inputs.NewLeftOut : inputs.OldLeftOut) {
      const std::string path = QuotedFileName(JoinPath(dir, entry.name));
      if (entry.listingFailed)
        std::fprintf(stderr, "trelmox-cli: cannot list the directory %s: %s; it was not compared\n",
                     path.c_str(), entry.reason.c_str());
      else
        std::fprintf(stderr, "trelmox-cli: left out %s: %s\n", path.c_str(), entry.reason.c_str());
    }
  }
}

// The old side of a side-by-side run when no --old-report asks for it: nothing to hold.
class DroppedLines final : public ReportLineSink {
 public:
  void TakeLine(std::string_view) override {}
};

// The outputs the command line names, each with its option, in the order they are opened.
struct NamedOutput {
  const char* option;
  const std::string* path;
};
std::vector<NamedOutput> NamedOutputs(const CliOptions& cli) {
  std::vector<NamedOutput> outputs;
  for (const NamedOutput& output :
       {NamedOutput{"--report", &cli.reportFile}, NamedOutput{"--old-report", &cli.oldReportFile},
        NamedOutput{"--json", &cli.jsonFile}, NamedOutput{"--rtf", &cli.rtfFile},
        NamedOutput{"--html", &cli.htmlFile}})
    if (!output.path->empty()) outputs.push_back(output);
  return outputs;
}

// Two outputs onto one file would leave only the one written last, and a report on standard
// output redirected onto an output file would be replaced by it: refused before anything is
// written.
bool RefuseCollidingOutputs(const CliOptions& cli) {
  const std::vector<NamedOutput> outputs = NamedOutputs(cli);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (!SameFile(*outputs[i].path, *outputs[j].path)) continue;
      std::fprintf(stderr,
                   "trelmox-cli: %s \"%s\" and %s \"%s\" name the same file; nothing was "
                   "written\n",
                   outputs[i].option, outputs[i].path->c_str(), outputs[j].option,
                   outputs[j].path->c_str());
      return true;
    }
    if (cli.reportFile.empty() && StandardOutputIs(*outputs[i].path)) {
      std::fprintf(stderr,
                   "trelmox-cli: standard output and %s \"%s\" name the same file; nothing was "
                   "written\n",
                   outputs[i].option, outputs[i].path->c_str());
      return true;
    }
  }
  return false;
}

// An output that would overwrite a file the run is about to read is refused before anything is
// opened for writing: the input would be compared truncated and then lost.
bool RefuseOutputOverInput(const CliOptions& cli, const RunInputs& inputs) {
  // Each output is looked at once: a directory run has thousands of inputs.
  struct Watched {
    std::string what;
    OutputCheck check;
  };
  std::vector<Watched> watched;
  // Standard output when no report file is named.
  if (cli.reportFile.empty()) watched.push_back({"standard output", OutputCheck(std::string())});
  for (const NamedOutput& output : NamedOutputs(cli))
    watched.push_back(
        {std::string(output.option) + " \"" + *output.path + "\"", OutputCheck(*output.path)});
  for (std::size_t i = 0; i < inputs.NewPairNames.size(); ++i) {
    for (const std::string& input :
         {JoinPath(inputs.NewInputDir, inputs.NewPairNames[i]),
          JoinPath(inputs.OldInputDir,
                   i < inputs.OldPairNames.size() ? inputs.OldPairNames[i] : std::string())}) {
      for (const Watched& output : watched) {
        if (!output.check.Names(input)) continue;
        std::fprintf(stderr, "trelmox-cli: %s is the input file \"%s\"; nothing was compared\n",
                     output.what.c_str(), input.c_str());
        return true;
      }
    }
  }
  return false;
}

// The viewers' header stamp of the moment, "mm/dd/yy hh:nn" in local time.
std::string HeaderStampNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::size_t length = std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M", &local);
  return std::string(stamp, length);
}

// Hands each line to two sinks: the report's own and the coloured files'.
class TeeLines final : public ReportLineSink {
 public:
  TeeLines(ReportLineSink& first, ReportLineSink& second) : first_(first), second_(second) {}
  void TakeLine(std::string_view line) override {
    first_.TakeLine(line);
    second_.TakeLine(line);
  }
  void TakeLines(std::string_view lines) override {
    first_.TakeLines(lines);
    second_.TakeLines(lines);
  }

 private:
  ReportLineSink& first_;
  ReportLineSink& second_;
};

int ExitStatusOf(const RunResult& result) {
  if (result.returnCode == 8 || result.end == RunEnd::kFault) return kExitFileFault;
  if (result.pairFileFault) return kExitFileFault;
  switch (result.end) {
    case RunEnd::kHalted:
      // As a shell reports a program ended by the signal: 130 for Ctrl-C, 143 for SIGTERM.
      return CliHost::HaltSignal() != 0 ? 128 + CliHost::HaltSignal() : kExitHalted;
    case RunEnd::kCcolError:
      return kExitUsage;
    case RunEnd::kDifferences:
      return kExitDifferences;
    default:
      return kExitEquivalent;
  }
}

// The unified diff exits as diff does: 0 the same, 1 different, 2 trouble.
constexpr int kExitDiffTrouble = 2;
int UnifiedExitStatus(int listingStatus, const UnifiedDiffWriter& unified) {
  if (unified.Failed()) return kExitDiffTrouble;
  if (listingStatus != kExitEquivalent && listingStatus != kExitDifferences)
    return kExitDiffTrouble;
  return unified.FoundDifferences() ? kExitDifferences : kExitEquivalent;
}

// The Start checks and the pairs of the compare type, into *inputs. Gives -1 when the run can
// start, else the exit status.
int PairInputs(CliOptions& cli, Env& env, CliHost& host, RunInputs* inputs) {
  std::string compareTypeText = cli.compareTypeText;
  if (compareTypeText.empty())
    compareTypeText =
        kCompareTypeItems[env.DirectoryExists(cli.newInput) && env.DirectoryExists(cli.oldInput)
                              ? 1
                              : 0];

  PairingResult check = CheckStartInputs(env, compareTypeText, cli.newInput, cli.oldInput);
  if (check.status == PairingStatus::kIdle) return UsageError("the compare type is empty");
  if (check.status == PairingStatus::kAsk) {
    host.AskYesNo(check.messages.front());
    return kExitUsage;
  }
  if (check.status != PairingStatus::kReady) return Refused(check);
  const int compareType = check.compareType;
  if (!cli.selectNames.empty() && compareType != 3)
    return UsageError("--select needs compare type 3");
  if (!cli.pairs.empty() && compareType != 4) return UsageError("--pair needs compare type 4");
  if (cli.recursive && compareType != 2) return UsageError("--recursive needs compare type 2");
  // Like the dialogs at their first opening, take the stored selection when none is given.
  if (cli.selectNames.empty() && !cli.savedLikeNamedSelection.empty())
    cli.selectNames = TakeSavedLikeNamedSelection(&cli.savedLikeNamedSelection);
  if (cli.pairs.empty() && !cli.savedPairSelection.empty())
    cli.pairs = TakeSavedPairSelection(&cli.savedPairSelection);

  auto progress = [&host](const std::string& status) { host.ShowStatus(status); };
  PairingResult built;
  switch (compareType) {
    case 1:
      built = StartFilePair(env, cli.newInput, cli.oldInput, inputs);
      break;
    case 2:
      built = cli.recursive
                  ? BuildRecursiveLikeNamedPairs(env, cli.newInput, cli.oldInput, cli.mask, inputs,
                                                 progress, cli.jobs > 0 ? cli.jobs : CoreCount())
                  : BuildAllLikeNamedPairs(env, cli.newInput, cli.oldInput, cli.mask, inputs,
                                           progress);
      break;
    case 3:
      built = StartLikeNamedSelection(env, cli.newInput, cli.oldInput, cli.mask, cli.selectNames,
                                      inputs, progress);
      break;
    default:
      built = StartPairSelection(env, cli.newInput, cli.oldInput, cli.mask, cli.mask, cli.pairs,
                                 inputs);
      break;
  }
  host.EndProgress();
  ReportLeftOut(*inputs);
  if (built.status != PairingStatus::kReady) {
    const int refused = Refused(built);
    return built.listingFailed ? (cli.unified ? kExitDiffTrouble : kExitFileFault) : refused;
  }
  return -1;
}

// A subdirectory that could not be listed: its entry stands among the entries left out.
bool ListingFailed(const RunInputs& inputs) {
  for (const auto* leftOut : {&inputs.NewLeftOut, &inputs.OldLeftOut})
    for (const LeftOutEntry& entry : *leftOut)
      if (entry.listingFailed) return true;
  return false;
}

}  // namespace

int RunCli(int argc, char** argv) {
  CliOptions cli;
  CliParseOutcome parsed = ParseCliOptions(argc, argv, &cli);
  if (!parsed.run) {
    if (!parsed.out.empty()) std::fputs(parsed.out.c_str(), stdout);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    return parsed.exitCode;
  }
  if (cli.brief)
    return RunBrief(
        {cli.newInput, cli.oldInput, cli.recursive, cli.jobs > 0 ? cli.jobs : CoreCount()}, stdout,
        stderr);
  // The report's header dates follow the user's LC_TIME; nothing else reads the locale, and
  // loading every category of it costs a small compare a quarter of its time. --brief writes
  // no dates: its run, mostly the process's start, skips even this one.
  std::setlocale(LC_TIME, "");
  if (RefuseCollidingOutputs(cli)) return kExitUsage;
  Env& env = Env::Default();
  CliHost host(cli.options, cli.quiet);
  CliHost::InstallInterruptHandler();
  RunInputs inputs;
  ShardMerge merge;  // --merge: the run's inputs and options come from its shard files
  const bool merging = !cli.mergeFiles.empty();
  if (merging) {
    std::string refusal;
    if (!merge.Open(&cli, &inputs, &refusal)) return UsageError(refusal);
    // As the whole run on one machine names them, once.
    ReportLeftOut(inputs);
  } else if (const int refused = PairInputs(cli, env, host, &inputs); refused >= 0) {
    return refused;
  }
  if (cli.shardParts > 0) return RunShardCli(cli, env, host, std::move(inputs));
  const bool listingFailed = ListingFailed(inputs);
  // The unified diff exits as diff does, with 2 for every kind of trouble.
  const int fileFault = cli.unified ? kExitDiffTrouble : kExitFileFault;

  if (RefuseOutputOverInput(cli, inputs)) return kExitUsage;
  // Opened before the run so that a bad path costs nothing.
  ReportFile report, oldReport, json;
  std::string error;
  if ((!cli.reportFile.empty() && !report.Open(cli.reportFile, "--report", &error)) ||
      (!cli.oldReportFile.empty() && !oldReport.Open(cli.oldReportFile, "--old-report", &error)) ||
      (!cli.jsonFile.empty() && !json.Open(cli.jsonFile, "--json", &error))) {
    std::fprintf(stderr, "trelmox-cli: %s\n", error.c_str());
    return fileFault;
  }

  RunContext ctx(host);
  ColouredFiles coloured(ctx, cli.rtfFile, cli.htmlFile, HeaderStampNow());
  if (!coloured.Open(&error)) {
    std::fprintf(stderr, "trelmox-cli: %s\n", error.c_str());
    return kExitFileFault;
  }
  ctx.env = &env;
  ctx.options = cli.options;
  ctx.inputs = std::move(inputs);
  // Each line is written as it is appended, so the report is never held whole. A unified diff
  // takes the report's place.
  DroppedLines dropped;
  // --color: standard output a terminal asks for it, a file only with "always". The old side
  // is read for the marks of the main list even when it goes nowhere.
  const bool colourReport = ColourWanted(cli.colour, cli.reportFile.empty());
  const bool colourOldReport = cli.colour == ColourWhen::kAlways && !cli.oldReportFile.empty();
  TerminalListing terminal(ctx, report, colourOldReport ? &oldReport : nullptr);
  AnsiUnifiedDiff unifiedColours(report);
  ReportLineSink& plainMain =
      colourReport ? terminal.MainLines() : static_cast<ReportLineSink&>(report);
  ReportLineSink& plainOld =
      cli.oldReportFile.empty() ? static_cast<ReportLineSink&>(dropped) : oldReport;
  TeeLines oldToTerminal(plainOld, terminal.OldSideLines());
  ReportLineSink& oldSide = !colourReport || cli.unified ? plainOld
                            : colourOldReport            ? terminal.OldSideLines()
                                                         : oldToTerminal;
  TeeLines mainLines(cli.unified ? static_cast<ReportLineSink&>(dropped) : plainMain,
                     coloured.MainLines());
  TeeLines oldSideLines(oldSide, coloured.OldSideLines());
  ctx.MainReport.SetSink(&mainLines);
  ctx.OldSideReport.SetSink(&oldSideLines);
  ctx.jobs = cli.jobs > 0 ? cli.jobs : CoreCount();
  std::unique_ptr<UnifiedDiffWriter> unified;
  if (cli.unified) {
    unified = std::make_unique<UnifiedDiffWriter>(
        env, colourReport ? static_cast<ReportLineSink&>(unifiedColours) : report,
        cli.unifiedContext);
    ctx.observers.push_back(unified.get());
  }
  JsonReport jsonReport;
  if (!cli.jsonFile.empty()) ctx.observers.push_back(&jsonReport);
  host.ShowStatus("Executing Compare Section.");
  RunResult result =
      merging ? merge.Run(ctx, cli.jsonFile.empty() ? nullptr : &jsonReport, unified.get())
              : RunCompare(ctx);
  if (unified != nullptr) unified->Finish(ctx);
  terminal.Finish();
  unifiedColours.Finish();
  ctx.inputs.AllLikeNamedRun = 0;
  host.EndProgress();

  int status = ExitStatusOf(result);
  if (result.end == RunEnd::kHalted) {
    // What a halted run wrote went to standard output only; a report file keeps its old text.
    for (const NamedOutput& output : NamedOutputs(cli))
      std::fprintf(stderr, "trelmox-cli: the run was halted; \"%s\" was left as it was\n",
                   output.path->c_str());
    report.Discard();
    oldReport.Discard();
    coloured.Discard();
    if (!cli.jsonFile.empty()) json.Discard();
    if (cli.reportFile.empty() && !report.Commit(&error))
      std::fprintf(stderr, "trelmox-cli: %s\n", error.c_str());
    return cli.unified ? kExitDiffTrouble : status;
  }
  if (unified != nullptr) status = UnifiedExitStatus(status, *unified);
  // A subdirectory that could not be listed is trouble, whatever the pairs compared.
  if (listingFailed && (status == kExitEquivalent || status == kExitDifferences))
    status = fileFault;
  bool written = report.Commit(&error);
  if (written && !cli.oldReportFile.empty()) written = oldReport.Commit(&error);
  if (written && !cli.jsonFile.empty()) {
    const std::string text = jsonReport.Render(ctx, status);
    for (std::size_t from = 0; from < text.size();) {
      std::size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      json.TakeLine(std::string_view(text).substr(from, end - from));
      from = end + 1;
    }
    written = json.Commit(&error);
  }
  if (!written) {
    std::fprintf(stderr, "trelmox-cli: %s\n", error.c_str());
    return fileFault;
  }
  if (!coloured.Commit(&error)) {
    std::fprintf(stderr, "trelmox-cli: %s\n", error.c_str());
    return fileFault;
  }
  return status;
}

}  // namespace trelmox
