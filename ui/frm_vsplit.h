// TFrmVSplit: the side-by-side results viewer. The new side (MainReport) on the left, the old
// side (OldSideReport) on the right, a splitter between, and the two lists scrolled level.
#ifndef TRELMOX_UI_FRM_VSPLIT_H_
#define TRELMOX_UI_FRM_VSPLIT_H_

#include <QDialog>
#include <memory>

#include "engine/report_list.h"
#include "ui/kept_values.h"
#include "ui/viewer_parts.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;

namespace trelmox {

class DialogService;
class FindDialog;
class ReportPanel;
class TFrmChgFlag;
class ViewerOutput;

class TFrmVSplit final : public QDialog {
  Q_OBJECT

 public:
  // Restores the font sizes, the split and the kept geometry.
  // The kept values stay the main window's; the save keeps its file name there.
  TFrmVSplit(DialogService& dialogs, TFrmChgFlag& legend, ViewerKeptValues& kept, QWidget* parent);
  ~TFrmVSplit() override;

  void Prepare(const ReportList& mainReport, const ReportList& oldSideReport,
               const QString& newInput, const QString& oldInput, const QDateTime& now);
  void Keep(ViewerKeptValues& kept) const;
  // Lets go of the report lists, which the next run empties and fills again.
  void Release();

  ReportPanel* VsListbox2;
  QSplitter* Splitter1;
  ReportPanel* VsListbox3;
  QPushButton* VsButReturn;
  QPushButton* VsButTop;
  QPushButton* VsButBottom;
  QPushButton* VsButFind;
  QPushButton* VsButLegend;
  QComboBox* VsCbLBFontSz;
  QPushButton* VsButPrint;
  QPushButton* VsButSaveAs;
  QPushButton* LsButColorPrint;
  QComboBox* VsCbPFontSz;
  QCheckBox* VsPrintNoRefNum;
  QLabel* LsLblHaltMessage;
  QLabel* VsNFNameL;
  QLabel* VsOFNameL;
  ElidedLabel* VsNDirName;
  ElidedLabel* VsODirName;
  FindDialog* FindDialog1;

  int LeftWidth() const;
  void SetLeftWidth(int width);

  void VsButTopClick();
  void VsButBottomClick();
  void VsButFindClick();
  void FindDialog1Find();
  // Alt+Down and Alt+Up: both lists select the first row of the next or the previous block of
  // changes on either side.
  void GoToChange(bool down);
  // F3 and Shift+F3: the last Find's text down or up from the selected row; the find dialog
  // when nothing was looked for yet.
  void FindAgain(bool down);
  void VsButPrintClick();
  void VsButSaveAsClick();
  void LsButColorPrintClick();
  ViewerOutput& Output() { return *output_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool MainReportEmpty() const;
  void ApplyLeftShare();
  // The width the lists share, without the splitter's handle.
  int ListsWidth() const;
  void Search(bool down);
  // Both lists select the row.
  void SelectInBoth(int left, int right, bool centre = false);
  // The other list shows the selection that the user made in one.
  void Mirror(ReportPanel* from, ReportPanel* to);

  // The left list's share of the lists' width, which it keeps as the window is resized.
  double leftShare_ = 0.5;
  // A kept width of the left list, turned into its share once the window has its kept width.
  int keptLeftWidth_ = -1;
  bool mirroring_ = false;

  DialogService& dialogs_;
  TFrmChgFlag& legend_;
  std::unique_ptr<ViewerOutput> output_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_FRM_VSPLIT_H_
