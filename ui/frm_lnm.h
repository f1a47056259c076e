// TFrmLNm: the type 3 dialog. It offers the names found in both input directories and lets the
// user choose the ones to compare; its Start hands the chosen names to the run.
#ifndef TRELMOX_UI_FRM_LNM_H_
#define TRELMOX_UI_FRM_LNM_H_

#include <QDialog>
#include <string>
#include <vector>

#include "run/pairing.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace trelmox {

class DialogService;
class TFrmMain;

class TFrmLNm final : public QDialog {
  Q_OBJECT

 public:
  TFrmLNm(TFrmMain& window, DialogService& dialogs);

  QLineEdit* LNCapN;
  QLineEdit* LNCapO;
  QListWidget* LNAvailLBx;
  QListWidget* LNSelLBx;
  QLabel* LNNumPFVal;
  QLabel* LNNumSelVal;
  QPushButton* LNSelHighBtn;
  QPushButton* LNUSelHighBtn;
  QPushButton* LNSelAllBtn;
  QPushButton* LNUndoBtn;
  QComboBox* LnEdFileFilter;
  QRadioButton* LNSortNm;
  QRadioButton* LNSortExt;
  QPushButton* LNStartBtn;
  QPushButton* DSLookUpBut;
  QPushButton* LNCancelBtn;

  // The mask of the two hidden directory listings.
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& mask) { mask_ = mask; }

  // Lists the names common to both directories with the mask, in the order chosen, into the
  // available list, and shows the counts. Gives their number.
  int FillLikeNamedList(const std::string& newDir, const std::string& oldDir);
  // Makes the selected list the given names (any letter case), then drops those no longer
  // available and takes the others out of the available list.
  void SetSelected(std::vector<std::string> names);
  // Drops the selected names that are no longer available and takes the others out of it.
  void ReconcileSelected();
  void SetCaptions(const QString& newDir, const QString& oldDir);

  const std::vector<std::string>& Available() const { return available_; }
  const std::vector<std::string>& Selected() const { return selected_; }

  void LNSelHighBtnClick();
  void LNUSelHighBtnClick();
  void LNSelAllBtnClick();
  void LNUndoBtnClick();
  void LnEdFileFilterEnter();
  void LNSortClick();
  void LNStartBtnClick();
  void DSLookUpButClick();
  void LNCancelBtnClick();

 protected:
  // On a screen smaller than the dialog it opens as large as the screen allows, its contents
  // scrolling.
  void showEvent(QShowEvent* event) override;

 private:
  void OrderAvailable();
  void ShowLists();

  TFrmMain& window_;
  QSize laidOutSize_;
  DialogService& dialogs_;
  std::string mask_ = "*.*";
  LikeNamedList listing_;
  std::vector<std::string> available_, selected_;
  bool byExtension_ = false;  // the available list is in extension order
};

}  // namespace trelmox

#endif  // TRELMOX_UI_FRM_LNM_H_
