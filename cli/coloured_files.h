// The coloured report files of trelmox-cli (--rtf, --html), written from the report lines as
// they become final, so the report is never held whole: the RTF as the desktop viewer saves it
// (with Sbsl the left list, then the right), the HTML page with two columns under Sbsl. Each
// file takes its target's place only when the run has finished, as the report file does.
#ifndef TRELMOX_CLI_COLOURED_FILES_H_
#define TRELMOX_CLI_COLOURED_FILES_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/report_file.h"
#include "engine/report_list.h"
#include "engine/run_context.h"
#include "platform/output_file.h"
#include "report/html_writer.h"
#include "report/paired_rows.h"
#include "report/rtf_writer.h"

namespace trelmox {

class ColouredFiles {
 public:
  // rtfPath, htmlPath: the files asked for, empty when not. stamp: the list headers' moment.
  // The run's Sbsl and listing type are read from ctx when the first line comes.
  ColouredFiles(const RunContext& ctx, std::string rtfPath, std::string htmlPath,
                std::string stamp);
  ~ColouredFiles();

  // Opens what was asked for; false, with error set, when a file cannot be written there.
  bool Open(std::string* error);
  // Take the lines of the main list and of the old side.
  ReportLineSink& MainLines() { return mainLines_; }
  ReportLineSink& OldSideLines() { return oldSideLines_; }
  // Finishes the documents and puts them in place; false, with error set, when writing failed.
  bool Commit(std::string* error);
  // Leaves the targets as they were.
  void Discard();

 private:
  class Lines final : public ReportLineSink {
   public:
    Lines(ColouredFiles& files, bool oldSide) : files_(files), oldSide_(oldSide) {}
    void TakeLine(std::string_view line) override { files_.Take(line, oldSide_); }

   private:
    ColouredFiles& files_;
    bool oldSide_;
  };

  // Lines gathered on the run's thread for the writers' thread.
  struct Batch {
    std::string bytes;
    std::vector<std::pair<std::uint32_t, bool>> lines;  // each line's end in bytes, its side
  };

  void Take(std::string_view line, bool oldSide);
  // What a line does to the documents, on the writers' thread where there is one.
  void Write(std::string_view line, bool oldSide);
  // Hands the batch being filled to the writers' thread, waiting while it is far behind.
  // Rethrows a fault of that thread.
  void Hand();
  void WriteBatches();
  // Hands the last batch over and waits until the writers' thread has written all.
  void StopWriting();
  RowColour ColourOf(std::string_view line, bool oldSide) const;
  // A line of the RTF with its marks, once the line it pairs with has come.
  void TakeRtfLine(bool oldSide, std::string_view line, const ColumnMarks& marks);
  // The first line fixes the run's form: one list or two.
  void Start();
  // A piece of the HTML page's rows: held, or in the scratch file while the contents that stand
  // in front of them are not known, else straight into the page.
  bool TakeHtmlBody(std::string_view piece);

  const RunContext& ctx_;
  std::string rtfPath_, htmlPath_, stamp_;
  bool started_ = false;
  bool sideBySide_ = false;
  bool chngRun_ = false;
  std::size_t mainRows_ = 0, oldSideRows_ = 0;
  std::string numbered_;

  ReportFile rtfFile_, htmlFile_;
  // The report files take whole lines; the documents' pieces end anywhere.
  std::string rtfCarry_, htmlCarry_;
  std::unique_ptr<RtfWriter> rtf_;
  std::unique_ptr<RtfWriter> oldSideRtf_;  // the right list's part, kept until the end
  std::unique_ptr<MarkedRows> rtfRows_;
  ScratchFile oldSideRtfText_;
  std::unique_ptr<HtmlPageWriter> html_;
  ScratchFile htmlBody_;
  DocumentSink htmlPage_;  // the page's file
  std::string htmlHeld_;   // the rows so far of a page that may go straight into its file
  bool htmlMayStream_ = false;
  bool htmlStreaming_ = false;  // the head is written and the rows follow it
  Lines mainLines_{*this, false}, oldSideLines_{*this, true};

  // With more than one job, the marks and the documents are made on a thread of their own, so
  // that the run's thread only copies the lines.
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable handed_, taken_;
  std::deque<Batch> batches_;
  Batch filling_;
  bool closing_ = false;
  std::exception_ptr fault_;  // of the writers' thread
};

}  // namespace trelmox

#endif  // TRELMOX_CLI_COLOURED_FILES_H_
