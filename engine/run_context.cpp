// Construction and resets of the run records.
#include "engine/run_context.h"

#include <algorithm>

#include "run/host.h"

namespace trelmox {

void InputFile::Reset(bool keepColumns) {
  std::int32_t start1 = ColStart1, stop1 = ColStop1, start2 = ColStart2, stop2 = ColStop2;
  Switch range2 = Range2Valid;
  *this = InputFile();
  if (keepColumns) {
    ColStart1 = start1;
    ColStop1 = stop1;
    ColStart2 = start2;
    ColStop2 = stop2;
    Range2Valid = range2;
  }
}

LineTable::LineTable() : entries_(kLineTableSlots) {}

void LineTable::Clear() {
  std::fill(entries_.begin(), entries_.begin() + std::min<std::size_t>(dirtyEnd_, entries_.size()),
            LineEntry{});
  dirtyEnd_ = 0;
  arena_.Reset();
}

RunContext::RunContext(Host& h) : host(h) {
  BlankLine.fill(' ');
  options.preferences = DefaultPreferenceBoxes();
}

void RunContext::ToggleBusy() {
  busyFirstVisible = !busyFirstVisible;
  busySecondVisible = !busySecondVisible;
  host.SetBusyPictures(busyFirstVisible, busySecondVisible);
}

void RunContext::ShowFirstBusy() {
  busyFirstVisible = true;
  busySecondVisible = false;
  host.SetBusyPictures(true, false);
}

void RunContext::HideBusy() {
  busyFirstVisible = false;
  busySecondVisible = false;
  host.SetBusyPictures(false, false);
}

}  // namespace trelmox
