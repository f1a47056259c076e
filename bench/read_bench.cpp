// Times the input reader over a long pair, window by window as the run driver reads it, with the
// listing pass reading each window again. Positioning by remembered line starts keeps each
// window's cost flat; reading from the file start at every window would grow with its number.
// Then the same on the run's thread against the line feed (the lines read and prepared on
// workers), with and without a Dp code: what the run's thread is left to spend on reading.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/line_feed.h"
#include "engine/reader.h"
#include "engine/run_context.h"
#include "tests/fake_host.h"
#include "tests/mem_env.h"
#include "tests/stage_calls.h"

namespace trelmox {
namespace {

constexpr int kLines = 400000;  // 51 windows

std::string Text(int salt) {
  std::string text;
  for (int k = 0; k < kLines; ++k)
    text += "    value_" + std::to_string(k) + " = compute(" + std::to_string((k + salt) % 97) +
            ");" + (k % 5 == 0 ? "  // note" : "") + (k % 50 == 0 ? " /* open" : "") +
            (k % 50 == 3 ? " close */" : "") + "\r\n";
  return text;
}

void Attach(MemEnv& env, InputFile& input, const std::string& path) {
  input.Reset();
  input.FileName = path;
  input.Handle = env.OpenForRead(path).value();
  input.ReadBuf = std::make_unique<char[]>(kReadBufSize);
  input.LineBuf = std::make_unique<char[]>(kLineLimit);
  input.reader.fileSize = input.Handle->Size().value();
}

// Reads and prepares the whole pair window by window, the listing pass reading each window again;
// gives each window's milliseconds.
std::vector<double> ReadPair(RunContext& ctx, MemEnv& env, int jobs, bool dcpp) {
  using Clock = std::chrono::steady_clock;
  ctx.run = CompareRun{};
  ctx.config = std::make_shared<const RunConfig>();
  ctx.pair = PairControl{};
  EditConfig(ctx).DpActive = EditConfig(ctx).Dcpp = dcpp ? 1 : 0;
  ctx.jobs = jobs;
  Attach(env, ctx.newInput, "/new.txt");
  Attach(env, ctx.oldInput, "/old.txt");
  std::vector<double> windows;
  while (!ctx.pair.Finished) {
    const auto windowStart = Clock::now();
    ctx.newInput.WinStart = ctx.newInput.LinesDone;
    ctx.oldInput.WinStart = ctx.oldInput.LinesDone;
    ReadWindowOf(ctx);
    PrepareWindowOf(ctx);
    ctx.pair.ListingPass = 1;
    RewindInputs(*ctx.config, ctx.pair, ctx.host, ctx.newInput, ctx.oldInput);
    for (InputFile* input : {&ctx.oldInput, &ctx.newInput})
      for (int k = 1; k <= input->WinCount; ++k) ReadLine(*ctx.config, ctx.pair, ctx.host, *input);
    ctx.pair.ListingPass = 0;
    ctx.newInput.LinesDone += ctx.newInput.WinCount;
    ctx.oldInput.LinesDone += ctx.oldInput.WinCount;
    windows.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - windowStart).count());
  }
  ctx.feed.reset();
  return windows;
}

double Sum(const std::vector<double>& windows) {
  double total = 0;
  for (double w : windows) total += w;
  return total;
}

}  // namespace
}  // namespace trelmox

int main() {
  using namespace trelmox;
  FakeHost host;
  MemEnv env;
  RunContext ctx(host);
  ctx.env = &env;
  env.AddFile("/new.txt", Text(0));
  env.AddFile("/old.txt", Text(1));
  const std::vector<double> windows = ReadPair(ctx, env, 1, false);
  std::printf("%d lines a side in %zu windows: %.1f ms in all\n", kLines, windows.size(),
              Sum(windows));
  std::printf("first window %.2f ms, middle %.2f ms, last full window %.2f ms\n", windows.front(),
              windows[windows.size() / 2], windows[windows.size() - 2]);
  // The median of five, each way in turn: a machine shared with other work varies from run to run.
  for (bool dcpp : {false, true}) {
    for (int jobs : {1, 2, 4}) {
      std::vector<double> totals;
      for (int r = 0; r < 5; ++r) totals.push_back(Sum(ReadPair(ctx, env, jobs, dcpp)));
      std::sort(totals.begin(), totals.end());
      std::printf("%s -j %d: %.1f ms on the run's thread\n", dcpp ? "Dcpp" : "None", jobs,
                  totals[2]);
    }
  }
  return 0;
}
