// Row colours made readable on the palette in use.
#include "ui/screen_colours.h"

#include <algorithm>
#include <cmath>

namespace trelmox {
namespace {

double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) +
         0.0722 * Linear(colour.blue());
}

QColor Mix(const QColor& from, const QColor& to, double share) {
  auto channel = [share](int a, int b) {
    return static_cast<int>(std::lround(a + (b - a) * share));
  };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background) {
  if (ContrastRatio(wanted, background) >= kReadableContrast) return wanted;
  // A background darker than the middle grey stands out most against white.
  const bool dark = ContrastRatio(QColor(255, 255, 255), background) >=
                    ContrastRatio(QColor(0, 0, 0), background);
  const QColor end = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
  // The contrast grows steadily as the colour moves towards the end, so the least share that
  // is enough is found by halving.
  double low = 0, high = 1;
  for (int step = 0; step < 12; ++step) {
    const double middle = (low + high) / 2;
    if (ContrastRatio(Mix(wanted, end, middle), background) >= kReadableContrast)
      high = middle;
    else
      low = middle;
  }
  return Mix(wanted, end, high);
}

QColor ScreenRowColour(RowColour colour, const QPalette& palette) {
  const QColor background = palette.color(QPalette::Active, QPalette::Base);
  if (colour == RowColour::kBlack) return palette.color(QPalette::Active, QPalette::Text);
  const Rgb rgb = RgbOf(colour);
  return ReadableOn(QColor(rgb.red, rgb.green, rgb.blue), background);
}

}  // namespace trelmox
