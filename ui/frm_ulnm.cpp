// The pair selection dialog of compare type 4.
#include "ui/frm_ulnm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dir_list.h"
#include "ui/dialog_service.h"
#include "ui/dir_picker.h"
#include "ui/form_parts.h"
#include "ui/frm_dir_lookup2.h"
#include "ui/frm_main.h"
#include "ui/history_box.h"
#include "ui/report_text.h"
#include "ui/window_fit.h"

namespace trelmox {
namespace {

using form::Label;
using form::Text;

// Lets the user join files of two directories into pairs by hand and hands those pairs to the run.
// The directory listings feed one name model per side, a row chosen there is copied into that
// side's component field, and the arrow button turns the two fields into one entry of the pair
// list. The text of that list is where the pairs are stored: Pairs() parses it back whenever they
// are needed. ListFiles lists with the current masks, so SetMasks has to come before it. Start
// fills the shared run inputs, runs the comparison and only then ends the dialog.
constexpr int kInitialWidth = 506;
constexpr int kInitialHeight = 440;

// The listed files in their real letter case, in the listing's order.
QStringList RealNames(const DirFileList& files) {
  QStringList names;
  names.reserve(static_cast<qsizetype>(files.names.size()));
  // The names are keys into realName, which holds the spelling to show. A listed name must have an
  // entry there, because at() does not supply a missing one.
  for (const std::string& name : files.names)
    names << QString::fromStdString(files.realName.at(name));
  return names;
}

}  // namespace

// Lays everything out on a four-column grid: the name rows on top, the new side in columns 0 and
// 1, the old side in columns 2 and 3, then the arrow button, the pair list and the action buttons.
// No directory is read here, so the lists stay empty and the counts stay at 0 until ListFiles
// runs.
TFrmULNm::TFrmULNm(TFrmMain& window, DialogService& dialogs)
    : QDialog(&window), window_(window), dialogs_(dialogs) {
  setWindowTitle(Text("Trelmox File Selection of Unlike/Like Named File Pairs for Comparison"));
  setModal(true);
  QWidget* contents = ScrollingContents(*this);
  auto* grid = new QGridLayout(contents);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(3);
  ULPValN = form::AddNameRow(grid, this,
                             "New Dir Nm:", "New Directory Name to be returned after selection", 0);
  ULPValO = form::AddNameRow(
      grid, this, "Old  Dir  Nm:", "Old Directory Name to be returned after selection", 1);

  // One column per side: filter, file list, count and the chosen component.
  struct Side {
    QComboBox* filter;
    QListView* list;
    QLabel* count;
    QLineEdit* component;
    FileNameModel* names;
  };
  // Builds one side as a vertical layout in grid row 2, two columns wide, so column 0 fills 0 and
  // 1 while column 2 fills 2 and 3. The widgets belong to their Qt parents; the returned struct
  // only carries the pointers to the members below.
  auto side = [&](int column, const char* filterTitle, const char* filterHint,
                  const char* listTitle, const char* listHint, const char* countTitle,
                  const char* countHint, const char* componentTitle, const char* componentHint) {
    Side made{};
    auto* layout = new QVBoxLayout;
    layout->setSpacing(2);
    layout->addWidget(Label(filterTitle, this, filterHint));
    made.filter = new QComboBox(this);
    made.filter->setEditable(true);
    // Without NoInsert the box would add typed text by itself on Enter. FilterEnter does the
    // adding instead, after checking that the filter is not there yet.
    made.filter->setInsertPolicy(QComboBox::NoInsert);
    made.filter->setEditText(Text(kDefaultMask));
    made.filter->setToolTip(Text(filterHint));
    layout->addWidget(made.filter);
    layout->addWidget(Label(listTitle, this, listHint));
    made.names = new FileNameModel(this);
    made.list = new QListView(this);
    made.list->setModel(made.names);
    made.list->setUniformItemSizes(true);
    made.list->setSelectionMode(QAbstractItemView::SingleSelection);
    made.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    made.list->setToolTip(Text(listHint));
    layout->addWidget(made.list, 1);
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(6);
    countRow->addWidget(Label(countTitle, this, countHint));
    made.count = new QLabel(form::Count(0), this);
    made.count->setToolTip(Text(countHint));
    countRow->addWidget(made.count);
    countRow->addStretch(1);
    layout->addLayout(countRow);
    layout->addWidget(Label(componentTitle, this, componentHint));
    // The field holds a mask until a row is chosen. It is read-only so that its text comes from
    // ShowComponent and not from typing.
    made.component = new QLineEdit(Text(kDefaultMask), this);
    made.component->setReadOnly(true);
    made.component->setToolTip(Text(componentHint));
    layout->addWidget(made.component);
    grid->addLayout(layout, 2, column, 1, 2);
    return made;
  };
  Side n = side(0, "New File Filter:", "Filter to determine new files listed",
                "New Dir Files:", "List of New Files eligible to be compared",
                "# New Files:", "New Files in File List",
                "New File Component:", "Candidate New File selected from File List");
  Side o = side(2, "Old File Filter:", "Filter to determine old files listed",
                "Old Dir Files:", "List of Old Files eligible to be compared",
                "# Old Files:", "Old Files in File List",
                "Old File Component:", "Candidate Old File selected from File List");
  ULFilterComboBoxN = n.filter;
  ULFListBoxN = n.list;
  ULNumFValN = n.count;
  ULFileEdN = n.component;
  newNames_ = n.names;
  ULFilterComboBoxO = o.filter;
  ULFListBoxO = o.list;
  ULNumFValO = o.count;
  ULFileEdO = o.component;
  oldNames_ = o.names;

  ULSelArrowBut = new QPushButton(Text("Select &New-Old Pair"), this);
  grid->addWidget(ULSelArrowBut, 3, 0, 1, 4, Qt::AlignHCenter);
  grid->addWidget(Label("Selected File Pair:", this, "List of selected pairs to be compared"), 4, 0,
                  1, 2);
  ULSelListBox = new QListWidget(this);
  ULSelListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ULSelListBox->setUniformItemSizes(true);
  // The vertical size hint is ignored, so the list does not claim height for its contents; it gets
  // its share from the row stretch, and the minimum of 60 keeps it usable.
  ULSelListBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  ULSelListBox->setMinimumHeight(60);
  grid->addWidget(ULSelListBox, 5, 0, 1, 3);
  auto* pairCount = new QHBoxLayout;
  pairCount->setSpacing(6);
  const char* pairCountHint = "Number of Selected file pairs that are in the list";
  pairCount->addWidget(Label("# Selected File Pairs:", this, pairCountHint));
  ULSelNumVal = new QLabel(form::Count(0), this);
  ULSelNumVal->setToolTip(Text(pairCountHint));
  pairCount->addWidget(ULSelNumVal);
  pairCount->addStretch(1);
  grid->addLayout(pairCount, 6, 0, 1, 3);
  auto* buttons = new QVBoxLayout;
  auto button = [&](const char* text, const char* hint) {
    auto* b = new QPushButton(Text(text), this);
    b->setToolTip(Text(hint));
    buttons->addWidget(b);
    return b;
  };
  ULStartBtn = button("&Start  Compare ", "Starts compare using selected file pair list");
  ULUndoBtn = button(" &Undo Selected", "Remove selected pair from compare list");
  ULLookUpBut = button("&Dir LookUp ...", "Transfer to Directory Assist Panel");
  ULReturnBtn = button("     &Return", "Return to main panel for exit or re-initialization");
  buttons->addStretch(1);
  grid->addLayout(buttons, 5, 3, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(2, 3);
  grid->setRowStretch(5, 1);
  // Push buttons in a QDialog are auto-default, so Enter in a filter box would also press one of
  // them. The loop reaches only buttons that exist by now, so a new button has to be created above
  // it.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  smallestSize_ = contents->minimumSizeHint();
  contents->setMinimumSize(smallestSize_);
  // Takes the larger value in each direction: contents that need 620 by 400 open at 620 by 440.
  resize(QSize(kInitialWidth, kInitialHeight).expandedTo(smallestSize_));
  FitResizableWindow(*this, smallestSize_);

  // setModel gives a view its selection model, so these connections must follow the calls in the
  // side builder. Setting another model later would leave them attached to the old selection
  // model.
  connect(ULFListBoxN->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ShowComponent(ULFListBoxN, ULFileEdN, newMask_); });
  connect(ULFListBoxO->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ShowComponent(ULFListBoxO, ULFileEdO, oldMask_); });
  connect(ULSelArrowBut, &QPushButton::clicked, this, &TFrmULNm::ULSelArrowButClick);
  connect(ULUndoBtn, &QPushButton::clicked, this, &TFrmULNm::ULUndoBtnClick);
  connect(ULStartBtn, &QPushButton::clicked, this, &TFrmULNm::ULStartBtnClick);
  // Relisting waits for Enter, so a half-typed filter does not read the directory.
  connect(ULFilterComboBoxN->lineEdit(), &QLineEdit::returnPressed, this,
          &TFrmULNm::ULFilterComboBoxNEnter);
  connect(ULFilterComboBoxO->lineEdit(), &QLineEdit::returnPressed, this,
          &TFrmULNm::ULFilterComboBoxOEnter);
  connect(ULLookUpBut, &QPushButton::clicked, this, &TFrmULNm::ULLookUpButClick);
  connect(ULReturnBtn, &QPushButton::clicked, this, &TFrmULNm::ULReturnBtnClick);
}

// Only stores the masks. The filter boxes and the file lists keep what they show until something
// lists again.
void TFrmULNm::SetMasks(const std::string& newMask, const std::string& oldMask) {
  newMask_ = newMask;
  oldMask_ = oldMask;
}

PairingResult TFrmULNm::ListFiles(const std::string& newDir, const std::string& oldDir,
                                  bool maskTail) {
  // The directories are remembered because FilterEnter relists one side later without being told
  // where it is.
  newDir_ = newDir;
  oldDir_ = oldDir;
  PairingResult listed = ListPairSelectionFiles(*window_.Run().env, newDir, oldDir, newMask_,
                                                oldMask_, maskTail, &newFiles_, &oldFiles_);
  // Runs for a refused listing too, so the lists on screen match newFiles_ and oldFiles_ whatever
  // the status is.
  ShowFiles();
  return listed;
}

void TFrmULNm::ShowFiles() {
  newNames_->SetNames(RealNames(newFiles_));
  oldNames_->SetNames(RealNames(oldFiles_));
  // The fields are refreshed directly as well as through the connections: when a model is reset,
  // Qt clears the selection without a selectionChanged signal, and the field could keep the name
  // of a file no longer chosen.
  ShowComponent(ULFListBoxN, ULFileEdN, newMask_);
  ShowComponent(ULFListBoxO, ULFileEdO, oldMask_);
  ShowCounts();
}

// Counts what the models and the pair list hold at this moment. Nothing updates the labels by
// itself, so code that adds or removes rows must call this afterwards.
void TFrmULNm::ShowCounts() {
  ULNumFValN->setText(form::Count(newNames_->rowCount()));
  ULNumFValO->setText(form::Count(oldNames_->rowCount()));
  ULSelNumVal->setText(form::Count(ULSelListBox->count()));
}

// Shows the chosen file, or the mask when no row is chosen: with mask "*.txt" the field reads
// "*.txt" until a row such as "Main.txt" is picked. The lists allow a single selection, so the
// first index is the whole choice.
void TFrmULNm::ShowComponent(QListView* list, QLineEdit* edit, const std::string& mask) {
  const QModelIndexList chosen = list->selectionModel()->selectedIndexes();
  edit->setText(chosen.isEmpty() ? QString::fromStdString(mask)
                                 : chosen.front().data(Qt::DisplayRole).toString());
}

void TFrmULNm::SetPairs(const std::vector<NamePair>& pairs) {
  QStringList entries;
  // PairEntryText writes the form that SplitPairEntry reads back in Pairs(), so the two must stay
  // in step.
  for (const NamePair& pair : pairs) entries << QString::fromStdString(PairEntryText(pair));
  ULSelListBox->clear();
  ULSelListBox->addItems(entries);
  ShowCounts();
}

std::vector<NamePair> TFrmULNm::Pairs() const {
  std::vector<NamePair> pairs;
  for (int i = 0; i < ULSelListBox->count(); ++i) {
    NamePair pair;
    // An entry that cannot be split is left out, so the result may be shorter than the list.
    if (SplitPairEntry(ULSelListBox->item(i)->text().toStdString(), &pair)) pairs.push_back(pair);
  }
  return pairs;
}

void TFrmULNm::DropUnlistedPairs() {
  std::vector<NamePair> pairs = Pairs();
  // The qualified name is needed: inside the class the plain one finds this method, which takes no
  // arguments. The pairs are filtered as a copy and the whole list is then rebuilt, which also
  // drops the selection in it.
  trelmox::DropUnlistedPairs(&pairs, newFiles_, oldFiles_);
  SetPairs(pairs);
}

// These texts are more than labels, since ULLookUpButClick reads the directories to list back from
// them.
void TFrmULNm::SetCaptions(const QString& newDir, const QString& oldDir) {
  ULPValN->setText(newDir);
  ULPValO->setText(oldDir);
}

void TFrmULNm::ULSelArrowButClick() {
  // The names keep their letter case: the run opens them on a case-sensitive file system.
  const QString newName = ULFileEdN->text();
  const QString oldName = ULFileEdO->text();
  // An asterisk means that a field still shows a mask, so "a.c" on one side and "*.*" on the other
  // is refused.
  if (newName.contains(QLatin1Char('*')) || oldName.contains(QLatin1Char('*'))) {
    dialogs_.ShowMessage(
        this, MessageBoxText("The Compare files must be individually selected. \r\nSelect each "
                             "separate component and then \r\npress the \"Select New-Old Pair\" "
                             "arrow"));
    return;
  }
  // The entry is appended without looking for an equal one, so pressing the button twice gives two
  // rows.
  ULSelListBox->addItem(
      QString::fromStdString(PairEntryText({newName.toStdString(), oldName.toStdString()})));
  ShowCounts();
}

void TFrmULNm::ULUndoBtnClick() {
  QList<QListWidgetItem*> chosen = ULSelListBox->selectedItems();
  if (chosen.isEmpty()) {
    dialogs_.ShowMessage(this, Text("No file pairs have been selected to undo"));
    return;
  }
  // Goes from the last row to the first because a removal moves the later rows up. With rows 1 and
  // 2 selected, removing 2 leaves row 1 in place, while going forward would step over a row.
  // takeItem hands the item to the caller, hence the delete.
  for (int i = ULSelListBox->count() - 1; i >= 0; --i)
    if (ULSelListBox->item(i)->isSelected()) delete ULSelListBox->takeItem(i);
  ShowCounts();
}

void TFrmULNm::ULStartBtnClick() {
  PairingResult chosen = CheckSelectionMade(4, static_cast<std::size_t>(ULSelListBox->count()));
  if (chosen.status == PairingStatus::kRefused) {
    dialogs_.ShowMessage(this, MessageBoxText(chosen.messages.front()));
    return;
  }
  RunInputs& inputs = window_.Run().inputs;
  // Emptied first so that names from an earlier start do not mix with the pairs added next.
  inputs.NewPairNames.clear();
  inputs.OldPairNames.clear();
  AddListedPairs(newFiles_, oldFiles_, Pairs(), &inputs);
  // The input directories are taken from the main window, not from the captions of this dialog.
  inputs.NewInputDir = window_.Input(InputSide::kNew).toStdString();
  inputs.OldInputDir = window_.Input(InputSide::kOld).toStdString();
  // RunComparePairs returns only after the run, and after the results viewer if that is shown.
  // Hiding first keeps this dialog from standing in front of them all that time.
  hide();
  window_.RunComparePairs();
  done(QDialog::Accepted);
}

// Serves both sides and tells them apart by the box alone, so the mask passed in must belong to
// the same side as the box.
void TFrmULNm::FilterEnter(QComboBox* box, std::string* mask) {
  QString filter = box->currentText();
  // An empty filter falls back to the default mask, which is also written into the box so that it
  // shows what was listed.
  if (filter.isEmpty()) {
    filter = Text(kDefaultMask);
    box->setEditText(filter);
  }
  *mask = filter.toStdString();
  if (!InHistory(box, filter)) InsertHistoryTop(box, filter);
  // A reference to the member, so the new listing replaces this side's files and the other side
  // keeps its own.
  DirFileList& files = box == ULFilterComboBoxN ? newFiles_ : oldFiles_;
  // A directory gone since the dialog opened just shows no files.
  ListDirFiles(*window_.Run().env, box == ULFilterComboBoxN ? newDir_ : oldDir_, *mask, &files)
      .IgnoreError();
  // Needs the mask stored above, since a side with no chosen row displays it. The pair list is
  // left as it stands.
  ShowFiles();
}

void TFrmULNm::ULFilterComboBoxNEnter() { FilterEnter(ULFilterComboBoxN, &newMask_); }

void TFrmULNm::ULFilterComboBoxOEnter() { FilterEnter(ULFilterComboBoxO, &oldMask_); }

void TFrmULNm::ULLookUpButClick() {
  TFrmDirLookUp2& panel = window_.DirectoryPanel();
  // Only a caption that names an existing directory is passed on; otherwise the panel's field
  // keeps its text. The picker itself opens on the new side's directory.
  if (window_.IsDirectory(ULPValN->text())) {
    panel.DSInDirN->setText(ULPValN->text());
    panel.Picker().Open(ULPValN->text());
  }
  if (window_.IsDirectory(ULPValO->text())) panel.DSInDirO->setText(ULPValO->text());
  dialogs_.ExecModal(panel);
  // Lists again from the captions however the panel was closed, as its result is not looked at.
  PairingResult listed =
      ListFiles(ULPValN->text().toStdString(), ULPValO->text().toStdString(), true);
  if (listed.status == PairingStatus::kRefused) {
    dialogs_.ShowMessage(this, MessageBoxText(listed.messages.front()));
  } else {
    SetCaptions(window_.Input(InputSide::kNew), window_.Input(InputSide::kOld));
    ShowCounts();
  }
  // Ends the dialog on both paths, after a refusal as well, and with Rejected because no run was
  // started.
  done(QDialog::Rejected);
}

void TFrmULNm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The frame is known once the dialog shows, and the main window may stand near a screen edge.
  FitResizableWindow(*this, smallestSize_);
  // Comes after the fitting, because the position that keeps the window on the screen depends on
  // its final size.
  MoveOnScreen(*this);
}

// Leaves without touching the run inputs.
void TFrmULNm::ULReturnBtnClick() { done(QDialog::Rejected); }

}  // namespace trelmox
