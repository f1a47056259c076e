// trelmox-cli: the headless front end over the compare core. It does what the Start button of
// the desktop program does, with the command line in place of the main window, and writes the
// report lines to standard output or a file.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "cli/brief_compare.h"
#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "cli/coloured_files.h"
#include "cli/report_file.h"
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

int UsageError(const std::string& message) {
  std::fprintf(stderr, "trelmox-cli: %s\n", message.c_str());
  return kExitUsage;
}

int Refused(const PairingResult& result) {
  for (const std::string& message : result.messages)
    std::fprintf(stderr, "%s\n", OneLine(message).c_str());
  return kExitUsage;
}

// The old side of a side-by-side run when no --old-report asks for it: nothing to hold.
class DroppedLines final : public ReportLineSink {
 public:
  void TakeLine(std::string_view) override {}
};

// An output that would overwrite a file the run is about to read is refused before anything is
// opened for writing: the input would be compared truncated and then lost.
bool RefuseOutputOverInput(const CliOptions& cli, const RunInputs& inputs) {
  const auto refuse = [](const std::string& what, const std::string& input) {
    std::fprintf(stderr, "trelmox-cli: %s is the input file \"%s\"; nothing was compared\n",
                 what.c_str(), input.c_str());
    return true;
  };
  for (const std::string* report : {&cli.reportFile, &cli.oldReportFile}) {
    if (!cli.jsonFile.empty() && !report->empty() && SameFile(*report, cli.jsonFile)) {
      std::fprintf(stderr, "trelmox-cli: --json and a report option name the same file \"%s\"\n",
                   cli.jsonFile.c_str());
      return true;
    }
  }
  if (!cli.reportFile.empty() && !cli.oldReportFile.empty() &&
      SameFile(cli.reportFile, cli.oldReportFile)) {
    std::fprintf(stderr, "trelmox-cli: --report and --old-report name the same file \"%s\"\n",
                 cli.oldReportFile.c_str());
    return true;
  }
  // Each output is looked at once: a directory run has thousands of inputs.
  const OutputCheck report(cli.reportFile);  // standard output when no report file is named
  const std::unique_ptr<OutputCheck> oldReport =
      cli.oldReportFile.empty() ? nullptr : std::make_unique<OutputCheck>(cli.oldReportFile);
  const std::unique_ptr<OutputCheck> json =
      cli.jsonFile.empty() ? nullptr : std::make_unique<OutputCheck>(cli.jsonFile);
  const std::unique_ptr<OutputCheck> rtf =
      cli.rtfFile.empty() ? nullptr : std::make_unique<OutputCheck>(cli.rtfFile);
  const std::unique_ptr<OutputCheck> html =
      cli.htmlFile.empty() ? nullptr : std::make_unique<OutputCheck>(cli.htmlFile);
  for (std::size_t i = 0; i < inputs.NewPairNames.size(); ++i) {
    for (const std::string& input :
         {JoinPath(inputs.NewInputDir, inputs.NewPairNames[i]),
          JoinPath(inputs.OldInputDir,
                   i < inputs.OldPairNames.size() ? inputs.OldPairNames[i] : std::string())}) {
      if (report.Names(input))
        return refuse(cli.reportFile.empty() ? std::string("standard output")
                                             : "the report file \"" + cli.reportFile + "\"",
                      input);
      if (oldReport != nullptr && oldReport->Names(input))
        return refuse("the report file \"" + cli.oldReportFile + "\"", input);
      if (rtf != nullptr && rtf->Names(input))
        return refuse("the report file \"" + cli.rtfFile + "\"", input);
      if (html != nullptr && html->Names(input))
        return refuse("the report file \"" + cli.htmlFile + "\"", input);
      if (json != nullptr && json->Names(input))
        return refuse("the JSON file \"" + cli.jsonFile + "\"", input);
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

 private:
  ReportLineSink& first_;
  ReportLineSink& second_;
};

int ExitStatusOf(const RunContext& ctx, const RunResult& result) {
  if (result.returnCode == 8 || ctx.EndMessage == kMsgFault) return kExitFileFault;
  // The pair that stopped the run could not be opened or sized.
  if (ctx.pair.ReturnCode == 8) return kExitFileFault;
  if (ctx.EndMessage == kMsgHalt) return kExitHalted;
  if (ctx.EndMessage == kMsgCcolError) return kExitUsage;
  if (ctx.EndMessage == kMsgDifferences) return kExitDifferences;
  return kExitEquivalent;
}

// The unified diff exits as diff does: 0 the same, 1 different, 2 trouble.
constexpr int kExitDiffTrouble = 2;
int UnifiedExitStatus(int listingStatus, const UnifiedDiffWriter& unified) {
  if (unified.Failed()) return kExitDiffTrouble;
  if (listingStatus != kExitEquivalent && listingStatus != kExitDifferences)
    return kExitDiffTrouble;
  return unified.FoundDifferences() ? kExitDifferences : kExitEquivalent;
}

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
  Env& env = Env::Default();
  std::string compareTypeText = cli.compareTypeText;
  if (compareTypeText.empty())
    compareTypeText =
        kCompareTypeItems[env.DirectoryExists(cli.newInput) && env.DirectoryExists(cli.oldInput)
                              ? 1
                              : 0];

  CliHost host(cli.options, cli.quiet);
  CliHost::InstallInterruptHandler();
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

  RunInputs inputs;
  auto progress = [&host](const std::string& status) { host.ShowStatus(status); };
  PairingResult built;
  switch (compareType) {
    case 1:
      built = StartFilePair(env, cli.newInput, cli.oldInput, &inputs);
      break;
    case 2:
      built = cli.recursive
                  ? BuildRecursiveLikeNamedPairs(env, cli.newInput, cli.oldInput, cli.mask, &inputs,
                                                 progress, cli.jobs > 0 ? cli.jobs : CoreCount())
                  : BuildAllLikeNamedPairs(env, cli.newInput, cli.oldInput, cli.mask, &inputs,
                                           progress);
      break;
    case 3:
      built = StartLikeNamedSelection(env, cli.newInput, cli.oldInput, cli.mask, cli.selectNames,
                                      &inputs, progress);
      break;
    default:
      built = StartPairSelection(env, cli.newInput, cli.oldInput, cli.mask, cli.mask, cli.pairs,
                                 &inputs);
      break;
  }
  host.EndProgress();
  if (built.status != PairingStatus::kReady) return Refused(built);

  if (RefuseOutputOverInput(cli, inputs)) return kExitUsage;
  // The unified diff exits as diff does, with 2 for every kind of trouble.
  const int fileFault = cli.unified ? kExitDiffTrouble : kExitFileFault;
  // Opened before the run so that a bad path costs nothing.
  ReportFile report, oldReport, json;
  std::string error;
  if ((!cli.reportFile.empty() && !report.Open(cli.reportFile, &error)) ||
      (!cli.oldReportFile.empty() && !oldReport.Open(cli.oldReportFile, &error)) ||
      (!cli.jsonFile.empty() && !json.Open(cli.jsonFile, &error))) {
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
  TeeLines mainLines(cli.unified ? static_cast<ReportLineSink&>(dropped) : report,
                     coloured.MainLines());
  TeeLines oldSideLines(
      cli.oldReportFile.empty() ? static_cast<ReportLineSink&>(dropped) : oldReport,
      coloured.OldSideLines());
  ctx.MainReport.SetSink(&mainLines);
  ctx.OldSideReport.SetSink(&oldSideLines);
  ctx.jobs = cli.jobs > 0 ? cli.jobs : CoreCount();
  std::unique_ptr<UnifiedDiffWriter> unified;
  if (cli.unified) {
    unified = std::make_unique<UnifiedDiffWriter>(env, report, cli.unifiedContext);
    ctx.observers.push_back(unified.get());
  }
  JsonReport jsonReport;
  if (!cli.jsonFile.empty()) ctx.observers.push_back(&jsonReport);
  host.ShowStatus("Executing Compare Section.");
  RunResult result = RunCompare(ctx);
  if (unified != nullptr) unified->Finish(ctx);
  ctx.inputs.AllLikeNamedRun = 0;
  host.EndProgress();

  int status = ExitStatusOf(ctx, result);
  if (status == kExitHalted) {
    // What a halted run wrote went to standard output only; a report file keeps its old text.
    for (const std::string* name :
         {&cli.reportFile, &cli.oldReportFile, &cli.jsonFile, &cli.rtfFile, &cli.htmlFile})
      if (!name->empty())
        std::fprintf(stderr, "trelmox-cli: the run was halted; \"%s\" was left as it was\n",
                     name->c_str());
    report.Discard();
    oldReport.Discard();
    coloured.Discard();
    if (!cli.jsonFile.empty()) json.Discard();
    if (cli.reportFile.empty() && !report.Commit(&error))
      std::fprintf(stderr, "trelmox-cli: %s\n", error.c_str());
    return cli.unified ? kExitDiffTrouble : status;
  }
  if (unified != nullptr) status = UnifiedExitStatus(status, *unified);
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

}  // namespace
}  // namespace trelmox

int main(int argc, char** argv) {
  // The report's header dates follow the user's LC_TIME; nothing else reads the locale, and
  // loading every category of it costs a small compare a quarter of its time.
  std::setlocale(LC_TIME, "");
  return trelmox::RunCli(argc, argv);
}
