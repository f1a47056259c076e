// The report list container.
#include "engine/report_list.h"

namespace trelmox {

bool ReportList::Add(std::string_view line) {
  if (lines_.size() >= capacity_) return false;
  lines_.emplace_back(line);
  return true;
}

}  // namespace trelmox
