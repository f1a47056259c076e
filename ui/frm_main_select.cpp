// The Dir/File Select page of the main window, and compare types 3 and 4 from their checked
// inputs through their selection dialogs: the passes that reopen a dialog after its directory
// lookup, and the saved selections taken in at the first opening and kept at the end.
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeView>

#include "ui/dialog_service.h"
#include "ui/dir_picker.h"
#include "ui/form_parts.h"
#include "ui/frm_lnm.h"
#include "ui/frm_main.h"
#include "ui/frm_ulnm.h"
#include "ui/history_box.h"
#include "ui/report_text.h"

namespace trelmox {
namespace {

using form::Label;
using form::Text;

// The text up to and including the last "/"; empty without one.
QString DirectoryPart(const QString& path) {
  // "/a/b.txt" gives "/a/", "/b" gives "/" and "b.txt" gives an empty string. The slash is kept so
  // that a name directly under the root still yields the root.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : path.left(slash + 1);
}

// While a selection dialog is open, and through the run it starts while hidden, the main window
// takes no input and its close box does nothing.
class MainWindowHold final : public QObject {
 public:
  // The hold lasts as long as the object: the constructor disables the notebook and hooks the
  // window's events, the destructor undoes both. Callers give it a block of its own around
  // ExecModal, so the window is usable again as soon as that call ends, even by an exception.
  MainWindowHold(QWidget& window, QWidget& notebook) : window_(window), notebook_(notebook) {
    notebook_.setEnabled(false);
    window_.installEventFilter(this);
  }
  ~MainWindowHold() override {
    window_.removeEventFilter(this);
    notebook_.setEnabled(true);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning false lets an event go on as usual; this covers whatever is not a close of the
    // held window.
    if (watched != &window_ || event->type() != QEvent::Close) return false;
    // ignore() tells Qt to keep the window open, and returning true stops the event here, before
    // the window's own close handling could accept it.
    event->ignore();
    return true;
  }

 private:
  // Both widgets are borrowed and must outlive the hold, since the destructor still uses them.
  QWidget& window_;
  QWidget& notebook_;
};

}  // namespace

// Creates the page's widgets, stores them in members for the click handlers and connects the
// signals at the end, once the widgets exist. The page has no parent yet, so the caller has to
// place it. Grid rows: 0 heading, 1 and 2 the returned names, 3 the current folder and file, 4 the
// two lists, 5 the drive, 6 the "Use As" buttons, 7 Return and Cancel.
QWidget* TFrmMain::BuildDirFileSelect() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(3);
  grid->addWidget(Label("Returned Directory/File Names:", page), 0, 0, 1, 4);
  DSInDirN = form::AddNameRow(
      grid, page, "New Dir/File:", "Receives New Directory and/or File Name for Compare", 1);
  DSInDirO = form::AddNameRow(
      grid, page, "Old  Dir/File:", "Receives Old Directory and/or File Name for Compare", 2);

  // The label, the lists and the drive box belong to the picker; the members are further pointers
  // to the same widgets, which this page lays out.
  DSPicker = new DirPicker(page);
  DSLblDirNm = DSPicker->label;
  DSDirectoryListBox1 = DSPicker->dirs;
  DSDriveComboBox1 = DSPicker->drives;
  DSFileListBox1 = DSPicker->files;
  const char* dirHint = "Highlights Directory for both Dir and File Compare";
  auto* dirRow = new QHBoxLayout;
  dirRow->addWidget(Label("Use As Dir:", page, dirHint));
  DSLblDirNm->setToolTip(Text(dirHint));
  dirRow->addWidget(DSLblDirNm, 1);
  grid->addLayout(dirRow, 3, 0, 1, 2);
  const char* fileHint = "Highlights File Name for File Compare ";
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(Label("File:", page, fileHint));
  DSEdFileNm = new QLineEdit(page);
  // For display: UseAsFile asks the picker for the highlighted name and does not read this field.
  DSEdFileNm->setReadOnly(true);
  DSEdFileNm->setToolTip(Text(fileHint));
  fileRow->addWidget(DSEdFileNm, 1);
  grid->addLayout(fileRow, 3, 2, 1, 2);
  grid->addWidget(DSDirectoryListBox1, 4, 0, 1, 2);
  grid->addWidget(DSFileListBox1, 4, 2, 1, 2);
  auto* driveRow = new QHBoxLayout;
  driveRow->addWidget(Label("Drive:", page, "Sets Drive Id for all dir and file names"));
  DSDriveComboBox1->setToolTip(Text("Sets Drive Id for all dir and file names"));
  driveRow->addWidget(DSDriveComboBox1, 1);
  grid->addLayout(driveRow, 5, 0, 1, 2);

  // Makes a titled box with two buttons and hands the buttons back through a and b, so that the
  // members are set before the connect calls below use them.
  auto group = [&](const char* title, const char* first, const char* firstHint, const char* second,
                   const char* secondHint, QPushButton** a, QPushButton** b) {
    auto* box = new QGroupBox(Text(title), page);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 2, 4, 2);
    *a = new QPushButton(Text(first), box);
    (*a)->setToolTip(Text(firstHint));
    *b = new QPushButton(Text(second), box);
    (*b)->setToolTip(Text(secondHint));
    row->addWidget(*a);
    row->addWidget(*b);
    return box;
  };
  grid->addWidget(group("Use As Dir", "New Dir ", "Sets New Dir Name for Dir Compare", "Old  Dir",
                        "Sets Old Dir Name for Dir Compare", &DSUNewDirBut, &DSUOldDirBut),
                  6, 0, 1, 2);
  grid->addWidget(
      group("Use As File", " New File", "Sets New File Name for File Compare", "Old  File",
            "Sets Old File Name for File Compare", &DSUNewFileBut, &DSUOldFileBut),
      6, 2, 1, 2);
  auto* closeRow = new QHBoxLayout;
  DSReturnBut = new QPushButton(Text("    Return"), page);
  DSReturnBut->setToolTip(Text("Return to Main Panel"));
  DSCancelBut = new QPushButton(Text("    Cancel"), page);
  DSCancelBut->setToolTip(Text("Return to Main Panel"));
  closeRow->addStretch(1);
  closeRow->addWidget(DSReturnBut);
  closeRow->addWidget(DSCancelBut);
  closeRow->addStretch(1);
  grid->addLayout(closeRow, 7, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  // Spare height goes to row 4, so the lists grow with the window while the other rows keep their
  // size.
  grid->setRowStretch(4, 1);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
  // Escape acts as Cancel, but just while the keyboard focus is on this page or on a widget inside
  // it.
  escape->setContext(Qt::WidgetWithChildrenShortcut);

  connect(DSUNewDirBut, &QPushButton::clicked, this, &TFrmMain::DSUNewDirButClick);
  connect(DSUOldDirBut, &QPushButton::clicked, this, &TFrmMain::DSUOldDirButClick);
  connect(DSUNewFileBut, &QPushButton::clicked, this, &TFrmMain::DSUNewFileButClick);
  connect(DSUOldFileBut, &QPushButton::clicked, this, &TFrmMain::DSUOldFileButClick);
  connect(DSPicker, &DirPicker::fileClicked, this, &TFrmMain::DSFileListBox1Click);
  // A file name of the folder that was open before would name no file of this one.
  connect(DSPicker, &DirPicker::opened, DSEdFileNm, &QLineEdit::clear);
  connect(DSReturnBut, &QPushButton::clicked, this, &TFrmMain::DSReturnButClick);
  connect(DSCancelBut, &QPushButton::clicked, this, &TFrmMain::DSCancelButClick);
  connect(escape, &QShortcut::activated, this, &TFrmMain::DSCancelButClick);
  return page;
}

// Names keep their letter case throughout: they are opened on a case-sensitive file system.
void TFrmMain::EnterDirFileSelect() {
  const QString newText = MnCbNewDirNm->currentText();
  const QString oldText = MnCbOldDirNm->currentText();
  // Kept so that DSCancelButClick can put both inputs back as they were on entry.
  SavedNewInput = newText.toStdString();
  SavedOldInput = oldText.toStdString();
  auto openFile = [this](const QString& path) {
    QFileInfo file(path);
    // Open has to come first: the picker's opened signal clears DSEdFileNm, so a name set before
    // it would be lost.
    DSPicker->Open(file.path());
    DSPicker->HighlightFile(file.fileName());
    DSEdFileNm->setText(file.fileName());
  };
  // The three results are kept because the branches for the old name consult them too. They are
  // independent: for a new file "/a/x.txt" newPartIsDir is also true when "/a/" is a directory.
  const bool newIsFile = IsFile(newText);
  const bool newIsDir = IsDirectory(newText);
  const bool newPartIsDir = IsDirectory(DirectoryPart(newText));
  if (newIsFile) {
    DSInDirN->setText(newText);
    openFile(newText);
  } else if (newIsDir) {
    DSInDirN->setText(newText);
    DSPicker->Open(newText);
  } else if (newPartIsDir) {
    DSInDirN->setText(DirectoryPart(newText));
    DSPicker->Open(DirectoryPart(newText));
  }
  // The old name fills its own field by the same three tests, but moves the picker just when the
  // new name failed the test in question. With a new file "/a/x.txt" and an old directory "/b" the
  // picker ends on "/b"; with two files it stays on the new one. A name that passes no test leaves
  // its field unchanged.
  if (IsFile(oldText)) {
    DSInDirO->setText(oldText);
    if (!newIsFile) openFile(oldText);
  } else if (IsDirectory(oldText)) {
    DSInDirO->setText(oldText);
    if (!newIsDir) DSPicker->Open(oldText);
  } else if (IsDirectory(DirectoryPart(oldText))) {
    DSInDirO->setText(DirectoryPart(oldText));
    if (!newPartIsDir) DSPicker->Open(DirectoryPart(oldText));
  }
}

// Takes the picker's open folder into the field, provided ConfirmOpenedDir agrees. The text now in
// the main window's input goes into the history first, because DSReturnButClick later overwrites
// that input; this happens even if the confirmation then fails.
void TFrmMain::UseAsDir(QComboBox* input, QLineEdit* field) {
  const QString text = input->currentText();
  if (!text.isEmpty() && !InHistory(input, text)) InsertHistoryTop(input, text);
  if (DSPicker->ConfirmOpenedDir(dialogs_, this)) field->setText(DSPicker->CurrentDir());
}

void TFrmMain::UseAsFile(QLineEdit* field) {
  const QString name = DSPicker->HighlightedFile();
  // The root already ends in a slash: "/" and "x" give "/x", while "/a" and "x" give "/a/x".
  const QString path = DSPicker->CurrentDir() == QLatin1String("/")
                           ? DSPicker->CurrentDir() + name
                           : DSPicker->CurrentDir() + QLatin1Char('/') + name;
  // The file is tested at the moment of the click, so one deleted since the folder was listed is
  // refused. The field then keeps its former text.
  if (name.isEmpty() || !IsFile(path)) {
    Message(Text("Invalid File Name Used"));
    return;
  }
  if (DSPicker->ConfirmOpenedDir(dialogs_, this)) field->setText(path);
}

void TFrmMain::DSUNewDirButClick() { UseAsDir(MnCbNewDirNm, DSInDirN); }

void TFrmMain::DSUOldDirButClick() { UseAsDir(MnCbOldDirNm, DSInDirO); }

void TFrmMain::DSUNewFileButClick() { UseAsFile(DSInDirN); }

void TFrmMain::DSUOldFileButClick() { UseAsFile(DSInDirO); }

void TFrmMain::DSFileListBox1Click(const QString& name) { DSEdFileNm->setText(name); }

void TFrmMain::DSReturnButClick() {
  // Compare type 1 is the one that may take file names. With another type and a file in either
  // field the user is asked: No stays on this page, Yes goes back to page 0 with both inputs and
  // their histories left alone.
  if ((IsFile(DSInDirN->text()) || IsFile(DSInDirO->text())) &&
      CompareTypeOfText(MnCbCompareType->currentText().toStdString()) != 1) {
    if (!dialogs_.AskYesNo(
            this, Text("One or both of your selected names is a full file name.This conflicts "
                       "with the \"Compare Type\" selected which requires a Dir only name. "
                       "Return and change \"Compare Type\" (Yes) or Continue Selecting Dir (No) ")))
      return;
    ShowPage(0);
    return;
  }
  for (auto [box, field] : {std::pair{MnCbNewDirNm, DSInDirN}, std::pair{MnCbOldDirNm, DSInDirO}})
    if (!InHistory(box, box->currentText()) && !field->text().isEmpty())
      InsertHistoryTop(box, field->text());
  // The inputs take the fields as they stand, an empty one included.
  MnCbNewDirNm->setEditText(DSInDirN->text());
  MnCbOldDirNm->setEditText(DSInDirO->text());
  ShowPage(0);
}

void TFrmMain::DSCancelButClick() {
  // Restores the two inputs alone: history entries added by UseAsDir and the texts in DSInDirN and
  // DSInDirO stay.
  MnCbNewDirNm->setEditText(QString::fromStdString(SavedNewInput));
  MnCbOldDirNm->setEditText(QString::fromStdString(SavedOldInput));
  ShowPage(0);
}

void TFrmMain::BuildLikeNamedSelection(const std::string& newText, const std::string& oldText,
                                       const PairingProgress& progress) {
  // A reference into the run, so what the listing fills in here is what ShowLikeNamedSelection and
  // the run itself work with.
  RunInputs& inputs = run_->inputs;
  ReselectRequested = false;
  bool firstPass = true;
  do {
    // A later pass works on the inputs the directory panel may have changed, with the masks
    // the dialog left.
    const std::string newDir = firstPass ? newText : MnCbNewDirNm->currentText().toStdString();
    const std::string oldDir = firstPass ? oldText : MnCbOldDirNm->currentText().toStdString();
    if (firstPass) FrmLNm->SetMask(kDefaultMask);
    // ReselectRequested is still set from the previous pass at this point and tells the listing
    // that this is a repeat, which is why it is reset after the call and not before.
    Accepted(ListLikeNamedForSelection(*run_->env, newDir, oldDir, ReselectRequested, &inputs,
                                       progress, FrmLNm->Mask()));
    run_->HideBusy();
    // Cleared before the dialog, so the loop repeats just when the flag is set again while
    // ShowLikeNamedSelection runs. If that returns without opening the dialog, the flag stays
    // false and the loop ends.
    ReselectRequested = false;
    ShowLikeNamedSelection();
    firstPass = false;
  } while (ReselectRequested);
  // Both lists are emptied once no further pass can follow; the other inputs stay for the run.
  inputs.NewDirFiles.clear();
  inputs.OldDirFiles.clear();
}

void TFrmMain::ShowLikeNamedSelection() {
  const QString newDir = MnCbNewDirNm->currentText();
  const QString oldDir = MnCbOldDirNm->currentText();
  // A list that is not accepted ends the step before likeNamedFilled_ is set, so a saved selection
  // that was not yet taken in is still there to be written back.
  if (!Accepted(CheckLikeNamedList(
          FrmLNm->FillLikeNamedList(newDir.toStdString(), oldDir.toStdString()))))
    return;
  std::vector<std::string> selected = FrmLNm->Selected();
  // A selection from the settings file takes the place of what the dialog holds; without one, the
  // names selected in an earlier opening are carried over.
  if (!SavedLikeNamedSelection.empty())
    selected = TakeSavedLikeNamedSelection(&SavedLikeNamedSelection);
  // From here on LikeNamedSelectionText reads the dialog instead of the saved text.
  likeNamedFilled_ = true;
  FrmLNm->SetSelected(std::move(selected));
  FrmLNm->SetCaptions(newDir, oldDir);
  run_->inputs.LikeNamedDialogOpen = 1;
  {
    // The inner block ends the hold before the open flag is reset.
    MainWindowHold hold(*this, *AATabbedNotebook1);
    dialogs_.ExecModal(*FrmLNm);
  }
  run_->inputs.LikeNamedDialogOpen = 0;
}

void TFrmMain::ShowPairSelection(const std::string& newText, const std::string& oldText) {
  ReselectRequested = false;
  bool firstPass = true;
  do {
    const std::string newDir = firstPass ? newText : MnCbNewDirNm->currentText().toStdString();
    const std::string oldDir = firstPass ? oldText : MnCbOldDirNm->currentText().toStdString();
    bool maskTail = false;
    if (firstPass) {
      FrmULNm->SetMasks(kDefaultMask, kDefaultMask);
    } else {
      // Reset here because the loop condition needed the old value; if it stayed set, the dialog
      // would come back without end.
      ReselectRequested = false;
      // Stays false in the first pass, where the masks were just set to the default. Later it is
      // true when the user left another mask for the new side.
      maskTail = FrmULNm->NewMask() != kDefaultMask;
    }
    firstPass = false;
    // A refused listing leaves the loop without a dialog, even in a repeat pass.
    if (!Accepted(FrmULNm->ListFiles(newDir, oldDir, maskTail))) break;
    // Saved pairs go in before DropUnlistedPairs, so they pass through the same step as pairs made
    // in the dialog.
    if (!SavedPairSelection.empty()) FrmULNm->SetPairs(TakeSavedPairSelection(&SavedPairSelection));
    pairsFilled_ = true;
    FrmULNm->DropUnlistedPairs();
    FrmULNm->SetCaptions(QString::fromStdString(newDir), QString::fromStdString(oldDir));
    // The run inputs are set up again in each pass, since newDir and oldDir may differ from the
    // last one; 4 is the compare type.
    StartDirectoryRun(newDir, oldDir, 4, &run_->inputs);
    run_->inputs.PairDialogOpen = 1;
    {
      MainWindowHold hold(*this, *AATabbedNotebook1);
      dialogs_.ExecModal(*FrmULNm);
    }
    run_->inputs.PairDialogOpen = 0;
  } while (ReselectRequested);
}

// A selection never taken into its dialog in this program run is kept as it was read, so that
// a run without the dialog does not lose it.
std::string TFrmMain::LikeNamedSelectionText() const {
  if (!likeNamedFilled_) return SavedLikeNamedSelection;
  std::string text;
  // Every name ends in ";", the last one too: two names give "a.txt;b.txt;". No selection gives an
  // empty text, which WriteSettings leaves out of the file.
  for (const std::string& name : FrmLNm->Selected()) text += name + ";";
  return text;
}

std::string TFrmMain::PairSelectionText() const {
  // Same rule as for the like-named selection: the text as read, until ShowPairSelection has
  // filled the dialog.
  if (!pairsFilled_) return SavedPairSelection;
  std::string text;
  for (const NamePair& pair : FrmULNm->Pairs()) text += PairEntryText(pair) + ";";
  return text;
}

}  // namespace trelmox
