// The input boxes' histories: the items of an editable combo box, changed without touching the
// text the box shows.
#ifndef TRELMOX_UI_HISTORY_BOX_H_
#define TRELMOX_UI_HISTORY_BOX_H_

#include <QString>

class QComboBox;

namespace trelmox {

// Puts the text at the top of the history.
void InsertHistoryTop(QComboBox* box, const QString& text);
// Puts the text at the end of the history.
void AppendHistory(QComboBox* box, const QString& text);
// Whether the history holds the text, compared without regard to letter case.
bool InHistory(const QComboBox* box, const QString& text);

}  // namespace trelmox

#endif  // TRELMOX_UI_HISTORY_BOX_H_
