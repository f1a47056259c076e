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
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/host.h"
#include "engine/reader.h"
#include "engine/reader_bytes.h"
#include "engine/reader_prime.h"
#include "platform/cpu_features.h"

namespace trelmox {
namespace {

using namespace reader_bytes;

// A pair whose new file the set-up took in whole is compared in the bytes its first window
// takes anyway. A larger one is read through once before its first window when it is at least
// this large: below it, the reading a counted pair saves does not pay for reading a pair that
// differs twice.
constexpr std::int64_t kLeastReadThroughBytes = std::int64_t{128} * 1024;
constexpr std::int64_t kAllLines = std::numeric_limits<std::int64_t>::max();

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline std::uint64_t ByteBits(__m256i v) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
}
#endif

// Counts lines as ReadLine splits them: at CR, LF or CR LF, an empty line being one blank, lines
// cut every 2048 characters, the text ended by character 26 unless Ieof keeps it.
class LineCounter {
 public:
  LineCounter(bool keepEndOfText, std::int64_t limit) : ieof_(keepEndOfText), limit_(limit) {}

  // Takes the next count bytes of the file; false once no more are wanted.
  bool Feed(const unsigned char* p, std::size_t count) {
    std::size_t q = 0;
    if (!done_ && HaveWideScan()) q = FeedWide(p, nullptr, count);
    FeedRest(p + q, count - q);
    return !done_;
  }
  // Takes the next count bytes of the new file, which the old file's bytes at other must equal
  // to the last one (counted or not, the bytes after a 26 must be the same too); false at the
  // first that differs. The compare rides on the loads of the counting.
  bool FeedAlike(const unsigned char* p, const unsigned char* other, std::size_t count) {
    std::size_t q = 0;
    if (!done_ && HaveWideScan()) {
      q = FeedWide(p, other, count);
      if (differs_) return false;
    }
    if (std::memcmp(p + q, other + q, count - q) != 0) return false;
    FeedRest(p + q, count - q);
    return true;
  }
  // The end of the file: a last line without a line end is a line too.
  void Finish() {
    if (!done_ && n_ > 0) EndLine(n_);
    done_ = true;
  }

  std::int64_t lines() const { return lines_; }
  std::int32_t longest() const { return lines_ > 0 ? std::max(longest_, 1) : longest_; }
  bool split() const { return split_; }
  bool eofChar() const { return eofChar_; }

 private:
  static bool HaveWideScan() {
#if defined(__x86_64__)
    static const bool have = CpuHasAvx2Popcnt();
    return have;
#else
    return false;
#endif
  }

#if defined(__x86_64__)
  // The lines of a block of 64 bytes of LF-ended text from the bits of its line feeds. An empty
  // line counts 0 here; longest() makes it the 1 a read gives it.
  __attribute__((target("popcnt"), always_inline)) static void TakeLineFeeds(
      std::uint64_t feeds, std::int64_t& lines, std::int32_t& n, std::int32_t& longest) {
    if (feeds == 0) {
      n += 64;
      return;
    }
    lines += __builtin_popcountll(feeds);
    std::int32_t at = __builtin_ctzll(feeds);
    longest = std::max(longest, n + at);
    for (std::uint64_t rest = feeds & (feeds - 1); rest != 0 && longest < 62; rest &= rest - 1) {
      const std::int32_t next = __builtin_ctzll(rest);
      longest = std::max(longest, next - at - 1);
      at = next;
    }
    n = __builtin_clzll(feeds);
  }

  // Whole pairs of blocks of 64 bytes (compared with other's first when it is given), up to
  // the pair that ends the counting or differs; gives the bytes taken (the rest, under 128, is
  // left to FeedRest). A block of LF-ended lines, the common case, gives its lines as the count
  // of its line feeds and its longest line from the first one alone once a line of 62 has been
  // seen: the lines between two line feeds of one block are shorter. Blocks with a CR or a 26,
  // or that could reach a segment's end or the line limit, go byte by byte.
  __attribute__((target("avx2,popcnt"))) std::size_t FeedWide(const unsigned char* p,
                                                              const unsigned char* other,
                                                              std::size_t count) {
    const __m256i lf = _mm256_set1_epi8(static_cast<char>(kLf));
    // A byte is a CR or a 26 exactly when the entry of its low four bits is the byte itself: the
    // entries of 13 and 10 (the low bits of 26) hold those two, every other entry a byte whose
    // low bits are not its index, and a byte with its top bit set looks up 0.
    const __m256i crOrEot =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(kEndOfText), -1,
                         -1, static_cast<char>(kCr), -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         static_cast<char>(kEndOfText), -1, -1, static_cast<char>(kCr), -1, 0);
    // The counts live in registers through the loop; a block that goes byte by byte takes them
    // from the members and gives them back.
    std::int64_t lines = lines_;
    std::int32_t n = n_;
    std::int32_t longest = longest_;
    std::size_t q = 0;
    // Each question (do the files differ, is there a CR or a 26) is asked once for both blocks.
    for (; q + 128 <= count; q += 128) {
      __m256i v[4];
      for (int k = 0; k < 4; ++k)
        v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + q + 32 * k));
      __m256i special = _mm256_setzero_si256();
      for (int k = 0; k < 4; ++k)
        special =
            _mm256_or_si256(special, _mm256_cmpeq_epi8(_mm256_shuffle_epi8(crOrEot, v[k]), v[k]));
      // The bytes that differ and the bytes that end a line otherwise are asked about at once;
      // either is rare.
      __m256i apart = _mm256_setzero_si256();
      if (other != nullptr)
        for (int k = 0; k < 4; ++k)
          apart = _mm256_or_si256(
              apart,
              _mm256_xor_si256(
                  v[k], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(other + q + 32 * k))));
      const __m256i either = _mm256_or_si256(apart, special);
      if (!_mm256_testz_si256(either, either) || afterCr_ || n + 128 >= kLineLimit ||
          lines >= limit_ - 128) {
        if (!_mm256_testz_si256(apart, apart)) {
          differs_ = true;
          break;
        }
        lines_ = lines;
        n_ = n;
        longest_ = longest;
        FeedBlock(p + q);
        if (!done_) FeedBlock(p + q + 64);
        lines = lines_;
        n = n_;
        longest = longest_;
        if (done_) return q + 128;
        continue;
      }
      TakeLineFeeds(ByteBits(_mm256_cmpeq_epi8(v[0], lf)) | ByteBits(_mm256_cmpeq_epi8(v[1], lf))
                                                                << 32,
                    lines, n, longest);
      TakeLineFeeds(ByteBits(_mm256_cmpeq_epi8(v[2], lf)) | ByteBits(_mm256_cmpeq_epi8(v[3], lf))
                                                                << 32,
                    lines, n, longest);
    }
    lines_ = lines;
    n_ = n;
    longest_ = longest;
    return q;
  }
#else
  std::size_t FeedWide(const unsigned char*, const unsigned char*, std::size_t) { return 0; }
#endif

  // One block of the wide loop byte by byte; kept out of the loop so that its registers stay the
  // loop's.
  __attribute__((noinline)) void FeedBlock(const unsigned char* p) { FeedBytes(p, 64); }

  void FeedRest(const unsigned char* p, std::size_t count) {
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
  }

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
  bool differs_ = false;
};

char* AlignedRoom(InputFile& input) { return input.ReadBuf.get() + PagePad(input.ReadBuf.get()); }

std::int64_t Room(InputFile& a, InputFile& b) {
  return kReadBufSize - std::max(PagePad(a.ReadBuf.get()), PagePad(b.ReadBuf.get()));
}

// Reads both files from their start, comparing as it goes, and counts the new file's lines;
// false at the first difference or failed read.
bool CompareAndCount(InputFile& newIn, InputFile& oldIn, LineCounter& counter) {
  if (!newIn.Handle->Seek(0).ok() || !oldIn.Handle->Seek(0).ok()) return false;
  char* newBuf = AlignedRoom(newIn);
  char* oldBuf = AlignedRoom(oldIn);
  const std::int64_t room = Room(newIn, oldIn);
  for (;;) {
    const StatusOr<std::int64_t> newRead = ReadFully(*newIn.Handle, newBuf, room);
    const StatusOr<std::int64_t> oldRead = ReadFully(*oldIn.Handle, oldBuf, room);
    if (!newRead.ok() || !oldRead.ok() || *newRead != *oldRead) return false;
    const std::int64_t newGot = *newRead;
    if (newGot == 0) break;
    if (!counter.FeedAlike(reinterpret_cast<const unsigned char*>(newBuf),
                           reinterpret_cast<const unsigned char*>(oldBuf),
                           static_cast<std::size_t>(newGot)))
      return false;
  }
  counter.Finish();
  return true;
}

// Counts the first limit lines of the input's file again; false on a failed read.
bool CountAgain(InputFile& input, LineCounter& counter) {
  if (!input.Handle->Seek(0).ok()) return false;
  char* buf = AlignedRoom(input);
  const std::int64_t room = kReadBufSize - PagePad(input.ReadBuf.get());
  for (;;) {
    const StatusOr<std::int64_t> read = ReadFully(*input.Handle, buf, room);
    if (!read.ok()) return false;
    const std::int64_t got = *read;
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
  // Seeking an open regular file to its start does not fail.
  input.Handle->Seek(0).IgnoreError();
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
    input->reader.countedTime = input->Handle->ModifiedTime().value_or(-1);
    input->reader.countedNanoseconds = input->Handle->ModifiedNanoseconds().value_or(0);
  }
}

bool Unchanged(InputFile& input) {
  File& file = *input.Handle;
  // A look that fails proves nothing unchanged.
  const StatusOr<std::int64_t> size = file.Size();
  const StatusOr<std::int64_t> time = file.ModifiedTime();
  const StatusOr<std::int32_t> nanoseconds = file.ModifiedNanoseconds();
  return size.ok() && time.ok() && nanoseconds.ok() && *size == input.reader.fileSize &&
         *time == input.reader.countedTime && *nanoseconds == input.reader.countedNanoseconds;
}

// A pair whose new file the set-up primed whole (newBytes): the old file is primed too, so that
// the first window reads neither again when the two differ. A directory of small files is
// mostly such pairs, and most of them identical.
void CheckPrimedPair(const IdenticalCheck& ctx, const char* newBytes, std::int64_t size) {
  const char* oldBytes = nullptr;
  // The set-up primes the old file of a listed pair too.
  std::int64_t oldHeld = PrimedBytes(ctx.oldInput, &oldBytes);
  if (oldHeld == 0) oldHeld = PrimeFirstRefill(ctx.oldInput, size, &oldBytes);
  if (oldHeld != size) return;
  LineCounter counter(ctx.run.Ieof != 0, kAllLines);
  if (!counter.FeedAlike(reinterpret_cast<const unsigned char*>(newBytes),
                         reinterpret_cast<const unsigned char*>(oldBytes),
                         static_cast<std::size_t>(size)))
    return;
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
  const int last = static_cast<int>(std::min<std::int64_t>(remaining, kWindowLineLimit - 1));
  // The steps of ReadWindow with the lines counted: a line of each side per step, the progress
  // text every 500 lines. The halt request is asked where a read asks it first after the host
  // could have changed it (the window's first step, each progress text, the window's last
  // step); the steps between would get the same answer (a signal that comes between them is
  // seen at the next, at most 500 lines on).
  int j = 0;
  bool halted = false;
  if (last > 0) {
    j = 1;
    if (j % kProgressStep == 0) ShowReadProgress(host, j);
    halted = host.host().HaltRequested();
    while (!halted && j < last) {
      j = std::min(last, (j / kProgressStep + 1) * kProgressStep);
      if (j % kProgressStep == 0) ShowReadProgress(host, j);
      halted = host.host().HaltRequested();
    }
  }
  // The step that finds both files' end, when the window has room for it.
  if (!halted && j >= remaining && j + 1 < kWindowLineLimit) {
    newIn.Eof = oldIn.Eof = 1;
    halted = host.host().HaltRequested();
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
