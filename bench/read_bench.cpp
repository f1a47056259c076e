// Times the input reader over a long pair, window by window as the run driver reads it, with the
// listing pass reading each window again. Positioning by remembered line starts keeps each
// window's cost flat; reading from the file start at every window would grow with its number.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/reader.h"
#include "engine/run_context.h"
#include "tests/fake_env.h"
#include "tests/fake_host.h"

namespace trelmox {
namespace {

constexpr int kLines = 400000;  // 51 windows

std::string Text(int salt) {
  std::string text;
  for (int k = 0; k < kLines; ++k)
    text += "    value_" + std::to_string(k) + " = compute(" + std::to_string((k + salt) % 97) +
            ");\r\n";
  return text;
}

void Attach(FakeEnv& env, InputFile& input, const std::string& path) {
  input.Reset();
  input.FileName = path;
  input.Handle = env.OpenForRead(path);
  input.ReadBuf = std::make_unique<char[]>(kReadBufSize);
  input.LineBuf = std::make_unique<char[]>(kLineLimit);
}

}  // namespace
}  // namespace trelmox

int main() {
  using namespace trelmox;
  using Clock = std::chrono::steady_clock;
  FakeHost host;
  FakeEnv env;
  RunContext ctx(host);
  ctx.env = &env;
  env.AddFile("/new.txt", Text(0));
  env.AddFile("/old.txt", Text(1));
  Attach(env, ctx.newInput, "/new.txt");
  Attach(env, ctx.oldInput, "/old.txt");
  std::vector<double> windows;
  const auto start = Clock::now();
  while (!ctx.pair.Finished) {
    const auto windowStart = Clock::now();
    ctx.newInput.WinStart = ctx.newInput.LinesDone;
    ctx.oldInput.WinStart = ctx.oldInput.LinesDone;
    ReadWindow(ctx);
    PrepareWindow(ctx);
    ctx.pair.ListingPass = 1;
    RewindInputs(ctx);
    for (InputFile* input : {&ctx.oldInput, &ctx.newInput})
      for (int k = 1; k <= input->WinCount; ++k) ReadLine(ctx, *input);
    ctx.pair.ListingPass = 0;
    ctx.newInput.LinesDone += ctx.newInput.WinCount;
    ctx.oldInput.LinesDone += ctx.oldInput.WinCount;
    windows.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - windowStart).count());
  }
  const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%d lines a side in %zu windows: %.1f ms in all\n", kLines, windows.size(), total);
  std::printf("first window %.2f ms, middle %.2f ms, last full window %.2f ms\n", windows.front(),
              windows[windows.size() / 2], windows[windows.size() - 2]);
  return 0;
}
