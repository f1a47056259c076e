// The report's colours as the screen shows them. The print, the RTF and the HTML keep the
// report's own colours, made for white paper; on the screen each colour is kept where it stands
// out from the background of the palette in use and made lighter or darker where it would not,
// so that a dark desktop palette shows inserted and deleted rows as readably as a light one.
#ifndef TRELMOX_UI_SCREEN_COLOURS_H_
#define TRELMOX_UI_SCREEN_COLOURS_H_

#include <QColor>
#include <QPalette>

#include "report/row_colour.h"

namespace trelmox {

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white), as the web's
// accessibility guidelines measure it from their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// The least change of the colour, towards white on a dark background and towards black on a
// light one, that stands out from the background by kReadableContrast; the colour itself when
// it already does.
QColor ReadableOn(const QColor& wanted, const QColor& background);

// What text needs to stand out from its background: the guidelines' level for body text.
inline constexpr double kReadableContrast = 4.5;

// A row colour as the viewers draw it on the palette's list background. Black rows take the
// palette's own text colour, which a dark palette makes light.
QColor ScreenRowColour(RowColour colour, const QPalette& palette);

}  // namespace trelmox

#endif  // TRELMOX_UI_SCREEN_COLOURS_H_
