// TFrmMain: the main window. A six-page notebook (Main Panel, Dir/File Select, Preferences,
// Dp Options, About, OverView) and the owner of everything that lives between runs: the inputs,
// the option controls, the run context with its pair lists and report lists, and the kept
// values of the settings file.
#ifndef TRELMOX_UI_FRM_MAIN_H_
#define TRELMOX_UI_FRM_MAIN_H_

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/options.h"
#include "engine/run_context.h"
#include "run/pairing.h"
#include "ui/kept_values.h"
#include "ui/qt_host.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeView;

namespace trelmox {

class DialogService;
class DirPicker;
class HintSwitch;
class PathLabel;
class TFrmDirLookUp2;
class TFrmLNm;
class TFrmULNm;
class TFrmChgFlag;
class TFrmVList;
class TFrmVSplit;

inline constexpr int kPreferenceCount = static_cast<int>(kPreferenceKeywords.size());
inline constexpr int kDpItemCount = static_cast<int>(kDpCodes.size());

struct MainWindowSetup {
  std::string programDir;              // the program file's directory; the default settings place
  std::string settingsPath;            // empty: SettingsFilePath(programDir)
  std::vector<std::string> arguments;  // the command line without the program name
  DialogService* dialogs = nullptr;    // null: the desktop's boxes
};

enum class InputSide { kNew, kOld };

// The main window's controls and dialogs, and the values it keeps for them. The window holds
// them privately; its tests reach them through TFrmMain::ForTests, and the rest of the program
// through the window's operations.
struct MainWindowParts {
  QTabWidget* AATabbedNotebook1;

  // Main Panel.
  QComboBox* MnCbNewDirNm;
  QComboBox* MnCbOldDirNm;
  QToolButton* MnBtnDirLookUp;
  QComboBox* MnCbListType;
  QComboBox* MnCbCompareType;
  QPushButton* MnBtnStart;
  QPushButton* MnButStop;
  QPushButton* MnButExit;
  QPushButton* MnBtnRshow;
  QCheckBox* MnCkViewResults;
  QCheckBox* MnCkTurnOffHint;
  QPlainTextEdit* MnMemo1;
  QLabel* MnlblOptsUsed;
  QLabel* MnCurrStatus;
  QLabel* MnVerNum;
  QLabel* MnImage1;
  QLabel* MnImage2;

  // Dir/File Select.
  QLineEdit* DSInDirN;
  QLineEdit* DSInDirO;
  PathLabel* DSLblDirNm;
  QTreeView* DSDirectoryListBox1;
  QComboBox* DSDriveComboBox1;
  QListView* DSFileListBox1;
  QLineEdit* DSEdFileNm;
  QPushButton* DSUNewDirBut;
  QPushButton* DSUOldDirBut;
  QPushButton* DSUNewFileBut;
  QPushButton* DSUOldFileBut;
  QPushButton* DSReturnBut;
  QPushButton* DSCancelBut;
  DirPicker* DSPicker;

  // Preferences, in panel order.
  QWidget* PrPanPreferences;
  std::array<QCheckBox*, kPreferenceCount> PreferenceBoxes;
  QCheckBox* PrCkIcas;
  QCheckBox* PrCkRovr;
  QCheckBox* PrINPN;
  QCheckBox* PrCkSbsl;
  QCheckBox* PrCkFmvl;
  QCheckBox* PrCkLorl;
  QCheckBox* PrCkNoss;
  QCheckBox* PrCkXdpl;
  QCheckBox* PrCkIeof;
  QCheckBox* PrCkSubC;
  QCheckBox* PrCkXTab;
  QCheckBox* PrCkOcldt;
  QCheckBox* PrCkCkeq;
  QCheckBox* PrCkFscl;
  QCheckBox* PrCkChgO;
  QCheckBox* PrTxfo;
  QCheckBox* PrCkCcol;
  QLineEdit* PrEdSubC;
  QComboBox* PrCbXTab;
  QLineEdit* PrEdCcolNw1;
  QLineEdit* PrEdCcolNw2;
  QLineEdit* PrEdCcolOd1;
  QLineEdit* PrEdCcolOd2;
  QPushButton* PrButReturn;
  QPushButton* PrButCancel;
  QPushButton* PrButReset;

  // Dp Options.
  QGroupBox* DpRadioGroup1Box;
  QButtonGroup* DpRadioGroup1;
  QLineEdit* DpEdUdc;
  QComboBox* DpCbUdcYN;
  QPushButton* DpButReturn;
  QPushButton* DpButCancel;

  // About and OverView.
  QPushButton* AbButReturn;
  QPushButton* OvBtReturn;
  QPushButton* OvBtnHelp;
  QTextBrowser* HelpViewer = nullptr;  // made when help is first asked for

  TFrmLNm* FrmLNm;
  TFrmULNm* FrmULNm;
  TFrmDirLookUp2* FrmDirLookUp2;
  TFrmChgFlag* FrmChgFlag;
  TFrmVSplit* FrmVSplit;
  TFrmVList* FrmVList;

  ViewerKeptValues Kept;
  std::string SavedLikeNamedSelection, SavedPairSelection;
};

class TFrmMain final : public QWidget, private MainWindowParts {
  Q_OBJECT

 public:
  explicit TFrmMain(const MainWindowSetup& setup, QWidget* parent = nullptr);
  ~TFrmMain() override;

  // What a user does and sees on the Main Panel.
  QString Input(InputSide side) const;
  void SetInput(InputSide side, const QString& text);
  void PickListType(const QString& text);
  void PickCompareType(const QString& text);
  // What Start does: checks the inputs, builds the pairs and runs them; the viewer follows. A
  // Start that arrives while one is in progress is dropped.
  void MnBtnStartClick();
  // As a user presses the buttons: nothing happens while a button is disabled.
  void PressStart();
  void PressHalt();
  QString StatusText() const;
  // Which of the two busy pictures shows; neither between runs.
  bool BusyPictureShown(int which) const;

  // Shows a page of the notebook; the page change rules run as for a click on its tab.
  void ShowPage(int index);
  void ShowOptionsUsed();
  void ShowResults();

  // What the pair selection dialogs and the directory panel do with the window's inputs.
  RunContext& Run() { return *run_; }
  bool IsDirectory(const QString& path) const;
  // The run sequence of every compare type once the pair lists are filled.
  void RunComparePairs();
  TFrmDirLookUp2& DirectoryPanel() { return *FrmDirLookUp2; }
  // Puts the input at the top of its history unless the history holds it.
  void KeepInHistory(InputSide side);
  // The inputs as they stand, kept for a directory panel that is cancelled.
  void SaveInputsForPanel();
  QString SavedInput(InputSide side) const;
  // Takes the directories chosen in the panel as the inputs and on the Dir/File Select page.
  void UseChosenDirectories(const QString& newDir, const QString& oldDir);
  // The open pair selection is made again from the inputs once its dialog closes.
  void RequestReselect() { ReselectRequested = true; }

  // What the run's host reaches.
  DialogService& Dialogs() { return dialogs_; }
  void ShowStatus(const QString& text);
  void SetBusy(bool firstVisible, bool secondVisible);
  bool HaltIsRequested() const { return HaltRequested; }
  void SetHaltRequested(bool on) { HaltRequested = on; }
  bool FmvlChecked() const;
  QString UdcTag() const;
  QString UdcEmbedded() const;

  const std::string& SettingsPath() const { return settingsPath_; }
  bool RunInProgress() const { return runInProgress_; }
  bool StartInProgress() const { return startInProgress_; }

  // The option controls as the run reads them.
  OptionSnapshot OptionsFromControls() const;
  int DpItemIndex() const;
  void SetDpItemIndex(int index);  // -1 leaves no item selected

  // For the window's tests only: the controls they drive and read, and the kept values.
  MainWindowParts& ForTests() { return *this; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Fields that live between runs.
  std::string ProgramDir;
  bool HaltRequested = false;
  std::string SavedNewInput, SavedOldInput;  // as they stood when a directory choice began
  std::array<bool, kPreferenceCount> PreferenceSnapshot{};
  struct {
    int index = -1;
    QString udcTag, udcYesNo;
  } DpSnapshot;
  bool ReselectRequested = false;

  // Handlers.
  void MnButStopClick();
  void MnButExitClick();
  void MnDirLookUpClick();
  void MnBtnRshowClick();
  void MnCkTurnOffHintClick();
  void MnCbNewDirNmExit();
  void MnCbOldDirNmExit();
  void MnStDropFiles1DropFiles(const QStringList& names);
  void MnStDropFiles2DropFiles(const QStringList& names);
  void AbButReturnClick();
  void OvBtReturnClick();
  void OvBtnHelpClick();
  void PrButReturnClick();
  void PrButCancelClick();
  void PrButResetClick();
  void PrEdSubCExit();
  void DpButReturnClick();
  void DpButCancelClick();

  // Dir/File Select.
  void DSUNewDirButClick();
  void DSUOldDirButClick();
  void DSUNewFileButClick();
  void DSUOldFileButClick();
  void DSFileListBox1Click(const QString& name);
  void DSReturnButClick();
  void DSCancelButClick();

  QWidget* BuildMainPanel();
  QWidget* BuildDirFileSelect();
  QWidget* BuildPreferences();
  QWidget* BuildDpOptions();
  QWidget* BuildAbout();
  QWidget* BuildOverView();
  void AATabbedNotebook1Change(int index);
  void EnterDirFileSelect();
  void UseAsDir(QComboBox* input, QLineEdit* field);
  void UseAsFile(QLineEdit* field);
  // Compare types 3 and 4 from their checked inputs to the closed dialog.
  void BuildLikeNamedSelection(const std::string& newText, const std::string& oldText,
                               const PairingProgress& progress);
  void ShowLikeNamedSelection();
  void ShowPairSelection(const std::string& newText, const std::string& oldText);
  // What the settings file keeps of the two dialogs' selections.
  std::string LikeNamedSelectionText() const;
  std::string PairSelectionText() const;

  void ReadSettings();
  bool WriteSettings();
  void RestoreOptionsUsed(const std::string& value);
  void NormaliseSubc();

  QComboBox* InputBox(InputSide side) const;
  bool IsFile(const QString& path) const;
  void LeaveInputBox(QComboBox* box);
  void PlaceHelpViewer();
  // The window keeps its laid-out size where its screen has room for it; on a smaller screen it
  // is as large as the room, resizable up to that size, and its pages scroll. When it shows, it
  // is moved onto its screen.
  void FitOnScreen();
  // Shows the refusal's messages and moves the focus where it points; false when it refused.
  bool Accepted(const PairingResult& result);
  void EnableIdleControls(bool enabled);
  void Message(const QString& text);

  DialogService& dialogs_;
  std::string settingsPath_;
  QtHost host_;
  std::unique_ptr<RunContext> run_;
  HintSwitch* hints_;
  int currentPage_ = 0;
  QSize laidOutSize_;  // the size the pages need
  bool startInProgress_ = false;
  bool runInProgress_ = false;
  bool closeAfterRun_ = false;
  // Each saved selection is taken into its dialog the first time the dialog is filled.
  bool likeNamedFilled_ = false;
  bool pairsFilled_ = false;
};

}  // namespace trelmox

#endif  // TRELMOX_UI_FRM_MAIN_H_
