// The command line of trelmox-cli: what each option puts into the option snapshot, and the usage
// errors that name the valid values.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace trelmox {
namespace {

// Drives the command-line parser with literal argument lists and checks the options, error text
// and exit code it gives back. Parse fills the shared cli_ and returns the outcome; the checks
// then read cli_, partly through Checked and OptionsUsedText. Several tests parse more than once
// into the same cli_ and expect no trace of the earlier call, so the parser has to start again
// from its defaults. Refusals are compared as whole strings, so a reworded message or a new
// keyword has to be changed here too. One test leaves the parser out and calls the restoring of a
// stored option text directly.
class CliOptionsTest : public ::testing::Test {
 protected:
  // Takes args by value because the program name goes in front, where argv[0] is expected. The
  // insertion comes before the pointers are collected, since it may move the strings. The pointers
  // last only for this call, and argv has no closing null, so the parser must go by the count.
  CliParseOutcome Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "trelmox-cli");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    return ParseCliOptions(static_cast<int>(argv.size()), argv.data(), &cli_);
  }
  // Gives the captions in the order of the boxes and as the boxes spell them, so a comparison
  // shows both panel order and canonical case, whatever was typed.
  std::vector<std::string> Checked() const {
    std::vector<std::string> checked;
    for (const PreferenceBox& box : cli_.options.preferences)
      if (box.checked) checked.push_back(box.caption);
    return checked;
  }

  // GoogleTest builds a new fixture for each test, so this is shared between the Parse calls of
  // one test but not between tests.
  CliOptions cli_;
};

using Words = std::vector<std::string>;

// Two operands and no option. The 17 boxes match the 17 keywords in the refusal text for -o
// further down; a new keyword changes both. A compareType of 0 means that none was given, as -t
// takes 1 to 4.
TEST_F(CliOptionsTest, DefaultsAreTheOptionPagesUntouched) {
  ASSERT_TRUE(Parse({"n", "o"}).run);
  EXPECT_EQ(cli_.newInput, "n");
  EXPECT_EQ(cli_.oldInput, "o");
  EXPECT_EQ(cli_.options.listType, "Chng");
  EXPECT_EQ(cli_.options.dpItemIndex, 0);
  EXPECT_EQ(cli_.options.preferences.size(), 17u);
  EXPECT_TRUE(Checked().empty());
  EXPECT_EQ(cli_.options.subcChar, '.');
  EXPECT_EQ(cli_.options.xtabWidth, 4);
  EXPECT_EQ(cli_.options.ccolNew1, "1:eol");
  EXPECT_EQ(cli_.options.ccolNew2, "");
  EXPECT_EQ(cli_.options.udcTag, "#");
  EXPECT_EQ(cli_.options.udcEmbedded, "No");
  EXPECT_EQ(cli_.compareType, 0);
  EXPECT_EQ(cli_.mask, "*.*");
  EXPECT_EQ(OptionsUsedText(cli_.options), "None");
}

TEST_F(CliOptionsTest, KeywordListsInAnyCaseCheckTheirBoxesInPanelOrder) {
  // Commas and blanks both separate, empty items are skipped and a repeated keyword counts once. "
  // ccol , , sbsl,,INPN " therefore gives three boxes, listed as Inpn, Sbsl, Ccol. The last row
  // expects no box although the row before checked Txfo, which fails if a parse keeps the previous
  // boxes.
  struct Case {
    const char* list;
    Words checked;
  } cases[] = {
      {"Icas,Fmvl", {"Icas", "Fmvl"}},
      {"FMVL icas", {"Icas", "Fmvl"}},
      {" ccol , , sbsl,,INPN ", {"Inpn", "Sbsl", "Ccol"}},
      {"txfo txfo", {"Txfo"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ASSERT_TRUE(Parse({"-o", c.list, "n", "o"}).run);
    EXPECT_EQ(Checked(), c.checked);
  }
  // Fmvl has a second flag besides its box, and the keyword must set that too.
  ASSERT_TRUE(Parse({"-o", "fmvl", "n", "o"}).run);
  EXPECT_TRUE(cli_.options.fmvlLive);
}

TEST_F(CliOptionsTest, ValuesTakeTheirCanonicalForm) {
  // Index 6 is the place of Dcpp in the list of valid codes, counted from None as 0.
  ASSERT_TRUE(Parse({"-l", "delta", "--dp", "DCPP", "--udc-embedded", "yes", "--udc-tag", "//",
                     "--subc", "#", "--xtab", "8", "-o", "sbsl,icas,ccol", "n", "o"})
                  .run);
  EXPECT_EQ(cli_.options.listType, "Delta");
  EXPECT_EQ(cli_.options.dpItemIndex, 6);
  EXPECT_EQ(cli_.options.udcEmbedded, "Yes");
  EXPECT_EQ(cli_.options.udcTag, "//");
  EXPECT_EQ(cli_.options.subcChar, '#');
  EXPECT_EQ(cli_.options.xtabWidth, 8);
  // The Dp code comes first, then the keywords in panel order, not in the typed order sbsl, icas,
  // ccol. Giving --subc and --xtab sets their values but does not check the Subc and Xtab boxes,
  // so neither appears here.
  EXPECT_EQ(OptionsUsedText(cli_.options), "Dcpp Icas Sbsl Ccol");
}

// The text is split at the comma and each half is kept as typed, so "10:EOL" keeps its capitals.
// Ranges that overlap (1:5,3:9) or run backwards (7:2) pass the parser unchanged. Without a comma
// the second range is empty, even right after a row that set one.
TEST_F(CliOptionsTest, ColumnRangesSplitIntoFirstAndSecond) {
  struct Case {
    const char* text;
    const char* first;
    const char* second;
  } cases[] = {
      {"3:5,8:eol", "3:5", "8:eol"},
      {"10:EOL", "10:EOL", ""},
      {"1:5,3:9", "1:5", "3:9"},
      {"7:2", "7:2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Parse({"--ccol-new", c.text, "--ccol-old", c.text, "n", "o"}).run);
    EXPECT_EQ(cli_.options.ccolNew1, c.first);
    EXPECT_EQ(cli_.options.ccolNew2, c.second);
    EXPECT_EQ(cli_.options.ccolOld1, c.first);
    EXPECT_EQ(cli_.options.ccolOld2, c.second);
  }
}

// Repeated options add up in the order given, and names keep their case. Each --pair is split at
// its colon into NEW and OLD.
TEST_F(CliOptionsTest, SelectionsAndPairsRepeat) {
  ASSERT_TRUE(Parse({"--select", "a.txt", "--select", "B.TXT", "--pair", "x.c:y.c", "--pair", "p:q",
                     "-t", "4", "n", "o"})
                  .run);
  EXPECT_EQ(cli_.selectNames, (Words{"a.txt", "B.TXT"}));
  EXPECT_EQ(cli_.pairs, (std::vector<NamePair>{{"x.c", "y.c"}, {"p", "q"}}));
  EXPECT_EQ(cli_.compareType, 4);
  EXPECT_EQ(cli_.newInput, "n");
}

// A unified diff takes the Ovsum listing unless -l names one; -U alone asks for the format.
TEST_F(CliOptionsTest, UnifiedFormatAndItsContext) {
  ASSERT_TRUE(Parse({"n", "o"}).run);
  EXPECT_FALSE(cli_.unified);
  EXPECT_EQ(cli_.options.listType, "Chng");
  ASSERT_TRUE(Parse({"--format", "UNIFIED", "n", "o"}).run);
  EXPECT_TRUE(cli_.unified);
  EXPECT_EQ(cli_.unifiedContext, 3);
  EXPECT_EQ(cli_.options.listType, "Ovsum");
  // Zero is a real context width and must not be taken for "not given", which would yield 3. The
  // explicit -l keeps Long where the format alone would choose Ovsum.
  ASSERT_TRUE(Parse({"-U", "0", "-l", "Long", "n", "o"}).run);
  EXPECT_TRUE(cli_.unified);
  EXPECT_EQ(cli_.unifiedContext, 0);
  EXPECT_EQ(cli_.options.listType, "Long");
  ASSERT_TRUE(Parse({"-r", "--json", "r.json", "n", "o"}).run);
  EXPECT_TRUE(cli_.recursive);
  EXPECT_EQ(cli_.jsonFile, "r.json");
}

TEST_F(CliOptionsTest, OldFirstTakesTheInputsInGitsOrder) {
  ASSERT_TRUE(Parse({"--old-first", "a/old.txt", "b/new.txt"}).run);
  EXPECT_EQ(cli_.newInput, "b/new.txt");
  EXPECT_EQ(cli_.oldInput, "a/old.txt");
  // A single operand is refused under --old-first as well, with a message that names both
  // operands.
  CliParseOutcome outcome = Parse({"--old-first", "a/old.txt"});
  EXPECT_FALSE(outcome.run);
  EXPECT_EQ(outcome.error, "NEW and OLD are required");
}

// Each refusal names the option as typed, the value in quotes and what would do, on one line.
TEST_F(CliOptionsTest, UsageErrorsNameTheOptionTheValueAndTheValidValues) {
  // Each row holds just the options; the operands are added in the loop. A bad list item is quoted
  // alone, as Xyzz without Icas, and a value that starts with a dash, such as -3, is still taken
  // as the option's value. Numbers above the int range get their own wording with the upper limit.
  struct Case {
    Words args;
    const char* error;
  } cases[] = {
      {{"-o", "Icas,Xyzz"},
       "-o \"Xyzz\" is not a preference keyword (valid: Icas, Rovr, Inpn, Sbsl, Fmvl, Lorl, Noss, "
       "Xdpl, Ieof, Subc, Xtab, Txal, Aeqf, Fscl, Chgo, Txfo, Ccol)"},
      {{"--dp", "Dpas"},
       "--dp \"Dpas\" is not a Dp code (valid: None, Dsem, Drem, Dblk, Ddlc, Ddl2, Dcpp, Dvbc, "
       "Dhtm, Dcob, Dudc)"},
      {{"-l", "Short"}, "-l \"Short\" is not a listing type (valid: Chng, Delta, Long, Ovsum)"},
      {{"--list-type", ""},
       "--list-type \"\" is not a listing type (valid: Chng, Delta, Long, "
       "Ovsum)"},
      {{"--udc-embedded", "maybe"}, "--udc-embedded \"maybe\" is not Yes or No (valid: Yes, No)"},
      {{"--xtab", "9"}, "--xtab \"9\" is not a tab width (valid: 1 to 8)"},
      {{"--subc", "ab"}, "--subc \"ab\" is not one character (valid: one character)"},
      {{"-t", "5"}, "-t \"5\" is not a compare type (valid: 1 to 4)"},
      {{"--compare-type", "two"}, "--compare-type \"two\" is not a compare type (valid: 1 to 4)"},
      {{"--pair", "a.txt"},
       "--pair \"a.txt\" is not NEW:OLD (valid: two file names joined by \":\")"},
      {{"--old-report", "r.txt"}, "--old-report needs the Sbsl keyword in --options"},
      {{"--format", "html"}, "--format \"html\" is not a report format (valid: listing, unified)"},
      {{"-U", "-1"}, "-U \"-1\" is not a number of context lines (valid: 0 or more)"},
      {{"--unified", "3x"}, "--unified \"3x\" is not a number of context lines (valid: 0 or more)"},
      {{"-U", ""}, "-U \"\" is not a number of context lines (valid: 0 or more)"},
      {{"-U", " "}, "-U \" \" is not a number of context lines (valid: 0 or more)"},
      {{"--format", "listing", "-U", "2"}, "-U needs --format unified"},
      {{"--format", "unified", "-o", "Sbsl", "--old-report", "r.txt"},
       "--old-report needs the listing format"},
      {{"-j", "0"}, "-j \"0\" is not a number of workers (valid: 1 or more)"},
      {{"-j", "-3"}, "-j \"-3\" is not a number of workers (valid: 1 or more)"},
      {{"--jobs", "x"}, "--jobs \"x\" is not a number of workers (valid: 1 or more)"},
      {{"-j", "1.5"}, "-j \"1.5\" is not a number of workers (valid: 1 or more)"},
      {{"-j", "99999999999"},
       "-j \"99999999999\" is not a number of workers (valid: 1 to 2147483647)"},
      // An empty file name would send the output nowhere, or to standard output, unseen.
      {{"--report", ""}, "--report \"\" is empty (valid: a file name)"},
      {{"--report="}, "--report \"\" is empty (valid: a file name)"},
      {{"-o", "Sbsl", "--old-report", ""}, "--old-report \"\" is empty (valid: a file name)"},
      {{"--json", ""}, "--json \"\" is empty (valid: a file name)"},
      {{"--rtf", ""}, "--rtf \"\" is empty (valid: a file name)"},
      {{"--html="}, "--html \"\" is empty (valid: a file name)"},
      {{"--settings", ""}, "--settings \"\" is empty (valid: a file name)"},
      {{"--udc-tag", ""}, "--udc-tag \"\" is empty (valid: one or more characters)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Words args = c.args;
    // With both operands present, the row's options are the one thing left to refuse; otherwise
    // the message about missing operands could come instead.
    args.insert(args.end(), {"n", "o"});
    CliParseOutcome outcome = Parse(args);
    EXPECT_FALSE(outcome.run);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.error, c.error);
  }
}

// Blanks around a number or a listing type mean the same on either side.
TEST_F(CliOptionsTest, BlanksAroundAValueAreTakenAlikeOnEitherSide) {
  // Fields that a row does not set hold the defaults: context 3, jobs 0, compareType 0. The -U
  // rows expect Ovsum because that option alone selects the unified format.
  struct Case {
    Words args;
    int context, jobs, compareType;
    const char* listType;
  } cases[] = {
      {{"-U", "3 "}, 3, 0, 0, "Ovsum"},
      {{"-U", " 3"}, 3, 0, 0, "Ovsum"},
      {{"--unified", "\t0 "}, 0, 0, 0, "Ovsum"},
      {{"-j", " 4", "-t", "2 "}, 3, 4, 2, "Chng"},
      {{"--jobs", "4 ", "-t", " 2"}, 3, 4, 2, "Chng"},
      {{"-l", " long"}, 3, 0, 0, "Long"},
      {{"-l", "Long "}, 3, 0, 0, "Long"},
      {{"--xtab", " 6", "-l", "Long"}, 3, 0, 0, "Long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " \"" + c.args[1] + "\"");
    Words args = c.args;
    args.insert(args.end(), {"n", "o"});
    ASSERT_TRUE(Parse(args).run);
    EXPECT_EQ(cli_.unifiedContext, c.context);
    EXPECT_EQ(cli_.jobs, c.jobs);
    EXPECT_EQ(cli_.compareType, c.compareType);
    EXPECT_EQ(cli_.options.listType, c.listType);
    // Only the last row gives --xtab, as its first word, and expects 6; the others keep the
    // default of 4.
    EXPECT_EQ(cli_.options.xtabWidth, c.args[0] == "--xtab" ? 6 : 4);
  }
}

// The count is stored as given. Since -j 0 is refused, a 0 here can only mean that the option was
// left out.
TEST_F(CliOptionsTest, JobsCountWorkers) {
  EXPECT_TRUE(Parse({"n", "o"}).run);
  EXPECT_EQ(cli_.jobs, 0);  // the number of cores
  EXPECT_TRUE(Parse({"-j", "3", "n", "o"}).run);
  EXPECT_EQ(cli_.jobs, 3);
  EXPECT_TRUE(Parse({"--jobs", "1", "n", "o"}).run);
  EXPECT_EQ(cli_.jobs, 1);
}

// Columns start at 1, so a 0 is refused at either end, as are a missing end, a trailing comma and
// a cut-off "eo". A backwards range is not among these: 7:2 is accepted above.
TEST_F(CliOptionsTest, MalformedRangesAreUsageErrors) {
  for (const char* text : {"3-5", "0:5", ":5", "3:", "a:5", "3:5,", "3:5,8:eo", "3:5:7", "3:0"}) {
    SCOPED_TRACE(text);
    CliParseOutcome outcome = Parse({"--ccol-old", text, "n", "o"});
    EXPECT_EQ(outcome.exitCode, 2);
    // The whole value is quoted even when just its second range is bad, as in "3:5,8:eo".
    EXPECT_EQ(outcome.error, std::string("malformed column ranges \"") + text +
                                 "\" for --ccol-old (valid: START:STOP or START:eol, optionally "
                                 "a second range after a comma, e.g. \"3:5,8:eol\"; columns "
                                 "from 1)");
  }
}

// Unlike -o, stored text is read leniently: unknown or shortened words such as Xyzw and Rov are
// skipped without an error. A stored "none" gives None even with Icas after it, and the Dp code
// comes first wherever it stood.
TEST(RestoreOptionsUsedTest, StoredTextSelectsTheDpCodeAndChecksTheBoxes) {
  struct Case {
    const char* stored;
    const char* used;
  } cases[] = {
      {"dcpp icas sbsl", "Dcpp Icas Sbsl"}, {"Xyzw Icas", "Icas"}, {"none Icas", "None"},
      {"Ccol Inpn Dudc", "Dudc Inpn Ccol"}, {"Icas Rov", "Icas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    OptionSnapshot options;
    options.preferences = DefaultPreferenceBoxes();
    // A box checked beforehand shows that restoring replaces the old choice: rows that do not name
    // it would list it if it were not cleared.
    options.preferences[3].checked = true;
    RestoreOptionsUsed(c.stored, &options);
    EXPECT_EQ(OptionsUsedText(options), c.used);
  }
}

TEST_F(CliOptionsTest, SettingsFileGivesTheBaseAndTheCommandLineWins) {
  const std::string path = ::testing::TempDir() + "trelmox_cli_settings.ini";
  // Mode "w" empties a file left by an earlier run.
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  // The text holds the edge cases: a ListType in another section that must not count, a key in
  // lower case, a number with a trailing letter (6x gives 6), a column range without a stop (5
  // gives an empty range) and a quoted value whose quotes are dropped.
  std::fputs(
      "[Other]\nListType=Long\n[Trelmox]\nNewDirNm=Stored/New\nOldDirNm=stored/old\n"
      "CompareType=3. Select from 1 Like-Name File List ...\nlisttype=Delta\nSubC=+\n"
      "XTab=6x\nOptsUsed=dcpp icas sbsl\nDpEdUdc=//\nUdcYN=Yes\nCmpSt1Col=3:eol\n"
      "CmpSt2Col=5\nCmpOSt1Col=\"2:9\"\nSvLList=A.TXT;b.txt;\n",
      file);
  // Closing writes out the buffered text, so it has to come before the parser reads the file.
  std::fclose(file);

  // No operands are given, so the stored directories must stand in for them.
  ASSERT_TRUE(Parse({"--settings", path}).run);
  EXPECT_EQ(cli_.newInput, "Stored/New");
  EXPECT_EQ(cli_.oldInput, "stored/old");
  EXPECT_EQ(cli_.compareTypeText, "3. Select from 1 Like-Name File List ...");
  EXPECT_EQ(cli_.options.listType, "Delta");
  EXPECT_EQ(cli_.options.subcChar, '+');
  EXPECT_EQ(cli_.options.xtabWidth, 6);
  EXPECT_EQ(OptionsUsedText(cli_.options), "Dcpp Icas Sbsl");
  EXPECT_EQ(cli_.options.udcTag, "//");
  EXPECT_EQ(cli_.options.udcEmbedded, "Yes");
  EXPECT_EQ(cli_.options.ccolNew1, "3:eol");
  EXPECT_EQ(cli_.options.ccolNew2, "");
  EXPECT_EQ(cli_.options.ccolOld1, "2:9");
  EXPECT_EQ(cli_.options.ccolOld2, "");
  // The saved selection stays one raw string with its semicolons.
  EXPECT_EQ(cli_.savedLikeNamedSelection, "A.TXT;b.txt;");

  // The -o list replaces the stored keywords instead of adding to them, and --dp none takes back
  // the stored Dcpp, which leaves Fmvl alone. The number 2 is turned into the full text of that
  // compare type.
  ASSERT_TRUE(
      Parse({"--settings", path, "-t", "2", "-l", "long", "-o", "Fmvl", "--dp", "none", "n", "o"})
          .run);
  EXPECT_EQ(cli_.newInput, "n");
  EXPECT_EQ(cli_.compareTypeText, "2. All Like-Name Files from Input Dirs");
  EXPECT_EQ(cli_.options.listType, "Long");
  EXPECT_EQ(OptionsUsedText(cli_.options), "Fmvl");

  CliParseOutcome outcome = Parse({"--settings", path + ".missing", "n", "o"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.error,
            "cannot read --settings \"" + path + ".missing\": No such file or directory");
  // A directory exists but cannot be read as a file, so the reason given must differ from that of
  // a missing one.
  outcome = Parse({"--settings", ::testing::TempDir(), "n", "o"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.error,
            "cannot read --settings \"" + ::testing::TempDir() + "\": Is a directory");
  std::remove(path.c_str());
}

TEST_F(CliOptionsTest, MissingOperandsAndHelp) {
  CliParseOutcome outcome = Parse({"n"});
  EXPECT_FALSE(outcome.run);
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.error.find("OLD"), std::string::npos);

  // Here run is false although nothing went wrong: a caller has to look at exitCode to tell help
  // from a usage error. The text comes in out, not in error.
  outcome = Parse({"--help"});
  EXPECT_FALSE(outcome.run);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_NE(outcome.out.find("--compare-type"), std::string::npos);
  outcome = Parse({"--version"});
  EXPECT_EQ(outcome.exitCode, 0);
  // A result of 0 from rfind with start 0 means "begins with", which leaves the version number
  // itself open.
  EXPECT_EQ(outcome.out.rfind("trelmox-cli ", 0), 0u);
  // Alone they are answered without the parser, beside other options by it: alike.
  for (const char* flag : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(flag);
    const CliParseOutcome alone = Parse({flag});
    // The extra -q forces the other path; text, status and run must not depend on which path
    // answered.
    const CliParseOutcome parsed = Parse({"-q", flag});
    EXPECT_EQ(alone.out, parsed.out);
    EXPECT_EQ(alone.exitCode, parsed.exitCode);
    EXPECT_EQ(alone.run, parsed.run);
  }
}

}  // namespace
}  // namespace trelmox
