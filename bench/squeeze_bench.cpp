// Times each form of the blank squeeze this processor runs over the lines of a file (or of
// generated code-like lines): the squeeze of a line as PrepareWindow runs it, and the copying
// squeeze of the compare pass's splitting over the file's bytes. Nanoseconds a line, the best of
// seven passes.
//   squeeze_bench [FILE]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/squeeze.h"

namespace trelmox {
namespace {

constexpr int kPasses = 7;

const char* NameOf(SqueezeForm form) {
  switch (form) {
    case SqueezeForm::kPlain:
      return "plain";
    case SqueezeForm::kShuffle16:
      return "16-byte shuffle (SSSE3)";
    case SqueezeForm::kShuffle32:
      return "32-byte shuffle (AVX2)";
    case SqueezeForm::kCompress64:
      return "64-byte compression (AVX-512)";
  }
  return "?";
}

std::string CodeLikeText() {
  std::string text;
  std::uint32_t state = 1;
  const char* words[] = {"value", "index", "record", "x", "compute", "=", "(", ");", "return"};
  for (int k = 0; k < 200000; ++k) {
    state = state * 1103515245u + 12345u;
    std::string line((state >> 16) % 4 * 4, ' ');
    for (unsigned w = 0; w < 2 + (state >> 20) % 9; ++w) {
      state = state * 1103515245u + 12345u;
      line += words[(state >> 16) % 9];
      line += ' ';
    }
    text += line + "\n";
  }
  return text;
}

template <class Pass>
double BestNanosPerLine(std::size_t lines, Pass pass) {
  double best = 1e30;
  for (int p = 0; p < kPasses; ++p) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best / static_cast<double>(lines) * 1e9;
}

int Run(int argc, char** argv) {
  std::string text;
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    text = CodeLikeText();
  }
  std::vector<std::pair<std::size_t, int>> lines;  // start and length, without the line end
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(at, static_cast<int>(std::min<std::size_t>(end - at, 2048)));
    at = end + 1;
  }
  std::printf("%zu lines, %zu bytes\n", lines.size(), text.size());
  std::vector<char> room(2 * (2048 + kSqueezeTrailSlack));
  std::uint32_t checksum = 0;
  const SqueezeForm forms[] = {SqueezeForm::kPlain, SqueezeForm::kShuffle16,
                               SqueezeForm::kShuffle32, SqueezeForm::kCompress64};
  for (SqueezeForm form : forms) {
    if (!SqueezeFormRuns(form)) continue;
    const double apart = BestNanosPerLine(lines.size(), [&] {
      for (const auto& [at, len] : lines) {
        std::uint32_t sum;
        checksum += static_cast<std::uint32_t>(
            PackNonBlanks(form, text.data() + at, len, room.data(), &sum) + (sum & 0xFFFF));
      }
    });
    std::printf("%-32s squeeze %6.1f ns a line", NameOf(form), apart);
    if (SqueezesWhileCopying(form)) {
      const double copying = BestNanosPerLine(lines.size(), [&] {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        for (const auto& [at, len] : lines) {
          SqueezeTrail trail;
          trail.to = room.data() + 2048 + kSqueezeTrailSlack;
          // The splitting hands over the rest of the buffer; the copy stops at the line end.
          const int most = static_cast<int>(std::min<std::size_t>(text.size() - at, 2048));
          checksum += static_cast<std::uint32_t>(
              CopyPlainSqueezed(form, bytes + at, most, room.data(), trail) + trail.k);
        }
      });
      std::printf(", copy and squeeze %6.1f ns a line", copying);
    }
    std::printf("\n");
  }
  std::printf("(checksum %u)\n", checksum);
  return 0;
}

}  // namespace
}  // namespace trelmox

int main(int argc, char** argv) { return trelmox::Run(argc, argv); }
