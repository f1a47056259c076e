// Colour in the terminal for trelmox-cli.
#include "cli/terminal_colour.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace trelmox {

bool ColourWanted(ColourWhen when, bool toStandardOutput) {
  if (when != ColourWhen::kAuto) return when == ColourWhen::kAlways;
  if (!toStandardOutput || ::isatty(STDOUT_FILENO) != 1) return false;
  // An empty NO_COLOR asks for nothing, as no-color.org has it.
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") != 0;
}

void TerminalListing::Take(bool oldSide, std::string_view line) {
  if (writer_ == nullptr)
    writer_ = std::make_unique<AnsiListingWriter>(ctx_.config->Sbsl == 1,
                                                  ctx_.config->ListChng == 1, out_, oldOut_);
  writer_->Add(oldSide, line);
}

}  // namespace trelmox
