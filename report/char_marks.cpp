// The changed characters of a pair of lines: words and punctuation matched by their longest
// common sequence, then the characters inside each changed stretch.
#include "report/char_marks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "report/text_columns.h"

namespace trelmox {
namespace {

// Bounds each table of the longest common sequence (one 16-bit cell per pair of items): a
// listing line has at most 128 characters, far below it; longer texts that differ over more
// than this get no marks rather than a table of megabytes.
constexpr std::size_t kMaxCells = std::size_t{1} << 20;
// The listing pads its text field to this many columns before the reference columns.
constexpr int kTextField = 80;
constexpr std::size_t kFlagColumns = 4;

struct Char {
  std::size_t at, bytes;
  int column, columns;
  bool blank;
};
// Characters first .. end - 1 of a side.
struct Token {
  std::size_t first, end;
};

enum class Kind { kWord, kBlank, kOther };

struct Side {
  std::string_view text;
  std::vector<Char> chars;
  std::vector<Token> tokens;
  // One per token, of its bytes: the alignment compares every token with every other, and most
  // pairs differ in their hashes.
  std::vector<std::uint32_t> tokenHashes;
  std::vector<char> marked;  // one per character

  std::string_view Bytes(std::size_t firstChar, std::size_t endChar) const {
    if (firstChar == endChar) return {};
    const std::size_t from = chars[firstChar].at;
    const Char& last = chars[endChar - 1];
    return text.substr(from, last.at + last.bytes - from);
  }
  std::string_view TokenBytes(std::size_t token) const {
    return Bytes(tokens[token].first, tokens[token].end);
  }
  bool TokensEqual(std::size_t i, const Side& other, std::size_t j) const {
    if (tokenHashes[i] != other.tokenHashes[j]) return false;
    const std::string_view mine = TokenBytes(i), theirs = other.TokenBytes(j);
    if (mine.size() != theirs.size()) return false;
    // Most tokens are a few bytes: a loop costs less than a call of memcmp.
    for (std::size_t k = 0; k < mine.size(); ++k)
      if (mine[k] != theirs[k]) return false;
    return true;
  }
  // Empties the side for another text, keeping its room.
  void Clear() {
    chars.clear();
    tokens.clear();
    tokenHashes.clear();
    marked.clear();
  }
  bool CharBytesEqual(std::size_t i, const Side& other, std::size_t j) const {
    const Char& mine = chars[i];
    const Char& theirs = other.chars[j];
    if (mine.bytes != theirs.bytes) return false;
    if (mine.bytes == 1) return text[mine.at] == other.text[theirs.at];
    return text.substr(mine.at, mine.bytes) == other.text.substr(theirs.at, theirs.bytes);
  }
  int NonBlank(std::size_t firstChar, std::size_t endChar) const {
    int count = 0;
    for (std::size_t c = firstChar; c < endChar; ++c) count += chars[c].blank ? 0 : 1;
    return count;
  }
};

Kind KindOf(unsigned char byte) {
  if (byte == ' ') return Kind::kBlank;
  // Letters of other scripts are word characters: a word is never cut inside a character.
  if (byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
      (byte >= 'a' && byte <= 'z') || byte == '_')
    return Kind::kWord;
  return Kind::kOther;
}

// Words (letters, digits, "_") and runs of blanks are one token each; every other character is
// a token of its own.
void Split(std::string_view text, Side* side) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  side->text = text;
  side->chars.reserve(text.size());
  int column = 0;
  for (std::size_t at = 0; at < text.size();) {
    int columns = 1;
    // ASCII, the most of every listing, is one column a byte.
    const std::size_t bytes =
        static_cast<unsigned char>(text[at]) < 0x80 ? 1 : CharAt(text, at, &columns);
    side->chars.push_back({at, bytes, column, columns, text[at] == ' '});
    at += bytes;
    column += columns;
  }
  side->marked.assign(side->chars.size(), 0);
  auto kindAt = [side](std::size_t c) {
    return KindOf(static_cast<unsigned char>(side->text[side->chars[c].at]));
  };
  for (std::size_t c = 0; c < side->chars.size();) {
    const Kind kind = kindAt(c);
    std::size_t end = c + 1;
    if (kind != Kind::kOther)
      while (end < side->chars.size() && kindAt(end) == kind) ++end;
    side->tokens.push_back({c, end});
    // FNV-1a.
    std::uint32_t hash = 2166136261u;
    for (const char byte : side->TokenBytes(side->tokens.size() - 1))
      hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    side->tokenHashes.push_back(hash);
    c = end;
  }
}

// The pairs (i, j) of the longest common sequence of items 0 .. n - 1 and 0 .. m - 1, in order.
// False when the table would be larger than kMaxCells.
template <typename Equal>
bool Align(std::size_t n, std::size_t m, Equal equal,
           std::vector<std::pair<std::size_t, std::size_t>>* matches) {
  matches->clear();
  // A common start and end are matched at once: most changed lines keep both.
  std::size_t head = 0;
  while (head < n && head < m && equal(head, head)) ++head;
  std::size_t tail = 0;
  while (tail < n - head && tail < m - head && equal(n - 1 - tail, m - 1 - tail)) ++tail;
  for (std::size_t k = 0; k < head; ++k) matches->emplace_back(k, k);
  const std::size_t rows = n - head - tail, cols = m - head - tail;
  if (rows > 0 && cols > 0) {
    if ((rows + 1) * (cols + 1) > kMaxCells) return false;
    // length[i][j]: the longest common sequence of the middles' items from i and from j on.
    // The table's room is kept from call to call: the writers ask for the marks of every
    // paired row.
    thread_local std::vector<std::uint16_t> length;
    length.assign((rows + 1) * (cols + 1), 0);
    auto at = [cols](std::size_t i, std::size_t j) { return i * (cols + 1) + j; };
    for (std::size_t i = rows; i-- > 0;)
      for (std::size_t j = cols; j-- > 0;)
        length[at(i, j)] = equal(head + i, head + j)
                               ? static_cast<std::uint16_t>(length[at(i + 1, j + 1)] + 1)
                               : std::max(length[at(i + 1, j)], length[at(i, j + 1)]);
    for (std::size_t i = 0, j = 0; i < rows && j < cols;) {
      if (equal(head + i, head + j) && length[at(i, j)] == length[at(i + 1, j + 1)] + 1) {
        matches->emplace_back(head + i, head + j);
        ++i;
        ++j;
      } else if (length[at(i + 1, j)] >= length[at(i, j + 1)]) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  for (std::size_t k = tail; k > 0; --k) matches->emplace_back(n - k, m - k);
  return true;
}

void MarkAll(Side* side, std::size_t firstChar, std::size_t endChar) {
  for (std::size_t c = firstChar; c < endChar; ++c) side->marked[c] = 1;
}

// A stretch of changed tokens on both sides: its characters are matched again when they have
// at least half of the longer stretch in common (a word changed by a letter or two), else the
// stretches are marked whole: letters common by chance would scatter the marks. Gives the non-blank
// characters found common.
int RefineStretch(Side* a, std::size_t aFirst, std::size_t aEnd, Side* b, std::size_t bFirst,
                  std::size_t bEnd) {
  if (aFirst == aEnd || bFirst == bEnd) {
    MarkAll(a, aFirst, aEnd);
    MarkAll(b, bFirst, bEnd);
    return 0;
  }
  thread_local std::vector<std::pair<std::size_t, std::size_t>> matches;
  const std::size_t n = aEnd - aFirst, m = bEnd - bFirst;
  const bool aligned = Align(
      n, m,
      [&](std::size_t i, std::size_t j) { return a->CharBytesEqual(aFirst + i, *b, bFirst + j); },
      &matches);
  if (!aligned || 2 * matches.size() < std::max(n, m)) {
    MarkAll(a, aFirst, aEnd);
    MarkAll(b, bFirst, bEnd);
    return 0;
  }
  MarkAll(a, aFirst, aEnd);
  MarkAll(b, bFirst, bEnd);
  int common = 0;
  for (auto [i, j] : matches) {
    a->marked[aFirst + i] = 0;
    b->marked[bFirst + j] = 0;
    common += a->chars[aFirst + i].blank ? 0 : 1;
  }
  return common;
}

// Blanks between two marked stretches are marked too: a change of several words reads as one.
void BridgeBlanks(Side* side) {
  const std::size_t count = side->chars.size();
  for (std::size_t c = 1; c < count; ++c) {
    if (side->marked[c] || !side->chars[c].blank || !side->marked[c - 1]) continue;
    std::size_t end = c;
    while (end < count && !side->marked[end] && side->chars[end].blank) ++end;
    if (end < count && side->marked[end])
      for (std::size_t b = c; b < end; ++b) side->marked[b] = 1;
    c = end;
  }
}

ColumnMarks RangesOf(const Side& side) {
  ColumnMarks marks;
  for (std::size_t c = 0; c < side.chars.size(); ++c) {
    if (!side.marked[c]) continue;
    const Char& ch = side.chars[c];
    if (!marks.empty() && marks.back().end == ch.column) {
      marks.back().end = ch.column + ch.columns;
    } else {
      marks.push_back({ch.column, ch.column + ch.columns});
    }
  }
  // A combining mark alone takes no column; it is shown with its base character.
  std::erase_if(marks, [](const MarkedColumns& m) { return m.first == m.end; });
  return marks;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The reference columns of the listing after a padded text field: " %.5d" and a change word or
// the old line number, or the blanks and "DELETED" of a deleted line.
bool IsReferenceColumns(std::string_view rest) {
  if (StartsWith(rest, "       DELETED")) return true;
  if (rest.size() < 7 || rest[0] != ' ') return false;
  std::size_t digits = 1;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits < 6 || digits >= rest.size() || rest[digits] != ' ') return false;
  const std::string_view word = rest.substr(digits + 1);
  const std::size_t blanks = word.find_first_not_of(' ');
  if (blanks == 13) return word[blanks] >= '0' && word[blanks] <= '9';  // a matched line
  return StartsWith(word, "INSERT") || StartsWith(word, "MOVE(") || StartsWith(word, "REFORM") ||
         StartsWith(word, "DPLINE");
}

bool Moved(std::string_view line) { return StartsWith(line, "IM-") || StartsWith(line, "DM-"); }

}  // namespace

PairMarks ChangedColumns(std::string_view newText, std::string_view oldText) {
  // The sides' room is kept from call to call, as the table's is.
  thread_local Side a, b;
  a.Clear();
  b.Clear();
  Split(newText, &a);
  Split(oldText, &b);
  thread_local std::vector<std::pair<std::size_t, std::size_t>> matches;
  const bool aligned = Align(
      a.tokens.size(), b.tokens.size(),
      [&](std::size_t i, std::size_t j) { return a.TokensEqual(i, b, j); }, &matches);
  if (!aligned) return {};
  int common = 0;
  std::size_t aNext = 0, bNext = 0;
  matches.emplace_back(a.tokens.size(), b.tokens.size());
  for (auto [i, j] : matches) {
    const std::size_t aFirst = aNext < a.tokens.size() ? a.tokens[aNext].first : a.chars.size();
    const std::size_t aEnd = i < a.tokens.size() ? a.tokens[i].first : a.chars.size();
    const std::size_t bFirst = bNext < b.tokens.size() ? b.tokens[bNext].first : b.chars.size();
    const std::size_t bEnd = j < b.tokens.size() ? b.tokens[j].first : b.chars.size();
    common += RefineStretch(&a, aFirst, aEnd, &b, bFirst, bEnd);
    if (i < a.tokens.size()) common += a.NonBlank(a.tokens[i].first, a.tokens[i].end);
    aNext = i + 1;
    bNext = j + 1;
  }
  const int total = a.NonBlank(0, a.chars.size()) + b.NonBlank(0, b.chars.size());
  // Shared when the common characters, counted on both sides, are at least half of all.
  if (total == 0 || 4 * common < total) return {};
  BridgeBlanks(&a);
  BridgeBlanks(&b);
  return {RangesOf(a), RangesOf(b)};
}

std::string_view ListingReference(std::string_view line) {
  if (line.size() <= kFlagColumns) return {};
  const std::string_view text = line.substr(kFlagColumns);
  const std::size_t field = FitColumns(text, kTextField);
  if (field < text.size() && IsReferenceColumns(text.substr(field))) return text.substr(field);
  return {};
}

std::string_view ListingText(std::string_view line) {
  if (line.size() <= kFlagColumns) return {};
  std::string_view text = line.substr(kFlagColumns);
  // Without reference columns (Fscl) the whole rest is text.
  text.remove_suffix(ListingReference(line).size());
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

PairMarks ListingLineMarks(std::string_view newLine, std::string_view oldLine) {
  if (Moved(newLine) || Moved(oldLine)) return {};
  PairMarks marks = ChangedColumns(ListingText(newLine), ListingText(oldLine));
  ShiftMarks(static_cast<int>(kFlagColumns), &marks.newMarks);
  ShiftMarks(static_cast<int>(kFlagColumns), &marks.oldMarks);
  return marks;
}

void ShiftMarks(int columns, ColumnMarks* marks) {
  for (MarkedColumns& mark : *marks) {
    mark.first += columns;
    mark.end += columns;
  }
}

void ForEachMarkedPiece(std::string_view text, const ColumnMarks& marks,
                        const std::function<void(std::string_view piece, bool marked)>& take) {
  if (marks.empty()) {
    take(text, false);
    return;
  }
  std::size_t at = 0, pieceStart = 0;
  int column = 0;
  bool marked = false;
  auto markedAt = [&marks](int col, std::size_t* next) {
    while (*next < marks.size() && marks[*next].end <= col) ++*next;
    return *next < marks.size() && marks[*next].first <= col;
  };
  std::size_t next = 0;
  while (at < text.size()) {
    int columns = 1;
    const std::size_t bytes =
        static_cast<unsigned char>(text[at]) < 0x80 ? 1 : CharAt(text, at, &columns);
    // A character that takes no column goes with the one before it.
    const bool here = columns == 0 ? marked : markedAt(column, &next);
    if (here != marked && at > pieceStart) {
      take(text.substr(pieceStart, at - pieceStart), marked);
      pieceStart = at;
    }
    marked = here;
    at += bytes;
    column += columns;
  }
  if (at > pieceStart) take(text.substr(pieceStart, at - pieceStart), marked);
}

}  // namespace trelmox
