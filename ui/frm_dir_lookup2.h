// TFrmDirLookUp2: the directory selection panel that the two pair selection dialogs open. It
// picks a new and an old directory and, on Return, hands them to the main window's inputs; both
// Return and Cancel ask the dialog's Start step to list the directories again and reopen.
#ifndef TRELMOX_UI_FRM_DIR_LOOKUP2_H_
#define TRELMOX_UI_FRM_DIR_LOOKUP2_H_

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeView;

namespace trelmox {

class DialogService;
class DirPicker;
class PathLabel;
class TFrmMain;
enum class InputSide;

class TFrmDirLookUp2 final : public QDialog {
  Q_OBJECT

 public:
  TFrmDirLookUp2(TFrmMain& window, DialogService& dialogs);

  QLineEdit* DSInDirN;
  QLineEdit* DSInDirO;
  PathLabel* DSLblDirNm;
  QTreeView* DSDirectoryListBox1;
  QComboBox* DSDriveComboBox1;
  QListView* DSFileListBox1;
  QPushButton* DSUButNewDir;
  QPushButton* DSUButOldDir;
  QPushButton* DSButReturn;
  QPushButton* DSButCancel;

  DirPicker& Picker() { return *picker_; }

  void DSUButNewDirClick();
  void DSUButOldDirClick();
  void DSButReturnClick();
  void DSButCancelClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UseAsDir(InputSide side, QLineEdit* field);

  TFrmMain& window_;
  DialogService& dialogs_;
  DirPicker* picker_;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_FRM_DIR_LOOKUP2_H_
