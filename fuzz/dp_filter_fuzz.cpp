// Fuzz target: the Dp filters on arbitrary lines under each code. Filtering may only blank
// characters, never lengthen or move a line; blank lines are Dp lines under every code; the
// simple codes classify exactly as their rules say; and the listing pass, started from the state
// the compare pass recorded, classifies the same lines the same way (with Xdpl, blanking the
// same characters; without it, giving the text back unchanged).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dp_filter.h"
#include "engine/run_context.h"
#include "fuzz/fuzz_support.h"
#include "tests/mem_env.h"
#include "tests/stage_calls.h"

namespace trelmox::fuzz {
namespace {

bool AllBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

struct Result {
  std::string text;
  bool dpLine = false;
  bool partDp = false;
};

// What the simple codes must leave: blank the line from index s and classify it.
Result BlankFrom(const std::string& line, std::size_t s) {
  Result r;
  r.text = line.substr(0, s) + std::string(line.size() - s, ' ');
  r.dpLine = s == 1 || AllBlank(r.text);
  r.partDp = !r.dpLine;
  return r;
}

// The expected outcome under Dblk, Dcob, Dsem, Drem and Dudc; false for the codes whose rules
// are checked only through the general invariants.
bool ModelSimple(const RunContext& ctx, const std::string& line, const std::string& tag,
                 bool udcYes, Result* out) {
  Result r;
  r.text = line;
  if (AllBlank(line)) {
    r.dpLine = true;
    *out = r;
    return true;
  }
  const RunConfig& run = *ctx.config;
  if (run.Dblk || run.Dcob) {
    *out = r;
    return true;
  }
  std::size_t p = line.find_first_not_of(' ');
  if (run.Dsem) {
    if (line[p] == ';') r = BlankFrom(line, p + 1);
    *out = r;
    return true;
  }
  if (run.Drem) {
    if (line.size() >= p + 4 && line.compare(p + 1, 3, "rem") == 0) r = BlankFrom(line, p + 1);
    *out = r;
    return true;
  }
  if (run.Dudc && !tag.empty()) {
    std::size_t at = line.find(tag[0]);
    if (at != std::string::npos) {
      r = BlankFrom(line, at);
      if (!udcYes) r.partDp = false;
    }
    *out = r;
    return true;
  }
  return false;
}

// Characters that can open, close or quote a comment under some code.
bool HasCommentCharacter(const std::string& line, const std::string& tag) {
  for (char c : line) {
    if (std::strchr("{}()*/'\"\\<!-;", c) != nullptr) return true;
    if (!tag.empty() && c == tag[0]) return true;
  }
  return false;
}

bool AnyCarryOpen(const InputFile& in) { return in.carry != DpCarry{}; }

void FillTable(LineTable& table, const std::vector<std::string>& lines) {
  table.Clear();
  for (std::size_t k = 1; k <= lines.size(); ++k) {
    LineEntry& e = table[static_cast<int>(k)];
    e.Len = static_cast<std::int16_t>(lines[k - 1].size());
    e.ColLen = e.Len;
    e.Text = table.AllocText(e.Len + 4);
    std::memcpy(e.Text, lines[k - 1].data(), lines[k - 1].size());
    std::memset(e.Text + e.Len, 0, 4);
  }
  LineEntry& sentinel = table[static_cast<int>(lines.size()) + 1];
  sentinel.EndMark = 1;
  sentinel.RunStart = 1;
}

}  // namespace
}  // namespace trelmox::fuzz

// Built only when a check fails.
#define where                                                                             \
  (std::string(ctx.pair.ListingPass ? "listing " : "") + "code " + std::to_string(code) + \
   " line " + std::to_string(k))

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trelmox;
  using namespace trelmox::fuzz;
  ByteSource in(data, size);
  const int code = 1 + in.Byte() % 10;
  const std::uint8_t flags = in.Byte();
  const char tagChar = static_cast<char>(in.Byte());
  std::string bytes = in.Rest();

  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= bytes.size() && lines.size() < 7999) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, std::min<std::size_t>(end - start, kLineLimit));
    for (char& c : line)
      if (c == '\t' || c == '\r') c = ' ';
    if (line.empty()) line = " ";
    lines.push_back(line);
    if (end == bytes.size()) break;
    start = end + 1;
  }

  MemEnv env;
  RunContext& ctx = Reused().Fresh(env);
  FuzzHost& host = Reused().host;
  host.udcTag = tagChar == 0 ? "#" : std::string(1, tagChar);
  host.udcEmbedded = (flags & 1) ? "Yes" : "No";
  ctx.run = CompareRun{};
  ctx.config = std::make_shared<const RunConfig>();
  ctx.pair = PairControl{};
  ctx.dp = DpState{};
  ctx.newInput.Reset();
  RunConfig& config = EditConfig(ctx);
  config.DpActive = 1;
  Switch* codeSwitch[] = {nullptr,      &config.Dsem, &config.Drem, &config.Dblk,
                          &config.Ddlc, &config.Ddl2, &config.Dcpp, &config.Dvbc,
                          &config.Dhtm, &config.Dcob, &config.Dudc};
  *codeSwitch[code] = 1;
  config.Xdpl = (flags & 2) ? 1 : 0;
  ctx.newInput.WinCount = ctx.newInput.WinLast = static_cast<int>(lines.size());
  ctx.pair.NewCount = ctx.newInput.WinCount;

  // Compare pass.
  FillTable(ctx.newTable, lines);
  std::vector<Result> compare(lines.size() + 1);
  for (int k = 1; k <= ctx.newInput.WinCount; ++k) {
    const std::string& line = lines[k - 1];
    bool carryIn = AnyCarryOpen(ctx.newInput);
    LineEntry& e = ctx.newTable[k];
    DpFilterLine(*ctx.config, DpPassOf(ctx), ctx.newInput, ctx.dp.newSide, e, k);
    FUZZ_CHECK(e.Len == static_cast<int>(line.size()), where);
    for (std::size_t i = 0; i < line.size(); ++i)
      FUZZ_CHECK(e.Text[i] == line[i] || e.Text[i] == ' ', where + " changed more than blanks");
    FUZZ_CHECK(!AllBlank(line) || e.DpLine, where + " blank line");
    Result model;
    if (ModelSimple(ctx, line, host.udcTag, host.udcEmbedded == "Yes", &model)) {
      FUZZ_CHECK(e.DpLine == model.dpLine, where + " DpLine");
      FUZZ_CHECK(e.PartDp == model.partDp, where + " PartDp");
      FUZZ_CHECK(std::memcmp(e.Text, model.text.data(), line.size()) == 0, where + " text");
    } else if (!carryIn && !HasCommentCharacter(line, host.udcTag) && !AllBlank(line)) {
      FUZZ_CHECK(!e.DpLine && !e.PartDp, where + " plain line marked");
      FUZZ_CHECK(std::memcmp(e.Text, line.data(), line.size()) == 0, where + " plain line");
    }
    compare[k] = {std::string(e.Text, line.size()), e.DpLine != 0, e.PartDp != 0};
  }

  // Listing pass over the same window: every line read again from the file's text into its
  // entry, which keeps the marks the compare pass gave it.
  ctx.pair.ListingPass = 1;
  for (int k = 1; k <= ctx.newInput.WinCount; ++k)
    std::memcpy(ctx.newTable[k].Text, lines[k - 1].data(), lines[k - 1].size());
  for (int k = 1; k <= ctx.newInput.WinCount; ++k) {
    const std::string& line = lines[k - 1];
    LineEntry& e = ctx.newTable[k];
    DpFilterLine(*ctx.config, DpPassOf(ctx), ctx.newInput, ctx.dp.newSide, e, k);
    FUZZ_CHECK(e.Len == static_cast<int>(line.size()), where);
    FUZZ_CHECK(!AllBlank(line) || e.DpLine, where + " blank line");
    if (ctx.config->Xdpl) {
      FUZZ_CHECK(e.DpLine == compare[k].dpLine && e.PartDp == compare[k].partDp,
                 where + " classified unlike the compare pass");
      FUZZ_CHECK(std::memcmp(e.Text, compare[k].text.data(), line.size()) == 0,
                 where + " blanked unlike the compare pass");
    } else {
      FUZZ_CHECK(std::memcmp(e.Text, line.data(), line.size()) == 0,
                 where + " text not given back");
      // A line that left the matching as a Dp line must still be one when it is counted.
      FUZZ_CHECK(e.DpLine == compare[k].dpLine, where + " DpLine unlike the compare pass");
    }
  }
  return 0;
}
