// Byte-identical pairs counted instead of read: the one-pass compare and line count, and the
// windows counted off.
#include "engine/reader_identical.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/host.h"
#include "engine/reader.h"
#include "engine/reader_bytes.h"
#include "engine/reader_prime.h"

namespace trelmox {
namespace {

using namespace reader_bytes;

// A pair whose new file the set-up took in whole is compared in the bytes its first window
// takes anyway. A larger one is read through once before its first window when it is at least
// this large: below it, the reading a counted pair saves does not pay for reading a pair that
// differs twice.
constexpr std::int64_t kLeastReadThroughBytes = std::int64_t{128} * 1024;
constexpr std::int64_t kAllLines = std::numeric_limits<std::int64_t>::max();

// Counts lines as ReadLine splits them: at CR, LF or CR LF, an empty line being one blank, lines
// cut every 2048 characters, the text ended by character 26 unless Ieof keeps it.
class LineCounter {
 public:
  LineCounter(bool keepEndOfText, std::int64_t limit) : ieof_(keepEndOfText), limit_(limit) {}

  // Takes the next count bytes of the file; false once no more are wanted.
  bool Feed(const unsigned char* p, std::size_t count) {
    std::size_t q = 0;
#if defined(__SSE2__)
    // Text of short lines ended by LF alone is most of what is counted: there each block of 32
    // bytes without a CR or a 26 gives its lines from the bits of its line feeds. A block that
    // holds either, or that a line could fill to the limit in, goes the byte-wise way below.
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
    const __m128i eot = _mm_set1_epi8(static_cast<char>(kEndOfText));
    for (; q + 32 <= count && !done_; q += 32) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + q));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + q + 16));
      const auto bits = [](__m128i v) {
        return static_cast<std::uint32_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
      };
      const std::uint32_t special =
          bits(_mm_or_si128(_mm_cmpeq_epi8(low, cr), _mm_cmpeq_epi8(low, eot))) |
          bits(_mm_or_si128(_mm_cmpeq_epi8(high, cr), _mm_cmpeq_epi8(high, eot))) << 16;
      if (special != 0 || afterCr_ || n_ + 32 >= kLineLimit) {
        FeedBytes(p + q, 32);
        continue;
      }
      std::uint32_t feeds = bits(_mm_cmpeq_epi8(low, lf)) | bits(_mm_cmpeq_epi8(high, lf)) << 16;
      std::int32_t start = 0;
      while (feeds != 0 && !done_) {
        const std::int32_t at = __builtin_ctz(feeds);
        const std::int32_t length = n_ + at - start;
        EndLine(length == 0 ? 1 : length);
        start = at + 1;
        feeds &= feeds - 1;
      }
      if (!done_) n_ += 32 - start;
    }
#endif
    if (q < count) FeedBytes(p + q, count - q);
    return !done_;
  }
  // The end of the file: a last line without a line end is a line too.
  void Finish() {
    if (!done_ && n_ > 0) EndLine(n_);
    done_ = true;
  }

  std::int64_t lines() const { return lines_; }
  std::int32_t longest() const { return longest_; }
  bool split() const { return split_; }
  bool eofChar() const { return eofChar_; }

 private:
  // The bytes one by one, or a run of plain ones at a time.
  void FeedBytes(const unsigned char* p, std::size_t count) {
    std::size_t q = 0;
    while (q < count && !done_) {
      if (afterCr_) {
        afterCr_ = false;
        if (p[q] == kLf) {
          ++q;
          continue;
        }
      }
      std::size_t plain = PlainRun(p + q, count - q);
      while (plain > 0 && !done_) {
        const std::size_t take = std::min<std::size_t>(plain, kLineLimit - n_);
        n_ += static_cast<std::int32_t>(take);
        q += take;
        plain -= take;
        if (n_ == kLineLimit) {
          split_ = true;
          EndLine(kLineLimit);
        }
      }
      if (q >= count || done_) break;
      const unsigned char c = p[q++];
      if (c == kCr || c == kLf) {
        EndLine(n_ == 0 ? 1 : n_);
        afterCr_ = c == kCr;
      } else if (ieof_) {  // character 26, kept as an ordinary one
        eofChar_ = true;
        if (++n_ == kLineLimit) {
          split_ = true;
          EndLine(kLineLimit);
        }
      } else {
        // The line read so far is a line; the call after it meets the 26 and ends the text.
        if (n_ > 0) EndLine(n_);
        if (done_) break;
        eofChar_ = true;
        done_ = true;
      }
    }
  }

  void EndLine(std::int32_t len) {
    ++lines_;
    longest_ = std::max(longest_, len);
    n_ = 0;
    if (lines_ == limit_) done_ = true;
  }

  // Bytes from p on before the first CR, LF or 26.
  static std::size_t PlainRun(const unsigned char* p, std::size_t count) {
    std::size_t q = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
    const __m128i eot = _mm_set1_epi8(static_cast<char>(kEndOfText));
    while (q + 16 <= count) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + q));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                       _mm_cmpeq_epi8(v, eot));
      const int mask = _mm_movemask_epi8(hit);
      if (mask != 0)
        return q + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
      q += 16;
    }
#endif
    while (q < count && p[q] != kCr && p[q] != kLf && p[q] != kEndOfText) ++q;
    return q;
  }

  bool ieof_;
  std::int64_t limit_;
  std::int64_t lines_ = 0;
  std::int32_t n_ = 0;
  std::int32_t longest_ = 0;
  bool afterCr_ = false;
  bool split_ = false;
  bool eofChar_ = false;
  bool done_ = false;
};

char* AlignedRoom(InputFile& input) { return input.ReadBuf.get() + PagePad(input.ReadBuf.get()); }

std::int64_t Room(InputFile& a, InputFile& b) {
  return kReadBufSize - std::max(PagePad(a.ReadBuf.get()), PagePad(b.ReadBuf.get()));
}

// Reads both files from their start, comparing as it goes, and counts the new file's lines;
// false at the first difference or failed read.
bool CompareAndCount(InputFile& newIn, InputFile& oldIn, LineCounter& counter) {
  if (!newIn.Handle->Seek(0) || !oldIn.Handle->Seek(0)) return false;
  char* newBuf = AlignedRoom(newIn);
  char* oldBuf = AlignedRoom(oldIn);
  const std::int64_t room = Room(newIn, oldIn);
  for (;;) {
    const std::int64_t newGot = ReadFully(*newIn.Handle, newBuf, room);
    const std::int64_t oldGot = ReadFully(*oldIn.Handle, oldBuf, room);
    if (newGot < 0 || oldGot < 0 || newGot != oldGot) return false;
    if (newGot == 0) break;
    if (std::memcmp(newBuf, oldBuf, static_cast<std::size_t>(newGot)) != 0) return false;
    counter.Feed(reinterpret_cast<const unsigned char*>(newBuf), static_cast<std::size_t>(newGot));
  }
  counter.Finish();
  return true;
}

// Counts the first limit lines of the input's file again; false on a failed read.
bool CountAgain(InputFile& input, LineCounter& counter) {
  if (!input.Handle->Seek(0)) return false;
  char* buf = AlignedRoom(input);
  const std::int64_t room = kReadBufSize - PagePad(input.ReadBuf.get());
  for (;;) {
    const std::int64_t got = ReadFully(*input.Handle, buf, room);
    if (got < 0) return false;
    if (got == 0) break;
    if (!counter.Feed(reinterpret_cast<const unsigned char*>(buf), static_cast<std::size_t>(got)))
      return true;
  }
  counter.Finish();
  return true;
}

// Both files back at their start with nothing buffered, as the first window's positioning wants.
void Restart(InputFile& input) {
  ReaderState& state = input.reader;
  state.keptStart = -1;
  state.bufFileOffset = 0;
  input.BufPos = 0;
  input.BufCount = 0;
  input.Handle->Seek(0);
}

void SetReadFlags(InputFile& input, std::int32_t longest, bool split, bool eofChar) {
  input.LongestLine = std::max(input.LongestLine, longest);
  if (split) input.LineSplit = 1;
  if (eofChar) input.EofCharSeen = 1;
  input.LineLen = 0;
}

// The pair whose files are compared and counted.
struct IdenticalCheck {
  const RunConfig& run;
  InputFile& newInput;
  InputFile& oldInput;
};

void NoteIdentical(const IdenticalCheck& ctx, const LineCounter& counter) {
  ReaderState& state = ctx.newInput.reader;
  state.identicalLines = counter.lines();
  state.identicalLongest = counter.longest();
  state.identicalSplit = counter.split();
  state.identicalEofChar = counter.eofChar();
  // A pair of one window is done before either file could change under it.
  if (counter.lines() < kWindowLineLimit - 1) return;
  for (InputFile* input : {&ctx.newInput, &ctx.oldInput}) {
    input->reader.countedTime = input->Handle->ModifiedTime();
    input->reader.countedNanoseconds = input->Handle->ModifiedNanoseconds();
  }
}

bool Unchanged(InputFile& input) {
  File& file = *input.Handle;
  return file.Size() == input.reader.fileSize && file.ModifiedTime() == input.reader.countedTime &&
         file.ModifiedNanoseconds() == input.reader.countedNanoseconds;
}

// A pair whose new file the set-up primed whole (newBytes): the old file is primed too, so that
// the first window reads neither again when the two differ. A directory of small files is
// mostly such pairs, and most of them identical.
void CheckPrimedPair(const IdenticalCheck& ctx, const char* newBytes, std::int64_t size) {
  const char* oldBytes = nullptr;
  if (PrimeFirstRefill(ctx.oldInput, size, &oldBytes) != size ||
      std::memcmp(newBytes, oldBytes, static_cast<std::size_t>(size)) != 0)
    return;
  LineCounter counter(ctx.run.Ieof != 0, kAllLines);
  counter.Feed(reinterpret_cast<const unsigned char*>(newBytes), static_cast<std::size_t>(size));
  counter.Finish();
  NoteIdentical(ctx, counter);
}

}  // namespace

void CheckIdenticalPair(const RunConfig& config, InputFile& newInput, InputFile& oldInput) {
  const IdenticalCheck ctx{config, newInput, oldInput};
  InputFile& newIn = ctx.newInput;
  InputFile& oldIn = ctx.oldInput;
  const RunConfig& run = ctx.run;
  // The Dp filters, the Long listing and the compare columns look at the lines themselves.
  if (run.DpActive || run.ListLong || run.Ccol || newIn.WinStart != 0) return;
  if (newIn.Handle == nullptr || oldIn.Handle == nullptr || newIn.OpenError || oldIn.OpenError)
    return;
  const std::int64_t size = newIn.reader.fileSize;
  if (size <= 0 || size != oldIn.reader.fileSize) return;
  const char* primed = nullptr;
  if (PrimedBytes(newIn, &primed) == size) return CheckPrimedPair(ctx, primed, size);
  if (size < kLeastReadThroughBytes) return;
  LineCounter counter(run.Ieof != 0, kAllLines);
  const bool identical = CompareAndCount(newIn, oldIn, counter);
  Restart(newIn);
  Restart(oldIn);
  if (identical) NoteIdentical(ctx, counter);
}

bool IsIdenticalPair(InputFile& newInput, InputFile& oldInput) {
  ReaderState& state = newInput.reader;
  if (state.identicalLines < 0) return false;
  if (newInput.WinStart == 0 || (Unchanged(newInput) && Unchanged(oldInput))) return true;
  state.identicalLines = -1;
  return false;
}

void CountWindow(const RunConfig& config, PairControl& pair, PairWindow window, StageHost host) {
  InputFile& newIn = window.newInput;
  InputFile& oldIn = window.oldInput;
  const ReaderState& state = newIn.reader;
  window.newTable.Clear();
  window.oldTable.Clear();
  newIn.Eof = oldIn.Eof = 0;
  const std::int64_t remaining = state.identicalLines - newIn.WinStart;
  // The loop of ReadWindow with the lines counted: a line of each side per step, the progress
  // text every 500 lines, the halt request asked after every step.
  int j = 0;
  bool halted = false;
  for (;;) {
    if (j + 1 >= kWindowLineLimit) break;
    const bool got = j < remaining;
    if (got) {
      ++j;
      if (j % kProgressStep == 0) ShowReadProgress(host, j);
    } else {
      newIn.Eof = oldIn.Eof = 1;
    }
    if (host.host().HaltRequested()) {
      halted = true;
      break;
    }
    if (!got) break;
  }
  EndWindow(pair, window, j, j);
  if (newIn.Eof) {
    for (InputFile* input : {&newIn, &oldIn})
      SetReadFlags(*input, state.identicalLongest, state.identicalSplit, state.identicalEofChar);
  } else if (halted) {
    // Stopped inside the file: what reading stopped here would have set.
    LineCounter counter(config.Ieof != 0, newIn.WinStart + j);
    if (j == 0 && newIn.WinStart == 0) return;
    if (CountAgain(newIn, counter))
      for (InputFile* input : {&newIn, &oldIn})
        SetReadFlags(*input, counter.longest(), counter.split(), counter.eofChar());
  }
}

}  // namespace trelmox
