// Construction and resets of the run records.
#include "engine/run_context.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "engine/host.h"
#include "engine/line_feed.h"

namespace trelmox {

namespace {

// Adds in 64 bits, where two int32 values cannot overflow, and clamps before narrowing: 2147483000
// + 1000 gives 2147484000, which comes back as 2147483647.
std::int32_t SaturatingSum(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t{a} + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Fields are added one by one, so a counter added to the struct needs its own line here or the
// run's totals will miss it; the defaulted comparison picks up new fields by itself.
PairCounts& PairCounts::operator+=(const PairCounts& other) {
  NewLines = SaturatingSum(NewLines, other.NewLines);
  OldLines = SaturatingSum(OldLines, other.OldLines);
  Matches = SaturatingSum(Matches, other.Matches);
  Reformats = SaturatingSum(Reformats, other.Reformats);
  Inserts = SaturatingSum(Inserts, other.Inserts);
  Deletes = SaturatingSum(Deletes, other.Deletes);
  NewDp = SaturatingSum(NewDp, other.NewDp);
  NewPartDp = SaturatingSum(NewPartDp, other.NewPartDp);
  OldDp = SaturatingSum(OldDp, other.OldDp);
  OldPartDp = SaturatingSum(OldPartDp, other.OldPartDp);
  TotalChanges = SaturatingSum(TotalChanges, other.TotalChanges);
  PairedChanges = SaturatingSum(PairedChanges, other.PairedChanges);
  NewBinSize = SaturatingSum(NewBinSize, other.NewBinSize);
  OldBinSize = SaturatingSum(OldBinSize, other.OldBinSize);
  MovedLines = SaturatingSum(MovedLines, other.MovedLines);
  return *this;
}

void InputFile::Reset() {
  // The reader's lists keep their room from pair to pair: a run of many small pairs would
  // otherwise grow them from nothing for every file.
  std::vector<std::int64_t> lineStarts = std::move(reader.lineStarts);
  std::vector<char> keptBytes = std::move(reader.keptBytes);
  std::vector<std::int32_t> keptEnds = std::move(reader.keptEnds);
  std::vector<KeptLine> keptLines = std::move(reader.keptLines);
  *this = InputFile();
  // A vector's clear keeps its capacity, so the lists go back empty but with their room, and no
  // offset of the previous file survives.
  lineStarts.clear();
  keptBytes.clear();
  keptEnds.clear();
  keptLines.clear();
  reader.lineStarts = std::move(lineStarts);
  reader.keptBytes = std::move(keptBytes);
  reader.keptEnds = std::move(keptEnds);
  reader.keptLines = std::move(keptLines);
}

// No LineEntry constructor runs: the zeroed pages themselves stand for empty entries, which is why
// the type must stay trivially copyable.
LineTable::LineTable()
    : entries_(static_cast<LineEntry*>(ZeroedPages(sizeof(LineEntry) * kLineTableSlots)),
               FreeEntries{false}) {
  static_assert(std::is_trivially_copyable_v<LineEntry>);
  if (entries_ == nullptr) throw std::bad_alloc();
}

void LineTable::UseLargePages() {
  arena_.UseLargePages();
  // The arena has been switched by now, whatever happens to the entries. Swapping the entries
  // would lose anything already written, so any sign of use, by index or by sentinel, keeps the
  // present pages.
  if (entries_.get_deleter().large || dirtyEnd_ != 0 || sentinel_ != 0) return;
  void* pages = ZeroedLargePages(sizeof(LineEntry) * kLineTableSlots);
  if (pages == nullptr) return;  // the ordinary pages serve
  // The deleter moves in with the pointer: the old pages are freed in the ordinary way, the new
  // ones later as large pages.
  entries_ =
      std::unique_ptr<LineEntry[], FreeEntries>(static_cast<LineEntry*>(pages), FreeEntries{true});
}

void LineTable::Clear() {
  // If entry 5 was the highest one reached for writing, dirtyEnd_ is 6 and entries 0 to 5 are
  // zeroed.
  std::fill(entries_.get(), entries_.get() + std::min(dirtyEnd_, kLineTableSlots), LineEntry{});
  // The sentinel may lie beyond dirtyEnd_, so the fill can miss it. Only the latest Sentinel index
  // is remembered; with none set this zeroes entry 0.
  entries_[sentinel_] = LineEntry{};
  dirtyEnd_ = 0;
  sentinel_ = 0;
  arena_.Reset();
}

namespace {

// Moves the buffers out, leaving the pool's slots null until TakeBack. Testing readBuf alone is
// enough because both buffers of a side are made, lent and returned together.
void Lend(ReadBufferPool& pool, int side, InputFile& input) {
  if (pool.readBuf[side] == nullptr) {
    // Only the bytes a read brings are ever looked at: no need to clear the megabyte.
    pool.readBuf[side] = std::make_unique_for_overwrite<char[]>(kReadBufSize);
    pool.lineBuf[side] = std::make_unique<char[]>(kLineLimit);
  } else {
    // Each pair starts from a clear line buffer, as from a fresh one.
    std::memset(pool.lineBuf[side].get(), 0, kLineLimit);
  }
  input.ReadBuf = std::move(pool.readBuf[side]);
  input.LineBuf = std::move(pool.lineBuf[side]);
}

// Returns both buffers or neither. If one is missing, the resets free the other and the next Lend
// makes a new pair.
void TakeBack(ReadBufferPool& pool, int side, InputFile& input) {
  if (input.ReadBuf != nullptr && input.LineBuf != nullptr) {
    pool.readBuf[side] = std::move(input.ReadBuf);
    pool.lineBuf[side] = std::move(input.LineBuf);
  }
  input.ReadBuf.reset();
  input.LineBuf.reset();
}

}  // namespace

// The tables are not cleared here: StartPair relies on Release having done that for the previous
// pair.
void PairWork::StartPair() {
  pair = PairControl{};
  newInput.Reset();
  oldInput.Reset();
  newSize = oldSize = 0;
  Lend(bufferPool, 0, newInput);
  Lend(bufferPool, 1, oldInput);
  setUp = true;
}

void PairWork::Release() {
  // The feed's workers stop before the tables whose lines point into it are cleared.
  feed.reset();
  // Makes a repeated Release harmless, while the feed is stopped in either case.
  if (!setUp) return;
  TakeBack(bufferPool, 0, newInput);
  TakeBack(bufferPool, 1, oldInput);
  newInput.Handle.reset();
  oldInput.Handle.reset();
  // A binary pair never touches its tables.
  if (!pair.Binary) {
    newTable.Clear();
    oldTable.Clear();
  }
  setUp = false;
}

// Clear comes first, so that no entry still points into the arena's room when it is given up.
void LineTable::ClearAndRelease() {
  Clear();
  arena_.Release();
}

RunContext::RunContext(Host& h) : host(h) {
  BlankLine.fill(' ');
  options.preferences = DefaultPreferenceBoxes();
}

void RunContext::ToggleBusy() {
  // With a tap set, the step is only passed on: this context's flags and the host's pictures stay
  // as they are.
  if (tap != nullptr) return tap->BusyStep(PairTap::Busy::kToggle);
  busyFirstVisible = !busyFirstVisible;
  busySecondVisible = !busySecondVisible;
  host.SetBusyPictures(busyFirstVisible, busySecondVisible);
}

void RunContext::ShowFirstBusy() {
  if (tap != nullptr) return tap->BusyStep(PairTap::Busy::kShowFirst);
  busyFirstVisible = true;
  busySecondVisible = false;
  host.SetBusyPictures(true, false);
}

void RunContext::HideBusy() {
  if (tap != nullptr) return tap->BusyStep(PairTap::Busy::kHide);
  busyFirstVisible = false;
  busySecondVisible = false;
  host.SetBusyPictures(false, false);
}

std::string LowerName(std::string_view name) {
  std::string lower(name);
  // Only the bytes A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters
  // pass through untouched.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  // A bare file name stays relative to the current directory.
  if (dir.empty()) return name;
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path += dir;
  // A directory already ending in a slash gets no second one: "a/" and "b" give "a/b", as do "a"
  // and "b".
  if (dir.back() != '/') path += '/';
  path += name;
  return path;
}

std::string PairDisplayName(const RunInputs& inputs, std::string_view name) {
  return inputs.CompareType == 1 ? std::string(name) : LowerName(name);
}

}  // namespace trelmox
