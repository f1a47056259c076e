// trelmox-cli: the headless front end over the compare core.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "cli/cli_host.h"
#include "engine/run_context.h"
#include "run/driver.h"

int main(int argc, char** argv) {
  using namespace trelmox;
  CLI::App app{"Line-by-line text and directory compare"};
  app.set_version_flag("--version", TRELMOX_VERSION);
  std::string newPath, oldPath;
  bool quiet = false;
  app.add_option("NEW", newPath, "new file")->required();
  app.add_option("OLD", oldPath, "old file")->required();
  app.add_flag("-q,--quiet", quiet, "no progress");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  OptionSnapshot options;
  options.preferences = DefaultPreferenceBoxes();
  CliHost host(options, quiet);
  CliHost::InstallInterruptHandler();
  RunContext ctx(host);
  ctx.options = options;
  std::size_t slash = newPath.rfind('/');
  ctx.inputs.NewInputDir = slash == std::string::npos ? "" : newPath.substr(0, slash);
  ctx.inputs.NewPairNames = {slash == std::string::npos ? newPath : newPath.substr(slash + 1)};
  slash = oldPath.rfind('/');
  ctx.inputs.OldInputDir = slash == std::string::npos ? "" : oldPath.substr(0, slash);
  ctx.inputs.OldPairNames = {slash == std::string::npos ? oldPath : oldPath.substr(slash + 1)};
  RunResult result = RunCompare(ctx);
  host.EndProgress();
  for (const std::string& line : ctx.MainReport.Lines()) std::printf("%s\n", line.c_str());
  std::printf("%s\n", result.message.c_str());
  return result.returnCode;
}
