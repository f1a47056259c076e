// Don't-process filters, shared by the compare pass and the listing pass.
#include "engine/dp_filter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/host.h"

namespace trelmox {
namespace {

// The slots a record needs: lines 1..8001 and the state after line 8001.
constexpr int kRecordSlots = kLineTableSlots + 1;

// A length of 0 counts as blank without reading the text, so a null text is allowed there. Only
// the space character is blank; a tab makes the line non-blank.
bool AllBlank(const char* text, int len) {
  for (int i = 0; i < len; ++i)
    if (text[i] != ' ') return false;
  return true;
}

DpSideRecord& Sized(DpSideRecord& side) {
  if (side.lineStart.size() != kRecordSlots) {
    side.lineStart.assign(kRecordSlots, DpCarry{});
    side.recordedIn.assign(kRecordSlots, 0);
  }
  return side;
}

// Forgets every record of the side at once.
void Forget(DpSideRecord& side) {
  // When the counter wraps round to 0, stamps from long ago could equal a new generation, so they
  // are all cleared and counting restarts at 1.
  if (++side.generation != 0) return;
  std::fill(side.recordedIn.begin(), side.recordedIn.end(), 0);
  side.generation = 1;
}

bool Recorded(std::int32_t pairIndex, const InputFile& input, const DpSideRecord& side, int k) {
  return k >= 1 && k < kRecordSlots && side.recordedIn[k] == side.generation &&
         side.pairIndex == pairIndex && side.winStart == input.WinStart;
}

// Where blanking a comment keeps a copy to give the text back: the listing pass with Xdpl off.
struct BlankMode {
  bool restore = false;
  char* save = nullptr;  // kLineLimit bytes
};

void BlankToEndAs(const BlankMode& mode, LineEntry& entry, char* text, int s, int len);
void BlankRangeAs(const BlankMode& mode, LineEntry& entry, char* text, int s, int len, int e);

// One line under one rule: the text T of length L as the rules of the Dp codes see it, carrying
// the comment state in carry. host is needed by Dudc only.
class LineScan {
 public:
  LineScan(const BlankMode& mode, Host* host, DpCarry& carry, LineEntry& entry, char* text, int len)
      : mode_(mode), host_(host), carry_(carry), entry_(entry), t_(text), len_(len) {}

  void Ddlc();
  void Ddl2();
  void Dcpp();
  void Dvbc();
  void Dhtm();
  void Dudc();
  void DsemOrDrem(bool semicolon);

 private:
  // The character after index i; a blank past the end of the text.
  char Next(int i) const { return i + 1 < len_ ? t_[i + 1] : ' '; }
  void ToEnd(int s) { BlankToEndAs(mode_, entry_, t_, s, len_); }
  void Range(int s, int e) { BlankRangeAs(mode_, entry_, t_, s, len_, e); }

  const BlankMode& mode_;
  Host* host_;
  DpCarry& carry_;
  LineEntry& entry_;
  char* t_;
  int len_;
};

enum class Open { kNone, kParenStar, kBrace };

void LineScan::Ddlc() {
  Open open = Open::kNone;
  int start = 0;
  if (carry_.ParenStarOpen) {
    carry_.ParenStarOpen = 0;
    open = Open::kParenStar;
  } else if (carry_.BraceOpen) {
    carry_.BraceOpen = 0;
    open = Open::kBrace;
  }
  for (int i = 0; i < len_; ++i) {
    char c = t_[i], n = Next(i);
    if (open == Open::kNone) {
      if (c == '(' && n == '*') {
        open = Open::kParenStar;
        start = i++;
      } else if (c == '{' && n != '$') {
        open = Open::kBrace;
        start = i;
      }
    } else if (open == Open::kParenStar) {
      if (c == '*' && n == ')') {
        Range(start, i + 2);
        ++i;
        open = Open::kNone;
      }
    } else if (c == '}') {
      Range(start, i + 1);
      open = Open::kNone;
    }
  }
  if (open == Open::kNone) return;
  (open == Open::kParenStar ? carry_.ParenStarOpen : carry_.BraceOpen) = 1;
  ToEnd(start);
}

void LineScan::Ddl2() {
  Open open = Open::kNone;
  int start = 0;
  bool inString = false;
  if (carry_.ParenStarOpen) {
    carry_.ParenStarOpen = 0;
    open = Open::kParenStar;
  } else if (carry_.BraceOpen) {
    carry_.BraceOpen = 0;
    open = Open::kBrace;
  }
  for (int i = 0; i < len_; ++i) {
    char c = t_[i], n = Next(i);
    if (c == '\'') {
      if (n == '\'')
        ++i;
      else
        inString = !inString;
    } else if ((c == '{' || c == '/' || c == '(') && open == Open::kNone) {
      if (c == '/' && n == '/') {
        ToEnd(i);
        return;
      }
      if (c == '{' && n != '$') {
        open = Open::kBrace;
        start = i;
      } else if (n == '*') {
        open = Open::kParenStar;
        start = i++;
      }
    }
    if ((c == '*' && n == ')') || c == '}') {
      if ((c == '}' && open == Open::kBrace) || (c == '*' && open == Open::kParenStar)) {
        Range(start, c == '}' ? i + 1 : i + 2);
        if (c == '*') ++i;
        open = Open::kNone;
      } else if (n == '\'') {
        ++i;
      }
    }
  }
  if (inString || open == Open::kNone) return;
  ToEnd(start);
  (open == Open::kParenStar ? carry_.ParenStarOpen : carry_.BraceOpen) = 1;
}

void LineScan::Dcpp() {
  // Most lines of a program hold neither a slash nor a quote: with no comment or string carried
  // in, such a line is left as it is, found with two fast searches instead of the scan.
  if (!carry_.QuoteOpen && !carry_.CBlockOpen &&
      std::memchr(t_, '/', static_cast<std::size_t>(len_)) == nullptr &&
      std::memchr(t_, '"', static_cast<std::size_t>(len_)) == nullptr)
    return;
  bool inString = false, block = false;
  int start = 0;
  if (carry_.QuoteOpen) {
    carry_.QuoteOpen = 0;
    inString = true;
  } else if (carry_.CBlockOpen) {
    carry_.CBlockOpen = 0;
    block = true;
  }
  for (int i = 0; i < len_; ++i) {
    char c = t_[i], n = Next(i);
    if (c == '/') {
      if (inString) continue;
      if (n == '/') {
        ToEnd(i);
        return;
      }
      if (n == '*') {
        block = true;
        start = i++;
      }
    } else if (c == '*' && n == '/' && block && !inString) {
      Range(start, i + 2);
      ++i;
      block = false;
      carry_.CBlockOpen = 0;
    } else if (c == '\\' || (c == '"' && n == '\'')) {
      ++i;
    } else if (c == '"') {
      inString = !inString;
    }
  }
  if (block) {
    ToEnd(start);
    carry_.CBlockOpen = 1;
  } else if (inString) {
    carry_.QuoteOpen = 1;
  }
}

void LineScan::Dvbc() {
  bool inString = false;
  for (int i = 0; i < len_; ++i) {
    char c = t_[i];
    if (c == '"') {
      inString = !inString;
    } else if ((c == '\\' && !inString) || c == '\'') {
      ToEnd(i);
      return;
    }
  }
}

void LineScan::Dhtm() {
  bool open = false;
  int start = 0;
  if (carry_.HtmlOpen) {
    carry_.HtmlOpen = 0;
    open = true;
  }
  for (int i = 0; i < len_ - 1; ++i) {
    if (open) {
      if (i + 3 <= len_ && std::memcmp(t_ + i, "-->", 3) == 0) {
        i += 2;
        Range(start, i + 1);
        open = false;
      }
    } else if (i + 4 <= len_ && std::memcmp(t_ + i, "<!--", 4) == 0) {
      open = true;
      start = i;
      i += 3;
    }
  }
  // A comment still open stays open for the next line, whichever line opened it.
  carry_.HtmlOpen = open ? 1 : 0;
  if (open) ToEnd(start);
}

void LineScan::Dudc() {
  // Read at every line: the user may change the Dp Options page while the run goes.
  std::string tag = host_->UdcTag();
  std::string embedded = host_->UdcEmbedded();
  if (tag.empty()) return;
  const char* found = static_cast<const char*>(std::memchr(t_, tag[0], len_));
  if (found == nullptr) return;
  ToEnd(static_cast<int>(found - t_));
  if (entry_.PartDp && embedded == "No") entry_.PartDp = 0;
}

void LineScan::DsemOrDrem(bool semicolon) {
  int q = 0;
  while (q < len_ && t_[q] == ' ') ++q;
  if (q == len_) return;
  int p = q + 1;  // 1-based position of the first non-blank character
  if (semicolon) {
    // A semicolon in the first column gives q = 0 and p = 1. The semicolon itself is not blanked,
    // so the line is never all blank; BlankToEnd's test for s == 1 is what makes it Dp.
    if (t_[q] == ';') ToEnd(p);
  } else if (len_ >= p + 3 && std::memcmp(t_ + p, "rem", 3) == 0) {
    ToEnd(p);
  }
}

// The rule of the run's Dp code on the entry's text; listingPass examines the whole line even
// under Ccol.
void RunRuleOn(const RunConfig& run, bool listingPass, const BlankMode& mode, Host* host,
               DpCarry& carry, LineEntry& entry) {
  int len = entry.Text == nullptr ? 0 : entry.Len;
  // The compare columns stand at the front of the text in the compare pass; the rest of the
  // text is not part of the compare.
  if (run.Ccol && !listingPass) len = std::min<int>(len, entry.ColLen);
  len = std::clamp(len, 0, kLineLimit);
  if (AllBlank(entry.Text, len)) {
    entry.DpLine = 1;
    return;
  }
  if (run.Dblk) return;
  LineScan scan(mode, host, carry, entry, entry.Text, len);
  if (run.Dvbc) {
    scan.Dvbc();
  } else if (run.Ddlc) {
    scan.Ddlc();
  } else if (run.Ddl2) {
    scan.Ddl2();
  } else if (run.Dcpp) {
    scan.Dcpp();
  } else if (run.Dhtm) {
    scan.Dhtm();
  } else if (run.Dudc) {
    scan.Dudc();
  } else if (run.Dcob) {
    return;
  } else if (run.Dsem || run.Drem) {
    scan.DsemOrDrem(run.Dsem);
  }
}

BlankMode ModeOf(const RunConfig& config, const DpPass& pass) {
  return {!config.Xdpl && pass.listingPass, pass.saveLine};
}

void RunRule(const RunConfig& config, const DpPass& pass, InputFile& input, LineEntry& entry) {
  RunRuleOn(config, pass.listingPass, ModeOf(config, pass), pass.host, input.carry, entry);
}

void BlankToEndAs(const BlankMode& mode, LineEntry& entry, char* text, int s, int len) {
  len = std::clamp(len, 0, kLineLimit);
  s = std::clamp(s, 0, len);
  // A matched part-Dp line keeps its comment to the end of the line blanked, so that the
  // listing's equality test of the pair sees the texts without it, as the matcher did.
  bool restore = mode.restore && !(entry.PartDp && entry.Matched);
  if (restore) std::memcpy(mode.save, text, len);
  std::memset(text + s, ' ', len - s);
  if (s == 1 || AllBlank(text, len)) {
    entry.DpLine = 1;
    entry.PartDp = 0;
  } else {
    entry.PartDp = 1;
    entry.DpLine = 0;
  }
  if (restore) std::memcpy(text, mode.save, len);
}

void BlankRangeAs(const BlankMode& mode, LineEntry& entry, char* text, int s, int len, int e) {
  len = std::clamp(len, 0, kLineLimit);
  e = std::clamp(e, 0, len);
  s = std::clamp(s, 0, e);
  if (mode.restore) std::memcpy(mode.save, text, e);
  std::memset(text + s, ' ', e - s);
  if (s == 1 || AllBlank(text, len))
    entry.DpLine = 1;
  else
    entry.PartDp = 1;
  if (mode.restore) std::memcpy(text, mode.save, e);
}

}  // namespace

void BlankToEnd(const RunConfig& config, const DpPass& pass, LineEntry& entry, char* text, int s,
                int len) {
  BlankToEndAs(ModeOf(config, pass), entry, text, s, len);
}

void BlankRange(const RunConfig& config, const DpPass& pass, LineEntry& entry, char* text, int s,
                int len, int e) {
  BlankRangeAs(ModeOf(config, pass), entry, text, s, len, e);
}

bool DpRuleRunsAhead(const RunConfig& config) { return !config.Dudc; }

void DpFilterAhead(const RunConfig& config, DpCarry& carry, LineEntry& entry) {
  RunRuleOn(config, false, BlankMode{}, nullptr, carry, entry);
}

void DpRecordLine(std::int32_t pairIndex, InputFile& input, DpSideRecord& record, int k,
                  const DpCarry& before, const DpCarry& after) {
  DpSideRecord& side = Sized(record);
  if (k >= 1 && k + 1 < kRecordSlots) {
    if (k == 1 || side.pairIndex != pairIndex || side.winStart != input.WinStart) Forget(side);
    side.pairIndex = pairIndex;
    side.winStart = input.WinStart;
    side.lineStart[k] = before;
    side.recordedIn[k] = side.generation;
    side.lineStart[k + 1] = after;
    side.recordedIn[k + 1] = side.generation;
  }
  input.carry = after;
}

void DpFilterLine(const RunConfig& config, const DpPass& pass, InputFile& input,
                  DpSideRecord& record, LineEntry& entry, int k) {
  DpSideRecord& side = Sized(record);
  bool recordable = k >= 1 && k + 1 < kRecordSlots;
  if (!pass.listingPass) {
    if (recordable) {
      if (k == 1 || side.pairIndex != pass.pairIndex || side.winStart != input.WinStart)
        Forget(side);
      side.pairIndex = pass.pairIndex;
      side.winStart = input.WinStart;
      side.lineStart[k] = input.carry;
      side.recordedIn[k] = side.generation;
    }
    RunRule(config, pass, input, entry);
    if (recordable) {
      side.lineStart[k + 1] = input.carry;
      side.recordedIn[k + 1] = side.generation;
    }
    return;
  }
  if (!Recorded(pass.pairIndex, input, side, k)) {
    RunRule(config, pass, input, entry);
    return;
  }
  // The compare pass decided how the line counts; here only its text is blanked or given back.
  Switch dpLine = entry.DpLine, partDp = entry.PartDp;
  input.carry = side.lineStart[k];
  RunRule(config, pass, input, entry);
  entry.DpLine = dpLine;
  entry.PartDp = partDp;
}

void DpRestoreCarry(std::int32_t pairIndex, InputFile& input, DpSideRecord& record, int k) {
  DpSideRecord& side = Sized(record);
  if (Recorded(pairIndex, input, side, k)) input.carry = side.lineStart[k];
  Forget(side);
}

}  // namespace trelmox
