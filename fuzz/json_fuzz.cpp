// Fuzz target: the JSON report of a run over files and names cut from the fuzzer's bytes, with
// random options. The object must parse as strict JSON (UTF-8, whatever bytes the names hold),
// each pair's totals must be the numbers of that pair's totals section in the listing, the
// summary the grouped summary's and the sum of the pairs', and the end message the report's.
// The parser is nlohmann's, written apart from our writer, so it cannot share its mistakes.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_context.h"
#include "fuzz/fuzz_support.h"
#include "report/json_report.h"
#include "run/driver.h"
#include "run/pairing.h"
#include "tests/mem_env.h"

namespace trelmox::fuzz {
namespace {

using nlohmann::json;

constexpr const char* kListTypes[] = {"Chng", "Delta", "Long", "Ovsum"};

// The whole number written just before label in text, as the totals lines put "%7d Label";
// false when the label is not there.
bool NumberBefore(std::string_view text, std::string_view label, long* value) {
  const std::size_t at = text.find(label);
  if (at == std::string_view::npos) return false;
  std::size_t end = at;
  while (end > 0 && text[end - 1] == ' ') --end;
  std::size_t begin = end;
  while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
  FUZZ_CHECK(begin < end, "no number before " + std::string(label));
  *value = std::strtol(std::string(text.substr(begin, end - begin)).c_str(), nullptr, 10);
  return true;
}

// The listing's lines from each line that starts with heading up to the next blank line or
// LISTING-TYPE line, joined with line feeds.
std::vector<std::string> Sections(const std::vector<std::string>& lines, std::string_view heading) {
  std::vector<std::string> sections;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(heading, 0) != 0) continue;
    std::string section;
    for (++i; i < lines.size() && lines[i] != " "; ++i) {
      section += lines[i] + "\n";
      if (lines[i].rfind("LISTING-TYPE", 0) == 0) break;
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

// The members every totals section shows, with the label its number stands before. Members a
// section shows only with an option (Dp, Fmvl, binary pairs) are looked for and, when there,
// checked too.
struct Label {
  const char* member;
  const char* label;
};
constexpr Label kPairLabels[] = {
    {"matches", "Number Of Line Matches"},
    {"total_changes", "Total Changes (Paired+NonPaired Chg)"},
    {"reformats", "Reformatted Lines"},
    {"paired_changes", "Paired Changes (Refm+Paired Ins/Del)"},
    {"inserts", "New File Line Insertions"},
    {"non_paired_inserts", "Non-Paired Inserts"},
    {"deletes", "Old File Line Deletions"},
    {"non_paired_deletes", "Non-Paired Deletes"},
    {"new_lines_processed", "New File Lines Processed"},
    {"old_lines_processed", "Old File Lines Processed"},
    {"new_dp", "New Dp/Cmt"},
    {"new_part_dp", "Part New Dp/Comments"},
    {"old_dp", "Old Dp/Cmt"},
    {"old_part_dp", "Part Old Dp/Comments"},
    {"moved", "Number of Moved lines detected"},
    {"new_bin_size", "New Bin File Size Processed"},
    {"old_bin_size", "Old Bin File Size Processed"},
};
constexpr Label kSummaryLabels[] = {
    {"matches", "Number Of Line Matches"},
    {"total_changes", "Total Changes (Paired+NonPaired Chg)"},
    {"reformats", "Total Reformatted Lines"},
    {"paired_changes", "Paired Changes (Refm+Paired Ins/Del)"},
    {"inserts", "New File Line Insertions"},
    {"non_paired_inserts", "Non-Paired Inserts"},
    {"deletes", "Old File Line Deletions"},
    {"non_paired_deletes", "Non-Paired Deletes"},
    {"new_lines_processed", "New File Lines Processed"},
    {"old_lines_processed", "Old File Lines Processed"},
    {"new_dp", "New Dp/Cmt"},
    {"new_part_dp", "Part New Dp/Comments"},
    {"old_dp", "Old Dp/Cmt"},
    {"old_part_dp", "Part Old Dp/Comments"},
    {"moved", "Number of Inserted/Deleted (Moved lines) detected"},
    {"new_bin_bytes", "New Bin Size Processed"},
    {"old_bin_bytes", "Old Bin File Size Processed"},
};
// The pairs' members that the summary adds up.
constexpr const char* kSummed[] = {"matches",
                                   "reformats",
                                   "inserts",
                                   "deletes",
                                   "new_lines",
                                   "old_lines",
                                   "new_dp",
                                   "old_dp",
                                   "new_part_dp",
                                   "old_part_dp",
                                   "new_lines_processed",
                                   "old_lines_processed",
                                   "total_changes"};

template <std::size_t N>
void CheckAgainstListing(const json& totals, const std::string& section, const Label (&labels)[N],
                         const std::string& what) {
  for (const Label& l : labels) {
    long listed = 0;
    if (!NumberBefore(section, l.label, &listed)) continue;
    FUZZ_CHECK(totals.at(l.member).get<long>() == listed,
               what + " " + l.member + " is " + totals.at(l.member).dump() + ", the listing says " +
                   std::to_string(listed) + "\n" + section);
  }
}

// A name of one to four bytes from the fuzzer: any byte but "/" and NUL, so quotes, control
// characters and bytes that are not UTF-8 reach the writer.
std::string Name(ByteSource& in) {
  std::string name;
  const int length = 1 + in.Byte() % 4;
  for (int k = 0; k < length; ++k) {
    char c = static_cast<char>(in.Byte());
    if (c == '/' || c == '\0') c = '_';
    name.push_back(c);
  }
  return name == "." || name == ".." ? "_" + name : name;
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
  const bool directory = b0 & 64;
  std::vector<std::string> newOnly, oldOnly, both;
  if (directory) {
    for (int k = 0, n = 1 + b3 % 4; k < n; ++k) both.push_back(Name(in));
    if (b3 & 16) newOnly.push_back(Name(in));
    if (b3 & 32) oldOnly.push_back(Name(in));
  }
  const std::uint16_t split = in.Word();
  const auto [newBytes, oldBytes] = CutAt(in.Rest(), split);

  MemEnv env;
  RunContext& ctx = Reused().Fresh(env);
  FuzzHost& host = Reused().host;
  ctx.observers.clear();
  OptionSnapshot& options = ctx.options;
  options.listType = kListTypes[b0 & 3];
  options.dpItemIndex = ((b0 >> 2) & 15) % 11;
  int bit = 0;
  for (PreferenceBox& box : options.preferences) {
    if (box.caption == KeywordOf(Preference::kCcol)) continue;
    box.checked = (prefs >> bit++) & 1;
  }
  if (b0 & 128) {
    options.Check(Preference::kCcol);
    options.ccolNew1 = options.ccolOld1 = std::to_string(1 + b3 % 6) + ":eol";
  }
  options.fmvlLive = host.fmvl = options.Checked(Preference::kFmvl);

  if (directory) {
    env.AddDirectory("/n");
    env.AddDirectory("/o");
    // The pairs take turns with the bytes, so pairs differ, match and repeat.
    for (std::size_t k = 0; k < both.size(); ++k) {
      env.AddFile("/n/" + both[k], k % 2 ? oldBytes : newBytes);
      env.AddFile("/o/" + both[k], k % 3 ? newBytes : oldBytes);
    }
    for (const std::string& name : newOnly) env.AddFile("/n/" + name, newBytes);
    for (const std::string& name : oldOnly) env.AddFile("/o/" + name, oldBytes);
    if (BuildAllLikeNamedPairs(env, "/n", "/o", kDefaultMask, &ctx.inputs).status !=
        PairingStatus::kReady)
      return 0;  // e.g. no like-named pair: nothing is run
  } else {
    env.AddFile("/n/f.txt", newBytes);
    env.AddFile("/o/f.txt", oldBytes);
    ctx.inputs.NewInputDir = "/n";
    ctx.inputs.OldInputDir = "/o";
    ctx.inputs.NewPairNames = {"f.txt"};
    ctx.inputs.OldPairNames = {"f.txt"};
  }

  JsonReport report;
  ctx.observers.push_back(&report);
  const RunResult result = RunCompare(ctx);
  ctx.observers.clear();
  const int exitStatus = result.returnCode;
  const std::string text = report.Render(ctx, exitStatus);

  json object;
  try {
    object = json::parse(text);
  } catch (const json::exception& e) {
    Fail("the JSON does not parse", e.what() + std::string("\n") + text);
  }
  FUZZ_CHECK(object.at("version") == 1);
  FUZZ_CHECK(object.at("list_type") == ctx.config->ListType, "list type");
  FUZZ_CHECK(object.at("end_message") == ctx.EndMessage, "end message");
  FUZZ_CHECK(object.at("exit_status") == exitStatus, "exit status");
  if (result.end == RunEnd::kCcolError) return 0;

  const json& pairs = object.at("pairs");
  const json& summary = object.at("summary");
  FUZZ_CHECK(pairs.size() == ctx.inputs.NewPairNames.size(), "a finished pair is missing");
  FUZZ_CHECK(summary.at("pairs") == pairs.size(), "summary's pair count");
  for (const char* member : kSummed) {
    long sum = 0;
    for (const json& pair : pairs) sum += pair.at("totals").at(member).get<long>();
    FUZZ_CHECK(summary.at(member).get<long>() == sum,
               std::string("summary ") + member + " is not the pairs' sum");
  }

  const std::vector<std::string> lines = ctx.MainReport.Lines();
  if (ctx.run.ReportSuspended) return 0;
  const std::vector<std::string> sections =
      Sections(lines, "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION");
  // A pair's totals section is written for a changed text pair, and for the only pair of a
  // one-pair run; Noss leaves it out of runs of several pairs.
  std::vector<std::size_t> listed;
  for (std::size_t k = 0; k < pairs.size(); ++k)
    if (pairs.size() == 1 || (pairs[k].at("changed") == true && pairs[k].at("kind") == "text"))
      listed.push_back(k);
  if (!ctx.config->Noss || pairs.size() == 1) {
    FUZZ_CHECK(sections.size() == listed.size(),
               std::to_string(sections.size()) + " totals sections for " +
                   std::to_string(listed.size()) + " pairs: " + pairs.dump());
    for (std::size_t k = 0; k < listed.size(); ++k)
      CheckAgainstListing(pairs[listed[k]].at("totals"), sections[k], kPairLabels,
                          "pair " + std::to_string(listed[k]));
  }
  const std::vector<std::string> grouped =
      Sections(lines, "Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS SECTION");
  if (!grouped.empty()) CheckAgainstListing(summary, grouped.back(), kSummaryLabels, "summary");
  return 0;
}
