// The command line of trelmox-cli: what it asks for, parsed and checked into the option snapshot
// and the run's inputs, with usage errors that name the valid values.
#ifndef TRELMOX_CLI_CLI_OPTIONS_H_
#define TRELMOX_CLI_CLI_OPTIONS_H_

#include <string>
#include <vector>

#include "cli/terminal_colour.h"
#include "engine/options.h"
#include "platform/dir_list.h"
#include "platform/profile_file.h"
#include "run/pairing.h"

namespace trelmox {

struct CliOptions {
  std::string newInput, oldInput;
  OptionSnapshot options;  // the option pages as the command line sets them
  int compareType = 0;     // 1 to 4 as given by -t; 0 when not given
  // The compare-type text for the Start checks: the item of -t, else the stored one, else empty
  // (then two directories take type 2 and anything else type 1).
  std::string compareTypeText;
  std::string mask = kDefaultMask;
  std::vector<std::string> selectNames;  // compare type 3
  std::vector<NamePair> pairs;           // compare type 4
  std::string settingsFile;
  // The stored selections, taken when no --select or --pair is given.
  std::string savedLikeNamedSelection, savedPairSelection;
  std::string reportFile;     // empty: standard output
  std::string oldReportFile;  // with Sbsl only
  std::string rtfFile;        // the coloured report as RTF, as the viewers save it
  std::string htmlFile;       // the coloured report as one HTML page
  bool unified = false;       // --format unified: a unified diff in place of the listing
  int unifiedContext = 3;     // -U N: context lines of the unified diff
  std::string jsonFile;       // --json: the run as data; empty: none
  bool recursive = false;     // -r: compare type 2 with subdirectories
  bool brief = false;         // --brief: only which files differ, as diff -q writes it
  bool quiet = false;
  ColourWhen colour = ColourWhen::kAuto;  // --color
  int jobs = 0;  // workers of a directory run; 0 until given: the number of cores
  // --shard I/N: part shardPart (0-based) of shardParts, written to shardFile; shardParts 0
  // when the run is not a shard.
  int shardPart = 0, shardParts = 0;
  std::string shardFile;
  std::vector<std::string> mergeFiles;  // --merge: the shard files to merge
  bool mergeFormatGiven = false;        // --merge with --format or -U
};

struct CliParseOutcome {
  bool run = false;   // false: exit at once with exitCode
  int exitCode = 0;   // 0 after --help and --version, 2 after a usage error
  std::string out;    // help or version text for standard output
  std::string error;  // the usage error, one line, for standard error
};

// Parses argv (argv[0] is the program name). REQUIRES: argc >= 1.
CliParseOutcome ParseCliOptions(int argc, const char* const* argv, CliOptions* options);

// Takes the stored inputs, compare type, options and selections of the settings file's
// "Trelmox" section as the desktop program restores them at start.
void ApplySettings(const ProfileFile& settings, CliOptions* cli);
// The stored options-used text back into the Dp selection and the preference boxes: "None"
// (any case) selects nothing; otherwise four-letter tokens five characters apart, any case,
// unknown ones ignored.
void RestoreOptionsUsed(const std::string& text, OptionSnapshot* options);

// The preference keywords in panel order, separated by single blanks (for messages and help).
std::string PreferenceKeywordList();

}  // namespace trelmox

#endif  // TRELMOX_CLI_CLI_OPTIONS_H_
