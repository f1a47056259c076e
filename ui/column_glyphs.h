// Report text drawn at the columns of a fixed-pitch font: each character's glyphs start at its
// display column times the font's advance, whatever font the text engine takes them from. The
// viewers' rows and the print's rows are drawn by it, so a line holding wide characters,
// combining marks or characters the list font lacks keeps its later columns under those of the
// lines around it.
#ifndef TRELMOX_UI_COLUMN_GLYPHS_H_
#define TRELMOX_UI_COLUMN_GLYPHS_H_

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QStringView>
#include <array>
#include <vector>

class QPainter;
class QPaintDevice;

namespace trelmox {

class ColumnGlyphs {
 public:
  // font: the fixed-pitch font; device: what the text is drawn on, whose resolution sizes the
  // glyphs.
  ColumnGlyphs(const QFont& font, const QPaintDevice& device);

  // True when this draws the font as it is on the device.
  bool Draws(const QFont& font, const QPaintDevice& device) const;
  // The width of one column.
  qreal Advance() const { return advance_; }

  // Draws the text in the painter's pen with the left end of its baseline at origin, each
  // character from its display column (wide characters take two, combining marks none). Blanks
  // put no glyphs down.
  void Draw(QPainter& painter, QPointF origin, QStringView text);

 private:
  // A glyph of a character drawn from outside the fast path, placed from the character's
  // column on the baseline.
  struct Piece {
    int font;  // into fonts_
    quint32 glyph;
    QPointF offset;
  };
  // A character of the line being drawn and the column it is drawn from.
  struct Cell {
    char32_t code;
    int column;
    int columns;
  };
  const QList<Piece>& PiecesOf(char32_t code);
  int FontSlot(const QRawFont& font);
  void Put(int font, quint32 glyph, QPointF position);
  // Puts down the character's glyphs from at, the left end of its column on the baseline.
  void Place(char32_t code, QPointF at);
  void ClearGlyphs();
  // Places the text's characters in the order they are read; false, leaving it part placed, at
  // the first right-to-left one.
  bool PlaceInOrder(QPointF origin, QStringView text);
  // Places them with the runs of right-to-left text read from the right.
  void PlaceByDirection(QPointF origin, QStringView text);
  void ReverseRightToLeftRuns();

  QFont font_;
  int dpi_;
  QFont deviceFont_;  // font_ at the device's resolution
  qreal advance_ = 0;
  // fonts_[0] is the list font itself, then the fallback fonts as they are met.
  std::vector<QRawFont> fonts_;
  // The list font's glyph of each ASCII character; 0 where it has none.
  std::array<quint32, 128> ascii_{};
  QHash<char32_t, QList<Piece>> pieces_;
  // The glyphs of the text being drawn and their positions, one list of each per font; kept
  // from row to row so that drawing a row allocates nothing.
  std::vector<QList<quint32>> glyphs_;
  std::vector<QList<QPointF>> positions_;
  std::vector<Cell> cells_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_COLUMN_GLYPHS_H_
