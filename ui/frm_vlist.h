// TFrmVList: the single-panel results viewer. One list of all report lines, with To Top, To Btm,
// Find, the list font size and the legend; modal while it is shown.
#ifndef TRELMOX_UI_FRM_VLIST_H_
#define TRELMOX_UI_FRM_VLIST_H_

#include <QDialog>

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

class TFrmVList final : public QDialog {
  Q_OBJECT

 public:
  // Restores the font sizes and the kept geometry.
  TFrmVList(DialogService& dialogs, TFrmChgFlag& legend, const ViewerKeptValues& kept,
            QWidget* parent);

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
  QLabel* NFNameL;
  QLabel* OFNameL;
  ElidedLabel* NDirName;
  ElidedLabel* ODirName;
  FindDialog* FindDialog1;

  void LsButTopClick();
  void LsButBottomClick();
  void LsButFindClick();
  void FindDialog1Find();

 private:
  DialogService& dialogs_;
  TFrmChgFlag& legend_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_FRM_VLIST_H_
