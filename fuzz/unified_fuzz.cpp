// Fuzz target: the unified diff of a run over files cut from the fuzzer's bytes, applied in
// memory to the old files as patch applies it. Wherever no option makes different lines equal,
// the patch must give each new file back byte for byte, and a pair that it leaves out must be
// byte-identical already; its hunks must be well formed (counts that add up, in order, context
// lines that are the old file's own) whatever the options.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_context.h"
#include "fuzz/fuzz_support.h"
#include "report/unified_diff.h"
#include "run/driver.h"
#include "tests/mem_env.h"

namespace trelmox::fuzz {
namespace {

constexpr const char* kListTypes[] = {"Chng", "Delta", "Long", "Ovsum"};
// Options that leave every difference of bytes a difference: the patch must then round-trip.
// Icas, Rovr, Ccol and a Dp code make unequal lines equal; Aeqf and Txfo leave pairs unread.
constexpr const char* kExactOptions[] = {"Fmvl", "Xdpl", "Xtab", "Lorl", "Noss",
                                         "Ieof", "Subc", "Sbsl", "Txal", "Fscl"};
constexpr const char* kLooseOptions[] = {"Icas", "Rovr", "Aeqf", "Txfo"};

struct Collected final : ReportLineSink {
  void TakeLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The bytes of a file cut at its line feeds, as patch counts lines.
std::vector<std::string> PatchLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < bytes.size()) {
    std::size_t end = bytes.find('\n', from);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.emplace_back(bytes.substr(from, end - from));
    from = end;
  }
  return lines;
}

// "@@ -A[,B] +C[,D] @@": false when the line is not a hunk header.
bool ParseHunkHeader(const std::string& line, long* a, long* b, long* c, long* d) {
  *b = *d = 1;
  const char* p = line.c_str();
  auto number = [&p](long* out) {
    if (*p < '0' || *p > '9') return false;
    *out = 0;
    while (*p >= '0' && *p <= '9') *out = *out * 10 + (*p++ - '0');
    return true;
  };
  if (line.rfind("@@ -", 0) != 0) return false;
  p += 4;
  if (!number(a)) return false;
  if (*p == ',' && (++p, !number(b))) return false;
  if (*p++ != ' ' || *p++ != '+' || !number(c)) return false;
  if (*p == ',' && (++p, !number(d))) return false;
  return std::string_view(p) == " @@";
}

// One file's hunks, from patch[*at] on, applied to its old bytes as GNU patch applies a unified
// diff whose context must match exactly: each hunk's counts say where it ends, so a removed line
// that reads like a header is still the hunk's. Leaves *at after the file's last hunk. Fails the
// input on any malformed or mismatched hunk.
std::string Apply(const std::vector<std::string>& patch, std::size_t* at,
                  const std::string& oldBytes, bool exact) {
  const std::vector<std::string> oldLines = PatchLines(oldBytes);
  std::string result;
  std::size_t oldAt = 0;  // old lines taken so far
  long lastNewEnd = 0;
  std::size_t i = *at;
  long a, b, c, d;
  while (i < patch.size() && ParseHunkHeader(patch[i], &a, &b, &c, &d)) {
    FUZZ_CHECK(b > 0 || d > 0, "an empty hunk: " + patch[i]);
    const long oldStart = b == 0 ? a : a - 1;  // 0-based first old line of the hunk
    FUZZ_CHECK(oldStart >= static_cast<long>(oldAt), "hunks overlap or go back: " + patch[i]);
    FUZZ_CHECK(oldStart + b <= static_cast<long>(oldLines.size()), "hunk past the old file");
    for (; static_cast<long>(oldAt) < oldStart; ++oldAt) result += oldLines[oldAt];
    const long newStart = d == 0 ? c : c - 1;
    FUZZ_CHECK(newStart >= lastNewEnd, "new side of the hunks goes back");
    // The new file's lines before the hunk are the old ones copied: their counts must agree,
    // unless left-out hunks of lines a filter ignored shift one side.
    FUZZ_CHECK(!exact || static_cast<long>(PatchLines(result).size()) == newStart,
               "hunk's new start does not follow from its old start: " + patch[i]);
    ++i;
    long oldSeen = 0, newSeen = 0;
    char last = 0;  // the kind of the hunk line before, for the no-newline marker
    while (i < patch.size() && (oldSeen < b || newSeen < d ||
                                (patch[i] == "\\ No newline at end of file" && last != 0))) {
      const std::string& line = patch[i++];
      FUZZ_CHECK(!line.empty(), "an empty patch line");
      if (line[0] == '\\') {
        FUZZ_CHECK(line == "\\ No newline at end of file", "bad marker: " + line);
        FUZZ_CHECK(last != 0, "marker with no line before it");
        // A removed line's missing line feed is the old file's; the others' are the new one's.
        if (last != '-') result.pop_back();
        last = 0;
        continue;
      }
      FUZZ_CHECK(line[0] == ' ' || line[0] == '-' || line[0] == '+', "bad hunk line: " + line);
      const std::string text = line.substr(1) + "\n";
      if (line[0] != '+') {
        FUZZ_CHECK(oldAt < oldLines.size(), "hunk runs past the old file");
        const std::string& old = oldLines[oldAt];
        const bool lastOldLine = oldAt + 1 == oldLines.size() && old.back() != '\n';
        FUZZ_CHECK(old == text || (lastOldLine && old + "\n" == text),
                   "context or removed line is not the old file's: " + line);
        ++oldAt;
        ++oldSeen;
      }
      if (line[0] != '-') {
        result += text;
        ++newSeen;
      }
      last = line[0];
    }
    FUZZ_CHECK(oldSeen == b && newSeen == d, "hunk counts do not add up");
    lastNewEnd = newStart + d;
  }
  for (; oldAt < oldLines.size(); ++oldAt) result += oldLines[oldAt];
  *at = i;
  return result;
}

}  // namespace
}  // namespace trelmox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trelmox;
  using namespace trelmox::fuzz;
  ByteSource in(data, size);
  const std::uint8_t b0 = in.Byte();
  const std::uint16_t exact = in.Word();
  const std::uint8_t loose = in.Byte();
  const std::uint8_t context = in.Byte();
  const std::uint16_t split = in.Word();
  const auto [newBytes, oldBytes] = CutAt(in.Rest(), split);

  // One pair, or a directory run of three pairs cut from the same bytes (the third equal).
  const bool directory = b0 & 4;
  struct PairFiles {
    std::string name, newBytes, oldBytes;
  };
  std::vector<PairFiles> pairs = {{"f.txt", newBytes, oldBytes}};
  if (directory) {
    pairs.push_back({"g.txt", oldBytes, newBytes.substr(0, newBytes.size() / 2)});
    pairs.push_back({"h.txt", oldBytes, oldBytes});
  }
  MemEnv env;
  RunContext& ctx = Reused().Fresh(env);
  FuzzHost& host = Reused().host;
  ctx.observers.clear();
  for (const PairFiles& pair : pairs) {
    MemFileData& n = env.AddFile("/n/" + pair.name, pair.newBytes);
    MemFileData& o = env.AddFile("/o/" + pair.name, pair.oldBytes);
    o.dosStamp = n.dosStamp + 1;  // Aeqf, when on, reads every pair all the same
    ctx.inputs.NewPairNames.push_back(pair.name);
    ctx.inputs.OldPairNames.push_back(pair.name);
  }
  ctx.inputs.NewInputDir = "/n";
  ctx.inputs.OldInputDir = "/o";
  ctx.inputs.CompareType = directory ? 2 : 1;

  OptionSnapshot& options = ctx.options;
  options.listType = kListTypes[b0 & 3];
  for (std::size_t k = 0; k < std::size(kExactOptions); ++k)
    SetBox(options, kExactOptions[k], (exact >> k) & 1);
  const bool looseRun = b0 & 8;
  if (looseRun) {
    for (std::size_t k = 0; k < std::size(kLooseOptions); ++k)
      SetBox(options, kLooseOptions[k], (loose >> k) & 1);
    options.dpItemIndex = ((loose >> 4) & 15) % 11;
  }
  options.xtabWidth = 1 + (exact >> 12) % 8;
  options.fmvlLive = host.fmvl = options.Checked(Preference::kFmvl);

  Collected out;
  UnifiedDiffWriter writer(env, out, context % 8);
  ctx.observers.push_back(&writer);
  RunCompare(ctx);
  writer.Finish(ctx);
  ctx.observers.clear();
  FUZZ_CHECK(!writer.Failed(), "the writer failed on in-memory files");

  // Each file's part: from its "---" line to the next file's first line.
  const std::vector<std::string>& patch = out.lines;
  std::vector<bool> seen(pairs.size(), false);
  for (std::size_t i = 0; i < patch.size();) {
    const std::string& line = patch[i];
    if (line.rfind("diff ", 0) == 0 || line.rfind("Only in ", 0) == 0) {
      ++i;
      continue;
    }
    if (line.rfind("Binary files ", 0) == 0) {
      ++i;
      continue;
    }
    FUZZ_CHECK(line.rfind("--- /o/", 0) == 0, "expected a file header: " + line);
    FUZZ_CHECK(i + 2 < patch.size() && patch[i + 1].rfind("+++ /n/", 0) == 0,
               "no +++ header after ---");
    const std::string name = line.substr(7, line.find('\t') - 7);
    auto pair = std::find_if(pairs.begin(), pairs.end(),
                             [&name](const PairFiles& p) { return p.name == name; });
    FUZZ_CHECK(pair != pairs.end(), "header names no pair: " + line);
    const std::size_t k = static_cast<std::size_t>(pair - pairs.begin());
    FUZZ_CHECK(!seen[k], "a pair's patch written twice");
    seen[k] = true;
    std::size_t end = i + 2;
    FUZZ_CHECK(patch[end].rfind("@@ ", 0) == 0, "a file header without a hunk");
    const std::string result = Apply(patch, &end, pair->oldBytes, !looseRun);
    if (!looseRun)
      FUZZ_CHECK(result == pair->newBytes, "the patch does not give the new file back: " + name);
    i = end;
  }
  if (!looseRun) {
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      if (seen[k]) continue;
      // Without a hunk the pair is equal, or binary and said so on its own line.
      const bool binaryLine =
          std::any_of(patch.begin(), patch.end(), [&](const std::string& line) {
            return line.rfind("Binary files /o/" + pairs[k].name, 0) == 0;
          });
      FUZZ_CHECK(binaryLine || pairs[k].newBytes == pairs[k].oldBytes,
                 "a differing pair got no patch: " + pairs[k].name);
    }
  }
  return 0;
}
