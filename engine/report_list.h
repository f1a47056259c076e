// An ordered list of report lines (8-bit text, at most 132 characters each, no line ends) that
// grows while the run proceeds and that the viewers, printing and saving read afterwards.
#ifndef TRELMOX_ENGINE_REPORT_LIST_H_
#define TRELMOX_ENGINE_REPORT_LIST_H_

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace trelmox {

class ReportList {
 public:
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  std::string_view Line(std::size_t i) const { return lines_[i]; }
  const std::vector<std::string>& Lines() const { return lines_; }

  // Appends one line; false (and nothing stored) when the list is at its capacity.
  bool Add(std::string_view line);
  // The one in-place edit a report makes: text added to the end of an existing line.
  void AppendTo(std::size_t i, std::string_view text) { lines_[i].append(text); }
  void Clear() { lines_.clear(); }

  // The container's own limit; tests lower it to reach the refusal path.
  void SetCapacity(std::size_t capacity) { capacity_ = capacity; }
  std::size_t Capacity() const { return capacity_; }

 private:
  std::vector<std::string> lines_;
  std::size_t capacity_ = std::numeric_limits<int>::max();
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_REPORT_LIST_H_
