// The command line of trelmox-cli: what it asks for, parsed and checked into the option snapshot
// and the run's inputs, with usage errors that name the valid values.
#ifndef TRELMOX_CLI_CLI_OPTIONS_H_
#define TRELMOX_CLI_CLI_OPTIONS_H_

#include <string>
#include <vector>

#include "engine/options.h"
#include "platform/dir_list.h"
#include "run/pairing.h"

namespace trelmox {

struct CliOptions {
  std::string newInput, oldInput;
  OptionSnapshot options;  // the option pages as the command line sets them
  int compareType = 0;     // 1 to 4; 0 when not given (two directories: 2, otherwise 1)
  std::string mask = kDefaultMask;
  std::vector<std::string> selectNames;  // compare type 3
  std::vector<NamePair> pairs;           // compare type 4
  std::string settingsFile;
  std::string reportFile;     // empty: standard output
  std::string oldReportFile;  // with Sbsl only
  bool quiet = false;
};

struct CliParseOutcome {
  bool run = false;   // false: exit at once with exitCode
  int exitCode = 0;   // 0 after --help and --version, 2 after a usage error
  std::string out;    // help or version text for standard output
  std::string error;  // the usage error, one line, for standard error
};

// Parses argv (argv[0] is the program name). REQUIRES: argc >= 1.
CliParseOutcome ParseCliOptions(int argc, const char* const* argv, CliOptions* options);

// The preference keywords in panel order, separated by single blanks (for messages and help).
std::string PreferenceKeywordList();

}  // namespace trelmox

#endif  // TRELMOX_CLI_CLI_OPTIONS_H_
