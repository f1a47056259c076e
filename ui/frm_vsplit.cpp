// The side-by-side viewer.
#include "ui/frm_vsplit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/dialog_service.h"
#include "ui/find_dialog.h"
#include "ui/frm_chg_flag.h"
#include "ui/report_panel.h"
#include "ui/row_search.h"
#include "ui/viewer_output.h"

namespace trelmox {
namespace {

// Shows two reports next to each other and keeps them in step: scrolling or selecting in one panel
// is passed to the other through signals, and commands that pick a row set both sides at once.
// Prepare hands each panel's model a pointer to its report, and Release takes the pointers away
// again. The split is held as a share of the width, not in pixels, so it can be worked out before
// the window is laid out and given again on show and resize. Printing and saving go to the output
// object, which works with this window's controls.
constexpr int kSplitterWidth = 9;
// The search text is cut to what the old dialog's buffer held.
constexpr int kSearchTextLimit = 128;

}  // namespace

TFrmVSplit::TFrmVSplit(DialogService& dialogs, TFrmChgFlag& legend, ViewerKeptValues& kept,
                       QWidget* parent)
    : QDialog(parent, Qt::Window), dialogs_(dialogs), legend_(legend) {
  setWindowTitle(
      QStringLiteral("Trelmox - Trelmoza Dir Extended Side-by-Side Display of Comparison Results"));
  QColor headerText = palette().color(QPalette::ButtonText);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setHandleWidth(kSplitterWidth);
  Splitter1->setChildrenCollapsible(false);
  VsListbox2 = new ReportPanel(ReportSide::kLeft, headerText, Splitter1);
  VsListbox3 = new ReportPanel(ReportSide::kRight, headerText, Splitter1);
  Splitter1->addWidget(VsListbox2);
  Splitter1->addWidget(VsListbox3);
  // Each side marks its changed characters against the row facing it.
  VsListbox2->Model()->SetFacing(VsListbox3->Model());
  VsListbox3->Model()->SetFacing(VsListbox2->Model());
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 1);

  auto* bottom = new QWidget(this);
  ViewerButtons b =
      MakeViewerButtons(bottom, {"&Legend ...", "Specify string to be found in text list.",
                                 "Disply Font Sz", "&SaveAs ...", "&Color ..."});
  VsButReturn = b.Return;
  VsButTop = b.Top;
  VsButBottom = b.Bottom;
  VsButFind = b.Find;
  VsButLegend = b.Legend;
  VsCbLBFontSz = b.ListFontSize;
  VsButPrint = b.Print;
  VsButSaveAs = b.SaveAs;
  LsButColorPrint = b.ColorPrint;
  VsCbPFontSz = b.PrintFontSize;
  VsPrintNoRefNum = b.PrintNoRefNum;
  LsLblHaltMessage = b.HaltMessage;
  VsNFNameL = b.NewTitle;
  VsOFNameL = b.OldTitle;
  VsNDirName = b.NewName;
  VsODirName = b.OldName;
  FindDialog1 = new FindDialog(this);
  // Built only after the button pointers are taken from b, because the controls are handed over as
  // they stand here; the members have no initial value before that.
  output_ = std::make_unique<ViewerOutput>(dialogs_, kept,
                                           ViewerOutput::Controls{this,
                                                                  {VsListbox2, VsListbox3},
                                                                  VsCbPFontSz,
                                                                  VsPrintNoRefNum,
                                                                  LsLblHaltMessage,
                                                                  VsButReturn});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Splitter1, 1);
  layout->addWidget(bottom);

  connect(VsButReturn, &QPushButton::clicked, this, &QDialog::accept);
  connect(VsButTop, &QPushButton::clicked, this, &TFrmVSplit::VsButTopClick);
  connect(VsButBottom, &QPushButton::clicked, this, &TFrmVSplit::VsButBottomClick);
  connect(VsButFind, &QPushButton::clicked, this, &TFrmVSplit::VsButFindClick);
  connect(VsButLegend, &QPushButton::clicked, this, [this] { legend_.ShowFor(this); });
  connect(FindDialog1, &FindDialog::FindNext, this, &TFrmVSplit::FindDialog1Find);
  connect(FindDialog1, &FindDialog::FindAgain, this, &TFrmVSplit::FindAgain);
  connect(VsButPrint, &QPushButton::clicked, this, &TFrmVSplit::VsButPrintClick);
  connect(VsButSaveAs, &QPushButton::clicked, this, &TFrmVSplit::VsButSaveAsClick);
  connect(LsButColorPrint, &QPushButton::clicked, this, &TFrmVSplit::LsButColorPrintClick);
  connect(VsCbLBFontSz, &QComboBox::currentTextChanged, this, [this](const QString& size) {
    VsListbox2->SetFontSize(size.toInt());
    VsListbox3->SetFontSize(size.toInt());
  });
  // The two report lists are level, so equal top rows show corresponding lines.
  connect(VsListbox2, &ReportPanel::TopRowChanged, VsListbox3, &ReportPanel::SetTopRow);
  // The two connections do not chase each other without end: a scroll bar signals only when its
  // value changes, so setting the row it already has stops the exchange.
  connect(VsListbox3, &ReportPanel::TopRowChanged, VsListbox2, &ReportPanel::SetTopRow);

  // Sizes of 200 and 400 give a share of one third. With no width at all the earlier share stays,
  // which also avoids a division by zero.
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total > 0) leftShare_ = static_cast<double>(sizes.value(0)) / total;
  });
  // A row the user selects in one list is shown selected in the other.
  connect(VsListbox2, &ReportPanel::SelectionChanged, this,
          [this] { Mirror(VsListbox2, VsListbox3); });
  connect(VsListbox3, &ReportPanel::SelectionChanged, this,
          [this] { Mirror(VsListbox3, VsListbox2); });
  AddViewerKeys(this, {[this](bool down) { GoToChange(down); },
                       [this](bool down) { FindAgain(down); }, [this] { VsButFindClick(); }});

  // The default size comes before the kept measures, each of which replaces one coordinate or
  // dimension and reads the other from the window as it is now.
  resize(605, 458);
  ShowKeptSize(VsCbPFontSz, kept.PrintFontSize);
  ShowKeptSize(VsCbLBFontSz, kept.ListFontSize);
  // Set directly as well as through the combo box's signal, which is not sent when the kept size
  // equals the text already shown.
  VsListbox2->SetFontSize(VsCbLBFontSz->currentText().toInt());
  VsListbox3->SetFontSize(VsCbLBFontSz->currentText().toInt());
  // The split is only noted here, since turning it into a share needs the final window width,
  // which is applied last.
  ApplyKeptMeasures({
      {&kept.SpSplit, [this](int split) { keptLeftWidth_ = split; }},
      {&kept.VLTop2, [this](int top) { move(x(), top); }},
      {&kept.VLHt2, [this](int height) { resize(width(), height); }},
      {&kept.VLLeft2, [this](int left) { move(left, y()); }},
      {&kept.VLWide2, [this](int wide) { resize(wide, height()); }},
  });
  // The kept split was the left list's width in the window of the kept width.
  if (keptLeftWidth_ >= 0) SetLeftWidth(keptLeftWidth_);
  // With no kept split this gives each list half, the share's initial value.
  ApplyLeftShare();
}

// Before the window shows, the splitter has no laid-out width, so the window's width stands in for
// it; the layout has no margins, so only the handle is taken off. The default 605 gives 605 - 9 =
// 596. The result is at least 1 because SetLeftWidth divides by it.
int TFrmVSplit::ListsWidth() const {
  return qMax(
      1, isVisible() ? Splitter1->width() - Splitter1->handleWidth() : width() - kSplitterWidth);
}

// While hidden, the width is worked out from the share: 0.5 of 596 is 298.
int TFrmVSplit::LeftWidth() const {
  return isVisible() ? Splitter1->sizes().value(0) : qRound(leftShare_ * ListsWidth());
}

// A left width of 149 out of 596 becomes a share of 0.25. Widths below zero or beyond the lists'
// width are held to 0 and 1.
void TFrmVSplit::SetLeftWidth(int leftWidth) {
  leftShare_ = qBound(0.0, static_cast<double>(leftWidth) / ListsWidth(), 1.0);
  ApplyLeftShare();
}

// A splitter shares out extra width by its stretch factors, so the lists would drift from their
// shares; they are given them again at each resize. A splitter that is not laid out yet shares
// out its sizes again when it is, so the shares are applied once more when the window shows.
void TFrmVSplit::ApplyLeftShare() {
  const int total = ListsWidth();
  const int left = qRound(leftShare_ * total);
  // The right list takes what rounding leaves, so both add up to the total: 149 and 447 for a
  // share of 0.25. It asks for at least one pixel even at a share of 1.
  Splitter1->setSizes({left, qMax(1, total - left)});
}

void TFrmVSplit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyLeftShare();
}

void TFrmVSplit::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ApplyLeftShare();
}

// Changing the other list makes it signal in turn, which would call this again with the lists
// swapped. SelectAsIn moves the cursor before it sets the full selection, so without the flag that
// half-made state would be copied back over the user's own.
void TFrmVSplit::Mirror(ReportPanel* from, ReportPanel* to) {
  if (mirroring_) return;
  mirroring_ = true;
  to->SelectAsIn(*from);
  mirroring_ = false;
}

// The flag keeps each SelectRow from being mirrored, so the two sides may take different rows.
void TFrmVSplit::SelectInBoth(int left, int right, bool centre) {
  mirroring_ = true;
  VsListbox2->SelectRow(left, centre);
  VsListbox3->SelectRow(right, centre);
  mirroring_ = false;
}

// The models keep the addresses of both reports, so these must stay alive and unchanged until
// Release or the next Prepare.
void TFrmVSplit::Prepare(const ReportList& mainReport, const ReportList& oldSideReport,
                         const QString& newInput, const QString& oldInput, const QDateTime& now) {
  VsListbox2->Model()->SetReport(&mainReport, false);
  VsListbox3->Model()->SetReport(&oldSideReport, false);
  // Selecting comes after both reports are set, since resetting a model clears its view's
  // selection. An empty report has no row 0 and is passed over.
  SelectInBoth(0, 0);
  for (ReportPanel* panel : {VsListbox2, VsListbox3}) panel->List()->scrollToTop();
  std::string stamp = HeaderStamp(now).toStdString();
  VsListbox2->Header()->setText(QString::fromStdString(ListHeaderText(ReportSide::kLeft, stamp)));
  VsListbox3->Header()->setText(QString::fromStdString(ListHeaderText(ReportSide::kRight, stamp)));
  output_->SetNewInput(newInput);
  VsNDirName->SetName(DirectoryPart(newInput));
  VsODirName->SetName(DirectoryPart(oldInput));
}

// Defined here, where ViewerOutput is a complete type, because the header only declares it and the
// unique_ptr must be able to delete it.
TFrmVSplit::~TFrmVSplit() = default;

void TFrmVSplit::VsButPrintClick() { output_->PrintListing(); }

void TFrmVSplit::VsButSaveAsClick() { output_->SaveListing(); }

void TFrmVSplit::LsButColorPrintClick() { output_->ColorPrint(); }

// A model without a list reports no rows, so Top, Bottom and Search return at once until the next
// Prepare.
void TFrmVSplit::Release() {
  VsListbox2->Model()->SetReport(nullptr, false);
  VsListbox3->Model()->SetReport(nullptr, false);
}

void TFrmVSplit::Keep(ViewerKeptValues& kept) const {
  kept.PrintFontSize = KeptSize(VsCbPFontSz);
  kept.ListFontSize = KeptSize(VsCbLBFontSz);
  kept.VLHt2 = KeptMeasure(height());
  kept.VLTop2 = KeptMeasure(y());
  kept.VLLeft2 = KeptMeasure(x());
  kept.VLWide2 = KeptMeasure(width());
  // Kept in pixels, not as a share; the constructor divides it by the kept window's width to get
  // the share back.
  kept.SpSplit = KeptMeasure(LeftWidth());
}

bool TFrmVSplit::MainReportEmpty() const { return VsListbox2->Model()->rowCount() == 0; }

void TFrmVSplit::VsButTopClick() {
  if (MainReportEmpty()) return;
  SelectInBoth(0, 0);
}

void TFrmVSplit::VsButBottomClick() {
  if (MainReportEmpty()) return;
  // Each side goes to its own last row: reports of 120 and 100 rows select 119 and 99.
  SelectInBoth(VsListbox2->Model()->rowCount() - 1, VsListbox3->Model()->rowCount() - 1);
}

void TFrmVSplit::VsButFindClick() {
  // Gives the search a row to start from. Only the left list is set; its signal lets Mirror select
  // the same row on the right.
  if (VsListbox2->SelectedRow() < 0) VsListbox2->SelectRow(0);
  FindDialog1->Preset();
  VsButReturn->setFocus();
  FindDialog1->show();
  FindDialog1->raise();
}

void TFrmVSplit::FindDialog1Find() { Search(FindDialog1->Down()); }

void TFrmVSplit::FindAgain(bool down) {
  if (TrimBlanks(FindDialog1->FindText()).isEmpty()) {
    VsButFindClick();
    return;
  }
  Search(down);
}

void TFrmVSplit::Search(bool down) {
  if (MainReportEmpty()) return;
  // Blanks are trimmed before the cut, so leading ones do not use up the 128 characters.
  RowSearch search(TrimBlanks(FindDialog1->FindText()).toLower().left(kSearchTextLimit));
  // Rows past the end of the old side would only give the error text, so they are not tried.
  const int row =
      FindRow({VsListbox2->Model(), VsListbox3->Model()}, search, VsListbox2->SelectedRow(), down);
  if (row >= 0) {
    SelectInBoth(row, row);
    return;
  }
  // The message belongs to the find dialog while that is open, so it appears over it. The cast
  // gives both branches one pointer type.
  dialogs_.ShowMessage(FindDialog1->isVisible() ? static_cast<QWidget*>(FindDialog1) : this,
                       QStringLiteral("Text Not Found"));
}

void TFrmVSplit::GoToChange(bool down) {
  const int row =
      ChangeBlockRow({VsListbox2->Model(), VsListbox3->Model()}, VsListbox2->SelectedRow(), down);
  if (row < 0) {
    QApplication::beep();
    return;
  }
  // Centred when it has to scroll, so that lines before and after the change are seen too.
  SelectInBoth(row, row, true);
}

}  // namespace trelmox
