// The like-named selection dialog of compare type 3.
#include "ui/frm_lnm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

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

// Splits the names common to two directories between an available and a selected list, and turns
// the selected ones into the pairs of a run. The two name vectors are the real state; the list
// widgets are redrawn from them by ShowLists, so a widget row and a vector index mean the same
// name. A new listing replaces the available names with the full set, and ReconcileSelected then
// takes the chosen ones out again. The whole listing is kept beside them, because Start needs it
// to turn names back into pairs.
constexpr int kClientWidth = 482;
constexpr int kClientHeight = 341;
constexpr const char* kMsgNothingHighlighted =
    "No filename highlighted.  Highlight a filename and repeat.";

// The selected list is kept in this order whichever sort button is set. The sort is not stable, so
// names that compare equal may change places.
void SortByName(std::vector<std::string>* names) {
  std::sort(names->begin(), names->end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
}

// The rows of the list's highlighted entries.
std::vector<bool> Highlighted(const QListWidget* list) {
  // One flag per row lets the caller walk the names in list order, though Qt may report the
  // selection in another order. With five rows, highlighting row 3 and then row 1 gives false,
  // true, false, true, false.
  std::vector<bool> rows(static_cast<std::size_t>(list->count()), false);
  for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
    rows[static_cast<std::size_t>(index.row())] = true;
  return rows;
}

// Appends the highlighted names to the second vector and keeps the others in their order. The
// widget must still show the first vector as it is now, since rows are used as indexes. From a, b,
// c with row 1 highlighted, a and c stay and b moves. The two vectors must be different ones, and
// the receiver needs sorting afterwards.
void MoveHighlighted(const QListWidget* list, std::vector<std::string>* from,
                     std::vector<std::string>* to) {
  std::vector<bool> rows = Highlighted(list);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < from->size(); ++i)
    (i < rows.size() && rows[i] ? to : &kept)->push_back(std::move((*from)[i]));
  *from = std::move(kept);
}

}  // namespace

TFrmLNm::TFrmLNm(TFrmMain& window, DialogService& dialogs)
    : QDialog(&window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      window_(window),
      dialogs_(dialogs) {
  setWindowTitle(Text("Trelmox File Selection of Like Named File Pairs For Comparison"));
  setModal(true);
  QWidget* contents = ScrollingContents(*this);
  auto* grid = new QGridLayout(contents);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(3);
  LNCapN = form::AddNameRow(grid, this,
                            "New Path Nm:", "New directory name where paired files found", 0);
  LNCapO = form::AddNameRow(grid, this,
                            "Old  Path  Nm:", "Old directory name where paired files found", 1);

  auto list = [&](const char* hint) {
    auto* box = new QListWidget(this);
    // Ctrl and Shift clicks can highlight several names, which MoveHighlighted then moves in one
    // step.
    box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view may measure one row and reuse its size, which keeps long listings quick to lay out.
    box->setUniformItemSizes(true);
    box->setToolTip(Text(hint));
    return box;
  };
  grid->addWidget(Label("Like Named Paired Files:", this), 2, 0, 1, 2);
  grid->addWidget(Label("Selected Paired Files:", this), 2, 3);
  LNAvailLBx = list("File pairs from New/Old directories");
  LNSelLBx = list("User selected files to be used in compare");
  grid->addWidget(LNAvailLBx, 3, 0, 1, 2);
  grid->addWidget(LNSelLBx, 3, 3);

  auto* moves = new QVBoxLayout;
  auto button = [&](const char* text, const char* hint) {
    auto* b = new QPushButton(Text(text), this);
    if (hint != nullptr) b->setToolTip(Text(hint));
    return b;
  };
  LNSelHighBtn = button("Select &Highlighted", "Move User highlighted file pair to Selected List");
  LNUSelHighBtn =
      button("&Unselect Highlighted ", "Move highlighted paired file from selected list");
  LNSelAllBtn =
      button(" Select &All Paired", "Move entire list of Like Named files to Selected List");
  LNUndoBtn =
      button("U&nselect All Selected", "Move all files from selected list to file pair list");
  for (QPushButton* b : {LNSelHighBtn, LNUSelHighBtn, LNSelAllBtn, LNUndoBtn}) moves->addWidget(b);
  moves->addStretch(1);
  grid->addLayout(moves, 3, 2);

  auto* counts = new QHBoxLayout;
  LNNumPFVal = new QLabel(form::Count(0), this);
  LNNumSelVal = new QLabel(form::Count(0), this);
  counts->setSpacing(6);
  counts->addWidget(Label("# Of Paired Files", this));
  counts->addWidget(LNNumPFVal);
  counts->addStretch(1);
  counts->addWidget(Label("# Of Selected Files", this));
  counts->addWidget(LNNumSelVal);
  grid->addLayout(counts, 4, 0, 1, 4);

  auto* filterColumn = new QVBoxLayout;
  filterColumn->addWidget(Label("Like File Filter:", this, "File filter for paired files"));
  LnEdFileFilter = new QComboBox(this);
  LnEdFileFilter->setEditable(true);
  // Enter would otherwise add the typed text to the drop-down by itself; LnEdFileFilterEnter looks
  // after the entries and avoids repeats.
  LnEdFileFilter->setInsertPolicy(QComboBox::NoInsert);
  LnEdFileFilter->setEditText(Text(kDefaultMask));
  LnEdFileFilter->setToolTip(Text("File filter for paired files"));
  filterColumn->addWidget(LnEdFileFilter);
  grid->addLayout(filterColumn, 5, 0, 1, 2);
  auto* sortGroup = new QGroupBox(Text("Sort Like Named Files By:"), this);
  sortGroup->setToolTip(Text("Sort for Like Named Pair Files"));
  auto* sortRow = new QHBoxLayout(sortGroup);
  LNSortNm = new QRadioButton(Text("File Name"), sortGroup);
  LNSortExt = new QRadioButton(Text("Extension"), sortGroup);
  LNSortNm->setChecked(true);
  sortRow->addWidget(LNSortNm);
  sortRow->addWidget(LNSortExt);
  grid->addWidget(sortGroup, 5, 2, 1, 2);

  auto* closeRow = new QHBoxLayout;
  LNStartBtn = button("&Start  Compare ", "Start the compare using the selected paired files");
  DSLookUpBut = button("&Dir LookUp ...", "Transfer to Directory Assist Panel");
  LNCancelBtn = button("     &Return", "Return to Main Panel for exit or re-initialization");
  for (QPushButton* b : {LNStartBtn, DSLookUpBut, LNCancelBtn}) closeRow->addWidget(b);
  grid->addLayout(closeRow, 6, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(3, 1);
  // Push buttons in a dialog answer Enter by default. Enter in the filter box must apply the
  // filter without pressing a button too. The search is recursive, so it finds the buttons inside
  // the contents widget.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  // Takes the larger of each dimension once the grid is full: a minimum hint of 500 by 300 gives
  // 500 by 341. Measured earlier, the hint would miss controls not yet added.
  laidOutSize_ = QSize(kClientWidth, kClientHeight).expandedTo(contents->minimumSizeHint());
  contents->setMinimumSize(laidOutSize_);
  FitFixedWindow(*this, laidOutSize_, laidOutSize_ / 2);

  connect(LNSelHighBtn, &QPushButton::clicked, this, &TFrmLNm::LNSelHighBtnClick);
  connect(LNUSelHighBtn, &QPushButton::clicked, this, &TFrmLNm::LNUSelHighBtnClick);
  connect(LNSelAllBtn, &QPushButton::clicked, this, &TFrmLNm::LNSelAllBtnClick);
  connect(LNUndoBtn, &QPushButton::clicked, this, &TFrmLNm::LNUndoBtnClick);
  connect(LnEdFileFilter->lineEdit(), &QLineEdit::returnPressed, this,
          &TFrmLNm::LnEdFileFilterEnter);
  // The clicked signal comes from the user's action, so setting a sort button from code does not
  // sort the list.
  connect(LNSortNm, &QRadioButton::clicked, this, &TFrmLNm::LNSortClick);
  connect(LNSortExt, &QRadioButton::clicked, this, &TFrmLNm::LNSortClick);
  connect(LNStartBtn, &QPushButton::clicked, this, &TFrmLNm::LNStartBtnClick);
  connect(DSLookUpBut, &QPushButton::clicked, this, &TFrmLNm::DSLookUpButClick);
  connect(LNCancelBtn, &QPushButton::clicked, this, &TFrmLNm::LNCancelBtnClick);
}

// The qualified call is needed because this member hides the free function of the same name. The
// selected names are left alone here, so until ReconcileSelected runs a name may stand in both
// lists.
int TFrmLNm::FillLikeNamedList(const std::string& newDir, const std::string& oldDir) {
  const int found = trelmox::FillLikeNamedList(*window_.Run().env, newDir, oldDir, mask_,
                                               LNSortExt->isChecked(), &listing_);
  available_ = listing_.available;
  // Remembers the order this listing came in, so that LNSortClick can tell a real change from a
  // repeated click.
  byExtension_ = LNSortExt->isChecked();
  ShowLists();
  return found;
}

// The names are lowered before sorting, and ReconcileSelected keeps that order. The available list
// must be freshly filled, as for ReconcileSelected itself.
void TFrmLNm::SetSelected(std::vector<std::string> names) {
  for (std::string& name : names) name = LowerName(name);
  SortByName(&names);
  selected_ = std::move(names);
  ReconcileSelected();
}

// With a, b, c available and b, x selected, b stays selected, x is dropped, and a, c stay
// available. Run it once after each new listing: a second run would no longer find b among the
// available names and would drop it from the selection. The lookup uses lower case, so the
// available names must be in lower case already.
void TFrmLNm::ReconcileSelected() {
  // The available names are unique, so a set stands in for walking the list per name.
  std::unordered_set<std::string> available(available_.begin(), available_.end());
  std::vector<std::string> kept;
  std::unordered_set<std::string> taken;
  for (const std::string& name : selected_)
    if (available.count(LowerName(name)) != 0) {
      kept.push_back(name);
      taken.insert(LowerName(name));
    }
  selected_ = std::move(kept);
  // Erasing keeps the order of the names that remain, so no new sort is needed.
  std::erase_if(available_, [&](const std::string& name) { return taken.count(name) != 0; });
  ShowLists();
}

void TFrmLNm::SetCaptions(const QString& newDir, const QString& oldDir) {
  LNCapN->setText(newDir);
  LNCapO->setText(oldDir);
}

// Needed whenever names come back to the available list, since they are appended at its end. It
// sorts the vector alone; the caller redraws.
void TFrmLNm::OrderAvailable() {
  if (byExtension_)
    SortByExtension(&available_);
  else
    SortByName(&available_);
}

// Call this after any change to either vector, or the next move would pair old rows with new
// indexes. Clearing the widgets also drops the highlighting, so no name stays highlighted after a
// move.
void TFrmLNm::ShowLists() {
  auto fill = [](QListWidget* list, const std::vector<std::string>& names) {
    QStringList items;
    items.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names) items << QString::fromStdString(name);
    list->clear();
    list->addItems(items);
  };
  fill(LNAvailLBx, available_);
  fill(LNSelLBx, selected_);
  LNNumPFVal->setText(form::Count(available_.size()));
  LNNumSelVal->setText(form::Count(selected_.size()));
}

void TFrmLNm::LNSelHighBtnClick() {
  if (LNAvailLBx->selectionModel()->selectedIndexes().isEmpty()) {
    dialogs_.ShowMessage(this, Text(kMsgNothingHighlighted));
    return;
  }
  // Removal leaves the available names in order, so the receiving list alone is sorted.
  MoveHighlighted(LNAvailLBx, &available_, &selected_);
  SortByName(&selected_);
  ShowLists();
}

void TFrmLNm::LNUSelHighBtnClick() {
  if (LNSelLBx->selectionModel()->selectedIndexes().isEmpty()) {
    dialogs_.ShowMessage(this, Text(kMsgNothingHighlighted));
    return;
  }
  MoveHighlighted(LNSelLBx, &selected_, &available_);
  OrderAvailable();
  ShowLists();
}

// With nothing available it returns silently, where the other three move buttons show a message.
void TFrmLNm::LNSelAllBtnClick() {
  if (available_.empty()) return;
  selected_.insert(selected_.end(), available_.begin(), available_.end());
  available_.clear();
  SortByName(&selected_);
  ShowLists();
}

// Returns every selected name at once, whatever is highlighted, and sorts the joined list in the
// order now chosen.
void TFrmLNm::LNUndoBtnClick() {
  if (selected_.empty()) {
    dialogs_.ShowMessage(this, Text("Nothing to Undo"));
    return;
  }
  available_.insert(available_.end(), selected_.begin(), selected_.end());
  selected_.clear();
  OrderAvailable();
  ShowLists();
}

void TFrmLNm::LnEdFileFilterEnter() {
  QString filter = LnEdFileFilter->currentText();
  if (filter.isEmpty()) {
    filter = Text(kDefaultMask);
    LnEdFileFilter->setEditText(filter);
  }
  // The mask has to be stored before the listing below, which reads it from the member.
  mask_ = filter.toStdString();
  if (!InHistory(LnEdFileFilter, filter)) InsertHistoryTop(LnEdFileFilter, filter);
  const QString newDir = window_.Input(InputSide::kNew);
  const QString oldDir = window_.Input(InputSide::kOld);
  // A filter that finds no pair leaves the chosen names in place; reconciling against an empty
  // list would clear them.
  if (FillLikeNamedList(newDir.toStdString(), oldDir.toStdString()) > 0) ReconcileSelected();
  SetCaptions(newDir, oldDir);
}

void TFrmLNm::LNSortClick() {
  const bool wanted = LNSortExt->isChecked();
  // A click on the button already set changes nothing, and the highlighting survives because the
  // lists are not redrawn.
  if (wanted == byExtension_) return;
  byExtension_ = wanted;
  OrderAvailable();
  ShowLists();
}

// A refused selection shows its message and leaves the dialog open with both lists unchanged.
void TFrmLNm::LNStartBtnClick() {
  PairingResult chosen = CheckSelectionMade(3, selected_.size());
  if (chosen.status == PairingStatus::kRefused) {
    dialogs_.ShowMessage(this, MessageBoxText(chosen.messages.front()));
    return;
  }
  RunInputs& inputs = window_.Run().inputs;
  // The inputs belong to the run and outlive this dialog, so pairs from an earlier start must go
  // before the new ones are added.
  inputs.NewPairNames.clear();
  inputs.OldPairNames.clear();
  AddLikeNamedPairs(listing_, selected_, &inputs);
  inputs.NewInputDir = window_.Input(InputSide::kNew).toStdString();
  inputs.OldInputDir = window_.Input(InputSide::kOld).toStdString();
  // A hidden modal dialog no longer blocks the main window, so its Halt button can be used while
  // the pairs are compared.
  hide();
  window_.RunComparePairs();
  done(QDialog::Accepted);
}

// The inputs are saved before the panel opens, because its Cancel button reads them back. A
// caption is handed on when it names a directory, and the picker opens at the new one. The panel's
// result is not looked at: the inputs are read again either way.
void TFrmLNm::DSLookUpButClick() {
  window_.SaveInputsForPanel();
  TFrmDirLookUp2& panel = window_.DirectoryPanel();
  if (window_.IsDirectory(LNCapN->text())) {
    panel.DSInDirN->setText(LNCapN->text());
    panel.Picker().Open(LNCapN->text());
  }
  if (window_.IsDirectory(LNCapO->text())) panel.DSInDirO->setText(LNCapO->text());
  dialogs_.ExecModal(panel);
  window_.RequestReselect();
  LnEdFileFilter->setEditText(Text(kDefaultMask));
  const QString newDir = window_.Input(InputSide::kNew);
  const QString oldDir = window_.Input(InputSide::kOld);
  PairingResult listed =
      CheckLikeNamedList(FillLikeNamedList(newDir.toStdString(), oldDir.toStdString()));
  if (listed.status == PairingStatus::kRefused)
    dialogs_.ShowMessage(this, MessageBoxText(listed.messages.front()));
  else
    ReconcileSelected();
  // Closes this dialog too, although the lists were just refilled; the reselect request above is
  // what brings the selection up again.
  done(QDialog::Rejected);
}

void TFrmLNm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The frame is known once the dialog shows, and the main window may stand near a screen edge.
  FitFixedWindow(*this, laidOutSize_, laidOutSize_ / 2);
  MoveOnScreen(*this);
}

// Closes without a reselect request of its own, unlike the directory lookup.
void TFrmLNm::LNCancelBtnClick() { done(QDialog::Rejected); }

}  // namespace trelmox
