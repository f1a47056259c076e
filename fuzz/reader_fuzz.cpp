// Fuzz target: the input reader on arbitrary bytes, or on their repetition, with random Ieof,
// Icas, Ccol and Dcob. Every
// window's lines must be the file's lines as the line rules give them, in order and without
// loss across windows, and every prepared line must carry its squeezed compare text and key.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reader.h"
#include "engine/run_context.h"
#include "fuzz/fuzz_support.h"
#include "tests/mem_env.h"
#include "tests/stage_calls.h"

namespace trelmox::fuzz {
namespace {

// Built only when a check fails.
#define where ("line " + std::to_string(first + k))

// Columns count from 1 and both ends are included; a stop of 0 means up to the end of the line.
// start1 stays 0 when column comparison is off.
struct Columns {
  int start1 = 0, stop1 = 0, start2 = 0, stop2 = 0;
  bool range2 = false;
};

// The compare columns of a line, from the column rules; empty for a short line.
std::string ModelColumns(const std::string& line, const Columns& c, bool* shortLine) {
  int len = static_cast<int>(line.size());
  *shortLine = len < c.start1;
  if (*shortLine) return {};
  if (c.stop1 == 0) return line.substr(c.start1 - 1);
  // The range is clipped to the line: 10 characters with columns 4 to 20 give min(7, 17) = 7
  // characters. A line that ends before start2 gets the first range alone.
  std::string out = line.substr(c.start1 - 1, std::min(len - c.start1 + 1, c.stop1 - c.start1 + 1));
  if (c.range2 && c.start2 <= len) {
    int stop = c.stop2 == 0 ? len : c.stop2;
    out += line.substr(c.start2 - 1, std::min(len - c.start2 + 1, stop - c.start2 + 1));
  }
  return out;
}

void SetUpInput(RunContext& ctx, MemEnv& env, InputFile& input, const std::string& path,
                const Columns& c) {
  // The buffers stay from input to input; only their contents are the new file's.
  std::unique_ptr<char[]> readBuf = std::move(input.ReadBuf), lineBuf = std::move(input.LineBuf);
  input.Reset();
  input.FileName = path;
  StatusOr<std::unique_ptr<File>> opened = env.OpenForRead(path);
  FUZZ_CHECK(opened.ok());
  input.Handle = std::move(opened).value();
  input.ReadBuf = readBuf ? std::move(readBuf) : std::make_unique<char[]>(kReadBufSize);
  input.LineBuf = lineBuf ? std::move(lineBuf) : std::make_unique<char[]>(kLineLimit);
  input.BufCount = static_cast<std::int32_t>(input.Handle->Size().value());
  FUZZ_CHECK(input.Handle->Seek(0).ok());
  RunConfig& config = EditConfig(ctx);
  ColumnRanges& ranges = &input == &ctx.oldInput ? config.oldColumns : config.newColumns;
  ranges.ColStart1 = c.start1;
  ranges.ColStop1 = c.stop1;
  ranges.ColStart2 = c.start2;
  ranges.ColStop2 = c.stop2;
  ranges.Range1Valid = c.start1 > 0;
  ranges.Range2Valid = c.range2;
}

// Checks one prepared or unprepared table against the model lines starting at line `first`.
void CheckWindow(const RunContext& ctx, const LineTable& table, const InputFile& input,
                 const std::vector<std::string>& model, std::size_t first, bool prepared,
                 const Columns& columns) {
  FUZZ_CHECK(input.WinCount >= 0 && input.WinCount < kWindowLineLimit);
  FUZZ_CHECK(input.WinLast == input.WinCount);
  FUZZ_CHECK(first + input.WinCount <= model.size(), "window runs past the file's lines");
  for (int k = 1; k <= input.WinCount; ++k) {
    const LineEntry& e = table[k];
    const std::string& line = model[first + k - 1];
    FUZZ_CHECK(e.Len == static_cast<int>(line.size()), where);
    FUZZ_CHECK(e.Text != nullptr, where);
    bool cobolComment = ctx.config->Dcob && line.size() >= 7 && line[6] == '*';
    if (cobolComment) FUZZ_CHECK(e.DpLine, where);
    if (!prepared) {
      if (!ctx.config->Ccol || cobolComment) {
        FUZZ_CHECK(std::memcmp(e.Text, line.data(), line.size()) == 0, where);
      } else {
        bool shortLine = false;
        std::string cols = ModelColumns(line, columns, &shortLine);
        FUZZ_CHECK(e.ShortLine == shortLine, where);
        FUZZ_CHECK(!shortLine || e.DpLine, where);
        FUZZ_CHECK(e.ColLen == static_cast<int>(cols.size()), where);
        FUZZ_CHECK(std::memcmp(e.Text, cols.data(), cols.size()) == 0, where);
      }
      continue;
    }
    if (e.DpLine && ctx.config->DpActive) continue;
    // The line itself unless columns or case folding make a text of their own.
    std::string owned;
    std::string_view source = line;
    if (ctx.config->Ccol) {
      bool shortLine = false;
      owned = ModelColumns(line, columns, &shortLine);
      source = owned;
    }
    if (ctx.config->Icas) {
      owned = std::string(source);
      for (char& ch : owned)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      source = owned;
    }
    ModelCompare m = ModelSqueeze(source);
    FUZZ_CHECK(e.CmpLen == m.cmpLen, where);
    FUZZ_CHECK(std::memcmp(e.Text, m.text.data(), m.text.size()) == 0, where);
    FUZZ_CHECK(e.Key == m.key, where);
  }
  const LineEntry& sentinel = table[input.WinCount + 1];
  FUZZ_CHECK(sentinel.EndMark && sentinel.RunStart, "end sentinel");
}

#undef where

}  // namespace
}  // namespace trelmox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trelmox;
  using namespace trelmox::fuzz;
  ByteSource in(data, size);
  std::uint8_t flags = in.Byte();
  Columns columns;
  bool ccol = flags & 4;
  if (ccol) {
    columns.start1 = 1 + in.Byte() % 12;
    columns.stop1 = in.Byte() % 3 == 0 ? 0 : columns.start1 + in.Byte() % 12;
    if (columns.stop1 != 0 && (flags & 64)) {
      columns.range2 = true;
      columns.start2 = columns.stop1 + 1 + in.Byte() % 6;
      columns.stop2 = in.Byte() % 2 == 0 ? 0 : columns.start2 + in.Byte() % 12;
    }
  }
  std::uint16_t split = in.Word();
  // Stretched: the bytes (at most 512 of them) again and again, so that a small input reaches
  // several windows, long lines cut into segments and refills of the read buffer (at most
  // 1.5 MiB, for one refill).
  const std::size_t repeats = (flags & 16) ? 2 + static_cast<std::size_t>(in.Byte()) * 41 : 1;
  std::string bytes = in.Rest();
  if (repeats > 1 && !bytes.empty() && bytes.size() <= 512 && OneInEight(data, size)) {
    std::string stretched;
    const std::size_t limit = std::size_t{3} << 19;
    // Up to about one and a half windows of lines: a second window needs 8,000.
    const std::size_t linesEach =
        1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    for (std::size_t k = 0; k < repeats && stretched.size() < limit && k * linesEach < 12000; ++k)
      stretched += bytes;
    bytes = std::move(stretched);
  }
  std::size_t cut = bytes.empty() ? 0 : split % (bytes.size() + 1);
  // The old file is the tail of the input followed by its head, so the two inputs share lines.
  std::string newBytes = bytes;
  std::string oldBytes = (flags & 128) ? bytes : bytes.substr(cut) + bytes.substr(0, cut);

  MemEnv env;
  env.AddFile("/n/a", newBytes);
  env.AddFile("/o/a", oldBytes);
  RunContext& ctx = Reused().Fresh(env);
  ctx.run = CompareRun{};
  ctx.config = std::make_shared<const RunConfig>();
  ctx.pair = PairControl{};
  EditConfig(ctx).Ieof = flags & 1;
  EditConfig(ctx).Icas = (flags & 2) ? 1 : 0;
  EditConfig(ctx).Ccol = ccol ? 1 : 0;
  if (flags & 8) {
    EditConfig(ctx).DpActive = 1;
    EditConfig(ctx).Dcob = 1;
  }
  SetUpInput(ctx, env, ctx.newInput, "/n/a", columns);
  SetUpInput(ctx, env, ctx.oldInput, "/o/a", columns);

  const std::vector<std::string> newModel = ModelLines(newBytes, ctx.config->Ieof);
  const std::vector<std::string> oldModel = ModelLines(oldBytes, ctx.config->Ieof);
  // Each window holds at most 7999 lines, and a window at the limit is followed by another.
  const std::size_t maxWindows = std::max(newModel.size(), oldModel.size()) / 7999 + 2;
  std::size_t windows = 0;
  do {
    FUZZ_CHECK(++windows <= maxWindows, "more windows than the file needs");
    ctx.newInput.WinStart = ctx.newInput.LinesDone;
    ctx.oldInput.WinStart = ctx.oldInput.LinesDone;
    ReadWindowOf(ctx);
    FUZZ_CHECK(ctx.pair.NewCount == ctx.newInput.WinCount);
    FUZZ_CHECK(ctx.pair.OldCount == ctx.oldInput.WinCount);
    CheckWindow(ctx, ctx.newTable, ctx.newInput, newModel, ctx.newInput.WinStart, false, columns);
    CheckWindow(ctx, ctx.oldTable, ctx.oldInput, oldModel, ctx.oldInput.WinStart, false, columns);
    PrepareWindowOf(ctx);
    CheckWindow(ctx, ctx.newTable, ctx.newInput, newModel, ctx.newInput.WinStart, true, columns);
    CheckWindow(ctx, ctx.oldTable, ctx.oldInput, oldModel, ctx.oldInput.WinStart, true, columns);
    ctx.newInput.LinesDone += ctx.newInput.WinCount;
    ctx.oldInput.LinesDone += ctx.oldInput.WinCount;
  } while (!ctx.pair.Finished);
  FUZZ_CHECK(ctx.newInput.LinesDone == static_cast<int>(newModel.size()), "new lines lost");
  FUZZ_CHECK(ctx.oldInput.LinesDone == static_cast<int>(oldModel.size()), "old lines lost");
  FUZZ_CHECK(ctx.pair.Differs == (newModel != oldModel), "Differs");
  bool split2048 = false;
  for (const auto* model : {&newModel, &oldModel})
    for (const std::string& line : *model) split2048 |= line.size() == 2048;
  if (!split2048) FUZZ_CHECK(!ctx.newInput.LineSplit && !ctx.oldInput.LineSplit, "LineSplit");
  return 0;
}
