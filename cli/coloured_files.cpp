// The coloured report files of trelmox-cli.
#include "cli/coloured_files.h"

#include <utility>

#include "report/row_colour.h"

namespace trelmox {
namespace {

// A sink onto a report file, which writes whole lines: the pieces are cut after their last line
// feed and the rest is carried to the next piece. Every document ends with a line feed.
DocumentSink LinesOnto(ReportFile& file, std::string& carry) {
  return [&file, &carry](std::string_view piece) {
    carry.append(piece);
    std::size_t end = carry.rfind('\n');
    if (end == std::string::npos) return true;
    file.TakeLine(std::string_view(carry).substr(0, end));
    carry.erase(0, end + 1);
    return true;
  };
}

// A batch of lines is handed over at this size, and the run's thread waits while this many are
// waiting: the writers stay close behind and the lines held stay few.
constexpr std::size_t kBatchBytes = 1 << 16;
constexpr std::size_t kBatchesAhead = 16;

constexpr const char* kHtmlTitle = "Trelmox Line Compare";
// Rows beyond this size come from a pair that has lines.
constexpr std::size_t kHtmlStreamAfter = 1 << 20;

}  // namespace

ColouredFiles::ColouredFiles(const RunContext& ctx, std::string rtfPath, std::string htmlPath,
                             std::string stamp)
    : ctx_(ctx),
      rtfPath_(std::move(rtfPath)),
      htmlPath_(std::move(htmlPath)),
      stamp_(std::move(stamp)) {}

ColouredFiles::~ColouredFiles() { StopWriting(); }

bool ColouredFiles::Open(std::string* error) {
  if (!rtfPath_.empty() && !rtfFile_.Open(rtfPath_, "--rtf", error)) return false;
  if (!htmlPath_.empty() && !htmlFile_.Open(htmlPath_, "--html", error)) return false;
  return true;
}

void ColouredFiles::Start() {
  started_ = true;
  sideBySide_ = ctx_.config->Sbsl == 1;
  chngRun_ = ctx_.config->ListChng == 1;
  if (!rtfPath_.empty()) {
    rtf_ = std::make_unique<RtfWriter>(LinesOnto(rtfFile_, rtfCarry_));
    rtfRows_ = std::make_unique<MarkedRows>(
        sideBySide_, [this](bool oldSide, std::string_view line, const ColumnMarks& marks) {
          TakeRtfLine(oldSide, line, marks);
        });
    rtf_->AddLine(ListHeaderText(sideBySide_ ? ReportSide::kLeft : ReportSide::kSingle, stamp_),
                  RowColour::kRed);
    if (sideBySide_) {
      oldSideRtf_ = std::make_unique<RtfWriter>(
          [this](std::string_view piece) { return oldSideRtfText_.Write(piece); }, RtfPart::kBody);
      oldSideRtf_->AddLine(ListHeaderText(ReportSide::kRight, stamp_), RowColour::kRed);
    }
  }
  if (!htmlPath_.empty()) {
    htmlPage_ = LinesOnto(htmlFile_, htmlCarry_);
    // With one pair and no like-named directory run, the grouped summary (and with it the
    // contents) comes only after a run that compared no line and no byte, whose rows are few.
    htmlMayStream_ = ctx_.PairCount == 1 && !ctx_.inputs.AllLikeNamedRun;
    html_ = std::make_unique<HtmlPageWriter>(
        sideBySide_, [this](std::string_view piece) { return TakeHtmlBody(piece); });
  }
  if (ctx_.jobs > 1 && (rtf_ != nullptr || html_ != nullptr))
    writer_ = std::thread([this] { WriteBatches(); });
}

bool ColouredFiles::TakeHtmlBody(std::string_view piece) {
  if (htmlStreaming_) return htmlPage_(piece);
  if (!htmlMayStream_) return htmlBody_.Write(piece);
  htmlHeld_.append(piece);
  if (htmlHeld_.size() < kHtmlStreamAfter) return true;
  htmlMayStream_ = false;
  bool ok;
  if (html_->ContentsShown()) {
    ok = htmlBody_.Write(htmlHeld_);
  } else {
    // A page of many rows and no contents: its rows need not wait in the scratch file.
    htmlStreaming_ = true;
    ok = html_->WritePageStart(kHtmlTitle, htmlPage_) && htmlPage_(htmlHeld_);
  }
  std::string().swap(htmlHeld_);
  return ok;
}

void ColouredFiles::Take(std::string_view line, bool oldSide) {
  if (!started_) Start();
  if (!writer_.joinable()) return Write(line, oldSide);
  filling_.bytes.append(line);
  filling_.lines.emplace_back(static_cast<std::uint32_t>(filling_.bytes.size()), oldSide);
  if (filling_.bytes.size() >= kBatchBytes) Hand();
}

void ColouredFiles::Hand() {
  std::unique_lock<std::mutex> lock(mutex_);
  taken_.wait(lock, [this] { return batches_.size() < kBatchesAhead || fault_ != nullptr; });
  if (fault_ != nullptr) std::rethrow_exception(fault_);
  batches_.push_back(std::move(filling_));
  filling_ = Batch{};
  filling_.bytes.reserve(kBatchBytes + kBatchBytes / 4);
  handed_.notify_one();
}

void ColouredFiles::WriteBatches() {
  for (;;) {
    Batch batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      handed_.wait(lock, [this] { return !batches_.empty() || closing_; });
      if (batches_.empty()) return;
      batch = std::move(batches_.front());
      batches_.pop_front();
      taken_.notify_one();
    }
    try {
      std::uint32_t from = 0;
      for (auto [end, oldSide] : batch.lines) {
        Write(std::string_view(batch.bytes).substr(from, end - from), oldSide);
        from = end;
      }
    } catch (...) {
      // No memory: the run's thread meets it at its next batch, or Commit does.
      std::lock_guard<std::mutex> lock(mutex_);
      fault_ = std::current_exception();
      batches_.clear();
      taken_.notify_one();
      return;
    }
  }
}

void ColouredFiles::StopWriting() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!filling_.lines.empty() && fault_ == nullptr) batches_.push_back(std::move(filling_));
    filling_ = Batch{};
    closing_ = true;
  }
  handed_.notify_one();
  writer_.join();
}

void ColouredFiles::Write(std::string_view line, bool oldSide) {
  if (rtf_ != nullptr) rtfRows_->Add(oldSide, line);
  if (html_ != nullptr) {
    if (oldSide) {
      html_->AddRight(line, ColourOf(line, true));
    } else {
      html_->AddLeft(line, ColourOf(line, false));
    }
  }
}

RowColour ColouredFiles::ColourOf(std::string_view line, bool oldSide) const {
  ReportSide side = oldSide       ? ReportSide::kRight
                    : sideBySide_ ? ReportSide::kLeft
                                  : ReportSide::kSingle;
  return LineColour(side, line, chngRun_ && side == ReportSide::kSingle);
}

void ColouredFiles::TakeRtfLine(bool oldSide, std::string_view line, const ColumnMarks& marks) {
  std::size_t& row = oldSide ? oldSideRows_ : mainRows_;
  numbered_.clear();
  AppendRowNumber(row, &numbered_);
  ColumnMarks shifted = marks;
  ShiftMarks(static_cast<int>(numbered_.size()), &shifted);
  numbered_.append(line);
  RtfWriter* writer = oldSide ? oldSideRtf_.get() : rtf_.get();
  if (writer != nullptr) writer->AddLine(numbered_, ColourOf(line, oldSide), shifted);
  ++row;
}

bool ColouredFiles::Commit(std::string* error) {
  if (!started_) Start();
  StopWriting();
  if (fault_ != nullptr) {
    Discard();
    try {
      std::rethrow_exception(fault_);
    } catch (const std::exception& e) {
      *error = CannotWrite(!htmlPath_.empty() ? "--html" : "--rtf",
                           !htmlPath_.empty() ? htmlPath_ : rtfPath_, e.what());
    }
    return false;
  }
  bool written = true;
  if (rtf_ != nullptr) {
    rtfRows_->Finish();
    if (oldSideRtf_ != nullptr) {
      written = oldSideRtf_->Finish() && oldSideRtfText_.ReadBack([this](std::string_view piece) {
        rtf_->AppendBody(piece);
        return true;
      });
    }
    written = rtf_->Finish() && written;
    if (!written) {
      rtfFile_.Discard();
      *error = CannotWrite("--rtf", rtfPath_, oldSideRtfText_.Error());
      return false;
    }
    if (!rtfFile_.Commit(error)) return false;
  }
  if (html_ != nullptr) {
    written = html_->FinishBody();
    if (htmlStreaming_) {
      written = written && html_->WritePageEnd(htmlPage_);
    } else {
      written =
          written && html_->WritePage(kHtmlTitle, htmlPage_, [this](const DocumentSink& page) {
            return (htmlHeld_.empty() || page(htmlHeld_)) && htmlBody_.ReadBack(page);
          });
    }
    if (!written) {
      htmlFile_.Discard();
      *error = CannotWrite("--html", htmlPath_, htmlBody_.Error());
      return false;
    }
    if (!htmlFile_.Commit(error)) return false;
  }
  return true;
}

void ColouredFiles::Discard() {
  StopWriting();
  rtfFile_.Discard();
  htmlFile_.Discard();
}

}  // namespace trelmox
