// Parsing and checking the command line of trelmox-cli.
#include "cli/cli_options.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/run_context.h"
#include "platform/profile_file.h"

namespace trelmox {
namespace {

constexpr std::array<const char*, 4> kListTypes = {"Chng", "Delta", "Long", "Ovsum"};

// The separator is added only when text already holds something, so the result never starts with
// one because of its first word.
std::string Join(const auto& words, const char* separator) {
  std::string text;
  for (const auto& word : words) {
    if (!text.empty()) text += separator;
    text += word;
  }
  return text;
}

// A usage error with the valid values, as thrown by the checks below.
struct UsageError {
  // ParseCliOptions catches this and returns the message as the outcome's error with exit code 2.
  std::string message;
};

// The words of a refused value: the option as it was typed, the value in quotes (so that a
// blank shows), what it is not and what would do.
UsageError Refusal(const std::string& option, const std::string& value, const std::string& isNot,
                   const std::string& valid) {
  return UsageError{option + " \"" + value + "\" is not " + isNot + " (valid: " + valid + ")"};
}

// The value without the blanks and tabs around it: a value typed or pasted with a blank on
// either side means the same.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Canonical spelling of value among choices, compared without regard to case.
std::string PickChoice(const std::string& option, const std::string& value, const auto& choices,
                       const char* what) {
  for (const auto& choice : choices)
    if (SameName(Trimmed(value), choice)) return choice;
  throw Refusal(option, value, what, Join(choices, ", "));
}

// A whole number from low to high. what: what the number counts, for the message.
int PickNumber(const std::string& option, const std::string& value, int low, int high,
               const char* what) {
  const std::string digits = Trimmed(value);
  long long number = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, failed] = std::from_chars(digits.data(), end, number);
  const bool whole = !digits.empty() && failed == std::errc() && stop == end;
  if (whole && number >= low && number <= high) return static_cast<int>(number);
  std::string valid = std::to_string(low) + " to " + std::to_string(high);
  // The bound of an int says nothing to a user unless the number went past it.
  const bool pastInt = failed == std::errc::result_out_of_range || number > high;
  if (high == std::numeric_limits<int>::max() && !pastInt) valid = std::to_string(low) + " or more";
  throw Refusal(option, value, what, valid);
}

// The name by which the command line gave an option last ("-j" or "--jobs"), so that a message
// names what the user typed.
std::string TypedName(const std::vector<std::string>& args, const std::string& shortName,
                      const std::string& longName) {
  std::string typed = shortName.empty() ? longName : shortName;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == longName || arg.rfind(longName + "=", 0) == 0)
      typed = longName;
    else if (!shortName.empty() && arg.rfind(shortName, 0) == 0)
      typed = shortName;
  }
  return typed;
}

void CheckPreferences(const std::string& option, const std::string& list, OptionSnapshot* options) {
  std::vector<std::string> keywords;
  for (const PreferenceKeyword& entry : kPreferenceKeywords) keywords.push_back(entry.keyword);
  std::size_t pos = 0;
  while (pos < list.size()) {
    std::size_t end = list.find_first_of(" ,", pos);
    if (end == std::string::npos) end = list.size();
    std::string word = list.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    const std::string keyword = PickChoice(option, word, keywords, "a preference keyword");
    options->Check(*PreferenceNamed(keyword));
  }
}

// One range as the Preferences page takes it: a start column, ":", a stop column or "eol".
bool IsRange(const std::string& range) {
  // Splits at the first colon, so "3:5:7" leaves "5:7" as the stop, which fails the digit test.
  std::size_t colon = range.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  auto positive = [](const std::string& digits) {
    // Nine digits reach at most 999999999, which fits an int, so the atoi below cannot overflow.
    // Zero is refused by the final comparison.
    if (digits.empty() || digits.size() > 9) return false;
    for (char c : digits)
      if (c < '0' || c > '9') return false;
    return std::atoi(digits.c_str()) >= 1;
  };
  std::string stop = range.substr(colon + 1);
  return positive(range.substr(0, colon)) && (SameName(stop, "eol") || positive(stop));
}

void CheckRanges(const std::string& text, const char* flag, std::string* first,
                 std::string* second) {
  // Only the first comma splits: "3:5,8:eol" gives "3:5" and "8:eol". Without a comma the first
  // part is the whole text and the second is empty. A third range stays inside the second part and
  // makes it malformed.
  std::size_t comma = text.find(',');
  *first = text.substr(0, comma);
  *second = comma == std::string::npos ? "" : text.substr(comma + 1);
  // An empty second range passes only when there was no comma, so "3:5," is refused.
  if (!IsRange(*first) || (comma != std::string::npos && !IsRange(*second)))
    throw UsageError{std::string("malformed column ranges \"") + text + "\" for " + flag +
                     " (valid: START:STOP or START:eol, optionally a second range after a "
                     "comma, e.g. \"3:5,8:eol\"; columns from 1)"};
}

// --shard I/N, with the outputs left to the merge.
void ParseShard(const std::string& text, CliOptions* cli) {
  const std::size_t slash = text.find('/');
  const auto number = [](const std::string& digits) {
    if (digits.empty() || digits.size() > 7) return 0;
    for (char c : digits)
      if (c < '0' || c > '9') return 0;
    return std::atoi(digits.c_str());
  };
  const int part = slash == std::string::npos ? 0 : number(text.substr(0, slash));
  const int parts = slash == std::string::npos ? 0 : number(text.substr(slash + 1));
  if (part < 1 || parts < 1 || part > parts)
    throw UsageError{"--shard \"" + text +
                     "\" is not I/N (valid: two numbers, 1 <= I <= N, "
                     "e.g. \"3/8\" for the third of eight parts)"};
  cli->shardPart = part - 1;
  cli->shardParts = parts;
  if (cli->shardFile.empty()) throw UsageError{"--shard needs --shard-file FILE"};
  for (const std::string* output :
       {&cli->reportFile, &cli->oldReportFile, &cli->jsonFile, &cli->rtfFile, &cli->htmlFile})
    if (!output->empty())
      throw UsageError{"--shard writes only its --shard-file; name the outputs at --merge"};
}

// The long names of the options the command line gave, looked up once: asking the parser for
// each name searches all of its options, a good part of a small compare's start-up.
class GivenOptions {
 public:
  explicit GivenOptions(const CLI::App& app) {
    for (const CLI::Option* option : app.get_options())
      if (option->count() != 0)
        for (const std::string& name : option->get_lnames()) names_.insert("--" + name);
  }
  bool Has(std::string_view longName) const { return names_.count(longName) != 0; }

 private:
  std::set<std::string, std::less<>> names_;
};

// The merge takes the inputs and options of its shards: only the outputs are its own.
void CheckMergeOptions(const GivenOptions& given, const CliOptions& cli) {
  for (const char* option :
       {"--list-type", "--options", "--dp", "--udc-tag", "--udc-embedded", "--subc", "--xtab",
        "--ccol-new", "--ccol-old", "--compare-type", "--mask", "--select", "--pair", "--settings",
        "--recursive", "--old-first", "--shard", "--shard-file"})
    if (given.Has(option))
      throw UsageError{std::string("--merge takes the inputs and options of its shards; ") +
                       option + " belongs on the shards' command line"};
  if (!cli.newInput.empty())
    throw UsageError{"--merge takes shard files only, and \"" + cli.newInput +
                     "\" came after an option (give the shard files after --merge)"};
}

}  // namespace

void ApplySettings(const ProfileFile& settings, CliOptions* cli) {
  constexpr const char* kSection = "Trelmox";
  OptionSnapshot& options = cli->options;
  auto value = [&](const char* key) { return settings.Get(kSection, key); };
  // Command-line names win over the stored ones; the stored ones keep their letter case, since
  // they are opened on a file system that does not ignore it.
  if (auto text = value("NewDirNm"); text && cli->newInput.empty()) cli->newInput = *text;
  if (auto text = value("OldDirNm"); text && cli->oldInput.empty()) cli->oldInput = *text;
  if (auto text = value("CompareType")) cli->compareTypeText = *text;
  if (auto text = value("ListType")) options.listType = *text;
  if (auto text = value("SubC")) options.subcChar = (*text)[0];
  if (auto text = value("XTab")) options.xtabWidth = IntegerOf(text->substr(0, 1));
  if (auto text = value("OptsUsed")) RestoreOptionsUsed(*text, &options);
  if (auto text = value("DpEdUdc")) options.udcTag = *text;
  if (auto text = value("UdcYN")) options.udcEmbedded = *text;
  auto range = [&](const char* key, std::string* field) {
    if (auto text = value(key)) *field = text->find(':') == std::string::npos ? "" : *text;
  };
  range("CmpSt1Col", &options.ccolNew1);
  range("CmpSt2Col", &options.ccolNew2);
  range("CmpOSt1Col", &options.ccolOld1);
  range("CmpOSt2Col", &options.ccolOld2);
  if (auto text = value("SvLList")) cli->savedLikeNamedSelection = *text;
  if (auto text = value("SvULList")) cli->savedPairSelection = *text;
}

void RestoreOptionsUsed(const std::string& text, OptionSnapshot* options) {
  options->dpItemIndex = 0;
  options->preferences = DefaultPreferenceBoxes();
  if (text.size() >= 4 && SameName(text.substr(0, 4), "None")) return;
  // Keywords stand five characters apart: four letters and one blank.
  for (std::size_t pos = 0; pos + 1 < text.size(); pos += 5) {
    std::string token = text.substr(pos, 4);
    if (token[0] == 'd' || token[0] == 'D') {
      for (std::size_t i = 1; i < kDpCodes.size(); ++i)
        if (SameName(token, kDpCodes[i])) options->dpItemIndex = static_cast<int>(i);
      continue;
    }
    for (const PreferenceKeyword& entry : kPreferenceKeywords)
      if (SameName(token, entry.keyword)) options->Check(entry.preference);
  }
}

std::string PreferenceKeywordList() {
  std::vector<std::string> keywords;
  for (const PreferenceKeyword& entry : kPreferenceKeywords) keywords.push_back(entry.keyword);
  return Join(keywords, " ");
}

CliParseOutcome ParseCliOptions(int argc, const char* const* argv, CliOptions* cli) {
  *cli = CliOptions{};
  OptionSnapshot& options = cli->options;
  options.dpItemIndex = 0;
  options.preferences = DefaultPreferenceBoxes();

  CLI::App app{
      "Compares a new and an old text file, or the files of a new and an old directory, "
      "line by line, and writes the compare report.",
      "trelmox-cli"};
  std::string listType, keywords, dpCode, udcTag, udcEmbedded, subc, xtab, ccolNew, ccolOld;
  // Numbers are taken as text and read here, so that a refusal can name the value as typed.
  std::string compareType, unifiedContext, jobs;
  std::vector<std::string> pairTexts;
  bool oldFirst = false;
  app.add_option("NEW", cli->newInput,
                 "new file or directory (with --settings: the stored new input when left out)");
  app.add_option("OLD", cli->oldInput, "old file or directory");
  app.add_option("-l,--list-type", listType, "Chng (default), Delta, Long or Ovsum");
  app.add_option("-o,--options", keywords,
                 "preference keywords, any letter case, separated by blanks or commas: " +
                     PreferenceKeywordList());
  app.add_option("--dp", dpCode, "don't-process code: " + Join(kDpCodes, ", "));
  app.add_option("--udc-tag", udcTag, "Dudc leading comment tag (default \"#\")");
  app.add_option("--udc-embedded", udcEmbedded, "Dudc tag also after source text: Yes or No");
  app.add_option("--subc", subc, "Subc replacement character (default \".\")");
  app.add_option("--xtab", xtab, "Xtab tab width, 1 to 8 (default 4)");
  app.add_option("--ccol-new", ccolNew, "Ccol ranges of the new file, e.g. \"3:5,8:eol\"");
  app.add_option("--ccol-old", ccolOld, "Ccol ranges of the old file (default \"1:eol\")");
  app.add_option("-t,--compare-type", compareType,
                 "1 two files, 2 all like-named files, 3 selected like-named files, 4 selected "
                 "pairs (default: 2 for two directories, else 1)")
      ->type_name("INT");
  app.add_option("--mask", cli->mask,
                 "wildcard patterns separated by \";\" for the directory listings (default "
                 "\"*.*\")");
  app.add_option("--select", cli->selectNames, "type 3: a like-named file to compare (repeatable)")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--pair", pairTexts, "type 4: a pair NEW:OLD of file names (repeatable)")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--settings", cli->settingsFile,
                 "settings file (Trelmox.ini) to take the inputs, compare type, options and "
                 "saved selections from; the options given here win");
  app.add_option("--report", cli->reportFile, "write the report there instead of standard output");
  app.add_option("--old-report", cli->oldReportFile, "with Sbsl, write the old-side report there");
  std::string format;
  app.add_option("--format", format,
                 "report form: listing (default) or unified (a diff that patch and git apply "
                 "take)");
  app.add_option("-U,--unified", unifiedContext,
                 "context lines of the unified diff (default 3; implies --format unified)")
      ->type_name("INT");
  app.add_option("--json", cli->jsonFile, "also write the run as JSON data there");
  app.add_flag("-r,--recursive", cli->recursive,
               "compare type 2: also pair like-named files in like-named subdirectories");
  app.add_flag("--brief", cli->brief,
               "only whether the files differ, in the lines and exit status of diff -q (with "
               "-r, diff -rq): no listing, no totals");
  app.add_flag("--old-first", oldFirst,
               "take the inputs in the order OLD NEW, as git difftool -x hands them");
  app.add_option("--rtf", cli->rtfFile,
                 "also write the coloured report there as RTF (with Sbsl: both lists)");
  app.add_option("--html", cli->htmlFile,
                 "also write the coloured report there as one HTML page (with Sbsl: two columns)");
  app.add_flag("-q,--quiet", cli->quiet, "no progress");
  std::string colourWhen = "auto";
  // A flag, so that a value needs "=" and the inputs after it are never taken for one; alone
  // it gives "true".
  app.add_flag("--color", colourWhen,
               "colour the report (the listing or the unified diff) with the changed characters "
               "marked; --color=WHEN, WHEN auto (default: when standard output is a terminal, "
               "NO_COLOR is unset and TERM is not dumb), always (also --color alone) or never");
  app.add_option("-j,--jobs", jobs,
                 "directory runs: compare this many pairs at a time (default: the number of "
                 "cores; 1 compares one pair after the other)")
      ->type_name("INT");
  std::string shard;
  app.add_option("--shard", shard,
                 "compare part I of N of the run's pairs (I from 1 to N) into --shard-file; "
                 "--merge makes the run of the parts");
  app.add_option("--shard-file", cli->shardFile, "with --shard, the shard file to write");
  app.add_option("--merge", cli->mergeFiles,
                 "merge the shard files of a run and write its outputs as the whole run does")
      ->expected(1, -1);
  app.set_version_flag("--version", std::string("trelmox-cli ") + TRELMOX_VERSION,
                       "show the version");

  // "--report=" gives the empty value, as "--report ''" does; the parser would take the next
  // argument for it instead.
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    if (args[i].size() > 3 && args[i].rfind("--", 0) == 0 && args[i].back() == '=') {
      args[i].pop_back();
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::string());
      ++i;
    }
  }
  const auto typed = [&args](const char* shortName, const char* longName) {
    return TypedName(args, shortName, longName);
  };

  CliParseOutcome outcome;
  // The parser answers these by throwing, and the first exception a statically linked program
  // throws sorts the unwind tables of the whole program: a millisecond, three times what the
  // rest of the answer costs. Alone on the command line they need no parsing.
  if (args.size() == 1 && args[0] == "--version") {
    outcome.out = std::string("trelmox-cli ") + TRELMOX_VERSION + "\n";
    return outcome;
  }
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    outcome.out = app.help();
    return outcome;
  }
  try {
    // The parser takes the arguments last to first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForVersion& e) {
    outcome.out = std::string(e.what()) + "\n";
    return outcome;
  } catch (const CLI::CallForHelp&) {
    outcome.out = app.help();
    return outcome;
  } catch (const CLI::ParseError& e) {
    outcome.exitCode = 2;
    outcome.error = e.what();
    return outcome;
  }
  // git names the old side first; the stored inputs then fill in for the one left out.
  if (oldFirst) std::swap(cli->newInput, cli->oldInput);
  const GivenOptions given(app);
  try {
    // An empty name would send an output nowhere, or to standard output, without a word.
    for (const auto& [option, value] :
         {std::pair{"--report", &cli->reportFile}, std::pair{"--old-report", &cli->oldReportFile},
          std::pair{"--json", &cli->jsonFile}, std::pair{"--rtf", &cli->rtfFile},
          std::pair{"--html", &cli->htmlFile}, std::pair{"--settings", &cli->settingsFile}})
      if (given.Has(option) && value->empty())
        throw UsageError{std::string(option) + " \"\" is empty (valid: a file name)"};
    if (given.Has("--settings")) {
      ProfileFile settings;
      // A directory opens as a stream without lines and would pass for a file holding nothing.
      struct stat st {};
      errno = 0;
      const bool directory = ::stat(cli->settingsFile.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      if (directory || !settings.Load(cli->settingsFile))
        throw UsageError{"cannot read --settings \"" + cli->settingsFile + "\": " +
                         std::strerror(directory    ? EISDIR
                                       : errno != 0 ? errno
                                                    : EIO)};
      ApplySettings(settings, cli);
    }
    if (!cli->mergeFiles.empty()) {
      CheckMergeOptions(given, *cli);
      cli->mergeFormatGiven = given.Has("--format") || given.Has("--unified");
    }
    if (given.Has("--shard")) ParseShard(shard, cli);
    if (given.Has("--shard-file") && cli->shardParts == 0)
      throw UsageError{"--shard-file needs --shard"};
    if (cli->mergeFiles.empty() && (cli->newInput.empty() || cli->oldInput.empty()))
      throw UsageError{"NEW and OLD are required"};
    if (given.Has("--list-type"))
      options.listType =
          PickChoice(typed("-l", "--list-type"), listType, kListTypes, "a listing type");
    if (given.Has("--options")) {
      options.preferences = DefaultPreferenceBoxes();
      CheckPreferences(typed("-o", "--options"), keywords, &options);
    }
    if (given.Has("--dp")) {
      std::string code = PickChoice("--dp", dpCode, kDpCodes, "a Dp code");
      for (std::size_t i = 0; i < kDpCodes.size(); ++i)
        if (code == kDpCodes[i]) options.dpItemIndex = static_cast<int>(i);
    }
    if (given.Has("--udc-embedded"))
      options.udcEmbedded = PickChoice("--udc-embedded", udcEmbedded,
                                       std::array<const char*, 2>{"Yes", "No"}, "Yes or No");
    if (given.Has("--udc-tag")) {
      if (udcTag.empty())
        throw UsageError{"--udc-tag \"\" is empty (valid: one or more characters)"};
      options.udcTag = udcTag;
    }
    if (given.Has("--subc")) {
      if (subc.size() != 1)
        throw UsageError{"--subc \"" + subc + "\" is not one character (valid: one character)"};
      options.subcChar = subc[0];
    }
    if (given.Has("--xtab")) options.xtabWidth = PickNumber("--xtab", xtab, 1, 8, "a tab width");
    if (given.Has("--ccol-new"))
      CheckRanges(ccolNew, "--ccol-new", &options.ccolNew1, &options.ccolNew2);
    if (given.Has("--ccol-old"))
      CheckRanges(ccolOld, "--ccol-old", &options.ccolOld1, &options.ccolOld2);
    if (given.Has("--compare-type")) {
      cli->compareType =
          PickNumber(typed("-t", "--compare-type"), compareType, 1, 4, "a compare type");
      cli->compareTypeText = kCompareTypeItems[cli->compareType - 1];
    }
    if (given.Has("--jobs"))
      cli->jobs = PickNumber(typed("-j", "--jobs"), jobs, 1, std::numeric_limits<int>::max(),
                             "a number of workers");
    for (const std::string& text : pairTexts) {
      std::size_t colon = text.find(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw UsageError{"--pair \"" + text +
                         "\" is not NEW:OLD (valid: two file names joined "
                         "by \":\")"};
      cli->pairs.push_back({text.substr(0, colon), text.substr(colon + 1)});
    }
    if (!cli->oldReportFile.empty() && !options.Checked(Preference::kSbsl) &&
        cli->mergeFiles.empty())
      throw UsageError{"--old-report needs the Sbsl keyword in --options"};
    if (cli->mask.empty()) cli->mask = kDefaultMask;
    const std::string when =
        colourWhen == "true"
            ? "always"
            : PickChoice("--color", colourWhen,
                         std::array<const char*, 3>{"auto", "always", "never"}, "a colour choice");
    cli->colour = when == "always"  ? ColourWhen::kAlways
                  : when == "never" ? ColourWhen::kNever
                                    : ColourWhen::kAuto;
    if (given.Has("--format"))
      cli->unified =
          PickChoice("--format", format, std::array<const char*, 2>{"listing", "unified"},
                     "a report format") == std::string("unified");
    if (given.Has("--unified")) {
      const std::string option = typed("-U", "--unified");
      cli->unifiedContext = PickNumber(option, unifiedContext, 0, std::numeric_limits<int>::max(),
                                       "a number of context lines");
      if (given.Has("--format") && !cli->unified)
        throw UsageError{option + " needs --format unified"};
      cli->unified = true;
    }
    if (cli->brief && (cli->unified || !cli->reportFile.empty() || !cli->oldReportFile.empty() ||
                       !cli->jsonFile.empty() || !cli->rtfFile.empty() || !cli->htmlFile.empty()))
      throw UsageError{
          "--brief writes only which files differ, to standard output (valid without --report, "
          "--old-report, --format unified, --json, --rtf and --html)"};
    if (cli->unified && !cli->oldReportFile.empty())
      throw UsageError{"--old-report needs the listing format"};
    // The listing is not written then: without its lines the run holds only the totals, and
    // the matching, which the patch is made of, is the same for every listing type.
    if (cli->unified && !given.Has("--list-type")) options.listType = "Ovsum";
  } catch (const UsageError& e) {
    outcome.exitCode = 2;
    outcome.error = e.message;
    return outcome;
  }
  options.fmvlLive = options.Checked(Preference::kFmvl);
  outcome.run = true;
  return outcome;
}

}  // namespace trelmox
