// The blank squeeze and the key's word sum in each of its vector forms, picked once from the
// processor's features; the reader's preparation and its line splitting call them.
#include "engine/squeeze.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/reader_bytes.h"
#include "platform/cpu_features.h"

namespace trelmox {
namespace {

using reader_bytes::PlainByte;

int PackPlain(const char* from, int n, char* to, std::uint32_t* wordSum) {
  // Lines without blanks are the common case; the packing only starts at the first blank.
  const void* blank = n > 0 ? std::memchr(from, ' ', static_cast<std::size_t>(n)) : nullptr;
  int k =
      blank == nullptr ? std::max(n, 0) : static_cast<int>(static_cast<const char*>(blank) - from);
  if (to != from && k > 0) std::memcpy(to, from, static_cast<std::size_t>(k));
  for (int p = k; p < n; ++p) {
    // Written every time, kept only when not a blank: no branch to mispredict.
    const char c = from[p];
    to[k] = c;
    k += c != ' ';
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(to);
  // The low and high bytes of the little-endian words summed apart, which vectorises.
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  int b = 0;
  for (; b + 1 < k; b += 2) {
    low += bytes[b];
    high += bytes[b + 1];
  }
  if (b < k) low += bytes[b];
  *wordSum = low + (high << 8);
  return k;
}

#if defined(__x86_64__)

bool HaveWideSqueeze() {
#if defined(TRELMOX_NO_WIDE_SQUEEZE)
  // Built to measure what a machine without the instructions gets.
  return false;
#else
  return CpuHasByteCompression();
#endif
}

// For each set of non-blank positions among 8 bytes, the byte shuffle that packs them to the
// front; positions past the packed ones select zero.
struct PackTable {
  alignas(16) unsigned char index[256][8];
  unsigned char count[256];
  constexpr PackTable() : index(), count() {
    for (int m = 0; m < 256; ++m) {
      int c = 0;
      for (int b = 0; b < 8; ++b)
        if (m & (1 << b)) index[m][c++] = static_cast<unsigned char>(b);
      for (int f = c; f < 8; ++f) index[m][f] = 0x80;
      count[m] = static_cast<unsigned char>(c);
    }
  }
};
constexpr PackTable kPack;

// For each set of the four 8-byte pieces of a 32-byte step that land at odd offsets, all ones
// in those pieces: their bytes go to the other half of their words.
struct OddPieces {
  alignas(32) std::uint64_t mask[16][4];
  constexpr OddPieces() : mask() {
    for (int m = 0; m < 16; ++m)
      for (int j = 0; j < 4; ++j) mask[m][j] = (m >> j) & 1 ? ~std::uint64_t{0} : 0;
  }
};
constexpr OddPieces kOddPieces;

// The words that the packed bytes of a piece (at most eight) add to the sum of the compare
// text's little-endian 16-bit words when they land at offset at.
__attribute__((target("ssse3"), always_inline)) inline __m128i LandedWords(__m128i packed, int at) {
  // All ones where a piece lands at an odd offset, so that each of its bytes goes to the other
  // half of its word.
  alignas(16) static constexpr std::int16_t kOddLanding[2][8] = {{0, 0, 0, 0, 0, 0, 0, 0},
                                                                 {-1, -1, -1, -1, -1, -1, -1, -1}};
  const __m128i swapBytes = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  // The 16-byte shuffle leaves copies of the first byte above the eight it packs.
  packed = _mm_move_epi64(packed);
  const __m128i odd = _mm_load_si128(reinterpret_cast<const __m128i*>(kOddLanding[at & 1]));
  return _mm_or_si128(_mm_andnot_si128(odd, packed),
                      _mm_and_si128(odd, _mm_shuffle_epi8(packed, swapBytes)));
}

// The low 16 bits of the sum of the eight words.
__attribute__((target("ssse3"), always_inline)) inline std::uint32_t FoldWords(__m128i sum) {
  __m128i lanes = _mm_madd_epi16(sum, _mm_set1_epi16(1));
  lanes = _mm_add_epi32(lanes, _mm_srli_si128(lanes, 8));
  lanes = _mm_add_epi32(lanes, _mm_srli_si128(lanes, 4));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(lanes)) & 0xFFFF;
}

// Packs the non-blanks of bytes p to n of from to to from k on, sixteen (then eight, then four,
// then one) bytes at a time, adding their words to sum; gives the packed count and the word sum.
// The words are summed from the registers as the bytes are packed: a second pass over the
// packed text cost as much as the packing itself. Every store lands at or below the bytes just
// loaded and within the first n, so the packing can work in place.
__attribute__((target("ssse3"), always_inline)) inline int PackPieces(const char* from, int n,
                                                                      int p, char* to, int k,
                                                                      __m128i sum,
                                                                      std::uint32_t* wordSum) {
  const __m128i blank = _mm_set1_epi8(' ');
  while (p + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + p));
    const unsigned keep = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
    const unsigned lo = keep & 0xFF;
    const unsigned hi = (keep >> 8) & 0xFF;
    const __m128i lowPacked =
        _mm_shuffle_epi8(v, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.index[lo])));
    const __m128i highPacked = _mm_shuffle_epi8(
        _mm_srli_si128(v, 8), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.index[hi])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + k), lowPacked);
    sum = _mm_add_epi16(sum, LandedWords(lowPacked, k));
    k += kPack.count[lo];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + k), highPacked);
    sum = _mm_add_epi16(sum, LandedWords(highPacked, k));
    k += kPack.count[hi];
    p += 16;
  }
  if (p + 8 <= n) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + p));
    const unsigned keep =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank))) & 0xFF;
    const __m128i packed =
        _mm_shuffle_epi8(v, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.index[keep])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + k), packed);
    sum = _mm_add_epi16(sum, LandedWords(packed, k));
    k += kPack.count[keep];
    p += 8;
  }
  if (p + 4 <= n) {
    // Four bytes stored, not eight: the packed text may lie in its own line's room.
    std::int32_t four;
    std::memcpy(&four, from + p, sizeof four);
    const __m128i v = _mm_cvtsi32_si128(four);
    const unsigned keep =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank))) & 0x0F;
    const __m128i packed =
        _mm_shuffle_epi8(v, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.index[keep])));
    four = _mm_cvtsi128_si32(packed);
    std::memcpy(to + k, &four, sizeof four);
    sum = _mm_add_epi16(sum, LandedWords(packed, k));
    k += kPack.count[keep];
    p += 4;
  }
  std::uint32_t total = FoldWords(sum);
  for (; p < n; ++p) {
    const auto c = static_cast<unsigned char>(from[p]);
    to[k] = static_cast<char>(c);
    const bool kept = c != ' ';
    total += (static_cast<std::uint32_t>(c) << ((k & 1) * 8)) & (0u - kept);
    k += kept;
  }
  *wordSum = total;
  return k;
}

__attribute__((target("ssse3"))) int PackShuffle16(const char* from, int n, char* to,
                                                   std::uint32_t* wordSum) {
  return PackPieces(from, n, 0, to, 0, _mm_setzero_si128(), wordSum);
}

// Packs the non-blanks among the 32 bytes of v that keep marks to to + k, adding their words to
// sum, and gives the new count. Each 128-bit half is shuffled as two 8-byte pieces, each piece's
// packed bytes stored as eight bytes where the one before ends: the stores reach at most 32 bytes
// past to + k and land at or below the bytes of v when to + k lies at or below them.
__attribute__((target("avx2,popcnt"), always_inline)) inline int Pack32(__m256i v, unsigned keep,
                                                                        char* to, int k,
                                                                        __m256i& sum) {
  const unsigned m0 = keep & 0xFF;
  const unsigned m1 = (keep >> 8) & 0xFF;
  const unsigned m2 = (keep >> 16) & 0xFF;
  const unsigned m3 = keep >> 24;
  const auto indexOf = [](unsigned m) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.index[m]));
  };
  // The second piece of each half picks from bytes 8 to 15 of its half; a zeroing index stays
  // one with 8 added.
  const __m256i upperPieces = _mm256_setr_epi64x(0, 0x0808080808080808, 0, 0x0808080808080808);
  const __m256i index = _mm256_add_epi8(
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(indexOf(m0), indexOf(m1))),
                              _mm_unpacklo_epi64(indexOf(m2), indexOf(m3)), 1),
      upperPieces);
  const __m256i packed = _mm256_shuffle_epi8(v, index);
  const int k1 = k + kPack.count[m0];
  const int k2 = k1 + kPack.count[m1];
  const int k3 = k2 + kPack.count[m2];
  const __m128i low = _mm256_castsi256_si128(packed);
  const __m128i high = _mm256_extracti128_si256(packed, 1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to + k), low);
  // movhps through the builtin's form: the double form's plain store asks for an alignment.
  _mm_storeh_pi(reinterpret_cast<__m64*>(to + k1), _mm_castsi128_ps(low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to + k2), high);
  _mm_storeh_pi(reinterpret_cast<__m64*>(to + k3), _mm_castsi128_ps(high));
  const __m256i swapBytes = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
                                             1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  const unsigned odd = (k & 1) | (k1 & 1) << 1 | (k2 & 1) << 2 | (k3 & 1) << 3;
  const __m256i oddMask = _mm256_load_si256(reinterpret_cast<const __m256i*>(kOddPieces.mask[odd]));
  sum = _mm256_add_epi16(
      sum, _mm256_blendv_epi8(packed, _mm256_shuffle_epi8(packed, swapBytes), oddMask));
  return k3 + kPack.count[m3];
}

__attribute__((target("avx2,popcnt"), always_inline)) inline __m128i HalvesAdded(__m256i sum) {
  return _mm_add_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
}

// Copies the c bytes at from to to, c at most 32, storing no byte beyond them.
__attribute__((target("avx2,popcnt"), always_inline)) inline void CopyExactly(const char* from,
                                                                              int c, char* to) {
  const auto copyPair = [&](auto word) {
    decltype(word) first;
    decltype(word) last;
    std::memcpy(&first, from, sizeof word);
    std::memcpy(&last, from + c - static_cast<int>(sizeof word), sizeof word);
    std::memcpy(to, &first, sizeof word);
    std::memcpy(to + c - static_cast<int>(sizeof word), &last, sizeof word);
  };
  if (c >= 16) {
    copyPair(__m128i{});
  } else if (c >= 8) {
    copyPair(std::uint64_t{});
  } else if (c >= 4) {
    copyPair(std::uint32_t{});
  } else {
    for (int b = 0; b < c; ++b) to[b] = from[b];
  }
}

__attribute__((target("avx2,popcnt"))) int PackShuffle32(const char* from, int n, char* to,
                                                         std::uint32_t* wordSum) {
  if (n < 32) return PackPieces(from, n, 0, to, 0, _mm_setzero_si128(), wordSum);
  const __m256i blank = _mm256_set1_epi8(' ');
  // The last 32 bytes, loaded before a store can overwrite them: the bytes after the last whole
  // step are packed from them as one more step.
  const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + n - 32));
  __m256i sum = _mm256_setzero_si256();
  int k = 0;
  int p = 0;
  for (; p + 32 <= n; p += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + p));
    const unsigned keep = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, blank)));
    k = Pack32(v, keep, to, k, sum);
  }
  if (p < n) {
    // Packed apart at k's parity (for the key's words) and copied in exactly: the step's stores
    // would reach past the room.
    const unsigned keep =
        ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(last, blank))) &
        (~0u << (32 - (n - p)));
    alignas(32) char piece[64];
    const int odd = k & 1;
    const int count = Pack32(last, keep, piece, odd, sum) - odd;
    CopyExactly(piece + odd, count, to + k);
    k += count;
  }
  *wordSum = FoldWords(HalvesAdded(sum));
  return k;
}

__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2"), always_inline)) inline std::uint32_t
FoldWords512(__m512i sum) {
  // The 32 lanes are folded onto one, wrapping as they go (the zero-masked forms, as the plain
  // ones of GCC 12 read an uninitialised value).
  sum = _mm512_add_epi16(sum, _mm512_maskz_shuffle_i64x2(0xFF, sum, sum, 0x4E));
  sum = _mm512_add_epi16(sum, _mm512_maskz_shuffle_i64x2(0xFF, sum, sum, 0xB1));
  __m128i lanes = _mm512_maskz_extracti32x4_epi32(0xF, sum, 0);
  lanes = _mm_add_epi16(lanes, _mm_srli_si128(lanes, 8));
  lanes = _mm_add_epi16(lanes, _mm_srli_si128(lanes, 4));
  lanes = _mm_add_epi16(lanes, _mm_srli_si128(lanes, 2));
  return static_cast<std::uint32_t>(_mm_extract_epi16(lanes, 0));
}

// The words packed bytes add to the sum when they land at offset at: packed at an odd offset,
// each byte lands in the other half of its word.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2"), always_inline)) inline __m512i
LandedWords512(__m512i packed, int at) {
  return at % 2 == 0 ? packed
                     : _mm512_or_si512(_mm512_slli_epi16(packed, 8), _mm512_srli_epi16(packed, 8));
}

// Packs the non-blanks of the n bytes at from to to, 64 at a time. The masked loads and stores
// touch no byte beyond the n, and every store lands at or below the bytes just loaded, so from
// and to may be the same text.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2"))) int PackCompress64(
    const char* from, int n, char* to, std::uint32_t* wordSum) {
  const __m512i blank = _mm512_set1_epi8(' ');
  __m512i sum = _mm512_setzero_si512();
  int k = 0;
  for (int p = 0; p < n; p += 64) {
    const __mmask64 live = _bzhi_u64(~0ULL, static_cast<unsigned>(std::min(n - p, 64)));
    const __m512i v = _mm512_maskz_loadu_epi8(live, from + p);
    const __mmask64 keep = _mm512_mask_cmpneq_epi8_mask(live, v, blank);
    const int count = static_cast<int>(__builtin_popcountll(keep));
    const __m512i packed = _mm512_maskz_compress_epi8(keep, v);
    _mm512_mask_storeu_epi8(to + k, _bzhi_u64(~0ULL, static_cast<unsigned>(count)), packed);
    // Summed from the register: reading the stored bytes back would wait for the masked store.
    sum = _mm512_add_epi16(sum, LandedWords512(packed, k));
    k += count;
  }
  *wordSum = FoldWords512(sum);
  return k;
}

// The copying squeeze's last bytes of a buffer, one by one from q while they are plain; gives
// where it stopped.
inline int CopyBytes(const unsigned char* p, int q, int n, char* out, SqueezeTrail& single) {
  for (; q < n && PlainByte(p[q], false); ++q) {
    out[q] = static_cast<char>(p[q]);
    single.Take(p[q]);
  }
  return q;
}

// Hands what a copy packed to trail: single, the bytes taken one by one (from trail's count on,
// their word sum alone), and vectorSum, the word sum of the steps'. Gives the count copied, q.
inline int EndCopy(int q, const SqueezeTrail& single, std::uint32_t vectorSum,
                   SqueezeTrail& trail) {
  trail.k = single.k;
  trail.wordSum += single.wordSum + vectorSum;
  return q;
}

// Whether a step that meets byte c at at, with nothing of its line packed before, packs the
// line's compare text to its place: c ends the line, and the trail asks for it. Not at the
// copy's first byte: an empty line is read as one blank, one byte longer than it lies.
inline bool PlacesHere(const SqueezeTrail& trail, const SqueezeTrail& single, int at,
                       unsigned char c) {
  return trail.placeGap >= 0 && single.k == 0 && at > 0 &&
         (c == reader_bytes::kLf || c == reader_bytes::kCr);
}

// EndCopy for a line packed to its place: the trail holds that place and nothing else.
inline int EndPlaced(int q, const SqueezeTrail& single, std::uint32_t vectorSum,
                     SqueezeTrail& trail) {
  trail.to = single.to;
  trail.placed = true;
  trail.wordSum = 0;
  return EndCopy(q, single, vectorSum, trail);
}

}  // namespace

// The splitting's plain copy, 32 bytes a step, packing each step's non-blanks before the first
// byte that ends or changes the line as the step's bytes lie in their register.
__attribute__((target("avx2,popcnt"))) int CopyPlainShuffle32(const unsigned char* p, int n,
                                                              char* out, SqueezeTrail& trail) {
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(reader_bytes::kEndOfText));
  const __m256i blank = _mm256_set1_epi8(' ');
  __m256i sum = _mm256_setzero_si256();
  // Held apart: the stores through char pointers would make the compiler load it at each step.
  char* const to = trail.to;
  SqueezeTrail single{to, trail.k, 0};
  int q = 0;
  while (q + 32 <= n) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + q));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + q), v);
    // A byte is at most 26 exactly when the unsigned maximum with 26 is 26.
    const auto low = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, limit), limit)));
    // The bytes before the first low one (all of them when there is none).
    const unsigned before = (low & (0u - low)) - 1;
    const unsigned keep =
        ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, blank))) & before;
    if (low == 0) {
      single.k = Pack32(v, keep, to, single.k, sum);
      q += 32;
      continue;
    }
    const int at = q + __builtin_ctz(low);
    if (PlacesHere(trail, single, at, p[at])) {
      single.to = out + at + trail.placeGap;
      single.k = Pack32(v, keep, single.to, 0, sum);
      return EndPlaced(at, single, FoldWords(HalvesAdded(sum)), trail);
    }
    single.k = Pack32(v, keep, to, single.k, sum);
    q = at;
    // A control byte below 27 that is plain all the same is no blank: go on after it.
    if (!PlainByte(p[q], false)) return EndCopy(q, single, FoldWords(HalvesAdded(sum)), trail);
    single.Take(p[q++]);
  }
  q = CopyBytes(p, q, n, out, single);
  return EndCopy(q, single, FoldWords(HalvesAdded(sum)), trail);
}

// The same, 64 bytes a step.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2"))) int CopyPlainCompress64(
    const unsigned char* p, int n, char* out, SqueezeTrail& trail) {
  const __m512i limit = _mm512_set1_epi8(static_cast<char>(reader_bytes::kEndOfText));
  const __m512i blank = _mm512_set1_epi8(' ');
  __m512i sum = _mm512_setzero_si512();
  char* const to = trail.to;
  SqueezeTrail single{to, trail.k, 0};
  int q = 0;
  while (q + 64 <= n) {
    const __m512i v = _mm512_loadu_si512(p + q);
    _mm512_storeu_si512(out + q, v);
    const __mmask64 low = _mm512_cmple_epu8_mask(v, limit);
    const __mmask64 keep = _mm512_mask_cmpneq_epi8_mask((low & (0 - low)) - 1, v, blank);
    const __m512i packed = _mm512_maskz_compress_epi8(keep, v);
    const int count = static_cast<int>(__builtin_popcountll(keep));
    if (low == 0) {
      // Stored whole: the trail's room reaches past the line.
      _mm512_storeu_si512(to + single.k, packed);
      sum = _mm512_add_epi16(sum, LandedWords512(packed, single.k));
      single.k += count;
      q += 64;
      continue;
    }
    const int at = q + static_cast<int>(__builtin_ctzll(low));
    if (PlacesHere(trail, single, at, p[at])) {
      single.to = out + at + trail.placeGap;
      _mm512_storeu_si512(single.to, packed);
      single.k = count;
      return EndPlaced(at, single, FoldWords512(_mm512_add_epi16(sum, packed)), trail);
    }
    _mm512_storeu_si512(to + single.k, packed);
    sum = _mm512_add_epi16(sum, LandedWords512(packed, single.k));
    single.k += count;
    q = at;
    if (!PlainByte(p[q], false)) return EndCopy(q, single, FoldWords512(sum), trail);
    single.Take(p[q++]);
  }
  q = CopyBytes(p, q, n, out, single);
  return EndCopy(q, single, FoldWords512(sum), trail);
}

#else

// Without the vector forms nothing asks for these (SqueezesWhileCopying says no); the plain
// copy keeps the splitting's inline dispatch linkable.
int CopyPlainShuffle32(const unsigned char* p, int n, char* out, SqueezeTrail& trail) {
  int q = 0;
  for (; q < n && PlainByte(p[q], false); ++q) {
    out[q] = static_cast<char>(p[q]);
    trail.Take(p[q]);
  }
  return q;
}

int CopyPlainCompress64(const unsigned char* p, int n, char* out, SqueezeTrail& trail) {
  return CopyPlainShuffle32(p, n, out, trail);
}

#endif  // __x86_64__

namespace {

SqueezeForm PickSqueezeForm() {
#if defined(__x86_64__)
  if (HaveWideSqueeze()) return SqueezeForm::kCompress64;
  if (CpuHasAvx2Popcnt()) return SqueezeForm::kShuffle32;
  if (CpuHasSsse3()) return SqueezeForm::kShuffle16;
#endif
  return SqueezeForm::kPlain;
}

}  // namespace

SqueezeForm MachineSqueezeForm() {
  static const SqueezeForm form = PickSqueezeForm();
  return form;
}

bool SqueezeFormRuns(SqueezeForm form) {
  switch (form) {
    case SqueezeForm::kPlain:
      return true;
#if defined(__x86_64__)
    case SqueezeForm::kShuffle16:
      return CpuHasSsse3();
    case SqueezeForm::kShuffle32:
      return CpuHasAvx2Popcnt();
    case SqueezeForm::kCompress64:
      return CpuHasByteCompression();
#endif
    default:
      return false;
  }
}

int PackNonBlanks(SqueezeForm form, const char* from, int n, char* to, std::uint32_t* wordSum) {
  n = std::max(n, 0);
  switch (form) {
#if defined(__x86_64__)
    case SqueezeForm::kCompress64:
      return PackCompress64(from, n, to, wordSum);
    case SqueezeForm::kShuffle32:
      return PackShuffle32(from, n, to, wordSum);
    case SqueezeForm::kShuffle16:
      return PackShuffle16(from, n, to, wordSum);
#endif
    default:
      return PackPlain(from, n, to, wordSum);
  }
}

bool SqueezesWhileCopying(SqueezeForm form) {
  return form == SqueezeForm::kShuffle32 || form == SqueezeForm::kCompress64;
}

}  // namespace trelmox
