// Colour in the terminal for trelmox-cli (--color): when it is wanted, and the listing's lines
// coloured as they come, with the run's form (one list or two) read at the first line.
#ifndef TRELMOX_CLI_TERMINAL_COLOUR_H_
#define TRELMOX_CLI_TERMINAL_COLOUR_H_

#include <memory>
#include <string_view>

#include "engine/report_list.h"
#include "engine/run_context.h"
#include "report/ansi_writer.h"

namespace trelmox {

enum class ColourWhen { kAuto, kAlways, kNever };

// Whether the report gets colour: always with kAlways; with kAuto only on standard output that
// is a terminal, with NO_COLOR unset or empty and TERM set and not "dumb", as diff and git
// decide.
bool ColourWanted(ColourWhen when, bool toStandardOutput);

class TerminalListing {
 public:
  // out takes the coloured main list; oldOut the coloured old side, or null.
  TerminalListing(const RunContext& ctx, ReportLineSink& out, ReportLineSink* oldOut)
      : ctx_(ctx), out_(out), oldOut_(oldOut) {}
  ReportLineSink& MainLines() { return mainLines_; }
  ReportLineSink& OldSideLines() { return oldSideLines_; }
  // Hands on the lines still waiting for the lines they pair with.
  void Finish() {
    if (writer_ != nullptr) writer_->Finish();
  }

 private:
  class Lines final : public ReportLineSink {
   public:
    Lines(TerminalListing& listing, bool oldSide) : listing_(listing), oldSide_(oldSide) {}
    void TakeLine(std::string_view line) override { listing_.Take(oldSide_, line); }

   private:
    TerminalListing& listing_;
    bool oldSide_;
  };
  void Take(bool oldSide, std::string_view line);

  const RunContext& ctx_;
  ReportLineSink& out_;
  ReportLineSink* oldOut_;
  std::unique_ptr<AnsiListingWriter> writer_;
  Lines mainLines_{*this, false}, oldSideLines_{*this, true};
};

}  // namespace trelmox

#endif  // TRELMOX_CLI_TERMINAL_COLOUR_H_
