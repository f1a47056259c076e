// The terminal colours of the listing and of the unified diff.
#include "report/ansi_writer.h"

#include <cstdlib>

namespace trelmox {
namespace {

// A change of a unified diff held for its marks is given up beyond these: its lines go on
// unmarked, so a hunk of any size costs bounded memory.
constexpr std::size_t kHeldChangeLines = 8000;
constexpr std::size_t kHeldChangeBytes = std::size_t{4} << 20;

// The viewers' full colours are the terminal's bright ones, their half colours (teal, maroon,
// green) its normal ones, so that the terminal's own palette keeps them readable.
const char* SgrOf(RowColour colour) {
  switch (colour) {
    case RowColour::kRed:
      return "91";
    case RowColour::kBlue:
      return "94";
    case RowColour::kGreen:
      return "32";
    case RowColour::kTeal:
      return "36";
    case RowColour::kMaroon:
      return "31";
    case RowColour::kBlack:
      break;
  }
  return nullptr;
}

void AppendSgrLine(std::string_view line, const char* sgr, const ColumnMarks& marks,
                   std::string* out) {
  if (sgr != nullptr) {
    out->append("\x1b[");
    out->append(sgr);
    out->push_back('m');
  }
  ForEachMarkedPiece(line, marks, [out](std::string_view piece, bool marked) {
    if (marked) out->append("\x1b[7m");
    out->append(piece);
    if (marked) out->append("\x1b[27m");
  });
  if (sgr != nullptr || !marks.empty()) out->append("\x1b[m");
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The count of "-START,COUNT" or "+START,COUNT" at text (1 when no count is given).
std::int64_t HunkCount(std::string_view text) {
  std::size_t at = 1;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  if (at >= text.size() || text[at] != ',') return 1;
  return std::strtoll(std::string(text.substr(at + 1, 20)).c_str(), nullptr, 10);
}

// A diff line's text without its prefix and a carriage return before its end.
std::string_view DiffText(std::string_view line) {
  line.remove_prefix(line.empty() ? 0 : 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

void AppendAnsiLine(std::string_view line, RowColour colour, const ColumnMarks& marks,
                    std::string* out) {
  AppendSgrLine(line, SgrOf(colour), marks, out);
}

AnsiListingWriter::AnsiListingWriter(bool sideBySide, bool chngRun, ReportLineSink& out,
                                     ReportLineSink* oldOut)
    : sideBySide_(sideBySide),
      chngRun_(chngRun),
      out_(out),
      oldOut_(oldOut),
      rows_(sideBySide, [this](bool oldSide, std::string_view line, const ColumnMarks& marks) {
        ReportLineSink* target = oldSide ? oldOut_ : &out_;
        if (target == nullptr) return;
        const ReportSide side = oldSide       ? ReportSide::kRight
                                : sideBySide_ ? ReportSide::kLeft
                                              : ReportSide::kSingle;
        coloured_.clear();
        AppendAnsiLine(line, LineColour(side, line, chngRun_ && side == ReportSide::kSingle), marks,
                       &coloured_);
        target->TakeLine(coloured_);
      }) {}

void AnsiListingWriter::Add(bool oldSide, std::string_view line) { rows_.Add(oldSide, line); }

void AnsiUnifiedDiff::Write(std::string_view line, const ColumnMarks& marks, const char* sgr) {
  coloured_.clear();
  AppendSgrLine(line, sgr, marks, &coloured_);
  out_.TakeLine(coloured_);
}

void AnsiUnifiedDiff::FlushChange() {
  std::deque<ColumnMarks> removedMarks(removed_.size()), addedMarks(added_.size());
  for (std::size_t k = 0; k < removed_.size() && k < added_.size(); ++k) {
    PairMarks marks = ChangedColumns(DiffText(added_[k]), DiffText(removed_[k]));
    ShiftMarks(1, &marks.newMarks);
    ShiftMarks(1, &marks.oldMarks);
    addedMarks[k] = std::move(marks.newMarks);
    removedMarks[k] = std::move(marks.oldMarks);
  }
  for (std::size_t k = 0; k < removed_.size(); ++k) Write(removed_[k], removedMarks[k], "31");
  for (std::size_t k = 0; k < added_.size(); ++k) Write(added_[k], addedMarks[k], "32");
  removed_.clear();
  added_.clear();
  heldBytes_ = 0;
  passThrough_ = false;
}

void AnsiUnifiedDiff::TakeLine(std::string_view line) {
  if (oldLeft_ > 0 || newLeft_ > 0) {
    const char kind = line.empty() ? ' ' : line.front();
    if (kind == '-' || kind == '+') {
      const bool added = kind == '+';
      if (!added && !added_.empty()) FlushChange();
      (added ? newLeft_ : oldLeft_) -= 1;
      if (passThrough_) {
        Write(line, {}, added ? "32" : "31");
      } else {
        (added ? added_ : removed_).emplace_back(line);
        heldBytes_ += line.size();
        if (removed_.size() + added_.size() > kHeldChangeLines || heldBytes_ > kHeldChangeBytes) {
          for (const std::string& held : removed_) Write(held, {}, "31");
          for (const std::string& held : added_) Write(held, {}, "32");
          removed_.clear();
          added_.clear();
          heldBytes_ = 0;
          passThrough_ = true;
        }
      }
    } else {
      FlushChange();
      // A context line counts on both sides; "\ No newline at end of file" on neither.
      if (kind != '\\') {
        --oldLeft_;
        --newLeft_;
      }
      Write(line, {}, nullptr);
    }
    if (oldLeft_ <= 0 && newLeft_ <= 0) FlushChange();
    return;
  }
  FlushChange();
  if (StartsWith(line, "@@ -")) {
    const std::size_t plus = line.find(" +", 3);
    oldLeft_ = HunkCount(line.substr(3));
    newLeft_ = plus == std::string_view::npos ? 0 : HunkCount(line.substr(plus + 1));
    Write(line, {}, "36");
  } else if (StartsWith(line, "diff ") || StartsWith(line, "--- ") || StartsWith(line, "+++ ")) {
    Write(line, {}, "1");
  } else {
    Write(line, {}, nullptr);
  }
}

}  // namespace trelmox
