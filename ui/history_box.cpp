// Input box histories.
#include "ui/history_box.h"

#include <QComboBox>

namespace trelmox {

// Inserting into an editable combo box may replace its text; the history changes never should.
void InsertHistoryTop(QComboBox* box, const QString& text) {
  QString shown = box->currentText();
  box->insertItem(0, text);
  box->setEditText(shown);
}

void AppendHistory(QComboBox* box, const QString& text) {
  QString shown = box->currentText();
  box->addItem(text);
  box->setEditText(shown);
}

bool InHistory(const QComboBox* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace trelmox
