// The directory selection panel of the pair selection dialogs.
#include "ui/frm_dir_lookup2.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/dialog_service.h"
#include "ui/dir_picker.h"
#include "ui/form_parts.h"
#include "ui/frm_main.h"
#include "ui/window_fit.h"

namespace trelmox {
namespace {

using form::Label;
using form::Text;

// Lets the user browse to directories and copy the opened one into a New or an Old name field,
// then closes with or without passing both on. One DirPicker owns the drive, directory and file
// controls, and the panel places them in its own grid. Return writes both fields to the main
// window's inputs. Cancel refills the fields from the inputs saved there, so the caller runs
// SaveInputsForPanel before opening the panel. Both ways out also ask the main window for a new
// selection.
constexpr int kClientWidth = 514;
constexpr int kClientHeight = 363;

}  // namespace

// The picker has to be made before the grid is filled, because four of the public control pointers
// are aliases of its widgets. Rows 3 and 4 are split in halves: columns 0 and 1 hold the directory
// side, columns 2 and 3 the file side.
TFrmDirLookUp2::TFrmDirLookUp2(TFrmMain& window, DialogService& dialogs)
    : QDialog(&window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      window_(window),
      dialogs_(dialogs) {
  setWindowTitle(Text("Trelmox  Directory Selection Panel"));
  setModal(true);
  picker_ = new DirPicker(this);
  DSLblDirNm = picker_->label;
  DSDirectoryListBox1 = picker_->dirs;
  DSDriveComboBox1 = picker_->drives;
  DSFileListBox1 = picker_->files;
  // The list shows what the opened directory holds, and with selection off a click on a file
  // chooses nothing.
  DSFileListBox1->setSelectionMode(QAbstractItemView::NoSelection);
  DSFileListBox1->setToolTip(Text("File List used only as Dir Reference"));

  QWidget* contents = ScrollingContents(*this);
  // Controls made with the dialog as parent move under the contents widget when they enter this
  // grid, so they scroll with it.
  auto* grid = new QGridLayout(contents);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(4);
  grid->addWidget(Label("Returned Directory Name:", this), 0, 0, 1, 4);
  DSInDirN = form::AddNameRow(grid, this, "New Dir Name:",
                              "Using New directory value returned to caller of \"Directory "
                              "Selectiion Panel\"",
                              1);
  DSInDirO = form::AddNameRow(grid, this, "Old  Dir Name:",
                              "Using Old directory value returned to caller of \"Directory "
                              "Selectiion Panel\"",
                              2);

  auto* dirLabelRow = new QHBoxLayout;
  dirLabelRow->addWidget(
      Label("Use As Dir: ", this, "\"Use Dir Name\" Output from Directory List Box"));
  DSLblDirNm->setToolTip(Text("\"Use Dir Name\" Output from Directory List Box"));
  dirLabelRow->addWidget(DSLblDirNm, 1);
  grid->addLayout(dirLabelRow, 3, 0, 1, 2);
  grid->addWidget(DSDirectoryListBox1, 4, 0, 1, 2);
  auto* driveRow = new QHBoxLayout;
  driveRow->addWidget(Label("Drive:", this, "Drive id used in directory selection"));
  driveRow->addWidget(DSDriveComboBox1, 1);
  grid->addLayout(driveRow, 5, 0, 1, 2);

  auto* fileTitle = new QHBoxLayout;
  fileTitle->addWidget(Label("File List:", this, "File List used only as Dir Reference"));
  fileTitle->addWidget(Label("(Reference Only)", this, "File List used only as Dir Reference"));
  fileTitle->addStretch(1);
  grid->addLayout(fileTitle, 3, 2, 1, 2);
  grid->addWidget(DSFileListBox1, 4, 2, 1, 2);

  auto* useAs = new QGroupBox(Text("Use As"), this);
  auto* useAsRow = new QHBoxLayout(useAs);
  DSUButNewDir = new QPushButton(Text(" &New Dir"), useAs);
  DSUButNewDir->setToolTip(Text("\"Use Dir\" Name Transfered to Top New Dir Line"));
  DSUButOldDir = new QPushButton(Text(" &Old Dir"), useAs);
  DSUButOldDir->setToolTip(Text("\"Use Dir\" Name Transfered to Top Old Dir Line"));
  useAsRow->addWidget(DSUButNewDir);
  useAsRow->addWidget(DSUButOldDir);
  // The group spans rows 5 and 6 while the drive row takes row 5 alone, which leaves the buttons
  // room below without stretching the lists.
  grid->addWidget(useAs, 5, 2, 2, 1);
  auto* closeColumn = new QVBoxLayout;
  DSButReturn = new QPushButton(Text("    &Return"), this);
  DSButReturn->setToolTip(Text("Return to previous calling Panel"));
  DSButCancel = new QPushButton(Text("    &Cancel"), this);
  DSButCancel->setToolTip(Text("Restore Dir Names to original input before returning"));
  closeColumn->addWidget(DSButReturn);
  closeColumn->addWidget(DSButCancel);
  grid->addLayout(closeColumn, 5, 3, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(4, 1);
  // Enter presses Return unless another push button of the dialog has the focus.
  DSButReturn->setDefault(true);
  contents->setMinimumSize(kClientWidth, kClientHeight);
  FitFixedWindow(*this, QSize(kClientWidth, kClientHeight), QSize(kClientWidth, kClientHeight) / 2);

  connect(DSUButNewDir, &QPushButton::clicked, this, &TFrmDirLookUp2::DSUButNewDirClick);
  connect(DSUButOldDir, &QPushButton::clicked, this, &TFrmDirLookUp2::DSUButOldDirClick);
  connect(DSButReturn, &QPushButton::clicked, this, &TFrmDirLookUp2::DSButReturnClick);
  connect(DSButCancel, &QPushButton::clicked, this, &TFrmDirLookUp2::DSButCancelClick);
}

void TFrmDirLookUp2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The frame is known once the panel shows, and the dialog it opens over may stand near a
  // screen edge.
  FitFixedWindow(*this, QSize(kClientWidth, kClientHeight), QSize(kClientWidth, kClientHeight) / 2);
  MoveOnScreen(*this);
  // The main window makes one panel and shows it again for later lookups, so the focus is set at
  // each showing rather than staying on the button last pressed.
  DSButReturn->setFocus();
}

// Both Use As buttons end here. The main window's present input for that side goes into its
// history first, even when the picker then does not confirm. The field changes on a confirmed
// directory, and the main window's input waits for Return.
void TFrmDirLookUp2::UseAsDir(InputSide side, QLineEdit* field) {
  window_.KeepInHistory(side);
  // The chosen path keeps its letter case: it is opened on a case-sensitive file system.
  if (picker_->ConfirmOpenedDir(dialogs_, this)) field->setText(picker_->CurrentDir());
}

void TFrmDirLookUp2::DSUButNewDirClick() { UseAsDir(InputSide::kNew, DSInDirN); }

void TFrmDirLookUp2::DSUButOldDirClick() { UseAsDir(InputSide::kOld, DSInDirO); }

// Sends both fields, including one the user left alone, so the caller fills them before the panel
// opens. The caller reads the inputs back from the main window afterwards.
void TFrmDirLookUp2::DSButReturnClick() {
  window_.UseChosenDirectories(DSInDirN->text(), DSInDirO->text());
  done(QDialog::Accepted);
}

// Puts the saved inputs back into the panel's two fields and leaves the main window's input boxes
// alone.
void TFrmDirLookUp2::DSButCancelClick() {
  DSInDirN->setText(window_.SavedInput(InputSide::kNew));
  DSInDirO->setText(window_.SavedInput(InputSide::kOld));
  window_.RequestReselect();
  done(QDialog::Rejected);
}

}  // namespace trelmox
