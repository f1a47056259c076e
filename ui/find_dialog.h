// The find dialog of the results viewers: a text, a direction, and a Find Next button that runs
// the viewer's search each time it is pressed; it stays open between searches.
#ifndef TRELMOX_UI_FIND_DIALOG_H_
#define TRELMOX_UI_FIND_DIALOG_H_

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace trelmox {

class FindDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit FindDialog(QWidget* parent);

  // Direction down, whole-word option hidden, match-case option disabled.
  void Preset();
  QString FindText() const;
  bool Down() const;

  QLineEdit* FindEdit;
  QCheckBox* WholeWord;
  QCheckBox* MatchCase;
  QRadioButton* UpButton;
  QRadioButton* DownButton;
  QPushButton* FindNextButton;
  QPushButton* CancelButton;

 signals:
  void FindNext();
  // F3 or Shift+F3 pressed in the dialog: the viewer searches down or up, as from its rows.
  void FindAgain(bool down);
};

}  // namespace trelmox

#endif  // TRELMOX_UI_FIND_DIALOG_H_
