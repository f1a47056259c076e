// A one-line label for names that may be longer than its room: it shows the name cut in the
// middle with "...", and the whole name as its tool tip.
#ifndef TRELMOX_UI_ELIDED_LABEL_H_
#define TRELMOX_UI_ELIDED_LABEL_H_

#include <QLabel>
#include <QString>

class QFontMetrics;

namespace trelmox {

// The text as it fits into `width` pixels: whole when it fits, otherwise its start, "..." and
// its end, the two parts as long as they can be (never split inside a surrogate pair).
QString ElideMiddle(const QString& text, const QFontMetrics& metrics, int width);

class ElidedLabel final : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // Shows the name (as plain text; text() keeps it whole) and makes it the tool tip.
  void SetName(const QString& name);
  // What the label shows at its present width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_ELIDED_LABEL_H_
