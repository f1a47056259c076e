// trelmox-cli: the command line's program around RunCli.
#include <clocale>

#include "cli/cli_run.h"

int main(int argc, char** argv) {
  // The report's header dates follow the user's LC_TIME; nothing else reads the locale, and
  // loading every category of it costs a small compare a quarter of its time.
  std::setlocale(LC_TIME, "");
  return trelmox::RunCli(argc, argv);
}
