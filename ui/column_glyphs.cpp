// Fixed-pitch columns for report text.
#include "ui/column_glyphs.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "report/text_columns.h"

namespace trelmox {
namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
// Hebrew starts the right-to-left scripts; a line without a character from there on is drawn
// in the order it is read.
constexpr char16_t kFirstRightToLeft = 0x0590;

// The character at text[*at]; a surrogate pair moves *at on to its second half.
char32_t CodeAt(QStringView text, qsizetype* at) {
  const char16_t c = text[*at].unicode();
  if (QChar::isHighSurrogate(c) && *at + 1 < text.size() && text[*at + 1].isLowSurrogate())
    return QChar::surrogateToUcs4(c, text[++*at].unicode());
  return c;
}

bool RightToLeft(char32_t code) {
  const QChar::Direction direction = QChar::direction(code);
  return direction == QChar::DirR || direction == QChar::DirAL;
}

// The glyphs the text engine gives the text's last character (its font fallback and shaping),
// on a line of its own; *start receives where the character starts, after a first one that is
// there for it alone when afterFirst.
QList<QGlyphRun> LaidOut(const QString& text, const QFont& font, bool afterFirst, qreal* start,
                         qreal* ascent) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  // A character alone starts at 0: cursorToX(0) gives the right end of a right-to-left one.
  *start = afterFirst ? line.cursorToX(1) : 0;
  *ascent = line.ascent();
  const int from = afterFirst ? 1 : 0;
  return layout.glyphRuns(from, static_cast<int>(text.size()) - from);
}

}  // namespace

ColumnGlyphs::ColumnGlyphs(const QFont& font, const QPaintDevice& device)
    : font_(font), dpi_(device.logicalDpiY()), deviceFont_(font, &device) {
  advance_ = QFontMetricsF(deviceFont_).horizontalAdvance(QLatin1Char('X'));
  qreal start, ascent;
  QList<QGlyphRun> runs = LaidOut(QStringLiteral("X"), deviceFont_, false, &start, &ascent);
  fonts_.push_back(runs.isEmpty() ? QRawFont::fromFont(deviceFont_) : runs.front().rawFont());
  glyphs_.resize(1);
  positions_.resize(1);
  QString ascii(128, QLatin1Char(' '));
  for (int c = 0; c < 128; ++c) ascii[c] = QLatin1Char(static_cast<char>(c));
  QList<quint32> indexes = fonts_[0].glyphIndexesForString(ascii);
  if (indexes.size() == 128) std::copy(indexes.begin(), indexes.end(), ascii_.begin());
}

bool ColumnGlyphs::Draws(const QFont& font, const QPaintDevice& device) const {
  return dpi_ == device.logicalDpiY() && font_ == font;
}

int ColumnGlyphs::FontSlot(const QRawFont& font) {
  for (std::size_t slot = 0; slot < fonts_.size(); ++slot)
    if (fonts_[slot] == font) return static_cast<int>(slot);
  fonts_.push_back(font);
  glyphs_.emplace_back();
  positions_.emplace_back();
  return static_cast<int>(fonts_.size() - 1);
}

const QList<ColumnGlyphs::Piece>& ColumnGlyphs::PiecesOf(char32_t code) {
  auto found = pieces_.constFind(code);
  if (found != pieces_.cend()) return *found;
  // Laid out alone, a combining mark would get the shaper's dotted circle for a base; after a
  // blank it gets its place over the character before it, relative to where it starts.
  const bool mark = CodeColumns(code) == 0;
  QString text;
  if (mark) text += QChar(kNoBreakSpace);
  text += QString::fromUcs4(&code, 1);
  qreal start, ascent;
  QList<Piece> pieces;
  for (const QGlyphRun& run : LaidOut(text, deviceFont_, mark, &start, &ascent)) {
    const int slot = FontSlot(run.rawFont());
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
      pieces.append({slot, indexes[i], positions[i] - QPointF(start, ascent)});
  }
  return *pieces_.insert(code, pieces);
}

void ColumnGlyphs::Put(int font, quint32 glyph, QPointF position) {
  glyphs_[static_cast<std::size_t>(font)].append(glyph);
  positions_[static_cast<std::size_t>(font)].append(position);
}

void ColumnGlyphs::Place(char32_t code, QPointF at) {
  if (code < 0x80 && ascii_[code] != 0) {
    if (code != U' ') Put(0, ascii_[code], at);
    return;
  }
  for (const Piece& piece : PiecesOf(code)) Put(piece.font, piece.glyph, at + piece.offset);
}

bool ColumnGlyphs::PlaceInOrder(QPointF origin, QStringView text) {
  int column = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      Place(c, QPointF(origin.x() + column * advance_, origin.y()));
      ++column;
      continue;
    }
    const char32_t code = CodeAt(text, &i);
    if (c >= kFirstRightToLeft && RightToLeft(code)) return false;
    Place(code, QPointF(origin.x() + column * advance_, origin.y()));
    column += CodeColumns(code);
  }
  return true;
}

void ColumnGlyphs::PlaceByDirection(QPointF origin, QStringView text) {
  cells_.clear();
  int column = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char32_t code = CodeAt(text, &i);
    const int columns = CodeColumns(code);
    cells_.push_back({code, column, columns});
    column += columns;
  }
  ReverseRightToLeftRuns();
  for (const Cell& cell : cells_)
    Place(cell.code, QPointF(origin.x() + cell.column * advance_, origin.y()));
}

void ColumnGlyphs::Draw(QPainter& painter, QPointF origin, QStringView text) {
  ClearGlyphs();
  if (!PlaceInOrder(origin, text)) {
    ClearGlyphs();
    PlaceByDirection(origin, text);
  }
  for (std::size_t slot = 0; slot < fonts_.size(); ++slot) {
    if (glyphs_[slot].isEmpty()) continue;
    QGlyphRun run;
    run.setRawFont(fonts_[slot]);
    run.setGlyphIndexes(glyphs_[slot]);
    run.setPositions(positions_[slot]);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
}

void ColumnGlyphs::ClearGlyphs() {
  for (std::size_t slot = 0; slot < fonts_.size(); ++slot) {
    glyphs_[slot].clear();
    positions_[slot].clear();
  }
}

// A line is left-to-right text in which runs of right-to-left letters, with the blanks and
// numbers between and after them, read from right to left within the columns they take; a
// number inside such a run keeps its own order, as a terminal that orders by direction shows
// it.
void ColumnGlyphs::ReverseRightToLeftRuns() {
  const std::size_t count = cells_.size();
  auto direction = [this](std::size_t at) { return QChar::direction(cells_[at].code); };
  auto number = [&](std::size_t at) {
    return direction(at) == QChar::DirEN || direction(at) == QChar::DirAN;
  };
  auto mark = [this](std::size_t at) { return cells_[at].columns == 0; };
  for (std::size_t first = 0; first < count; ++first) {
    if (!RightToLeft(cells_[first].code)) continue;
    std::size_t last = first;
    for (std::size_t at = first + 1; at < count && direction(at) != QChar::DirL; ++at)
      if (RightToLeft(cells_[at].code) || number(at) || (mark(at) && last == at - 1)) last = at;
    const int runStart = cells_[first].column;
    const int runEnd = cells_[last].column + cells_[last].columns;
    for (std::size_t unit = first; unit <= last;) {
      std::size_t end = unit + 1;
      while (end <= last && (mark(end) || (number(unit) && number(end)))) ++end;
      const int unitStart = cells_[unit].column;
      const int unitEnd = cells_[end - 1].column + cells_[end - 1].columns;
      const int shift = runStart + runEnd - unitEnd - unitStart;
      for (std::size_t at = unit; at < end; ++at) cells_[at].column += shift;
      unit = end;
    }
    first = last;
  }
}

}  // namespace trelmox
