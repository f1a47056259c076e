// The viewers' find dialog.
#include "ui/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace trelmox {

// Builds a find window that does no searching itself: it emits signals, and the receiver reads the
// text and direction back from it. Find Next is the default button, so Return in the text field
// presses it. Preset comes last in the constructor because it works on the finished widgets.
FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Find"));
  setModal(false);
  auto* label = new QLabel(tr("Fi&nd what:"), this);
  FindEdit = new QLineEdit(this);
  // Gives the label's Alt+N to the text field.
  label->setBuddy(FindEdit);
  WholeWord = new QCheckBox(tr("Match &whole word only"), this);
  MatchCase = new QCheckBox(tr("Match &case"), this);
  auto* direction = new QGroupBox(tr("Direction"), this);
  // Radio buttons under one parent exclude each other, so checking one clears the other.
  UpButton = new QRadioButton(tr("&Up"), direction);
  DownButton = new QRadioButton(tr("&Down"), direction);
  auto* directionLayout = new QHBoxLayout(direction);
  directionLayout->addWidget(UpButton);
  directionLayout->addWidget(DownButton);
  FindNextButton = new QPushButton(tr("&Find Next"), this);
  FindNextButton->setDefault(true);
  CancelButton = new QPushButton(tr("Cancel"), this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(FindEdit, 0, 1, 1, 2);
  grid->addWidget(FindNextButton, 0, 3);
  auto* options = new QVBoxLayout;
  options->addWidget(WholeWord);
  options->addWidget(MatchCase);
  grid->addLayout(options, 1, 0, 1, 2);
  grid->addWidget(direction, 1, 2);
  grid->addWidget(CancelButton, 1, 3, Qt::AlignTop);

  connect(FindNextButton, &QPushButton::clicked, this, &FindDialog::FindNext);
  // Hiding keeps the dialog and its text for the next time it is shown.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
  // F3 sends true and Shift+F3 false; the direction buttons are neither read nor changed.
  for (bool down : {true, false}) {
    auto* again =
        new QShortcut(down ? QKeySequence(Qt::Key_F3) : QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(again, &QShortcut::activated, this, [this, down] { emit FindAgain(down); });
  }
  Preset();
}

// The search text stays as it is.
void FindDialog::Preset() {
  DownButton->setChecked(true);
  WholeWord->hide();
  MatchCase->setEnabled(false);
}

QString FindDialog::FindText() const { return FindEdit->text(); }

bool FindDialog::Down() const { return DownButton->isChecked(); }

}  // namespace trelmox
