// The single-panel viewer.
#include "ui/frm_vlist.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/dialog_service.h"
#include "ui/find_dialog.h"
#include "ui/frm_chg_flag.h"
#include "ui/report_panel.h"
#include "ui/row_search.h"
#include "ui/viewer_output.h"

namespace trelmox {

// Displays one report as a single list and lets the user search it, step through its changes,
// print it and save it. Prepare points the panel's model at a report owned by the caller, and
// Release drops that pointer, so the report must stay alive and unchanged between the two. The
// selected row is the state the actions share: Find, Find again and the change keys start from it
// and move it when they succeed. Printing and saving are passed to the output object. The
// constructor applies the kept sizes and geometry, and Keep writes them back before the next use.
TFrmVList::TFrmVList(DialogService& dialogs, TFrmChgFlag& legend, ViewerKeptValues& kept,
                     QWidget* parent)
    : QDialog(parent, Qt::Window), dialogs_(dialogs), legend_(legend) {
  setWindowTitle(
      QStringLiteral("Trelmox - Dir Extended Display of Comparison Results -- Single Panel"));
  VLbListBox1 = new ReportPanel(ReportSide::kSingle, QColor(0, 0, 128), this);
  auto* bottom = new QWidget(this);
  ViewerButtons b =
      MakeViewerButtons(bottom, {"&Legend...", "Specify string to be found in ListBox Display.",
                                 "List Font Sz", "&SaveAs...", "&Color..."});
  LsButReturn = b.Return;
  LsButTop = b.Top;
  LsButBottom = b.Bottom;
  LsButFind = b.Find;
  LsButLegend = b.Legend;
  LsCbLBFontSz = b.ListFontSize;
  LsButPrint = b.Print;
  LsButSaveAs = b.SaveAs;
  LsButColorPrint = b.ColorPrint;
  LsCbPFontSz = b.PrintFontSize;
  LsPrintNoRefNum = b.PrintNoRefNum;
  LsLblHaltMessage = b.HaltMessage;
  NFNameL = b.NewTitle;
  OFNameL = b.OldTitle;
  NDirName = b.NewName;
  ODirName = b.OldName;
  FindDialog1 = new FindDialog(this);
  // Created after the panel and the buttons because it is handed their pointers, which are not set
  // before.
  output_ = std::make_unique<ViewerOutput>(
      dialogs_, kept,
      ViewerOutput::Controls{
          this, {VLbListBox1}, LsCbPFontSz, LsPrintNoRefNum, LsLblHaltMessage, LsButReturn});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(VLbListBox1, 1);
  layout->addWidget(bottom);

  connect(LsButReturn, &QPushButton::clicked, this, &QDialog::accept);
  connect(LsButTop, &QPushButton::clicked, this, &TFrmVList::LsButTopClick);
  connect(LsButBottom, &QPushButton::clicked, this, &TFrmVList::LsButBottomClick);
  connect(LsButFind, &QPushButton::clicked, this, &TFrmVList::LsButFindClick);
  connect(LsButLegend, &QPushButton::clicked, this, [this] { legend_.ShowFor(this); });
  connect(FindDialog1, &FindDialog::FindNext, this, &TFrmVList::FindDialog1Find);
  connect(FindDialog1, &FindDialog::FindAgain, this, &TFrmVList::FindAgain);
  connect(LsButPrint, &QPushButton::clicked, this, &TFrmVList::LsButPrintClick);
  connect(LsButSaveAs, &QPushButton::clicked, this, &TFrmVList::LsButSaveAsClick);
  connect(LsButColorPrint, &QPushButton::clicked, this, &TFrmVList::LsButColorPrintClick);
  // toInt yields 0 for text that is not a number.
  connect(LsCbLBFontSz, &QComboBox::currentTextChanged, this,
          [this](const QString& size) { VLbListBox1->SetFontSize(size.toInt()); });

  AddViewerKeys(this, {[this](bool down) { GoToChange(down); },
                       [this](bool down) { FindAgain(down); }, [this] { LsButFindClick(); }});

  resize(634, 465);
  // Centres the window as a starting place, which the kept measures below may override. With a
  // free area of 1920 by 1040 at the origin, the centres (959, 519) and (316, 232) give a move to
  // (643, 287). Without a screen the position is left to the system.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  ShowKeptSize(LsCbLBFontSz, kept.ListFontSize);
  // Set directly too, because currentTextChanged fires only on a real change: a kept size equal to
  // the one already shown would not reach the panel.
  VLbListBox1->SetFontSize(LsCbLBFontSz->currentText().toInt());
  ShowKeptSize(LsCbPFontSz, kept.PrintFontSize);
  // Each setter changes one measure and takes the other from the window as it stands, so a measure
  // that is not applied keeps the default set above.
  ApplyKeptMeasures({
      {&kept.VLTop1, [this](int top) { move(x(), top); }},
      {&kept.VLHt1, [this](int height) { resize(width(), height); }},
      {&kept.VLLeft1, [this](int left) { move(left, y()); }},
      {&kept.VLWide1, [this](int wide) { resize(wide, height()); }},
  });
}

void TFrmVList::Prepare(const ReportList& mainReport, bool chngRun, const QString& newInput,
                        const QString& oldInput, const QDateTime& now,
                        const std::string& listFontSize) {
  // The model must have the report before a row can be selected or scrolled to.
  VLbListBox1->Model()->SetReport(&mainReport, chngRun);
  VLbListBox1->SelectRow(0);
  VLbListBox1->List()->scrollToTop();
  // The constructor read the kept size only once, so the current one comes in with each call.
  ShowKeptSize(LsCbLBFontSz, listFontSize);
  VLbListBox1->Header()->setText(
      QString::fromStdString(ListHeaderText(ReportSide::kSingle, HeaderStamp(now).toStdString())));
  output_->SetNewInput(newInput);
  NDirName->SetName(newInput);
  ODirName->SetName(oldInput);
}

TFrmVList::~TFrmVList() = default;

void TFrmVList::LsButPrintClick() { output_->PrintListing(); }

void TFrmVList::LsButSaveAsClick() { output_->SaveListing(); }

void TFrmVList::LsButColorPrintClick() { output_->ColorPrint(); }

void TFrmVList::Release() { VLbListBox1->Model()->SetReport(nullptr, false); }

void TFrmVList::Keep(ViewerKeptValues& kept) const {
  kept.PrintFontSize = KeptSize(LsCbPFontSz);
  kept.ListFontSize = KeptSize(LsCbLBFontSz);
  // width and height exclude the window frame while x and y include it, just as resize and move
  // expect, so storing and restoring does not make the window drift.
  kept.VLWide1 = KeptMeasure(width());
  kept.VLHt1 = KeptMeasure(height());
  kept.VLTop1 = KeptMeasure(y());
  kept.VLLeft1 = KeptMeasure(x());
}

void TFrmVList::LsButTopClick() {
  // After Release the model has no report, and then there is no row to select.
  if (!VLbListBox1->Model()->Report() || VLbListBox1->Model()->rowCount() == 0) return;
  VLbListBox1->SelectRow(0);
}

void TFrmVList::LsButBottomClick() {
  int rows = VLbListBox1->Model()->rowCount();
  // Rows count from 0, so a report of 7 lines selects row 6; an empty one selects nothing.
  if (rows > 0) VLbListBox1->SelectRow(rows - 1);
}

void TFrmVList::LsButFindClick() {
  // The search starts from the selected row, so one is chosen when there is none yet.
  if (VLbListBox1->SelectedRow() < 0) VLbListBox1->SelectRow(0);
  FindDialog1->Preset();
  LsButReturn->setFocus();
  FindDialog1->show();
  FindDialog1->raise();
}

void TFrmVList::FindDialog1Find() { Search(FindDialog1->Down()); }

void TFrmVList::FindAgain(bool down) {
  // A text of blanks alone counts as no text and opens the find dialog. Otherwise the direction
  // comes from the key pressed, not from the dialog's own setting.
  if (TrimBlanks(FindDialog1->FindText()).isEmpty()) {
    LsButFindClick();
    return;
  }
  Search(down);
}

void TFrmVList::Search(bool down) {
  ReportRowModel* model = VLbListBox1->Model();
  if (model->rowCount() == 0) return;
  // Trimmed and put in lower case, so "  Total " is looked for as "total".
  RowSearch search(TrimBlanks(FindDialog1->FindText()).toLower());
  const int row = FindRow({model}, search, VLbListBox1->SelectedRow(), down);
  if (row >= 0) {
    VLbListBox1->SelectRow(row);
    return;
  }
  // Find again also works with the find dialog hidden, so the message belongs to that dialog only
  // while it is visible and to the viewer otherwise.
  dialogs_.ShowMessage(FindDialog1->isVisible() ? static_cast<QWidget*>(FindDialog1) : this,
                       QStringLiteral("Text Not Found"));
}

void TFrmVList::GoToChange(bool down) {
  const int row = ChangeBlockRow({VLbListBox1->Model()}, VLbListBox1->SelectedRow(), down);
  // A negative row means there is no further block in that direction: a beep tells so and the
  // selection stays where it was.
  if (row < 0) {
    QApplication::beep();
    return;
  }
  VLbListBox1->SelectRow(row, true);
}

}  // namespace trelmox
