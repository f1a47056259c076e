// The report list container.
#include "engine/report_list.h"

namespace trelmox {

bool ReportList::Add(std::string_view line) {
  if (count_ >= capacity_) return false;
  if (sink_ != nullptr) {
    sink_->TakeLine(line);
  } else {
    lines_.emplace_back(line);
  }
  ++count_;
  return true;
}

}  // namespace trelmox
