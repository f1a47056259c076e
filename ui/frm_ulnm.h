// TFrmULNm: the type 4 dialog. It lists the files of each input directory and lets the user put
// together any new file with any old file; its Start hands the pairs to the run.
#ifndef TRELMOX_UI_FRM_ULNM_H_
#define TRELMOX_UI_FRM_ULNM_H_

#include <QDialog>
#include <string>
#include <vector>

#include "run/pairing.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;

namespace trelmox {

class DialogService;
class FileNameModel;
class TFrmMain;

class TFrmULNm final : public QDialog {
  Q_OBJECT

 public:
  TFrmULNm(TFrmMain& window, DialogService& dialogs);

  QLineEdit* ULPValN;
  QLineEdit* ULPValO;
  QComboBox* ULFilterComboBoxN;
  QComboBox* ULFilterComboBoxO;
  QListView* ULFListBoxN;
  QListView* ULFListBoxO;
  QLabel* ULNumFValN;
  QLabel* ULNumFValO;
  QLineEdit* ULFileEdN;
  QLineEdit* ULFileEdO;
  QPushButton* ULSelArrowBut;
  QListWidget* ULSelListBox;
  QLabel* ULSelNumVal;
  QPushButton* ULStartBtn;
  QPushButton* ULUndoBtn;
  QPushButton* ULLookUpBut;
  QPushButton* ULReturnBtn;

  const std::string& NewMask() const { return newMask_; }
  const std::string& OldMask() const { return oldMask_; }
  void SetMasks(const std::string& newMask, const std::string& oldMask);

  // Lists both directories with the masks into the file lists; kRefused with the message when
  // either lists no file (maskTail: the message ends with the filter-mask hint).
  PairingResult ListFiles(const std::string& newDir, const std::string& oldDir, bool maskTail);
  // Replaces the pair list.
  void SetPairs(const std::vector<NamePair>& pairs);
  // Removes, last to first, every pair whose files are not both listed.
  void DropUnlistedPairs();
  std::vector<NamePair> Pairs() const;
  void SetCaptions(const QString& newDir, const QString& oldDir);

  void ULSelArrowButClick();
  void ULUndoBtnClick();
  void ULStartBtnClick();
  void ULFilterComboBoxNEnter();
  void ULFilterComboBoxOEnter();
  void ULLookUpButClick();
  void ULReturnBtnClick();

 protected:
  // On a screen smaller than the dialog's contents it opens as large as the screen allows, its
  // contents scrolling.
  void showEvent(QShowEvent* event) override;

 private:
  void ShowFiles();
  void ShowCounts();
  void ShowComponent(QListView* list, QLineEdit* edit, const std::string& mask);
  void FilterEnter(QComboBox* box, std::string* mask);

  TFrmMain& window_;
  QSize smallestSize_;  // what the contents need
  DialogService& dialogs_;
  std::string newMask_ = "*.*", oldMask_ = "*.*";
  std::string newDir_, oldDir_;  // what the file lists show
  DirFileList newFiles_, oldFiles_;
  FileNameModel* newNames_;
  FileNameModel* oldNames_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_FRM_ULNM_H_
