// The viewers' name labels, cut in the middle when the name is longer than the label.
#include "ui/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace trelmox {

QString ElideMiddle(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const QString dots = QStringLiteral("...");
  auto cut = [&](qsizetype kept) {
    qsizetype head = (kept + 1) / 2;
    qsizetype tail = kept - head;
    if (head > 0 && text[head - 1].isHighSurrogate()) --head;
    if (tail > 0 && text[text.size() - tail].isLowSurrogate()) --tail;
    return text.left(head) + dots + text.right(tail);
  };
  // The widest cut that fits; a longer kept part never makes the text narrower.
  qsizetype low = 0, high = text.size() - 1;
  while (low < high) {
    qsizetype mid = (low + high + 1) / 2;
    if (metrics.horizontalAdvance(cut(mid)) <= width)
      low = mid;
    else
      high = mid - 1;
  }
  return cut(low);
}

void ElidedLabel::SetName(const QString& name) {
  setTextFormat(Qt::PlainText);
  setText(name);
  setToolTip(name);
}

QString ElidedLabel::ShownText() const {
  return ElideMiddle(text(), fontMetrics(), contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  QString shown = ShownText();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(),
                        QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shown, foregroundRole());
}

}  // namespace trelmox
