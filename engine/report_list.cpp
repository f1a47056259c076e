// The report list container.
#include "engine/report_list.h"

#include <algorithm>

namespace trelmox {

// Appends report lines to a sink or packs their bytes into blocks found again through a chunked
// index, until the capacity is reached. Held bytes never move, so views stay usable until Clear
// frees the blocks. Lines copies the held text and gives nothing while a sink is set.
bool ReportList::Add(std::string_view line) {
  if (count_ >= capacity_) return false;
  if (sink_ != nullptr) {
    sink_->TakeLine(line);
  } else {
    if (line.size() > blockLeft_) {
      const std::size_t bytes = std::max(nextBlockBytes_, line.size());
      // A longer line gets a block of its own size and leaves the prepared one waiting; get()
      // empties the future, so another can start below.
      if (nextBlock_.valid() && bytes == kBlockBytes)
        blocks_.push_back(nextBlock_.get());
      else
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
      blockFree_ = blocks_.back().get();
      blockLeft_ = bytes;
      nextBlockBytes_ = std::min(kBlockBytes, 2 * nextBlockBytes_);
      if (nextBlockBytes_ == kBlockBytes && blocks_.size() >= 2 && !nextBlock_.valid())
        nextBlock_ = std::async(std::launch::async, &ReportList::MappedBlock);
    }
    std::copy(line.begin(), line.end(), blockFree_);
    const ChunkPlace place = PlaceOf(count_);
    if (place.offset == 0)
      heldChunks_.push_back(std::make_unique_for_overwrite<HeldLine[]>(
          std::size_t{1} << (place.chunk + kFirstChunkBits)));
    heldChunks_.back()[place.offset] = {blockFree_, line.size()};
    blockFree_ += line.size();
    blockLeft_ -= line.size();
  }
  ++count_;
  return true;
}

std::vector<std::string> ReportList::Lines() const {
  std::vector<std::string> lines;
  if (sink_ != nullptr) return lines;
  lines.reserve(count_);
  for (std::size_t i = 0; i < count_; ++i) lines.emplace_back(Line(i));
  return lines;
}

ReportList::Block ReportList::MappedBlock() {
  // One write per page of 4 KiB, the smallest page the system maps.
  constexpr std::size_t kPageBytes = 4096;
  Block block = std::make_unique_for_overwrite<char[]>(kBlockBytes);
  for (std::size_t at = 0; at < kBlockBytes; at += kPageBytes) block[at] = 0;
  return block;
}

void ReportList::Clear() {
  // Waits for the block still being made and discards it; sink and capacity stay set.
  if (nextBlock_.valid()) nextBlock_.get();
  heldChunks_.clear();
  blocks_.clear();
  blockFree_ = nullptr;
  blockLeft_ = 0;
  nextBlockBytes_ = kFirstBlockBytes;
  count_ = 0;
}

}  // namespace trelmox
