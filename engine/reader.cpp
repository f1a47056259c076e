// Input reader: line splitting, window filling, repositioning, compare columns and the
// preparation of a window's lines for matching.
#include "engine/reader.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/compare_columns.h"
#include "engine/dp_filter.h"
#include "engine/host.h"
#include "engine/line_feed.h"
#include "engine/reader_bytes.h"
#include "engine/reader_identical.h"
#include "engine/reader_prime.h"
#include "engine/reader_split.h"
#include "engine/squeeze.h"
#include "engine/stage_host.h"

namespace trelmox {
namespace {

// What reading a line looks at: the pass it reads for, the two options of the reading and the
// host, told of a file that cannot be positioned again. Values, since they are read at every
// line, grouped under the names of the records they come from.
struct LineReading {
  struct {
    bool ListingPass;
  } pair;
  struct {
    bool Xtab, Ieof;
  } run;
  Host& host;
};

LineReading LineReadingOf(const RunConfig& config, const PairControl& pair, Host& host) {
  return {{pair.ListingPass != 0}, {config.Xtab != 0, config.Ieof != 0}, host};
}

// Whether the compare pass packs a line's compare text as it splits the line: the processor
// has a copying squeeze, and the compare text is the line without its blanks.
bool SqueezedAsSplit(const RunConfig& run) {
  return SqueezesWhileCopying(MachineSqueezeForm()) && !run.Ccol && !run.DpActive && !run.Icas;
}

// What reading a window works on: the options (copied, as they are read at every line), the
// pair's control record, both sides' inputs and tables, and the host.
struct WindowReading {
  const RunConfig run;
  PairControl& pair;
  InputFile& newInput;
  InputFile& oldInput;
  LineTable& newTable;
  LineTable& oldTable;
  StageHost stage;
  Host& host;
  const LineReading lines;
  // The compare pass packs each kept line's compare text as it splits the line, where the
  // processor has a copying squeeze and the compare text is the line without its blanks.
  const bool squeezeAhead;
  const SqueezeForm squeezeForm;

  WindowReading(const RunConfig& config, PairControl& control, PairWindow window, StageHost h)
      : run(config),
        pair(control),
        newInput(window.newInput),
        oldInput(window.oldInput),
        newTable(window.newTable),
        oldTable(window.oldTable),
        stage(h),
        host(h.host()),
        lines(LineReadingOf(config, control, h.host())),
        squeezeAhead(!control.ListingPass && SqueezedAsSplit(config)),
        squeezeForm(MachineSqueezeForm()) {}
  const LineReading& Lines() const { return lines; }
  PairWindow Window() const { return {newInput, oldInput, newTable, oldTable}; }
  const ColumnRanges& ColumnsOf(const InputFile& input) const {
    return &input == &oldInput ? run.oldColumns : run.newColumns;
  }
  std::int32_t& ShortLinesOf(const InputFile& input) const {
    return &input == &oldInput ? pair.OldShortLines : pair.NewShortLines;
  }
};

// What preparing a window's lines works on: the options, the compare pass as the Dp filter
// sees it, the pair's Dp records and the feed the lines may come from.
struct Preparing {
  const RunConfig run;  // copied: read at every line
  const DpPass& pass;
  DpState& dp;
  LineFeed* feed;
  const InputFile& oldInput;
  DpSideRecord& DpSideOf(const InputFile& input) const {
    return &input == &oldInput ? dp.oldSide : dp.newSide;
  }
};

void ReadNextLine(const LineReading& ctx, InputFile& input);

using namespace reader_bytes;

// Bytes a refill asks for: few enough that they are still in the processor's cache when the
// lines are split out of them, many enough that the calls to the system cost nothing to speak of.
constexpr std::int64_t kRefillSize = std::int64_t{128} * 1024;
// From this size of a file on, its table and texts take large pages (LineTable::UseLargePages):
// a window of it then touches some hundreds of ordinary pages, each a fault, where the two large
// pages cost about as much as thirty of those.
constexpr std::int64_t kLargePagesFileSize = std::int64_t{256} * 1024;
// Bytes of a window's lines an input keeps as read for the listing pass, whose compare texts
// then take room of their own. Ordinary windows lie far below it; a window of long lines would
// hold its text twice over (7,999 lines of 2,000 characters: 32 MB a side), so its later lines
// are squeezed where they lie and read again from the file by the listing pass.
constexpr std::int64_t kKeptWindowBytes = std::int64_t{4} << 20;
// keptStart of an input whose first refill the pair's set-up already read (no window can start
// at a negative line, so no kept window is taken for it).
constexpr std::int32_t kPrimedRefill = -2;

std::int64_t NextOffset(const InputFile& input) {
  return input.reader.bufFileOffset + input.BufPos;
}

// Refills ReadBuf from the file; false when nothing more comes (end of file or a failed read).
// The bytes land from the buffer's first page boundary on: the system copies into an aligned
// buffer several times faster.
bool Refill(InputFile& input) {
  ReaderState& state = input.reader;
  state.bufFileOffset += input.BufPos;
  input.BufPos = 0;
  input.BufCount = 0;
  if (state.readFailed || input.Handle == nullptr) return false;
  const int pad = PagePad(input.ReadBuf.get());
  const StatusOr<std::int64_t> got = input.Handle->Read(
      input.ReadBuf.get() + pad, std::min<std::int64_t>(kRefillSize, kReadBufSize - pad));
  if (!got.ok()) {
    state.readFailed = true;
    return false;
  }
  input.BufCount = static_cast<std::int32_t>(*got);
  input.BufPos = pad;
  state.bufFileOffset -= pad;
  return *got > 0;
}

void TakeByte(InputFile& input) {
  ++input.BufPos;
  --input.BufCount;
}

// Makes line (LineLen bytes) entry k's text: in place when it lies in the table's room already,
// else as a copy.
void StoreEntry(const WindowReading& ctx, InputFile& input, LineTable& table, int k, char* line) {
  LineEntry& entry = table[k];
  entry.Len = static_cast<std::int16_t>(input.LineLen);
  if (line == input.LineBuf.get()) {
    entry.Text = table.AllocText(input.LineLen + kTextSpare);
    std::memcpy(entry.Text, line, static_cast<std::size_t>(input.LineLen));
  } else {
    entry.Text = line;
  }
  std::memset(entry.Text + input.LineLen, 0, kTextSpare);
  if (ctx.run.Dcob && input.LineLen >= 7 && line[6] == '*') {
    entry.DpLine = 1;
  } else if (ctx.run.Ccol) {
    ExtractColumns(ctx.ColumnsOf(input), ctx.ShortLinesOf(input), input, table, k);
  }
}

// Copies the plain bytes among the first n at p to out and gives their count, sixteen at a time
// where the machine can. out has room for n bytes; those after the count may be overwritten.
int CopyPlain(const unsigned char* p, int n, bool keepTabs, char* out) {
  int q = 0;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(static_cast<char>(kEndOfText));
  while (q + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + q));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + q), v);
    // A byte is at most 26 exactly when the unsigned maximum with 26 is 26.
    const int low = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, limit), limit));
    if (low == 0) {
      q += 16;
      continue;
    }
    const int at = q + __builtin_ctz(static_cast<unsigned>(low));
    // A control byte below 27 that is plain all the same: go on after it.
    if (!PlainByte(p[at], keepTabs)) return at;
    q = at + 1;
  }
#endif
  for (; q < n && PlainByte(p[q], keepTabs); ++q) out[q] = static_cast<char>(p[q]);
  return q;
}

void RewindInput(const LineReading& ctx, InputFile& input) {
  if (input.OpenError) return;
  input.Eof = 0;
  ReaderState& state = input.reader;
  state.readFailed = false;
  state.replaying = false;
  if (state.keptStart == kPrimedRefill) {
    state.keptStart = -1;
    // The primed bytes are what a read from the start gives: the first window takes them, with
    // BufPos, BufCount and bufFileOffset as the priming left them.
    if (state.keeping && input.WinStart == 0) {
      state.keptStart = 0;
      state.keptBytes.clear();
      state.keptEnds.clear();
      state.keptLines.clear();
      state.keptCount = 0;
      state.keptTextBytes = 0;
      state.replayedOnce = false;
      state.lineStarts.assign(1, 0);
      state.baseLine = 0;
      state.linesSinceRewind = 0;
      return;
    }
  }
  input.BufCount = 0;
  input.BufPos = 0;
  // The listing pass reads the window again: the kept lines are the ones a re-read gives (unless
  // it keeps the TABs the compare pass turned into blanks), and the file stays where it is until
  // a line beyond them is wanted.
  if (!state.keeping && state.keptStart == input.WinStart && ctx.pair.ListingPass &&
      !ctx.run.Xtab && !(state.keptInTable && state.replayedOnce)) {
    state.replayedOnce = true;
    state.replaying = true;
    state.replayNext = 0;
    state.linesSinceRewind = 0;
    return;
  }
  if (state.keeping) {
    state.keptStart = input.WinStart;
    state.keptBytes.clear();
    state.keptEnds.clear();
    state.keptLines.clear();
    state.keptCount = 0;
    state.keptTextBytes = 0;
    state.replayedOnce = false;
  } else {
    state.keptStart = -1;
  }
  std::int64_t skip = static_cast<std::int64_t>(input.WinStart) - state.baseLine;
  bool known = skip >= 0 && skip < static_cast<std::int64_t>(state.lineStarts.size());
  std::int64_t offset = known ? state.lineStarts[static_cast<std::size_t>(skip)] : 0;
  if (input.Handle == nullptr || !input.Handle->Seek(offset).ok()) {
    ctx.host.ShowMessage("Error while trying to open \"" + input.FileName + "\" File");
    input.OpenError = 1;
    input.Eof = 1;
    return;
  }
  state.bufFileOffset = offset;
  state.linesSinceRewind = 0;
  if (known) {
    if (skip > 0) {
      state.lineStarts.erase(state.lineStarts.begin(), state.lineStarts.begin() + skip);
      state.baseLine = input.WinStart;
    }
    return;
  }
  // No remembered start for this line: read the file from its start and skip the lines of the
  // earlier windows, as a reader without offsets would.
  state.recording = false;
  for (std::int32_t n = 0; n < input.WinStart; ++n) ReadNextLine(ctx, input);
  state.recording = true;
  state.lineStarts.assign(1, NextOffset(input));
  state.baseLine = input.WinStart;
  state.linesSinceRewind = 0;
}

// Gives the next kept line into line as ReadLine would have read it; false when the kept lines
// are used up, after positioning the file behind them, so that reading goes on from the file.
// The flags a re-read would set (longest line, split line, end mark seen) were set by the first
// read.
bool ReplayLine(const LineReading& ctx, InputFile& input, char* line) {
  ReaderState& state = input.reader;
  const std::int32_t kept = state.keptCount;
  if (state.replayNext < kept) {
    const char* text;
    int len;
    if (state.keptInTable) {
      const KeptLine& keptLine = state.keptLines[static_cast<std::size_t>(state.replayNext)];
      text = keptLine.text;
      len = keptLine.len;
    } else {
      const std::int32_t from =
          state.replayNext == 0 ? 0
                                : state.keptEnds[static_cast<std::size_t>(state.replayNext - 1)];
      text = state.keptBytes.data() + from;
      len = state.keptEnds[static_cast<std::size_t>(state.replayNext)] - from;
    }
    ++state.replayNext;
    input.LineLen = len;
    std::memcpy(line, text, static_cast<std::size_t>(len));
    ++state.linesSinceRewind;
    return true;
  }
  // Beyond the window: position the file as a re-read would stand now and read on from there.
  const std::int32_t given = state.replayNext;
  state.replaying = false;
  state.keptStart = -1;
  RewindInput(ctx, input);
  state.recording = false;
  for (std::int32_t n = 0; n < given && !input.Eof; ++n) ReadNextLine(ctx, input);
  state.recording = true;
  return false;
}

void ReadLineInto(const LineReading& ctx, InputFile& input, char* line,
                  SqueezeTrail* trail = nullptr, SqueezeForm form = SqueezeForm::kPlain);

// Ends the compare text a trail packed: sets entry's CmpLen and Key, and gives the bytes to
// copy to the compare text's room.
int EndSqueezedText(const SqueezeTrail& trail, LineEntry& entry) {
  static_assert(kLineLimit <= kSqueezeLongestText);
  entry.CmpLen = static_cast<std::int16_t>(EndSqueezed(trail.to, trail.k));
  entry.Key = KeyOfWordSum(trail.wordSum);
  // Two bytes at least: an all-blank line's compare text is one zero and the key's word two.
  return std::max<int>(entry.CmpLen, 2);
}

// ReadEntryLine for a window whose kept lines are squeezed as they are split: the line as read
// goes to room of the table, its compare text right after it (where PrepareWindow would have
// put it), with the compare length and key in the entry.
const char* ReadSqueezedLine(const WindowReading& ctx, InputFile& input, LineTable& table, int k) {
  ReaderState& state = input.reader;
  constexpr int kRoom = 2 * (kLineLimit + kTextSpare);
  if (k == 1) state.trails.Drop();
  SqueezeTrail& trail = state.trails.Start(kTextSpare);
  char* room = table.AllocText(kRoom);
  ReadLineInto(ctx.Lines(), input, room, &trail, ctx.squeezeForm);
  state.trails.CopyPending();
  if (input.Eof) {
    table.GiveBackText(kRoom);
    return nullptr;
  }
  const int len = input.LineLen;
  StoreEntry(ctx, input, table, k, room);
  const bool kept = static_cast<std::int32_t>(state.keptLines.size()) < state.keptCount;
  // A line beyond the kept ones is read again by the listing pass into its entry's room, which
  // must stay as long as the line: it is prepared where it lies.
  if (trail.to == nullptr || !kept || state.squeezedAhead != k - 1) {
    table.GiveBackText(kRoom - len - kTextSpare);
  } else {
    LineEntry& entry = table[k];
    const int bytes = EndSqueezedText(trail, entry);
    if (!trail.placed) state.trails.Hold(room + len + kTextSpare, bytes);
    table.GiveBackText(kRoom - len - entry.CmpLen - 2 * kTextSpare);
    state.squeezedAhead = k;
  }
  if (kept) state.keptLines.push_back(KeptLine{room, len});
  return room;
}

// Reads the next line of the compare pass and makes it entry k's text. Without compare columns
// the line is read straight into room of the table, which keeps it for the listing pass; with
// them it is read into LineBuf, from which the columns are taken. Gives the text read, or
// nullptr at the input's end. Flattened, as the other per-line steps are: the calls through
// the reader's layers cost a small file more than the splitting they wrap.
__attribute__((flatten)) const char* ReadEntryLine(const WindowReading& ctx, InputFile& input,
                                                   LineTable& table, int k) {
  ReaderState& state = input.reader;
  if (k == 1) state.squeezedAhead = 0;
  if (!state.keptInTable) {
    ReadNextLine(ctx.Lines(), input);
    if (input.Eof) return nullptr;
    StoreEntry(ctx, input, table, k, input.LineBuf.get());
    return input.LineBuf.get();
  }
  if (ctx.squeezeAhead) return ReadSqueezedLine(ctx, input, table, k);
  char* room = table.AllocText(kLineLimit + kTextSpare);
  ReadLineInto(ctx.Lines(), input, room);
  if (input.Eof) {
    table.GiveBackText(kLineLimit + kTextSpare);
    return nullptr;
  }
  table.GiveBackText(kLineLimit - input.LineLen);
  StoreEntry(ctx, input, table, k, room);
  if (static_cast<std::int32_t>(state.keptLines.size()) < state.keptCount)
    state.keptLines.push_back(KeptLine{room, input.LineLen});
  return room;
}

void ReadNextLine(const LineReading& ctx, InputFile& input) {
  assert(input.LineBuf != nullptr);
  ReadLineInto(ctx, input, input.LineBuf.get());
}

}  // namespace

void ReadLine(const RunConfig& config, const PairControl& pair, Host& host, InputFile& input) {
  ReadNextLine(LineReadingOf(config, pair, host), input);
}

namespace {

// SplitNextLine, and with a trail (the compare pass, TABs made blanks) the line's non-blanks
// packed into it as the plain bytes are copied. Inlined into both: the trail's tests are gone
// from the plain splitting.
template <bool kSqueeze>
__attribute__((always_inline)) inline void SplitLine(InputFile& input, char* line, bool keepTabs,
                                                     bool ieof, SqueezeForm form,
                                                     SqueezeTrail* trail) {
  const unsigned char* buf = reinterpret_cast<const unsigned char*>(input.ReadBuf.get());
  int n = 0;
  for (;;) {
    if (input.BufCount == 0 && !Refill(input)) {
      if (n == 0) input.Eof = 1;
      break;
    }
    // Ordinary bytes go over in one copy; only the few that end a line or change it are looked
    // at one by one below.
    const int most = std::min(input.BufCount, kLineLimit - n);
    const int span = kSqueeze ? CopyPlainSqueezed(form, buf + input.BufPos, most, line + n, *trail)
                              : CopyPlain(buf + input.BufPos, most, keepTabs, line + n);
    if (span > 0) {
      n += span;
      input.BufPos += span;
      input.BufCount -= span;
      if (n == kLineLimit) {
        input.LineSplit = 1;
        break;
      }
      if (input.BufCount == 0) continue;
    }
    unsigned char c = buf[input.BufPos];
    if (c == kCr) {
      TakeByte(input);
      if (input.BufCount == 0) Refill(input);
      if (input.BufCount > 0 && buf[input.BufPos] == kLf) TakeByte(input);
      if (n == 0) line[n++] = ' ';
      break;
    }
    if (c == kLf) {
      TakeByte(input);
      if (n == 0) line[n++] = ' ';
      break;
    }
    if (c == kEndOfText) {
      if (ieof) {
        input.EofCharSeen = 1;
      } else {
        // The 26 stays unread, so the next call meets it first and ends the input there.
        if (n == 0) {
          input.EofCharSeen = 1;
          input.Eof = 1;
        }
        break;
      }
    }
    if (c == kTab && !keepTabs) c = ' ';
    line[n++] = static_cast<char>(c);
    if constexpr (kSqueeze) trail->Take(c);
    TakeByte(input);
    if (n == kLineLimit) {
      input.LineSplit = 1;
      break;
    }
  }
  input.LineLen = n;
  input.LongestLine = std::max(input.LongestLine, n);
}

}  // namespace

void SplitNextLine(InputFile& input, char* line, bool keepTabs, bool ieof) {
  SplitLine<false>(input, line, keepTabs, ieof, SqueezeForm::kPlain, nullptr);
}

std::int64_t NextLineOffset(const InputFile& input) { return NextOffset(input); }

namespace {

// ReadLine into line, which has room for kLineLimit bytes. With a trail (only in the compare
// pass), the line's non-blanks are packed into it by form as it is split; a line given
// otherwise leaves the trail's to null.
void ReadLineInto(const LineReading& ctx, InputFile& input, char* line, SqueezeTrail* trail,
                  SqueezeForm form) {
  assert(input.ReadBuf != nullptr);
  if (input.OpenError) {
    // An input that could not be positioned gives no further lines in this pair, whoever asks.
    input.Eof = 1;
    input.LineLen = 0;
    if (trail != nullptr) trail->to = nullptr;
    return;
  }
  if (input.reader.replaying && ReplayLine(ctx, input, line)) {
    if (trail != nullptr) trail->to = nullptr;
    return;
  }
  if (trail != nullptr) {
    SplitLine<true>(input, line, false, ctx.run.Ieof, form, trail);
  } else {
    SplitLine<false>(input, line, ctx.pair.ListingPass && ctx.run.Xtab, ctx.run.Ieof,
                     SqueezeForm::kPlain, nullptr);
  }
  if (input.Eof) return;
  const int n = input.LineLen;
  ReaderState& state = input.reader;
  if (state.keeping && state.recording) {
    ++state.keptCount;
    if (!state.keptInTable) {
      state.keptBytes.insert(state.keptBytes.end(), line, line + n);
      state.keptEnds.push_back(static_cast<std::int32_t>(state.keptBytes.size()));
    }
    state.keptTextBytes += n;
    if (state.keptTextBytes >= kKeptWindowBytes) state.keeping = false;
  }
  ++state.linesSinceRewind;
  // A window needs the starts of at most its 7999 lines and of the line after them; a reader
  // that goes on through the whole file (the equal-stamp listing) records no more than that.
  const auto known = static_cast<std::int32_t>(state.lineStarts.size());
  if (state.recording && state.linesSinceRewind == known && known <= kWindowLineLimit)
    state.lineStarts.push_back(NextOffset(input));
}

}  // namespace

int ShortRoomCount(const InputFile& input) { return input.reader.shortRoomLines; }

int KeptInTableCount(const InputFile& input) {
  const ReaderState& state = input.reader;
  return state.keptInTable ? static_cast<int>(state.keptLines.size()) : 0;
}

std::int64_t PrimeFirstRefill(InputFile& input, std::int64_t want, const char** bytes) {
  ReaderState& state = input.reader;
  state.bufFileOffset = 0;
  input.BufPos = 0;
  state.readFailed = false;
  bool failed = false;
  if (Refill(input)) {
    // A read that gave fewer bytes than the file held is topped up to the wanted count, as a
    // read of just those bytes would have been; the reader takes the added bytes too.
    char* room = input.ReadBuf.get() + input.BufPos;
    while (input.BufCount < want) {
      const StatusOr<std::int64_t> got =
          input.Handle->Read(room + input.BufCount, want - input.BufCount);
      if (!got.ok()) failed = true;
      if (!got.ok() || *got == 0) break;
      input.BufCount += static_cast<std::int32_t>(*got);
    }
    if (!failed) {
      state.keptStart = kPrimedRefill;
      *bytes = room;
      return input.BufCount;
    }
  }
  // Nothing primed: the reader starts from the file as ever.
  failed = failed || state.readFailed;
  state.readFailed = false;
  state.bufFileOffset = 0;
  input.BufPos = 0;
  input.BufCount = 0;
  return failed ? -1 : 0;
}

std::int64_t PrimedBytes(const InputFile& input, const char** bytes) {
  if (input.reader.keptStart != kPrimedRefill) return 0;
  *bytes = input.ReadBuf.get() + input.BufPos;
  return input.BufCount;
}

void DropPrimedRefill(InputFile& input) {
  ReaderState& state = input.reader;
  if (state.keptStart != kPrimedRefill) return;
  state.keptStart = -1;
  state.bufFileOffset = 0;
  input.BufPos = 0;
  input.BufCount = 0;
  // Seeking an open regular file to its start does not fail.
  if (input.Handle != nullptr) input.Handle->Seek(0).IgnoreError();
}

void RewindInputs(const RunConfig& config, const PairControl& pair, Host& host, InputFile& newInput,
                  InputFile& oldInput) {
  const LineReading reading = LineReadingOf(config, pair, host);
  RewindInput(reading, newInput);
  RewindInput(reading, oldInput);
}

void ShowReadProgress(StageHost host, int j) {
  host.ToggleBusy();
  if (host.host().WantsStatus()) {
    char progress[40];
    std::snprintf(progress, sizeof progress, "- Line = %d ", j);
    host.host().ShowStatus(std::string("Read Input Processing   ") + progress);
  }
  host.host().LetEventsRun();
}

namespace {

// Reads a window's lines of both inputs in turn, with the progress, the first difference of the
// lines as read and the Halt polls, and closes the window. take(input, table, k) reads entry k of
// the input's table and gives its text, or nullptr at the input's end.
template <class Take>
void FillWindow(const WindowReading& ctx, Take take) {
  InputFile& newIn = ctx.newInput;
  InputFile& oldIn = ctx.oldInput;
  int j = 0;
  int i = 0;
  const char* newText = nullptr;
  for (;;) {
    if (j + 1 >= kWindowLineLimit) break;
    if (!newIn.Eof) {
      newText = take(newIn, ctx.newTable, j + 1);
      if (!newIn.Eof) {
        ++j;
        if (j % kProgressStep == 0) ShowReadProgress(ctx.stage, j);
      }
    }
    if (i + 1 >= kWindowLineLimit) break;
    if (!oldIn.Eof) {
      const char* oldText = take(oldIn, ctx.oldTable, i + 1);
      if (!oldIn.Eof) ++i;
      // Line k of one file against line k of the other, byte for byte as read.
      if (!ctx.pair.Differs && !newIn.Eof &&
          (newIn.LineLen != oldIn.LineLen || !SameBytes(newText, oldText, newIn.LineLen)))
        ctx.pair.Differs = 1;
    }
    if (ctx.host.HaltRequested()) break;
    if (newIn.Eof && oldIn.Eof) break;
  }
  EndWindow(ctx.pair, ctx.Window(), j, i);
}

// Room for a whole window's lines in the table and in the reader's lists of a file that will
// fill one: the lists, grown step by step, would be copied into fresh pages at every step,
// touching twice the pages a window needs.
void ReserveWindow(InputFile& input, LineTable& table) {
  table.UseLargePages();
  input.reader.lineStarts.reserve(kWindowLineLimit + 1);
  input.reader.keptLines.reserve(kWindowLineLimit);
}

// Sets the reader's bookkeeping as reading a window from WinStart on sets it before its first line.
void StartFedWindow(InputFile& input, LineFeed& feed, int side) {
  input.Eof = 0;
  ReaderState& state = input.reader;
  state.readFailed = false;
  state.replaying = false;
  state.keeping = false;
  state.keptInTable = true;
  state.keptStart = input.WinStart;
  state.keptLines.clear();
  state.keptCount = 0;
  state.replayedOnce = false;
  state.recording = true;
  state.linesSinceRewind = 0;
  state.baseLine = input.WinStart;
  feed.Release(side, input.WinStart);
  const FedLine* first = feed.Line(side, input.WinStart);
  state.lineStarts.assign(
      1, first != nullptr ? feed.StartOf(side, input.WinStart) : feed.End(side).offset);
}

// The window's entry k from the feed, as ReadEntryLine reads it from the file; gives its text, or
// nullptr at the input's end. With prepared, the entry is left as PrepareWindow leaves it too.
// Inlined into the window's loop: a window cut early takes most of its lines again in the next,
// so this runs many times per line of the file.
__attribute__((always_inline)) inline const char* TakeFedLine(InputFile& input, LineFeed& feed,
                                                              int side, LineTable& table, int k,
                                                              bool prepared) {
  const FedLine* line = feed.Line(side, input.WinStart + k - 1);
  if (line == nullptr) {
    const FeedEnd& end = feed.End(side);
    input.Eof = 1;
    input.LineLen = 0;
    input.LongestLine = std::max(input.LongestLine, end.longest);
    input.LineSplit |= end.split;
    input.EofCharSeen |= end.eofChar;
    return nullptr;
  }
  // The flags as the reads of all lines up to this one leave them; a read of a line later again
  // (a cut window's tail) adds nothing to them.
  input.LineLen = line->len;
  input.LongestLine = std::max(input.LongestLine, line->longest);
  input.LineSplit |= line->split;
  input.EofCharSeen |= line->eofChar;
  LineEntry& entry = table[k];
  entry.Len = line->len;
  entry.DpLine = line->cobolComment;
  if (prepared) {
    entry.Text = line->Compare();
    entry.CmpLen = line->cmpLen;
    entry.Key = line->key;
    // Written on another processor, if a worker prepared it: in this one's cache by the time the
    // matcher hashes and compares it.
    __builtin_prefetch(entry.Text);
  } else {
    entry.Text = line->text;
  }
  ReaderState& state = input.reader;
  state.keptLines.push_back(KeptLine{line->text, line->len});
  ++state.keptCount;
  ++state.linesSinceRewind;
  // No line start beyond the window's first is noted: a fed window is positioned only at its
  // start (the listing pass under Xtab, a second listing pass), and a read from there notes
  // the starts of the lines it reads.
  feed.SetWindowLine(side, k, line);
  return line->text;
}

// FillWindow's take from the feed: a type of its own rather than a lambda, so that its calls can
// be inlined into the window's loop too.
struct TakeFed {
  const WindowReading& ctx;
  LineFeed& feed;
  bool prepared;
  __attribute__((always_inline)) const char* operator()(InputFile& input, LineTable& table,
                                                        int k) const {
    return TakeFedLine(input, feed, &input == &ctx.newInput ? 0 : 1, table, k, prepared);
  }
};

// ReadWindow from the line feed: the same lines, flags, progress and Halt polls, each line taken
// as the feed prepared it.
void ReadFedWindow(const WindowReading& ctx, LineFeed& feed) {
  InputFile& newIn = ctx.newInput;
  InputFile& oldIn = ctx.oldInput;
  ctx.newTable.Clear();
  ctx.oldTable.Clear();
  StartFedWindow(newIn, feed, 0);
  StartFedWindow(oldIn, feed, 1);
  // A pair known to differ is prepared after every window, and without a Dp code (whose carries
  // PrepareWindow records) its entries can be left prepared as they are taken: one pass over a
  // window's lines instead of two, where most of them are the last window's tail again.
  const bool prepared = ctx.pair.Differs && !ctx.run.DpActive;
  newIn.reader.fedPrepared = oldIn.reader.fedPrepared = prepared;
  FillWindow(ctx, TakeFed{ctx, feed, prepared});
}

// The lines a cut leaves over, against the lines it kept, from which on the pair's tails are kept
// in a feed rather than read again; and the fewest lines left over that repay the feed. The
// feed's room is new memory, a page fault for every page of a window's lines, which a pair cut
// a thousand lines in, window after window, repays only over a dozen windows or so (runs of one
// line and one block repeated, 16,000 lines: 5 % slower through the feed, for 1 % and 6 % fewer
// instructions); cut a few hundred lines in (the log of a dozen lines) it pays at once.
constexpr std::int64_t kEarlyCutTail = 16;
constexpr std::int64_t kEarlyCutMinTail = kWindowLineLimit / 2;
// Windows cut early, counted over the pair, from which on its tails are kept.
constexpr std::int32_t kEarlyCutsToFeed = 2;

// Whether the matcher cut the window read last, of read lines, within its first seventeenth
// (470 lines of a full window), leaving half a window.
bool CutEarly(const InputFile& input, std::int32_t read) {
  const std::int64_t kept = std::int64_t{input.WinStart} - input.reader.readStart;
  const std::int64_t tail = read - kept;
  return kept >= 0 && tail >= kEarlyCutMinTail && tail > kEarlyCutTail * kept;
}

}  // namespace

void ReadWindow(const RunConfig& config, const FeedPlan& plan, PairControl& pair, PairWindow window,
                std::unique_ptr<LineFeed, LineFeedRelease>& feed, StageHost host) {
  const WindowReading ctx(config, pair, window, host);
  InputFile& newIn = ctx.newInput;
  InputFile& oldIn = ctx.oldInput;
  newIn.reader.shortRoomLines = oldIn.reader.shortRoomLines = 0;
  if (!newIn.reader.identicalChecked) {
    newIn.reader.identicalChecked = true;
    CheckIdenticalPair(config, newIn, oldIn);
  }
  if (IsIdenticalPair(newIn, oldIn)) return CountWindow(config, pair, window, host);
  if (newIn.reader.windowsRead == 0) {
    // A file this large fills most of a window's table and text blocks: large pages cost one
    // fault where ordinary ones cost one each, the larger part of such a pair's system time.
    if (newIn.reader.fileSize >= kLargePagesFileSize) ReserveWindow(newIn, ctx.newTable);
    if (oldIn.reader.fileSize >= kLargePagesFileSize) ReserveWindow(oldIn, ctx.oldTable);
  }
  // Equal bytes are no equal compare texts when the two sides compare other columns.
  if (ctx.run.Ccol && !SameCompareColumns(ctx.run.newColumns, ctx.run.oldColumns))
    ctx.pair.Differs = 1;
  // The first window is read here: a pair of one window gains nothing from the feed, whose
  // lines it would wait for all the same. From the second on the feed reads ahead.
  const bool fedBefore = feed != nullptr;
  if (!newIn.reader.feedTried && newIn.reader.windowsRead == 1) {
    newIn.reader.feedTried = true;
    if (LineFeed::Wanted(config, plan, newIn, oldIn))
      feed = LineFeed::Start(config, plan, newIn, oldIn, LineFeed::WorkersOf(plan));
  }
  // A window cut early leaves most of its lines to be read, split and squeezed again, and a
  // shape cut so twice is mostly cut so again (a log of a dozen lines, a few hundred lines in,
  // window after window): from then on, the pair's lines come from a feed that prepares each
  // once. A later cut leaves less than the feed costs (kEarlyCutTail), and so does one early
  // cut alone (runs of one line at 100,000 lines: the feed's page faults for no instruction
  // saved).
  if (feed == nullptr && !newIn.reader.tailFeedTried &&
      (CutEarly(newIn, pair.NewCount) || CutEarly(oldIn, pair.OldCount)) &&
      ++newIn.reader.earlyCuts >= kEarlyCutsToFeed) {
    newIn.reader.tailFeedTried = true;
    if (LineFeed::KeepsCutTails(config, plan, newIn, oldIn))
      feed = LineFeed::Start(config, plan, newIn, oldIn, 0);
  }
  if (feed != nullptr && !fedBefore) {
    // The earlier windows' room is not taken again: the feed holds the lines from here on.
    ctx.newTable.ClearAndRelease();
    ctx.oldTable.ClearAndRelease();
  }
  ++newIn.reader.windowsRead;
  if (feed != nullptr) return ReadFedWindow(ctx, *feed);
  ctx.newTable.Clear();
  ctx.oldTable.Clear();
  newIn.reader.keeping = oldIn.reader.keeping = true;
  newIn.reader.readStart = newIn.WinStart;
  oldIn.reader.readStart = oldIn.WinStart;
  // Without compare columns each line is stored as read, so the table holds the kept lines.
  newIn.reader.keptInTable = oldIn.reader.keptInTable = !ctx.run.Ccol;
  RewindInput(ctx.Lines(), newIn);
  RewindInput(ctx.Lines(), oldIn);
  FillWindow(ctx, [&ctx](InputFile& input, LineTable& table, int k) {
    return ReadEntryLine(ctx, input, table, k);
  });
  newIn.reader.keeping = oldIn.reader.keeping = false;
}

void EndWindow(PairControl& pair, PairWindow window, int newLines, int oldLines) {
  InputFile& newIn = window.newInput;
  InputFile& oldIn = window.oldInput;
  newIn.WinCount = newIn.WinLast = newLines;
  oldIn.WinCount = oldIn.WinLast = oldLines;
  pair.NewCount = newLines;
  pair.OldCount = oldLines;
  LineEntry& newEnd = window.newTable.Sentinel(newLines + 1);
  newEnd.RunStart = newEnd.EndMark = 1;
  newEnd.Partner = static_cast<std::int16_t>(oldLines + 1);
  LineEntry& oldEnd = window.oldTable.Sentinel(oldLines + 1);
  oldEnd.RunStart = oldEnd.EndMark = 1;
  oldEnd.Partner = static_cast<std::int16_t>(newLines + 1);
  if (newLines != oldLines) pair.Differs = 1;
  if (newIn.Eof && oldIn.Eof) pair.Finished = 1;
}

void ExtractColumns(const ColumnRanges& ranges, std::int32_t& shortLines, InputFile& input,
                    LineTable& table, int k) {
  LineEntry& entry = table[k];
  const CompareColumns columns = CompareColumnsOf(ranges, entry.Len);
  const std::int32_t lineNumber = input.WinStart + k;
  const bool firstTest = lineNumber > input.ShortTestedLines;
  if (firstTest) input.ShortTestedLines = lineNumber;
  if (columns.shortLine) {
    entry.ColLen = 0;
    entry.DpLine = 1;
    entry.ShortLine = 1;
    input.ShortLineSeen = 1;
    if (!firstTest) return;
    ++shortLines;
    return;
  }
  const char* line = input.LineBuf.get();
  char* text = entry.Text;
  for (const ColumnSpan& span : columns.spans) {
    std::memcpy(text, line + span.from, static_cast<std::size_t>(span.count));
    text += span.count;
  }
  const int colLen = columns.Length();
  entry.ColLen = static_cast<std::int16_t>(colLen);
  input.MaxColLen = std::max(input.MaxColLen, colLen);
}

int SqueezeBlanks(const char* from, int n, char* to) {
  std::uint32_t wordSum;
  return EndSqueezed(to, PackNonBlanks(MachineSqueezeForm(), from, n, to, &wordSum));
}

int SqueezeBlanks(char* text, int n) { return SqueezeBlanks(text, n, text); }

namespace {

// Case folding, blank squeezing and the key of an entry whose text room holds the line (or its
// compare columns) as the filter left it; from is the text to squeeze, that room or the line as
// read.
void FinishCompareText(const RunConfig& run, LineEntry& entry, const char* from) {
  if (run.Icas) FoldCase(entry.Text, entry.Len);
  const int n = run.Ccol ? entry.ColLen : entry.Len;
  std::uint32_t wordSum;
  const int packed = PackNonBlanks(MachineSqueezeForm(), from, n, entry.Text, &wordSum);
  entry.CmpLen = static_cast<std::int16_t>(EndSqueezed(entry.Text, packed));
  entry.Key = KeyOfWordSum(wordSum);
}

__attribute__((flatten)) void PrepareTable(const Preparing& ctx, InputFile& input,
                                           LineTable& table) {
  // A kept line's compare text goes to room of its own, so that the line as read stays in the
  // table for the listing pass; the others (compare columns, the lines of a long window beyond
  // what it keeps) are squeezed where they lie and read again.
  const int kept = KeptInTableCount(input);
  const bool inPlace = ctx.run.DpActive || ctx.run.Icas;
  // The squeezed text is seldom as long as the line: what it leaves of its own room goes back
  // to the arena. The Dp filter may take room of its own between, so its lines keep theirs.
  const bool giveBack = !ctx.run.DpActive;
  // Lines squeezed as they were read have their compare texts after them already.
  input.reader.trails.CopyPending();
  const int ahead = std::min(input.reader.squeezedAhead, input.WinCount);
  for (int k = 1; k <= ahead; ++k) {
    LineEntry& entry = table[k];
    entry.Text += entry.Len + kTextSpare;
  }
  for (int k = ahead + 1; k <= input.WinCount; ++k) {
    LineEntry& entry = table[k];
    const char* from = entry.Text;
    const bool ownRoom = k <= kept && entry.Text != nullptr;
    if (ownRoom) {
      entry.Text = table.AllocText(entry.Len + kTextSpare);
      if (inPlace) std::memcpy(entry.Text, from, static_cast<std::size_t>(entry.Len) + kTextSpare);
    }
    if (ctx.run.DpActive) {
      DpFilterLine(ctx.run, ctx.pass, input, ctx.DpSideOf(input), entry, k);
      if (entry.DpLine) continue;
    }
    FinishCompareText(ctx.run, entry, inPlace || !ownRoom ? entry.Text : from);
    if (ownRoom && giveBack && entry.CmpLen < entry.Len)
      table.GiveBackText(entry.Len - entry.CmpLen);
  }
  input.reader.shortRoomLines = giveBack ? kept : 0;
}

// The prepared lines of a window read from the feed: their compare texts, keys and Dp marks
// made ahead, and the Dp records the listing pass and the next window start from.
void PrepareFedTable(const Preparing& ctx, InputFile& input, LineTable& table, int side) {
  if (input.reader.fedPrepared) return;
  // The compare texts were written on other processors: asked for a few lines ahead, they are
  // in this one's cache by the time the matcher hashes and compares them.
  constexpr int kPrefetchAhead = 8;
  for (int k = 1; k <= input.WinCount; ++k) {
    if (k + kPrefetchAhead <= input.WinCount)
      __builtin_prefetch(ctx.feed->WindowLine(side, k + kPrefetchAhead).Compare());
    LineEntry& entry = table[k];
    const FedLine& line = ctx.feed->WindowLine(side, k);
    entry.Text = line.Compare();
    if (ctx.run.DpActive) {
      DpRecordLine(ctx.pass.pairIndex, input, ctx.DpSideOf(input), k, line.carryBefore,
                   line.carryAfter);
      entry.DpLine = line.dpLine;
      entry.PartDp = line.partDp;
      if (entry.DpLine) continue;
    }
    entry.CmpLen = line.cmpLen;
    entry.Key = line.key;
  }
}

}  // namespace

void FilterFedLine(const RunConfig& run, DpCarry& carry, LineEntry& entry, const char* line,
                   char* room) {
  entry.Text = room;
  if (run.DpActive || run.Icas)
    std::memcpy(room, line, static_cast<std::size_t>(entry.Len) + kTextSpare);
  if (run.DpActive) DpFilterAhead(run, carry, entry);
}

void FinishFedLine(const RunConfig& run, LineEntry& entry, const char* line) {
  if (run.DpActive && entry.DpLine) return;
  FinishCompareText(run, entry, run.DpActive || run.Icas ? entry.Text : line);
}

void PrepareWindow(const RunConfig& config, const DpPass& pass, DpState& dp, PairWindow window,
                   LineFeed* feed, Host& host) {
  const Preparing ctx{config, pass, dp, feed, window.oldInput};
  host.ShowStatus("Processing Data.");
  if (ctx.feed != nullptr) {
    PrepareFedTable(ctx, window.newInput, window.newTable, 0);
    PrepareFedTable(ctx, window.oldInput, window.oldTable, 1);
    return;
  }
  PrepareTable(ctx, window.newInput, window.newTable);
  PrepareTable(ctx, window.oldInput, window.oldTable);
}

void FoldCase(char* text, int n) {
  for (int p = 0; p < n; ++p)
    if (text[p] >= 'A' && text[p] <= 'Z') text[p] = static_cast<char>(text[p] - 'A' + 'a');
}

bool SameBytes(const char* a, const char* b, int n) {
  return n <= 0 || std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
}

}  // namespace trelmox
