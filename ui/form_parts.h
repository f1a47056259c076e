// Small builders that the selection page, the directory panel and the pair dialogs share: the
// system's fixed texts as Qt strings, hinted labels, read-only name fields and the "(n)" counts.
#ifndef TRELMOX_UI_FORM_PARTS_H_
#define TRELMOX_UI_FORM_PARTS_H_

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QString>

namespace trelmox::form {

inline QString Text(const char* latin1) { return QString::fromLatin1(latin1); }

inline QLabel* Label(const char* text, QWidget* parent, const char* hint = nullptr) {
  auto* label = new QLabel(Text(text), parent);
  if (hint != nullptr) label->setToolTip(Text(hint));
  return label;
}

// A count as the dialogs show it, "(12)".
inline QString Count(qsizetype n) { return QStringLiteral("(%1)").arg(n); }

// A labelled read-only name field across the grid's row, the label in column 0 and the field
// over the next three.
inline QLineEdit* AddNameRow(QGridLayout* grid, QWidget* parent, const char* label,
                             const char* hint, int row) {
  auto* field = new QLineEdit(parent);
  field->setReadOnly(true);
  field->setToolTip(Text(hint));
  grid->addWidget(Label(label, parent, hint), row, 0);
  grid->addWidget(field, row, 1, 1, 3);
  return field;
}

}  // namespace trelmox::form

#endif  // TRELMOX_UI_FORM_PARTS_H_
