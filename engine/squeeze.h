// The blank squeeze of a line's compare text and the sum its key is made of, in the forms this
// processor can run: the reader's preparation and its line splitting call them.
#ifndef TRELMOX_ENGINE_SQUEEZE_H_
#define TRELMOX_ENGINE_SQUEEZE_H_

#include <cstdint>
#include <vector>

namespace trelmox {

// The ways of packing a text's non-blanks, slowest first. Every form gives the same bytes, count
// and word sum; they differ only in how many bytes they take a step.
enum class SqueezeForm {
  kPlain,       // a byte at a time
  kShuffle16,   // SSSE3 byte shuffles, 16 bytes a step
  kShuffle32,   // AVX2 byte shuffles, 32 bytes a step
  kCompress64,  // AVX-512 VBMI2 byte compression, 64 bytes a step
};

// The fastest form the processor runs, as the C library found its features (and as
// GLIBC_TUNABLES left them); picked once.
SqueezeForm MachineSqueezeForm();
// Whether form runs on this processor.
bool SqueezeFormRuns(SqueezeForm form);

// Packs the non-blanks of the n bytes at from to the front of to and gives their count; sets
// *wordSum to the sum of the little-endian 16-bit words they make there (only its low 16 bits
// are meant). to has room for n bytes and may be from. REQUIRES: SqueezeFormRuns(form).
int PackNonBlanks(SqueezeForm form, const char* from, int n, char* to, std::uint32_t* wordSum);
// The compare length of k packed non-blanks at to: padded with a zero to an even length, and
// an all-blank text compares as one zero byte (two zeros, for the key's word). Writes at most
// to[k + 1]. Inline: the reader ends every line's compare text with it.
inline int EndSqueezed(char* to, int k) {
  if (k == 0) {
    to[0] = 0;
    to[1] = 0;
    return 1;
  }
  if (k % 2 == 0) return k;
  to[k] = 0;
  return k + 1;
}
// The key of a compare text whose little-endian 16-bit words sum to wordSum.
inline std::uint16_t KeyOfWordSum(std::uint32_t wordSum) {
  const auto key = static_cast<std::uint16_t>(wordSum & 0xFFFF);
  return key == 0 ? 65535 : key;
}

// A line's non-blanks packed while its bytes are split out of the read buffer, so that the
// bytes are read once for both. to has room for a whole line and kSqueezeTrailSlack bytes more:
// the steps store whole registers past the packed bytes.
struct SqueezeTrail {
  char* to = nullptr;
  int k = 0;                  // non-blanks packed so far
  std::uint32_t wordSum = 0;  // their word sum, as PackNonBlanks gives it
  // When at least 0: a line whose non-blanks all lie in the copy's step that meets its CR or LF
  // (the common short line) is packed straight to its compare text's place, this many bytes
  // after the line's end, with room there for the step's whole stores; placed says so, and to
  // is then that place.
  int placeGap = -1;
  bool placed = false;
  // Appends one byte that the splitting handled on its own.
  void Take(unsigned char c) {
    to[k] = static_cast<char>(c);
    const bool kept = c != ' ';
    wordSum += (static_cast<std::uint32_t>(c) << ((k & 1) * 8)) & (0u - kept);
    k += kept;
  }
};
inline constexpr int kSqueezeTrailSlack = 64;
// The longest text a trail takes: a line segment.
inline constexpr int kSqueezeLongestText = 2048;

// Two trails taken in turn by the lines of one text, so that a line's packed text is copied to
// its place only after the next line was packed: copied at once, its loads wait for the packing's
// overlapping stores to leave the processor's store buffer, which cost more than the packing.
class SqueezeTrails {
 public:
  // An empty trail for the next line (the one not waiting to be copied), placing with
  // placeGap.
  SqueezeTrail& Start(int placeGap) {
    if (room_.empty()) room_.resize(2 * kTrailRoom);
    next_ = pendingBytes_ > 0 && pendingHalf_ == 0 ? 1 : 0;
    trail_ = SqueezeTrail{};
    trail_.to = room_.data() + next_ * kTrailRoom;
    trail_.placeGap = placeGap;
    return trail_;
  }
  // Copies the text waiting to its place.
  void CopyPending() {
    if (pendingBytes_ > 0)
      __builtin_memcpy(pendingTo_, room_.data() + pendingHalf_ * kTrailRoom, pendingBytes_);
    pendingBytes_ = 0;
  }
  // The first bytes of the trail Start gave go to to once CopyPending is called.
  void Hold(char* to, int bytes) {
    pendingHalf_ = next_;
    pendingTo_ = to;
    pendingBytes_ = static_cast<unsigned>(bytes);
  }
  // Forgets the text waiting: its place is gone.
  void Drop() { pendingBytes_ = 0; }

 private:
  static constexpr int kTrailRoom = kSqueezeLongestText + kSqueezeTrailSlack;
  // The two trails' room; the halves are named by number, so that a copy of the reader's state
  // points into its own room.
  std::vector<char> room_;
  SqueezeTrail trail_;
  int next_ = 0;
  int pendingHalf_ = 0;
  char* pendingTo_ = nullptr;
  unsigned pendingBytes_ = 0;
};

// Whether form packs while copying (CopyPlainSqueezed); the others are left to their own pass.
bool SqueezesWhileCopying(SqueezeForm form);
// Copies the bytes among the first n at p that the compare pass copies as they are (all but CR,
// LF, TAB and the end-of-text mark) to out and gives their count, as the line splitting's plain
// copy does, and appends their non-blanks to trail (or places them, as its placeGap says). out
// has room for n bytes; those after the count may be overwritten. REQUIRES:
// SqueezesWhileCopying(form) and SqueezeFormRuns(form).
// CopyPlainSqueezed's forms, called straight from the splitting's loop.
int CopyPlainShuffle32(const unsigned char* p, int n, char* out, SqueezeTrail& trail);
int CopyPlainCompress64(const unsigned char* p, int n, char* out, SqueezeTrail& trail);
inline int CopyPlainSqueezed(SqueezeForm form, const unsigned char* p, int n, char* out,
                             SqueezeTrail& trail) {
  return form == SqueezeForm::kCompress64 ? CopyPlainCompress64(p, n, out, trail)
                                          : CopyPlainShuffle32(p, n, out, trail);
}

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_SQUEEZE_H_
