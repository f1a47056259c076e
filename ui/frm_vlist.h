// TFrmVList: the single-panel results viewer. One list of all report lines, with To Top, To Btm,
// Find, the list font size and the legend; modal while it is shown.
#ifndef TRELMOX_UI_FRM_VLIST_H_
#define TRELMOX_UI_FRM_VLIST_H_

#include <QDialog>
#include <memory>

#include "engine/report_list.h"
#include "ui/kept_values.h"
#include "ui/viewer_parts.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QPushButton;

namespace trelmox {

class DialogService;
class FindDialog;
class ReportPanel;
class TFrmChgFlag;
class ViewerOutput;

class TFrmVList final : public QDialog {
  Q_OBJECT

 public:
  // Restores the font sizes and the kept geometry.
  // The kept values stay the main window's; the save keeps its file name there.
  TFrmVList(DialogService& dialogs, TFrmChgFlag& legend, ViewerKeptValues& kept, QWidget* parent);
  ~TFrmVList() override;

  // Points the list at the report and fills the header and the two input names.
  void Prepare(const ReportList& mainReport, bool chngRun, const QString& newInput,
               const QString& oldInput, const QDateTime& now, const std::string& listFontSize);
  // Writes the font sizes and the window's geometry back.
  void Keep(ViewerKeptValues& kept) const;
  // Lets go of the report lists, which the next run empties and fills again.
  void Release();

  ReportPanel* VLbListBox1;
  QPushButton* LsButReturn;
  QPushButton* LsButTop;
  QPushButton* LsButBottom;
  QPushButton* LsButFind;
  QPushButton* LsButLegend;
  QComboBox* LsCbLBFontSz;
  QPushButton* LsButPrint;
  QPushButton* LsButSaveAs;
  QPushButton* LsButColorPrint;
  QComboBox* LsCbPFontSz;
  QCheckBox* LsPrintNoRefNum;
  QLabel* LsLblHaltMessage;
  QLabel* NFNameL;
  QLabel* OFNameL;
  ElidedLabel* NDirName;
  ElidedLabel* ODirName;
  FindDialog* FindDialog1;

  void LsButTopClick();
  void LsButBottomClick();
  void LsButFindClick();
  void FindDialog1Find();
  // Alt+Down and Alt+Up: selects the first row of the next or the previous block of changes.
  void GoToChange(bool down);
  // F3 and Shift+F3: the last Find's text down or up from the selected row; the find dialog
  // when nothing was looked for yet.
  void FindAgain(bool down);
  void LsButPrintClick();
  void LsButSaveAsClick();
  void LsButColorPrintClick();
  ViewerOutput& Output() { return *output_; }

 private:
  void Search(bool down);

  DialogService& dialogs_;
  TFrmChgFlag& legend_;
  std::unique_ptr<ViewerOutput> output_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_FRM_VLIST_H_
