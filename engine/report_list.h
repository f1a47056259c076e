// An ordered list of report lines (8-bit text, at most 132 characters each, no line ends) that
// grows while the run proceeds. The desktop program holds every line for its viewers, printing
// and saving; a front end that only writes the report out gives the list a sink instead, which
// takes each line the moment it is appended, so the report is never held whole.
#ifndef TRELMOX_ENGINE_REPORT_LIST_H_
#define TRELMOX_ENGINE_REPORT_LIST_H_

#include <cstddef>
#include <limits>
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
};

class ReportList {
 public:
  // Every line appended since the last Clear, whether held or handed to the sink.
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // REQUIRES: no sink (a list with a sink holds no lines).
  std::string_view Line(std::size_t i) const { return lines_[i]; }
  const std::vector<std::string>& Lines() const { return lines_; }

  // Appends one line; false (and nothing stored) when the list is at its capacity.
  bool Add(std::string_view line);
  void Clear() {
    lines_.clear();
    count_ = 0;
  }

  // From now on lines go to sink instead of being held; null holds them again. The sink must
  // outlive its use here. REQUIRES: the list is empty.
  void SetSink(ReportLineSink* sink) { sink_ = sink; }

  // The container's own limit; tests lower it to reach the refusal path.
  void SetCapacity(std::size_t capacity) { capacity_ = capacity; }
  std::size_t Capacity() const { return capacity_; }

 private:
  std::vector<std::string> lines_;
  std::size_t count_ = 0;
  ReportLineSink* sink_ = nullptr;
  std::size_t capacity_ = std::numeric_limits<int>::max();
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_REPORT_LIST_H_
