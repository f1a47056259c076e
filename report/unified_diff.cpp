// The unified diff writer: the run's matched lines become context, everything else removals and
// additions, cut into hunks as GNU diff cuts them.
#include "report/unified_diff.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/run_context.h"
#include "report/totals.h"

namespace trelmox {
namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kEndOfText = 26;
// Reads of the inputs for the patch lines; the compare's own buffers belong to the run.
constexpr std::size_t kPatchReadSize = 65536;
// A hunk or change group larger than this goes on in a temporary file. (Larger texts in memory
// were slower still: their growth touches fresh pages, the file's writes land in the page cache.)
constexpr std::size_t kSpillLimit = 1u << 20;
constexpr const char* kNoNewline = "\\ No newline at end of file\n";

std::string TrimSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// "a,b" of a hunk header as GNU diff writes it: an empty range names the line before it, a
// one-line range has no count.
std::string RangeText(std::int64_t start, std::int64_t count) {
  if (count == 0) return std::to_string(start - 1) + ",0";
  if (count == 1) return std::to_string(start);
  return std::to_string(start) + "," + std::to_string(count);
}

// The order of the directory lists: names folded to lower case, equal ones with their lower-case
// letters first.
bool NameOrderLess(const std::string& a, const std::string& b) {
  const std::string foldedA = LowerName(a), foldedB = LowerName(b);
  return foldedA != foldedB ? foldedA < foldedB : a > b;
}

// Whether the n bytes at p hold a CR or (unless it is text) a character 26, which make a patch
// line other than one of the reader's lines. One pass for both: most lines have neither.
bool HasLineBreaker(const char* p, std::size_t n, bool eofCharIsText) {
  const char endOfText = eofCharIsText ? kCr : kEndOfText;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i eof = _mm_set1_epi8(endOfText);
  const auto breaks = [&cr, &eof](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, eof))) != 0;
  };
  if (n >= 16) {
    for (; i + 16 <= n; i += 16)
      if (breaks(p + i)) return true;
    // The last sixteen bytes again, overlapping, for the rest.
    return i < n && breaks(p + n - 16);
  }
#endif
  for (; i < n; ++i)
    if (p[i] == kCr || p[i] == endOfText) return true;
  return false;
}

constexpr std::size_t kNoBreak = static_cast<std::size_t>(-1);

// The place of the first LF, CR or (unless it is text) character 26 among the n bytes at p, or
// kNoBreak; readable bytes from p on may be loaded, of which those past n are ignored.
std::size_t FirstBreak(const char* p, std::size_t n, std::size_t readable, bool eofCharIsText) {
  const char endOfText = eofCharIsText ? kLf : kEndOfText;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i eof = _mm_set1_epi8(endOfText);
  for (; i < n && i + 16 <= readable; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, eof))));
    if (hits != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(hits));
      return at < n ? at : kNoBreak;
    }
  }
#endif
  for (; i < n; ++i)
    if (p[i] == kLf || p[i] == kCr || p[i] == endOfText) return i;
  return kNoBreak;
}

}  // namespace

std::string QuotedFileName(std::string_view name) {
  std::string quoted = "\"";
  quoted.reserve(name.size() + 2);
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // The escapes C gives names, for the control characters that have them.
    static constexpr char kNamed[] = "abtnvfr";
    if (byte >= 7 && byte <= 13) {
      quoted += '\\';
      quoted += kNamed[byte - 7];
    } else if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 32 || byte > 127) {
      const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                            static_cast<char>('0' + ((byte >> 3) & 7)),
                            static_cast<char>('0' + (byte & 7))};
      quoted.append(octal, sizeof octal);
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string DiffFileName(std::string_view name) {
  const bool safe = std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 32 || byte > 127 || c == '"' || c == '\\';
  });
  return safe ? std::string(name) : QuotedFileName(name);
}

std::string DiffStamp(std::int64_t seconds, std::int32_t nanoseconds) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (seconds < 0 || ::localtime_r(&when, &local) == nullptr) {
    const std::time_t zero = 0;
    ::gmtime_r(&zero, &local);
  }
  char date[64], zone[16], nanos[16];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  std::strftime(zone, sizeof zone, "%z", &local);
  std::snprintf(nanos, sizeof nanos, ".%09d ", std::clamp(nanoseconds, 0, 999999999));
  return std::string(date) + nanos + zone;
}

SpillText::~SpillText() {
  if (file_ != nullptr) std::fclose(file_);
}

Status SpillText::Append(std::string_view text) {
  // Once in the file, the text still gathers here and goes over in blocks: a write for each
  // piece of each line cost more than the lines.
  memory_.append(text);
  if (memory_.size() <= (file_ == nullptr ? kSpillLimit : kPatchReadSize)) return Status();
  if (file_ == nullptr && (file_ = std::tmpfile()) == nullptr) return Status::FromErrno(errno);
  errno = 0;
  if (std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size())
    return Status::FromErrno(errno);
  spilled_ += static_cast<std::int64_t>(memory_.size());
  memory_.clear();
  return Status();
}

Status SpillText::DrainTo(const std::function<bool(std::string_view)>& sink) {
  Status status;
  if (file_ != nullptr) {
    errno = 0;
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
      status = Status::FromErrno(errno);
    std::vector<char> chunk(kPatchReadSize);
    std::int64_t left = spilled_;
    while (status.ok() && left > 0) {
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size())));
      const std::size_t got = std::fread(chunk.data(), 1, want, file_);
      // The file holds all that was spilled: an end before it is a failed read.
      if (got == 0)
        status = Status::FromErrno(EIO);
      else if (!sink(std::string_view(chunk.data(), got)))
        status = Status::FromErrno(ECANCELED);
      left -= static_cast<std::int64_t>(got);
    }
    std::fclose(file_);
    file_ = nullptr;
    spilled_ = 0;
  }
  if (status.ok() && !memory_.empty() && !sink(memory_)) status = Status::FromErrno(ECANCELED);
  memory_.clear();
  return status;
}

PatchLineReader::PatchLineReader(File* file, bool eofCharIsText)
    : file_(file), eofCharIsText_(eofCharIsText), buffer_(kPatchReadSize) {
  atEnd_ = file_ == nullptr;
}

bool PatchLineReader::Fill() {
  if (atEnd_) return false;
  bufferOffset_ += static_cast<std::int64_t>(count_);
  pos_ = count_ = 0;
  const StatusOr<std::int64_t> got =
      file_->Read(buffer_.data(), static_cast<std::int64_t>(buffer_.size()));
  if (!got.ok() || *got == 0) {
    failed_ = !got.ok();
    atEnd_ = true;
    return false;
  }
  count_ = static_cast<std::size_t>(*got);
  return true;
}

bool PatchLineReader::ReadAt(std::int64_t offset, char* out, std::size_t n) {
  const std::int64_t resume = bufferOffset_ + static_cast<std::int64_t>(count_);
  const bool ok = file_ != nullptr && file_->Seek(offset).ok() &&
                  ReadFully(*file_, out, static_cast<std::int64_t>(n)).value_or(-1) ==
                      static_cast<std::int64_t>(n) &&
                  file_->Seek(resume).ok();
  if (!ok) failed_ = true;
  return ok;
}

std::string_view PatchLineReader::Buffered(std::int64_t offset, std::int64_t n) const {
  const std::int64_t from = offset - bufferOffset_;
  if (from < 0 || from + n > static_cast<std::int64_t>(count_)) return {};
  return std::string_view(buffer_.data() + from, static_cast<std::size_t>(n));
}

// The reader's lines that begin in a patch line, by the reader's own rules: they end at CR, LF
// or CR LF, after kLineLimit bytes, and the text ends at a character 26 unless it is text.
void PatchLineReader::CountPiece(std::string_view piece, Count* count) {
  for (const char c : piece) {
    if (count->afterCr) {
      count->afterCr = false;
      if (c == kLf) continue;
    }
    if (textEnded_) return;
    const bool endsText = c == kEndOfText && !eofCharIsText_;
    if (!count->open) {
      if (endsText) {
        textEnded_ = true;
        return;
      }
      ++count->lines;
      count->open = true;
      count->inLine = 0;
    }
    if (c == kCr || c == kLf) {
      count->open = false;
      count->afterCr = c == kCr;
    } else if (endsText) {
      textEnded_ = true;
      return;
    } else if (++count->inLine == kLineLimit) {
      count->open = false;
    }
  }
}

const PatchLineReader::Line* PatchLineReader::Peek() {
  if (havePeeked_) return &line_;
  // Most lines end at an LF inside the buffer with no CR or character 26 before it: each is one
  // of the reader's lines, found in one pass over its bytes.
  if (!textEnded_ && pos_ < count_) {
    const char* start = buffer_.data() + pos_;
    const std::size_t at = FirstBreak(start, count_ - pos_, buffer_.size() - pos_, eofCharIsText_);
    if (at != kNoBreak && start[at] == kLf && at < static_cast<std::size_t>(kLineLimit)) {
      line_.bytes = std::string_view(start, at + 1);
      line_.held = true;
      line_.offset = bufferOffset_ + static_cast<std::int64_t>(pos_);
      line_.length = static_cast<std::int64_t>(at + 1);
      pos_ += at + 1;
      line_.number = nextNumber_++;
      line_.firstRead = nextRead_++;
      line_.readCount = 1;
      havePeeked_ = true;
      return &line_;
    }
  }
  line_.bytes = {};
  line_.held = true;
  line_.offset = bufferOffset_ + static_cast<std::int64_t>(pos_);
  line_.length = 0;
  joined_.clear();
  Count count;
  bool joining = false;
  for (;;) {
    if (pos_ == count_ && !Fill()) break;
    const char* start = buffer_.data() + pos_;
    const void* lf = std::memchr(start, kLf, count_ - pos_);
    const std::size_t n = lf != nullptr
                              ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1
                              : count_ - pos_;
    pos_ += n;
    line_.length += static_cast<std::int64_t>(n);
    // Most lines lie within the buffer and are handed out where they are.
    if (lf != nullptr && !joining) {
      line_.bytes = std::string_view(start, n);
      break;
    }
    joining = true;
    const std::string_view piece(start, n);
    CountPiece(piece, &count);
    if (line_.held && line_.length > kHeldLineLimit) {
      line_.held = false;
      std::string().swap(joined_);
    }
    if (line_.held) joined_.append(piece);
    if (lf != nullptr) break;
  }
  if (line_.length == 0) return nullptr;
  if (joining) {
    if (line_.held) line_.bytes = joined_;
  } else {
    const std::string_view bytes = line_.bytes;
    const std::size_t textLength = bytes.size() - (bytes.back() == kLf ? 1 : 0);
    // A line shorter than the reader's limit with no CR and no character 26 is one of its
    // lines.
    if (!textEnded_ && textLength < static_cast<std::size_t>(kLineLimit) &&
        !HasLineBreaker(bytes.data(), textLength, eofCharIsText_)) {
      count.lines = 1;
    } else {
      CountPiece(bytes, &count);
    }
  }
  line_.number = nextNumber_++;
  line_.firstRead = nextRead_;
  line_.readCount = count.lines;
  nextRead_ += count.lines;
  havePeeked_ = true;
  return &line_;
}

// What the run said about each of one side's lines, from the windows reported so far: the
// partner a matched line is context with (0 for none) and whether a Dp filter left it out.
struct UnifiedDiffWriter::SideInfo {
  struct Entry {
    std::int32_t partner = 0;
    // The bytes the compare's reader took for the line, its line end included (0 when the
    // window did not say). Lines follow each other, so their lengths give their places.
    std::int16_t length = 0;
    bool dp = false;
  };
  // entries[head..] are the lines from base on; the dropped ones before head are cleared out
  // when the next window's lines come, so that a line costs no work of its own to drop.
  std::int32_t base = 1;
  std::size_t head = 0;
  std::vector<Entry> entries;

  std::int32_t Known() const { return base + static_cast<std::int32_t>(entries.size() - head) - 1; }
  Entry* At(std::int32_t n) {
    if (n < base || n > Known()) return nullptr;
    return &entries[head + static_cast<std::size_t>(n - base)];
  }
  // Room for the next count lines, zeroed; the dropped lines go first, so that the entries hold
  // at most the lines still waiting and the window's.
  Entry* Extend(std::int32_t count) {
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
    const std::size_t at = entries.size();
    entries.resize(at + static_cast<std::size_t>(std::max(count, 0)));
    return entries.data() + at;
  }
  void DropBefore(std::int32_t n) {
    if (n <= base) return;
    const std::size_t drop = std::min(static_cast<std::size_t>(n - base), entries.size() - head);
    head += drop;
    base += static_cast<std::int32_t>(drop);
  }
  bool KnowsAll(const PatchLineReader::Line& line) const {
    return line.firstRead + line.readCount - 1 <= Known();
  }
  std::int32_t FirstPartner(const PatchLineReader::Line& line) {
    for (std::int32_t k = 0; k < line.readCount; ++k)
      if (const Entry* e = At(line.firstRead + k); e != nullptr && e->partner != 0)
        return e->partner;
    return 0;
  }
  bool AllDp(const PatchLineReader::Line& line) {
    if (line.readCount == 0) return false;
    for (std::int32_t k = 0; k < line.readCount; ++k)
      if (const Entry* e = At(line.firstRead + k); e == nullptr || !e->dp) return false;
    return true;
  }
};

struct UnifiedDiffWriter::Hunk {
  std::int64_t oldStart = 0, newStart = 0, oldCount = 0, newCount = 0;
  SpillText body;
  bool real = false;  // holds a change a Dp filter did not leave out
};

UnifiedDiffWriter::UnifiedDiffWriter(Env& env, ReportLineSink& out, int context)
    : env_(env), out_(out), context_(std::max(context, 0)) {}

UnifiedDiffWriter::~UnifiedDiffWriter() = default;

void UnifiedDiffWriter::Write(std::string_view text) {
  // Text comes in whole lines, except from a hunk's temporary file, which hands out chunks.
  if (partLine_.empty()) {
    // The whole lines of a hunk's body go over as one block.
    const std::size_t lastEnd = text.rfind(kLf);
    if (lastEnd != std::string_view::npos) {
      out_.TakeLines(text.substr(0, lastEnd + 1));
      text.remove_prefix(lastEnd + 1);
    }
  }
  while (!text.empty()) {
    const std::size_t end = text.find(kLf);
    if (end == std::string_view::npos) {
      partLine_.append(text);
      // A line too long to hold goes on in parts where the sink takes them.
      if (partLine_.size() >= kPatchReadSize && out_.TakesParts()) {
        out_.TakeLinePart(partLine_);
        partLine_.clear();
      }
      return;
    }
    if (partLine_.empty()) {
      out_.TakeLine(text.substr(0, end));
    } else {
      partLine_.append(text.substr(0, end));
      out_.TakeLine(partLine_);
      partLine_.clear();
    }
    text.remove_prefix(end + 1);
  }
}

void UnifiedDiffWriter::WriteUnpairedBefore(const RunContext& ctx, const std::string* name) {
  if (!unpairedReady_) {
    unpairedReady_ = true;
    const RunInputs& inputs = ctx.inputs;
    if (inputs.AllLikeNamedRun) {
      for (std::string& name : UnpairedNames(inputs.NewDirFiles, inputs.OldDirFiles))
        unpaired_.emplace_back(std::move(name), true);
      for (std::string& name : UnpairedNames(inputs.OldDirFiles, inputs.NewDirFiles))
        unpaired_.emplace_back(std::move(name), false);
      // diff -r lists the names of both sides in one order, old before new for equal ones.
      std::stable_sort(unpaired_.begin(), unpaired_.end(), [](const auto& a, const auto& b) {
        if (NameOrderLess(a.first, b.first)) return true;
        if (NameOrderLess(b.first, a.first)) return false;
        return !a.second && b.second;
      });
    }
  }
  for (; unpairedDone_ < unpaired_.size(); ++unpairedDone_) {
    const auto& [relative, newSide] = unpaired_[unpairedDone_];
    if (name != nullptr && !NameOrderLess(relative, *name)) break;
    std::string dir = TrimSlash(newSide ? ctx.inputs.NewInputDir : ctx.inputs.OldInputDir);
    // The directory lists hold the names lower-cased; the line names the file that is there.
    const std::map<std::string, std::string>& reals =
        newSide ? ctx.inputs.NewRealNames : ctx.inputs.OldRealNames;
    const auto real = reals.find(relative);
    // A directory of one side may carry a "/" that sets it apart from a file of the other.
    std::string path = real != reals.end() ? real->second : relative;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string base = path;
    if (const std::size_t slash = path.rfind('/'); slash != std::string::npos) {
      dir += (dir.empty() || dir.back() == '/' ? "" : "/") + path.substr(0, slash);
      base = path.substr(slash + 1);
    }
    Write("Only in " + DiffFileName(dir) + ": " + DiffFileName(base) + "\n");
    differences_ = true;
  }
}

void UnifiedDiffWriter::BeginPair(const RunContext& ctx) {
  active_ = true;
  pairIndex_ = ctx.PairIndex;
  directoryRun_ = ctx.inputs.CompareType != 1;
  looseEqual_ = ctx.config->Icas || ctx.config->DpActive || ctx.config->Ccol;
  dpActive_ = ctx.config->DpActive;
  const std::string& oldName = ctx.oldInput.FileName;
  const std::string& newName = ctx.newInput.FileName;
  StatusOr<std::unique_ptr<File>> newOpened = env_.OpenForRead(newName);
  StatusOr<std::unique_ptr<File>> oldOpened = env_.OpenForRead(oldName);
  newFile_ = newOpened.ok() ? std::move(newOpened).value() : nullptr;
  oldFile_ = oldOpened.ok() ? std::move(oldOpened).value() : nullptr;
  if (newFile_ == nullptr || oldFile_ == nullptr) failed_ = true;
  auto stamp = [](File* file) {
    return file == nullptr ? DiffStamp(0, 0)
                           : DiffStamp(file->ModifiedTime().value_or(-1),
                                       file->ModifiedNanoseconds().value_or(0));
  };
  header_.clear();
  const std::string oldShown = DiffFileName(oldName), newShown = DiffFileName(newName);
  if (directoryRun_)
    header_ =
        (context_ == 3 ? std::string("diff -u ") : "diff -U " + std::to_string(context_) + " ") +
        oldShown + " " + newShown + "\n";
  header_ += "--- " + oldShown + "\t" + stamp(oldFile_.get()) + "\n";
  header_ += "+++ " + newShown + "\t" + stamp(newFile_.get()) + "\n";
  const bool eofCharIsText = ctx.config->Ieof;
  newLines_ = std::make_unique<PatchLineReader>(newFile_.get(), eofCharIsText);
  oldLines_ = std::make_unique<PatchLineReader>(oldFile_.get(), eofCharIsText);
  newInfo_ = std::make_unique<SideInfo>();
  oldInfo_ = std::make_unique<SideInfo>();
  // A side holds at most the lines of a window and those still waiting from the one before:
  // room for both from the start, so that no window moves the entries to fresh pages.
  newInfo_->entries.reserve(2 * kWindowLineLimit);
  oldInfo_->entries.reserve(2 * kWindowLineLimit);
  oldDone_ = newDone_ = 0;
  removedCount_ = addedCount_ = 0;
  groupIgnorable_ = true;
  hunk_.reset();
  contextLines_.clear();
}

void UnifiedDiffWriter::TakeWindow(const RunContext& ctx) {
  const InputFile& newIn = ctx.newInput;
  const InputFile& oldIn = ctx.oldInput;
  // A window in which nothing differed yet was neither matched nor listed: its lines pair in
  // step.
  const bool inStep = !ctx.pair.Differs;
  // The reader's line starts of the window, when it kept them, tell where each line lies, so
  // that a stretch of context needs no cutting of its own.
  const auto startsOf = [](const InputFile& in) -> const std::int64_t* {
    const ReaderState& reader = in.reader;
    const bool kept = reader.baseLine == in.WinStart &&
                      reader.lineStarts.size() > static_cast<std::size_t>(in.WinCount);
    return kept ? reader.lineStarts.data() : nullptr;
  };
  // Lengths beyond a segment and its line end are no plain lines: they stay unknown.
  const auto placeAll = [](const std::int64_t* starts, std::int32_t from, std::int32_t to,
                           SideInfo::Entry* entries) {
    if (starts == nullptr) return;
    for (std::int32_t k = from; k <= to; ++k) {
      const std::int64_t length = starts[k] - starts[k - 1];
      if (length > 0 && length <= kLineLimit + 2)
        entries[k - from].length = static_cast<std::int16_t>(length);
    }
  };
  // Only a Dp filter's marks are asked for.
  const bool dpMarks = dpActive_ && !inStep;
  // Windows follow each other; a line the tables hold again is known already.
  const std::int32_t oldFrom = std::max(1, oldInfo_->Known() - oldIn.WinStart + 1);
  SideInfo::Entry* olds = oldInfo_->Extend(oldIn.WinCount - oldFrom + 1);
  placeAll(startsOf(oldIn), oldFrom, oldIn.WinCount, olds);
  if (dpMarks)
    for (std::int32_t k = oldFrom; k <= oldIn.WinCount; ++k)
      olds[k - oldFrom].dp = ctx.oldTable[k].DpLine != 0;
  const std::int32_t newFrom = std::max(1, newInfo_->Known() - newIn.WinStart + 1);
  SideInfo::Entry* news = newInfo_->Extend(newIn.WinCount - newFrom + 1);
  placeAll(startsOf(newIn), newFrom, newIn.WinCount, news);
  for (std::int32_t k = newFrom; k <= newIn.WinCount; ++k) {
    const LineEntry& entry = ctx.newTable[k];
    std::int32_t partner = 0;  // of the window's lines
    if (inStep) {
      if (k <= oldIn.WinCount) partner = k;
    } else if (entry.Matched && !entry.Reformatted && entry.Partner > 0 &&
               entry.Partner <= oldIn.WinCount) {
      partner = entry.Partner;
    }
    SideInfo::Entry& info = news[k - newFrom];
    if (dpMarks) info.dp = entry.DpLine != 0;
    if (partner == 0) continue;
    info.partner = oldIn.WinStart + partner;
    // A partner known from an earlier window may have gone out already.
    SideInfo::Entry* old =
        partner >= oldFrom ? &olds[partner - oldFrom] : oldInfo_->At(oldIn.WinStart + partner);
    if (old != nullptr) old->partner = newIn.WinStart + k;
  }
}

// Flattened: the peeks, takes and context steps of each line cost more as calls than as code.
__attribute__((flatten)) void UnifiedDiffWriter::Advance(bool pairEnded) {
  for (;;) {
    if (TakeContextRun()) continue;
    const PatchLineReader::Line* next = newLines_->Peek();
    const PatchLineReader::Line* prev = oldLines_->Peek();
    // A line whose reader lines a later window still has to report waits for it.
    if (!pairEnded && ((next != nullptr && !newInfo_->KnowsAll(*next)) ||
                       (prev != nullptr && !oldInfo_->KnowsAll(*prev))))
      return;
    if (next == nullptr && prev == nullptr) return;
    bool takeNew = false, takeOld = false;
    if (prev == nullptr) {
      takeNew = true;
    } else if (next == nullptr) {
      takeOld = true;
    } else {
      bool paired = next->readCount > 0 && next->readCount == prev->readCount;
      for (std::int32_t k = 0; paired && k < next->readCount; ++k) {
        const SideInfo::Entry* e = newInfo_->At(next->firstRead + k);
        paired = e != nullptr && e->partner == prev->firstRead + k;
      }
      // Beyond a character 26 that ended both texts the run compared nothing: equal bytes
      // there are context still.
      const bool bothUnread = next->readCount == 0 && prev->readCount == 0;
      if ((paired && (looseEqual_ || SameLine(*next, *prev))) ||
          (bothUnread && SameLine(*next, *prev))) {
        newInfo_->DropBefore(next->firstRead + next->readCount);
        oldInfo_->DropBefore(prev->firstRead + prev->readCount);
        newLines_->Take();
        oldLines_->Take();
        EmitContext(*prev);  // still there: nothing was peeked since
        continue;
      }
      const std::int32_t newPartner = newInfo_->FirstPartner(*next);
      const std::int32_t oldPartner = oldInfo_->FirstPartner(*prev);
      if (paired || newPartner == 0) {
        takeNew = true;
        takeOld = paired;
      } else if (oldPartner == 0 || oldPartner < next->firstRead) {
        takeOld = true;
      } else if (newPartner < prev->firstRead) {
        takeNew = true;
      } else if (newPartner >= prev->firstRead + prev->readCount) {
        takeOld = true;
      } else if (oldPartner >= next->firstRead + next->readCount) {
        takeNew = true;
      } else {
        takeNew = takeOld = true;
      }
    }
    // Removed and added lines gather apart; the group lists its removals first.
    auto change = [this](bool added, const PatchLineReader::Line& line, SideInfo& info,
                         PatchLineReader& reader) {
      EmitChange(added, line, dpActive_ && info.AllDp(line));
      info.DropBefore(line.firstRead + line.readCount);
      reader.Take();
    };
    if (takeOld) change(false, *prev, *oldInfo_, *oldLines_);
    if (takeNew) change(true, *next, *newInfo_, *newLines_);
  }
}

bool UnifiedDiffWriter::SameLine(const PatchLineReader::Line& newLine,
                                 const PatchLineReader::Line& oldLine) {
  if (newLine.length != oldLine.length) return false;
  if (newLine.held && oldLine.held) return newLine.bytes == oldLine.bytes;
  std::vector<char> newPart(kPatchReadSize), oldPart(kPatchReadSize);
  for (std::int64_t from = 0; from < newLine.length;) {
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::int64_t>(newLine.length - from, static_cast<std::int64_t>(kPatchReadSize)));
    const char* a = newLine.bytes.data() + from;
    const char* b = oldLine.bytes.data() + from;
    if (!newLine.held) {
      if (!newLines_->ReadAt(newLine.offset + from, newPart.data(), n)) return false;
      a = newPart.data();
    }
    if (!oldLine.held) {
      if (!oldLines_->ReadAt(oldLine.offset + from, oldPart.data(), n)) return false;
      b = oldPart.data();
    }
    if (std::memcmp(a, b, n) != 0) return false;
    from += static_cast<std::int64_t>(n);
  }
  return true;
}

void UnifiedDiffWriter::AppendPatchLine(SpillText& text, char prefix, std::string_view bytes,
                                        bool held, std::int64_t offset, std::int64_t length,
                                        PatchLineReader& reader) {
  if (held) {
    // In pieces: a string of the whole line for each changed line cost more than its bytes.
    bool ok = text.Append(std::string_view(&prefix, 1)).ok() && text.Append(bytes).ok();
    if (ok && (bytes.empty() || bytes.back() != kLf))
      ok = text.Append("\n").ok() && text.Append(kNoNewline).ok();
    if (!ok) failed_ = true;
    return;
  }
  bool ok = text.Append(std::string_view(&prefix, 1)).ok();
  std::vector<char> part(kPatchReadSize);
  char last = 0;
  for (std::int64_t from = 0; ok && from < length;) {
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::int64_t>(length - from, static_cast<std::int64_t>(kPatchReadSize)));
    ok = reader.ReadAt(offset + from, part.data(), n) &&
         text.Append(std::string_view(part.data(), n)).ok();
    last = part[n - 1];
    from += static_cast<std::int64_t>(n);
  }
  if (ok && last != kLf) ok = text.Append(std::string("\n") + kNoNewline).ok();
  if (!ok) failed_ = true;
}

void UnifiedDiffWriter::AppendContextLine(SpillText& text, const ContextLine& line) {
  const std::string_view bytes = oldLines_->Buffered(line.offset, line.length);
  // Gone from the buffer: read again from the file, as a line too long to hold is.
  const bool held = !bytes.empty() || line.length == 0;
  AppendPatchLine(text, ' ', bytes, held, line.offset, line.length, *oldLines_);
}

void UnifiedDiffWriter::PushContext(std::int64_t offset, std::int64_t length) {
  ++oldDone_;
  ++newDone_;
  const std::size_t limit = static_cast<std::size_t>(context_);
  contextLines_.push_back({oldDone_, newDone_, offset, length});
  if (hunk_ != nullptr) {
    // More than twice the context after the last change: the next change starts a hunk of its
    // own.
    if (contextLines_.size() > 2 * limit) CloseHunk(limit);
  }
  if (hunk_ == nullptr)
    while (contextLines_.size() > limit) contextLines_.pop_front();
}

void UnifiedDiffWriter::EmitContext(const PatchLineReader::Line& oldLine) {
  FlushGroup();
  PushContext(oldLine.offset, oldLine.length);
}

bool UnifiedDiffWriter::TakeContextRun() {
  PatchLineReader& newLines = *newLines_;
  PatchLineReader& oldLines = *oldLines_;
  if (newLines.Peeked() || oldLines.Peeked() || newLines.TextEnded() || oldLines.TextEnded())
    return false;
  const std::int32_t newFirst = newLines.NextRead(), oldFirst = oldLines.NextRead();
  const std::string_view newAhead = newLines.BufferedAhead();
  const std::string_view oldAhead = oldLines.BufferedAhead();
  // Lines that end at a line feed are one patch line and one of the reader's lines each, so
  // the reader's numbering and the patch's go on in step through the stretch.
  const SideInfo::Entry* newKnown = newInfo_->At(newFirst);
  const SideInfo::Entry* oldKnown = oldInfo_->At(oldFirst);
  if (newKnown == nullptr || oldKnown == nullptr) return false;
  const std::int32_t known =
      std::min(newInfo_->Known() - newFirst, oldInfo_->Known() - oldFirst) + 1;
  std::int32_t count = 0;
  std::size_t newBytes = 0, oldBytes = 0;
  for (; count < known; ++count) {
    const SideInfo::Entry& n = newKnown[count];
    const SideInfo::Entry& o = oldKnown[count];
    if (n.partner != oldFirst + count) break;
    const auto newLength = static_cast<std::size_t>(n.length);
    const auto oldLength = static_cast<std::size_t>(o.length);
    if (newLength == 0 || oldLength == 0) break;
    if (!looseEqual_ && newLength != oldLength) break;
    if (newBytes + newLength > newAhead.size() || oldBytes + oldLength > oldAhead.size()) break;
    if (newAhead[newBytes + newLength - 1] != kLf || oldAhead[oldBytes + oldLength - 1] != kLf)
      break;
    newBytes += newLength;
    oldBytes += oldLength;
  }
  // Equal lines make equal stretches, so the bytes are compared in one go; only a stretch with
  // a difference in it is gone through line by line, up to the first pair that differs.
  if (!looseEqual_ && count > 0 && std::memcmp(newAhead.data(), oldAhead.data(), newBytes) != 0) {
    std::size_t same = 0;
    std::int32_t sameCount = 0;
    for (; sameCount < count; ++sameCount) {
      const auto length = static_cast<std::size_t>(newInfo_->At(newFirst + sameCount)->length);
      if (std::memcmp(newAhead.data() + same, oldAhead.data() + same, length) != 0) break;
      same += length;
    }
    count = sameCount;
    newBytes = oldBytes = same;
  }
  if (count == 0) return false;
  EmitContextRun(count, oldFirst, oldLines.NextOffset(), oldBytes);
  newInfo_->DropBefore(newFirst + count);
  oldInfo_->DropBefore(oldFirst + count);
  newLines.SkipLines(count, newBytes);
  oldLines.SkipLines(count, oldBytes);
  return true;
}

void UnifiedDiffWriter::EmitContextRun(std::int32_t count, std::int32_t oldFirst,
                                       std::int64_t offset, std::size_t bytes) {
  FlushGroup();
  const auto lengthOf = [this, oldFirst](std::int32_t k) -> std::int64_t {
    return oldInfo_->At(oldFirst + k)->length;
  };
  std::int32_t k = 0;
  for (std::int64_t at = offset; k < count && hunk_ != nullptr; ++k) {
    PushContext(at, lengthOf(k));
    at += lengthOf(k);
  }
  // With no hunk open, a context line only waits to lead the next one: of the rest, only the
  // last few can ever be written.
  const std::int32_t kept = std::min<std::int32_t>(count - k, context_);
  const std::int64_t passed = count - k - kept;
  oldDone_ += passed;
  newDone_ += passed;
  if (passed > 0) contextLines_.clear();
  std::int64_t at = offset + static_cast<std::int64_t>(bytes);
  for (k = count - kept; k < count; ++k) at -= lengthOf(k);
  for (k = count - kept; k < count; ++k) {
    PushContext(at, lengthOf(k));
    at += lengthOf(k);
  }
}

void UnifiedDiffWriter::EmitChange(bool added, const PatchLineReader::Line& line, bool ignorable) {
  if (removedCount_ + addedCount_ == 0) {
    groupOldStart_ = oldDone_ + 1;
    groupNewStart_ = newDone_ + 1;
  }
  ++(added ? newDone_ : oldDone_);
  ++(added ? addedCount_ : removedCount_);
  groupIgnorable_ = groupIgnorable_ && ignorable;
  AppendPatchLine(added ? addedText_ : removedText_, added ? '+' : '-', line.bytes, line.held,
                  line.offset, line.length, added ? *newLines_ : *oldLines_);
}

void UnifiedDiffWriter::FlushGroup() {
  if (removedCount_ + addedCount_ == 0) return;
  if (hunk_ == nullptr) {
    hunk_ = std::make_unique<Hunk>();
    hunk_->oldStart = contextLines_.empty() ? groupOldStart_ : contextLines_.front().oldNumber;
    hunk_->newStart = contextLines_.empty() ? groupNewStart_ : contextLines_.front().newNumber;
  }
  Hunk& hunk = *hunk_;
  for (const ContextLine& line : contextLines_) AppendContextLine(hunk.body, line);
  hunk.oldCount += static_cast<std::int64_t>(contextLines_.size()) + removedCount_;
  hunk.newCount += static_cast<std::int64_t>(contextLines_.size()) + addedCount_;
  contextLines_.clear();
  auto append = [&hunk](std::string_view text) { return hunk.body.Append(text).ok(); };
  if (!removedText_.DrainTo(append).ok() || !addedText_.DrainTo(append).ok()) failed_ = true;
  hunk.real = hunk.real || !groupIgnorable_;
  removedCount_ = addedCount_ = 0;
  groupIgnorable_ = true;
}

void UnifiedDiffWriter::CloseHunk(std::size_t trailing) {
  Hunk& hunk = *hunk_;
  const std::size_t take = std::min(trailing, contextLines_.size());
  for (std::size_t i = 0; i < take; ++i) {
    AppendContextLine(hunk.body, contextLines_[i]);
  }
  hunk.oldCount += static_cast<std::int64_t>(take);
  hunk.newCount += static_cast<std::int64_t>(take);
  if (hunk.real) {
    Write(header_);
    header_.clear();
    Write("@@ -" + RangeText(hunk.oldStart, hunk.oldCount) + " +" +
          RangeText(hunk.newStart, hunk.newCount) + " @@\n");
    const auto write = [this](std::string_view text) {
      Write(text);
      return true;
    };
    if (!hunk.body.DrainTo(write).ok()) failed_ = true;
    differences_ = true;
  }
  hunk_.reset();
}

void UnifiedDiffWriter::EndPair(bool finished) {
  if (finished) {
    Advance(true);
    FlushGroup();
    if (hunk_ != nullptr) CloseHunk(static_cast<std::size_t>(context_));
  } else {
    // A pair the run stopped in gets no patch: the rest of its lines was never matched.
    auto drop = [](std::string_view) { return true; };
    // Text thrown away: a read that fails on it loses nothing.
    removedText_.DrainTo(drop).IgnoreError();
    addedText_.DrainTo(drop).IgnoreError();
    removedCount_ = addedCount_ = 0;
    hunk_.reset();
  }
  contextLines_.clear();
  if (newLines_->ReadFailed() || oldLines_->ReadFailed()) failed_ = true;
  newLines_.reset();
  oldLines_.reset();
  newFile_.reset();
  oldFile_.reset();
  newInfo_.reset();
  oldInfo_.reset();
  active_ = false;
}

void UnifiedDiffWriter::WindowReported(const RunContext& ctx) {
  if (!active_ || pairIndex_ != ctx.PairIndex) {
    if (active_) EndPair(false);
    const std::string name = LowerName(ctx.inputs.OldPairName(ctx.PairIndex));
    WriteUnpairedBefore(ctx, &name);
    BeginPair(ctx);
  }
  TakeWindow(ctx);
  Advance(false);
}

void UnifiedDiffWriter::PairEnded(const RunContext& ctx) {
  const PairControl& pair = ctx.pair;
  if (active_ && pairIndex_ == ctx.PairIndex) {
    EndPair(pair.Finished != 0);
    return;
  }
  const std::string name = LowerName(ctx.inputs.OldPairName(ctx.PairIndex));
  WriteUnpairedBefore(ctx, &name);
  if (pair.Binary && pair.Finished && pair.Differs) {
    Write("Binary files " + DiffFileName(ctx.oldInput.FileName) + " and " +
          DiffFileName(ctx.newInput.FileName) + " differ\n");
    differences_ = true;
  }
}

void UnifiedDiffWriter::TakeWrittenPair(const RunContext& ctx,
                                        const std::vector<std::string>& lines, bool differences,
                                        bool failed) {
  if (active_) EndPair(false);
  const std::string name = LowerName(ctx.inputs.OldPairName(ctx.PairIndex));
  WriteUnpairedBefore(ctx, &name);
  for (const std::string& line : lines) out_.TakeLine(line);
  differences_ = differences_ || differences;
  failed_ = failed_ || failed;
}

void UnifiedDiffWriter::Finish(const RunContext& ctx) {
  if (active_) EndPair(false);
  WriteUnpairedBefore(ctx, nullptr);
  if (!partLine_.empty()) Write("\n");
}

}  // namespace trelmox
