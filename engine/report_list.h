// An ordered list of report lines (8-bit text, at most 132 characters each, no line ends) that
// grows while the run proceeds. The desktop program holds every line for its viewers, printing
// and saving; a front end that only writes the report out gives the list a sink instead, which
// takes each line the moment it is appended, so the report is never held whole.
#ifndef TRELMOX_ENGINE_REPORT_LIST_H_
#define TRELMOX_ENGINE_REPORT_LIST_H_

#include <bit>
#include <cstddef>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trelmox {

// Takes the lines of one report list in order, each once, as soon as it is final. A line is
// final when it is appended: no line of a list is changed afterwards, and side-by-side levelling
// only appends blank lines to the shorter list.
class ReportLineSink {
 public:
  virtual ~ReportLineSink() = default;
  virtual void TakeLine(std::string_view line) = 0;
  // A sink that writes as it goes may take the start of a line too long to hold in parts: each
  // part is written as it stands, and the next TakeLine ends the line.
  virtual bool TakesParts() const { return false; }
  virtual void TakeLinePart(std::string_view) {}
  // Several whole lines at once, each ended by a line feed (the feeds are not part of the
  // lines). A sink that writes bytes out takes them in one write.
  virtual void TakeLines(std::string_view lines) {
    for (std::size_t end; (end = lines.find('\n')) != std::string_view::npos;) {
      TakeLine(lines.substr(0, end));
      lines.remove_prefix(end + 1);
    }
  }
};

class ReportList {
 public:
  // Every line appended since the last Clear, whether held or handed to the sink.
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // REQUIRES: no sink (a list with a sink holds no lines). The view stays valid until Clear.
  std::string_view Line(std::size_t i) const {
    const ChunkPlace place = PlaceOf(i);
    const HeldLine& held = heldChunks_[place.chunk][place.offset];
    return {held.text, held.size};
  }
  // A copy of every held line.
  std::vector<std::string> Lines() const;

  // Appends one line; false (and nothing stored) when the list is at its capacity.
  bool Add(std::string_view line);
  void Clear();

  // From now on lines go to sink instead of being held; null holds them again. The sink must
  // outlive its use here. REQUIRES: the list is empty.
  void SetSink(ReportLineSink* sink) { sink_ = sink; }

  // The container's own limit; tests lower it to reach the refusal path.
  void SetCapacity(std::size_t capacity) { capacity_ = capacity; }
  std::size_t Capacity() const { return capacity_; }

 private:
  // A report of millions of lines is held as its bytes, packed into large blocks, and one
  // pointer and length per line: a string per line would cost an allocation each, and about
  // half again the memory.
  static constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
  // The blocks grow from this size to kBlockBytes, doubling: a small report takes what it needs
  // instead of four megabytes at its first line.
  static constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
  using Block = std::unique_ptr<char[]>;
  struct HeldLine {
    const char* text;
    std::size_t size;
  };
  // The line index grows in chunks that stay where they are, each twice the one before: a
  // vector of millions of lines would copy itself at every doubling and touch twice its memory
  // fresh, and a small report still takes a small first chunk.
  static constexpr int kFirstChunkBits = 10;
  using HeldChunk = std::unique_ptr<HeldLine[]>;
  struct ChunkPlace {
    std::size_t chunk, offset;
  };
  static ChunkPlace PlaceOf(std::size_t line) {
    const std::size_t biased = line + (std::size_t{1} << kFirstChunkBits);
    const auto chunk = static_cast<std::size_t>(std::bit_width(biased)) - 1 - kFirstChunkBits;
    return {chunk, biased - (std::size_t{1} << (chunk + kFirstChunkBits))};
  }
  // Gives a block whose pages the system has already mapped.
  static Block MappedBlock();
  std::vector<HeldChunk> heldChunks_;
  std::vector<Block> blocks_;
  // Once a list has outgrown its first blocks, the next one is made ready on another thread:
  // first touching fresh memory costs the system about as much as the run's own work on it.
  std::future<Block> nextBlock_;
  char* blockFree_ = nullptr;
  std::size_t blockLeft_ = 0;
  std::size_t nextBlockBytes_ = kFirstBlockBytes;
  std::size_t count_ = 0;
  ReportLineSink* sink_ = nullptr;
  std::size_t capacity_ = std::numeric_limits<int>::max();
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_REPORT_LIST_H_
