// The unified diff of a run: a patch that GNU patch and git apply take, built from the run's
// own matching window by window while the run goes, beside the report lists.
#ifndef TRELMOX_REPORT_UNIFIED_DIFF_H_
#define TRELMOX_REPORT_UNIFIED_DIFF_H_

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pair_observer.h"
#include "engine/report_list.h"
#include "platform/file.h"
#include "platform/status.h"

namespace trelmox {

// "2026-03-04 05:06:07.000000000 +0000": a last-write time as GNU diff writes it in its file
// headers, in local time.
std::string DiffStamp(std::int64_t seconds, std::int32_t nanoseconds);

// A file name in double quotes, each double quote, backslash, control character and byte above
// 127 written as a C escape ("\n", "\t", "\"", "\\", "\303"): the form GNU diff gives a name
// that is not safe to write as it stands, which GNU patch and git apply read back.
std::string QuotedFileName(std::string_view name);
// The name as GNU diff writes it in its "diff", "---" and "+++" lines: as it stands, or quoted
// as above when it holds a blank or anything QuotedFileName escapes.
std::string DiffFileName(std::string_view name);

// The bytes of a file cut into lines as patch sees them (each ending at a line feed, the last
// one possibly without), with the reader's own lines counted inside each: those end at CR, LF
// or CR LF, after 2048 bytes, and at a character 26 unless it is taken as text.
class PatchLineReader {
 public:
  // A line longer than this is not held: its bytes stay in the file, and ReadAt gives them.
  static constexpr std::int64_t kHeldLineLimit = 1 << 20;
  struct Line {
    // With its line feed, when it has one; valid until the next Peek after a Take. Empty for a
    // line that is not held.
    std::string_view bytes;
    bool held = true;
    std::int64_t offset = 0;     // where it starts in the file
    std::int64_t length = 0;     // its bytes, with the line feed
    std::int64_t number = 0;     // 1-based, as patch counts
    std::int32_t firstRead = 0;  // the first of the reader's lines in it (1-based)
    std::int32_t readCount = 0;  // how many of the reader's lines begin in it
  };
  // REQUIRES: file outlives the reader; null gives no lines.
  PatchLineReader(File* file, bool eofCharIsText);
  // The next line, without taking it; null at the end.
  const Line* Peek();
  void Take() { havePeeked_ = false; }
  // n bytes of the file from offset into out, the reading of lines going on where it was; false
  // (and ReadFailed) when they cannot be read.
  bool ReadAt(std::int64_t offset, char* out, std::size_t n);
  // The n bytes from offset on where they still lie in the read buffer, else an empty view.
  std::string_view Buffered(std::int64_t offset, std::int64_t n) const;
  bool ReadFailed() const { return failed_; }

  // Between lines (nothing peeked): where the next line starts in the file, the first of the
  // reader's lines in it, and the bytes from there to the end of what the buffer holds.
  bool Peeked() const { return havePeeked_; }
  bool TextEnded() const { return textEnded_; }
  std::int64_t NextOffset() const { return bufferOffset_ + static_cast<std::int64_t>(pos_); }
  std::int32_t NextRead() const { return nextRead_; }
  std::string_view BufferedAhead() const {
    return std::string_view(buffer_.data() + pos_, count_ - pos_);
  }
  // Passes over the next count lines, bytes in all. REQUIRES: each is one of the reader's lines
  // ending at a line feed, and all of them lie in BufferedAhead.
  void SkipLines(std::int32_t count, std::size_t bytes) {
    pos_ += bytes;
    nextNumber_ += count;
    nextRead_ += count;
  }

 private:
  // Where the reader's rules stand within a patch line given in pieces.
  struct Count {
    std::int32_t lines = 0;
    int inLine = 0;  // bytes of the reader's line in hand
    bool open = false, afterCr = false;
  };
  void CountPiece(std::string_view piece, Count* count);
  bool Fill();
  File* file_;
  bool eofCharIsText_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, count_ = 0;
  std::int64_t bufferOffset_ = 0;  // where buffer_ starts in the file
  bool atEnd_ = false, failed_ = false;
  bool textEnded_ = false;  // a character 26 ended the reader's text: no more of its lines
  std::int32_t nextRead_ = 1;
  std::int64_t nextNumber_ = 1;
  std::string joined_;  // a line that runs over the end of the buffer, put together
  Line line_;
  bool havePeeked_ = false;
};

// Text that stays in memory up to a limit and goes on in a temporary file beyond it, so that a
// hunk of any length costs bounded memory.
class SpillText {
 public:
  SpillText() = default;
  SpillText(const SpillText&) = delete;
  SpillText& operator=(const SpillText&) = delete;
  ~SpillText();
  // A failure when the temporary file cannot be made or written.
  Status Append(std::string_view text);
  // Hands everything to sink in order and empties the text; a failure when a read failed, or
  // ECANCELED when sink refused a piece.
  Status DrainTo(const std::function<bool(std::string_view)>& sink);
  bool empty() const { return memory_.empty() && spilled_ == 0; }

 private:
  std::string memory_;
  std::FILE* file_ = nullptr;
  std::int64_t spilled_ = 0;
};

// Writes the unified diff of every pair the run reports: "--- OLD<TAB>stamp" and
// "+++ NEW<TAB>stamp" headers, hunks with `context` lines of context around the changes, and
// for directory runs a "diff -u" line before each changed pair, "Binary files A and B differ"
// for binary pairs and "Only in DIR: NAME" for the files of a type 2 run without a partner.
// Matched lines are context when their bytes are equal, or when Icas, a Dp filter or Ccol made
// them equal; reformatted, moved, inserted and deleted lines are removals and additions. A hunk
// made only of lines a Dp filter left out is not written. Memory stays bounded: only up to
// twice the context lines are held, and a long hunk goes to a temporary file.
class UnifiedDiffWriter : public PairObserver {
 public:
  // Hands the patch to out line by line (each line without its line feed; a line may hold
  // CR bytes). REQUIRES: env and out outlive the writer; context >= 0.
  UnifiedDiffWriter(Env& env, ReportLineSink& out, int context);
  ~UnifiedDiffWriter() override;

  void WindowReported(const RunContext& ctx) override;
  void PairEnded(const RunContext& ctx) override;
  // Takes in the pair ctx.PairIndex as another writer wrote it (a shard of the run), in its
  // turn: the unpaired names before it, then its lines.
  void TakeWrittenPair(const RunContext& ctx, const std::vector<std::string>& lines,
                       bool differences, bool failed);
  // Writes what is left after the last pair (the remaining unpaired names). Call once, after
  // the run.
  void Finish(const RunContext& ctx);

  // Something was written: a hunk, a binary line or an unpaired name.
  bool FoundDifferences() const { return differences_; }
  // A temporary file could not be used, or an input could not be opened or read again.
  bool Failed() const { return failed_; }

 private:
  struct SideInfo;
  struct Hunk;
  // A context line is named by where it lies in the old file: few of them ever reach a hunk,
  // and those mostly still lie in the read buffer.
  struct ContextLine {
    std::int64_t oldNumber, newNumber;
    std::int64_t offset = 0, length = 0;
  };

  void BeginPair(const RunContext& ctx);
  void TakeWindow(const RunContext& ctx);
  // Turns every line both sides know enough of into context, removals and additions.
  void Advance(bool pairEnded);
  void EmitContext(const PatchLineReader::Line& oldLine);
  // Takes the stretch of paired context lines that starts at both readers' next lines, as far
  // as the compare's own line starts and both read buffers reach; false when it is empty.
  bool TakeContextRun();
  // count context lines from old reader line oldFirst on, bytes of the old file from offset,
  // as count calls of EmitContext would leave the hunks, with only the lines that can still be
  // written kept.
  void EmitContextRun(std::int32_t count, std::int32_t oldFirst, std::int64_t offset,
                      std::size_t bytes);
  void PushContext(std::int64_t offset, std::int64_t length);
  // A removed (old) or added (new) line of the change group being gathered.
  void EmitChange(bool added, const PatchLineReader::Line& line, bool ignorable);
  // The line with its prefix, as the patch has it, onto text; a line that is not held is read
  // again from its file in pieces.
  void AppendPatchLine(SpillText& text, char prefix, std::string_view bytes, bool held,
                       std::int64_t offset, std::int64_t length, PatchLineReader& reader);
  void AppendContextLine(SpillText& text, const ContextLine& line);
  // The two lines' bytes are the same.
  bool SameLine(const PatchLineReader::Line& newLine, const PatchLineReader::Line& oldLine);
  void FlushGroup();
  void CloseHunk(std::size_t trailing);
  // Writes the rest of a finished pair's patch, or drops what an unfinished one left.
  void EndPair(bool finished);
  void WriteUnpairedBefore(const RunContext& ctx, const std::string* name);
  void Write(std::string_view text);

  Env& env_;
  ReportLineSink& out_;
  std::string partLine_;  // written text after its last line feed
  int context_;
  bool differences_ = false;
  bool failed_ = false;

  // The pair in hand.
  bool active_ = false;
  std::int32_t pairIndex_ = -1;
  bool directoryRun_ = false;
  bool looseEqual_ = false;  // Icas, a Dp filter or Ccol make matched lines equal
  bool dpActive_ = false;
  std::string header_;  // written before the pair's first hunk
  std::unique_ptr<File> newFile_, oldFile_;
  std::unique_ptr<PatchLineReader> newLines_, oldLines_;
  std::unique_ptr<SideInfo> newInfo_, oldInfo_;
  std::int64_t oldDone_ = 0, newDone_ = 0;  // patch lines emitted on each side

  // The change group being gathered and the hunk it joins.
  SpillText removedText_, addedText_;  // the group's lines, prefixed, as they go out
  std::int64_t removedCount_ = 0, addedCount_ = 0;
  std::int64_t groupOldStart_ = 0, groupNewStart_ = 0;
  bool groupIgnorable_ = true;
  std::unique_ptr<Hunk> hunk_;
  std::deque<ContextLine> contextLines_;  // before a hunk: leading; in one: trailing

  // Unpaired names of a type 2 run, in sorted order, and how many are written.
  bool unpairedReady_ = false;
  std::vector<std::pair<std::string, bool>> unpaired_;  // name, on the new side
  std::size_t unpairedDone_ = 0;
};

}  // namespace trelmox

#endif  // TRELMOX_REPORT_UNIFIED_DIFF_H_
