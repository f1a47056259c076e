// trelmox-cli: the headless front end over the compare core. It does what the Start button of
// the desktop program does, with the command line in place of the main window, and writes the
// report lines to standard output or a file.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "engine/run_context.h"
#include "platform/output_file.h"
#include "report/html_writer.h"
#include "report/row_colour.h"
#include "report/rtf_writer.h"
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

bool WriteReport(const ReportList& report, std::FILE* out) {
  for (const std::string& line : report.Lines()) {
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) return false;
    if (std::fputc('\n', out) == EOF) return false;
  }
  return std::fflush(out) == 0;
}

std::FILE* OpenReportFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    std::fprintf(stderr, "trelmox-cli: cannot write the report file \"%s\": %s\n", path.c_str(),
                 std::strerror(errno));
  return file;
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

// Writes a document to the file; on failure tells why and gives false.
template <typename Write>
bool WriteDocumentFile(const std::string& path, const char* what, Write write) {
  OutputFile file;
  bool written = file.Open(path);
  if (written) {
    written = write([&file](std::string_view piece) { return file.Write(piece); });
    written = file.Close() && written;
  }
  if (!written)
    std::fprintf(stderr, "trelmox-cli: cannot write the %s file \"%s\": %s\n", what, path.c_str(),
                 file.Error().c_str());
  return written;
}

// The coloured files of the run's report: the RTF as the viewer of the run's kind saves it
// (the single list, or with Sbsl the left list then the right), the HTML page likewise.
bool WriteColouredFiles(const CliOptions& cli, const RunContext& ctx) {
  bool sbsl = ctx.run.Sbsl == 1;
  bool chngRun = ctx.run.ListChng == 1;
  bool written = true;
  if (!cli.rtfFile.empty()) {
    std::string stamp = HeaderStampNow();
    std::vector<ViewerList> lists;
    if (sbsl) {
      lists.push_back(
          {&ctx.MainReport, ReportSide::kLeft, false, ListHeaderText(ReportSide::kLeft, stamp)});
      lists.push_back({&ctx.OldSideReport, ReportSide::kRight, false,
                       ListHeaderText(ReportSide::kRight, stamp)});
    } else {
      lists.push_back({&ctx.MainReport, ReportSide::kSingle, chngRun,
                       ListHeaderText(ReportSide::kSingle, stamp)});
    }
    written = WriteDocumentFile(cli.rtfFile, "RTF", [&lists](DocumentSink sink) {
      return WriteColouredRtf(lists, true, std::move(sink));
    });
  }
  if (!cli.htmlFile.empty()) {
    HtmlReport report;
    report.mainReport = &ctx.MainReport;
    report.oldSideReport = sbsl ? &ctx.OldSideReport : nullptr;
    report.chngRun = chngRun;
    written = WriteDocumentFile(cli.htmlFile, "HTML",
                                [&report](DocumentSink sink) {
                                  return WriteHtmlReport(report, std::move(sink));
                                }) &&
              written;
  }
  return written;
}

int ExitStatusOf(const RunContext& ctx, const RunResult& result) {
  if (result.returnCode == 8 || ctx.EndMessage == kMsgFault) return kExitFileFault;
  // The pair that stopped the run could not be opened or sized.
  if (ctx.pair.ReturnCode == 8) return kExitFileFault;
  if (ctx.EndMessage == kMsgHalt) return kExitHalted;
  if (ctx.EndMessage == kMsgCcolError) return kExitUsage;
  if (ctx.EndMessage == kMsgDifferences) return kExitDifferences;
  return kExitEquivalent;
}

int RunCli(int argc, char** argv) {
  CliOptions cli;
  CliParseOutcome parsed = ParseCliOptions(argc, argv, &cli);
  if (!parsed.run) {
    if (!parsed.out.empty()) std::fputs(parsed.out.c_str(), stdout);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    return parsed.exitCode;
  }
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
      built = BuildAllLikeNamedPairs(env, cli.newInput, cli.oldInput, cli.mask, &inputs, progress);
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

  // Opened before the run so that a bad path costs nothing.
  std::FILE* report = stdout;
  if (!cli.reportFile.empty() && (report = OpenReportFile(cli.reportFile)) == nullptr)
    return kExitFileFault;
  std::FILE* oldReport = nullptr;
  if (!cli.oldReportFile.empty() && (oldReport = OpenReportFile(cli.oldReportFile)) == nullptr)
    return kExitFileFault;

  RunContext ctx(host);
  ctx.env = &env;
  ctx.options = cli.options;
  ctx.inputs = std::move(inputs);
  host.ShowStatus("Executing Compare Section.");
  RunResult result = RunCompare(ctx);
  ctx.inputs.AllLikeNamedRun = 0;
  host.EndProgress();

  int status = ExitStatusOf(ctx, result);
  bool written = WriteReport(ctx.MainReport, report);
  if (report != stdout) written = std::fclose(report) == 0 && written;
  if (oldReport != nullptr)
    written = WriteReport(ctx.OldSideReport, oldReport) && std::fclose(oldReport) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "trelmox-cli: writing the report failed: %s\n", std::strerror(errno));
    return kExitFileFault;
  }
  if (!WriteColouredFiles(cli, ctx)) return kExitFileFault;
  return status;
}

}  // namespace
}  // namespace trelmox

int main(int argc, char** argv) {
  // The report's header dates follow the user's LC_TIME.
  std::setlocale(LC_ALL, "");
  return trelmox::RunCli(argc, argv);
}
