// The road of a document written from the report (RTF, HTML) to its file: the writers build it
// in a buffer and hand it on in large pieces, so a report of any size costs one buffer.
#ifndef TRELMOX_REPORT_DOCUMENT_SINK_H_
#define TRELMOX_REPORT_DOCUMENT_SINK_H_

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace trelmox {

// Takes the next piece of the document; false when it could not be kept (a failed write),
// which stops the writer.
using DocumentSink = std::function<bool(std::string_view)>;

class DocumentBuffer {
 public:
  explicit DocumentBuffer(DocumentSink sink) : sink_(std::move(sink)) { text_.reserve(kPiece); }

  // The text to append to; Spill hands it on once it is large.
  std::string& Text() { return text_; }
  void Spill() {
    if (text_.size() >= kPiece) Flush();
  }
  // Hands on what is held; false once any piece failed.
  bool Flush() {
    if (ok_ && !text_.empty()) ok_ = sink_(text_);
    text_.clear();
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  // Large enough that the sink's own cost vanishes, small against any report.
  static constexpr std::size_t kPiece = 1 << 16;
  DocumentSink sink_;
  std::string text_;
  bool ok_ = true;
};

}  // namespace trelmox

#endif  // TRELMOX_REPORT_DOCUMENT_SINK_H_
