// The side-by-side viewer.
#include "ui/frm_vsplit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/dialog_service.h"
#include "ui/find_dialog.h"
#include "ui/frm_chg_flag.h"
#include "ui/report_panel.h"
#include "ui/viewer_output.h"

namespace trelmox {
namespace {

constexpr int kInitialLeftWidth = 345;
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
  Splitter1->setStretchFactor(0, 0);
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
  connect(VsButPrint, &QPushButton::clicked, this, &TFrmVSplit::VsButPrintClick);
  connect(VsButSaveAs, &QPushButton::clicked, this, &TFrmVSplit::VsButSaveAsClick);
  connect(LsButColorPrint, &QPushButton::clicked, this, &TFrmVSplit::LsButColorPrintClick);
  connect(VsCbLBFontSz, &QComboBox::currentTextChanged, this, [this](const QString& size) {
    VsListbox2->SetFontSize(size.toInt());
    VsListbox3->SetFontSize(size.toInt());
  });
  // The two report lists are level, so equal top rows show corresponding lines.
  connect(VsListbox2, &ReportPanel::TopRowChanged, VsListbox3, &ReportPanel::SetTopRow);
  connect(VsListbox3, &ReportPanel::TopRowChanged, VsListbox2, &ReportPanel::SetTopRow);

  connect(Splitter1, &QSplitter::splitterMoved, this,
          [this] { leftWidth_ = Splitter1->sizes().value(0); });

  resize(605, 458);
  SetLeftWidth(kInitialLeftWidth);
  ShowKeptSize(VsCbPFontSz, kept.PrintFontSize);
  ShowKeptSize(VsCbLBFontSz, kept.ListFontSize);
  VsListbox2->SetFontSize(VsCbLBFontSz->currentText().toInt());
  VsListbox3->SetFontSize(VsCbLBFontSz->currentText().toInt());
  ApplyKeptMeasures({
      {&kept.SpSplit, [this](int split) { SetLeftWidth(split); }},
      {&kept.VLTop2, [this](int top) { move(x(), top); }},
      {&kept.VLHt2, [this](int height) { resize(width(), height); }},
      {&kept.VLLeft2, [this](int left) { move(left, y()); }},
      {&kept.VLWide2, [this](int wide) { resize(wide, height()); }},
  });
}

int TFrmVSplit::LeftWidth() const { return isVisible() ? Splitter1->sizes().value(0) : leftWidth_; }

void TFrmVSplit::SetLeftWidth(int leftWidth) {
  leftWidth_ = leftWidth;
  ApplyLeftWidth();
}

// A splitter that is not laid out yet shares out its sizes again when it is; the width is
// applied once more when the window shows.
void TFrmVSplit::ApplyLeftWidth() {
  int total = width() - kSplitterWidth;
  Splitter1->setSizes({leftWidth_, qMax(1, total - leftWidth_)});
}

void TFrmVSplit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyLeftWidth();
}

void TFrmVSplit::Prepare(const ReportList& mainReport, const ReportList& oldSideReport,
                         const QString& newInput, const QString& oldInput, const QDateTime& now) {
  VsListbox2->Model()->SetReport(&mainReport, false);
  VsListbox3->Model()->SetReport(&oldSideReport, false);
  for (ReportPanel* panel : {VsListbox2, VsListbox3}) {
    panel->SelectRow(0);
    panel->List()->scrollToTop();
  }
  std::string stamp = HeaderStamp(now).toStdString();
  VsListbox2->Header()->setText(QString::fromStdString(ListHeaderText(ReportSide::kLeft, stamp)));
  VsListbox3->Header()->setText(QString::fromStdString(ListHeaderText(ReportSide::kRight, stamp)));
  output_->SetNewInput(newInput);
  VsNDirName->SetName(DirectoryPart(newInput));
  VsODirName->SetName(DirectoryPart(oldInput));
}

TFrmVSplit::~TFrmVSplit() = default;

void TFrmVSplit::VsButPrintClick() { output_->PrintListing(); }

void TFrmVSplit::VsButSaveAsClick() { output_->SaveListing(); }

void TFrmVSplit::LsButColorPrintClick() { output_->ColorPrint(); }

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
  kept.SpSplit = KeptMeasure(LeftWidth());
}

bool TFrmVSplit::MainReportEmpty() const { return VsListbox2->Model()->rowCount() == 0; }

void TFrmVSplit::VsButTopClick() {
  if (MainReportEmpty()) return;
  VsListbox2->SelectRow(0);
  VsListbox3->SelectRow(0);
}

void TFrmVSplit::VsButBottomClick() {
  if (MainReportEmpty()) return;
  VsListbox2->SelectRow(VsListbox2->Model()->rowCount() - 1);
  VsListbox3->SelectRow(VsListbox3->Model()->rowCount() - 1);
}

void TFrmVSplit::VsButFindClick() {
  if (VsListbox2->SelectedRow() < 0) VsListbox2->SelectRow(0);
  FindDialog1->Preset();
  VsButReturn->setFocus();
  FindDialog1->show();
  FindDialog1->raise();
}

void TFrmVSplit::FindDialog1Find() {
  ReportRowModel* left = VsListbox2->Model();
  ReportRowModel* right = VsListbox3->Model();
  int rows = left->rowCount();
  if (rows == 0) return;
  QString wanted = TrimBlanks(FindDialog1->FindText()).toLower().left(kSearchTextLimit);
  bool down = FindDialog1->Down();
  int selected = VsListbox2->SelectedRow();
  for (int row = down ? selected + 1 : selected - 1; down ? row < rows : row >= 0;
       row += down ? 1 : -1) {
    // Rows past the end of the old side would only give the error text, so they are not tried.
    bool found = left->RowText(row).toLower().contains(wanted) ||
                 (row < right->rowCount() && right->RowText(row).toLower().contains(wanted));
    if (found) {
      VsListbox2->SelectRow(row);
      VsListbox3->SelectRow(row);
      return;
    }
  }
  dialogs_.ShowMessage(FindDialog1, QStringLiteral("Text Not Found"));
}

}  // namespace trelmox
