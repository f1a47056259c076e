// The Start sequence of the main window: the inputs checked against the compare type, the pair
// lists built, the run, and the results viewer afterwards.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "run/driver.h"
#include "ui/dialog_service.h"
#include "ui/frm_chg_flag.h"
#include "ui/frm_main.h"
#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"

namespace trelmox {

void InsertHistoryTop(QComboBox* box, const QString& text);

namespace {

// The pairing walk lets events run after every this many old names.
constexpr int kPairingStep = 60;

QString Text(const char* latin1) { return QString::fromLatin1(latin1); }

bool InHistory(const QComboBox* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return true;
  return false;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The files directly in a directory, lower-cased, sorted and without names that differ only in
// case; realNames maps each to the first listed file that carries it.
struct DirFiles {
  std::vector<std::string> lowerNames;
  std::vector<std::string> realNames;
};

DirFiles ListDirFiles(Env& env, const std::string& dir) {
  std::vector<DirEntry> entries;
  DirFiles files;
  if (!env.ListDirectory(dir, &entries)) return files;
  std::vector<std::pair<std::string, std::string>> named;
  for (const DirEntry& entry : entries)
    if (!entry.isDirectory) named.emplace_back(LowerAscii(entry.name), entry.name);
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [lower, real] : named) {
    if (!files.lowerNames.empty() && files.lowerNames.back() == lower) continue;
    files.lowerNames.push_back(lower);
    files.realNames.push_back(real);
  }
  return files;
}

// The directory part of a full file name, with its separator; "./" for a bare name.
QString DirectoryWithSeparator(const QString& path) {
  qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? Text("./") : path.left(slash + 1);
}

QString FilePart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

}  // namespace

void TFrmMain::MnBtnStartClick() {
  // Events run while a Start is in progress; a second Start then must not begin inside it.
  if (startInProgress_) return;
  startInProgress_ = true;
  struct Done {
    TFrmMain* window;
    ~Done() {
      window->startInProgress_ = false;
      if (window->closeAfterRun_) {
        window->closeAfterRun_ = false;
        QTimer::singleShot(0, window, &QWidget::close);
      }
    }
  } done{this};

  RunInputs& inputs = run_->inputs;
  inputs.NewPairNames.clear();
  inputs.OldPairNames.clear();
  QString newText = MnCbNewDirNm->currentText();
  QString oldText = MnCbOldDirNm->currentText();
  inputs.NewInputDir = newText.toStdString();
  inputs.OldInputDir = oldText.toStdString();
  QString type = MnCbCompareType->currentText();
  if (type.isEmpty()) return;
  const QString item1 = Text(kCompareTypeItems[0]);

  if (IsFile(newText) && IsFile(oldText) && type != item1) {
    QString question = Text("Compare type \"") + type +
                       Text(
                           "\" is not valid with two full file names. Do you want the "
                           "\"Compare type\" to be changed to: \"") +
                       item1 +
                       Text(
                           "\" -- Yes (Continue with File Compare of two files) or No (Stop "
                           "the Compare)?");
    if (!dialogs_.AskYesNo(this, question)) return;
    MnCbCompareType->setCurrentIndex(0);
    MnCbCompareType->setEditText(item1);
    type = item1;
  }

  for (QComboBox* box : {MnCbNewDirNm, MnCbOldDirNm}) {
    QString text = box->currentText();
    if (!text.isEmpty() && !InHistory(box, text)) InsertHistoryTop(box, text);
  }

  if (type == item1) {
    if (IsFile(newText) && IsFile(oldText)) {
      inputs.NewInputDir = DirectoryWithSeparator(newText).toStdString();
      inputs.OldInputDir = DirectoryWithSeparator(oldText).toStdString();
      StartFilePair();
    } else if (IsDirectory(newText) && IsDirectory(oldText)) {
      Message(Text("Compare type \"") + type +
              Text("\" must specify two valid full file names but. you have specified only "
                   "directory names. Either change the \"Compare Type\" for a directory compare "
                   "or use the \"Select File\" Tab to help select valid File Names."));
    } else {
      Message(Text("The specified New and/or Old file names are invalid file names."));
    }
    return;
  }

  if (IsDirectory(newText) && IsDirectory(oldText)) {
    if (type == Text(kCompareTypeItems[1])) {
      BuildLikeNamedPairs(1);
    } else if (type == Text(kCompareTypeItems[2]) || type == Text(kCompareTypeItems[3])) {
      Message(Text("Compare type \"") + type +
              Text("\" needs its selection dialog, which comes with a later version."));
    } else {
      Message(
          Text("Invalid \"Compare Type\". Reselect again from the \"Compare Type\" "
               "ComboBox."));
    }
  } else if (IsFile(newText) || IsFile(oldText)) {
    Message(Text("The specified Compare type \"") + type +
            Text("\" requires a directory path name without the file name extension. Use the "
                 "Select Dir Tab to select a valid Dir Name."));
  } else {
    Message(
        Text("Invalid New and/or Old Directory names specified Use the Select Dir Tab to "
             "select a valid Dir Name."));
  }
}

void TFrmMain::StartFilePair() {
  QString newText = MnCbNewDirNm->currentText();
  QString oldText = MnCbOldDirNm->currentText();
  if (!IsFile(newText)) {
    Message(Text("Invalid Full New Input File Name specified."));
    MnCbNewDirNm->setFocus();
    return;
  }
  if (!IsFile(oldText)) {
    Message(Text("Invalid Full Old Input File Name specified."));
    MnCbOldDirNm->setFocus();
    return;
  }
  run_->inputs.NewPairNames.push_back(FilePart(newText).toStdString());
  run_->inputs.OldPairNames.push_back(FilePart(oldText).toStdString());
  RunComparePairs();
}

void TFrmMain::BuildLikeNamedPairs(int mode) {
  QString newText = MnCbNewDirNm->currentText();
  QString oldText = MnCbOldDirNm->currentText();
  if (!IsDirectory(newText)) {
    Message(Text("Invalid New Input File Directory Name specified."));
    MnCbNewDirNm->setFocus();
    return;
  }
  if (!IsDirectory(oldText)) {
    Message(Text("Invalid Old Input File Directory Name specified."));
    MnCbOldDirNm->setFocus();
    return;
  }
  RunInputs& inputs = run_->inputs;
  ReselectRequested = false;
  do {
    DirFiles newFiles = ListDirFiles(*run_->env, newText.toStdString());
    DirFiles oldFiles = ListDirFiles(*run_->env, oldText.toStdString());
    inputs.NewDirFiles = newFiles.lowerNames;
    inputs.OldDirFiles = oldFiles.lowerNames;
    int oldCount = static_cast<int>(oldFiles.lowerNames.size());
    for (int i = 0; i < oldCount; ++i) {
      if ((i + 1) % kPairingStep == 0) {
        MnCurrStatus->setText(Text("Proc Directories ") +
                              QString::asprintf("- Old Dir Num = %d of (%d).", i, oldCount));
        run_->ToggleBusy();
        QCoreApplication::processEvents();
      }
      const std::string& name = oldFiles.lowerNames[static_cast<std::size_t>(i)];
      auto found = std::lower_bound(newFiles.lowerNames.begin(), newFiles.lowerNames.end(), name);
      if (found == newFiles.lowerNames.end() || *found != name) continue;
      // The names are opened on a case-sensitive file system, so each side keeps its own.
      inputs.NewPairNames.push_back(
          newFiles.realNames[static_cast<std::size_t>(found - newFiles.lowerNames.begin())]);
      inputs.OldPairNames.push_back(oldFiles.realNames[static_cast<std::size_t>(i)]);
    }
    if (mode == 1) {
      if (!inputs.NewPairNames.empty()) {
        int pairs = static_cast<int>(inputs.NewPairNames.size());
        inputs.UnpairedNewCount = static_cast<int>(inputs.NewDirFiles.size()) - pairs;
        inputs.UnpairedOldCount = static_cast<int>(inputs.OldDirFiles.size()) - pairs;
        inputs.AllLikeNamedRun = 1;
        RunComparePairs();
        inputs.AllLikeNamedRun = 0;
      } else {
        Message(
            Text("No paired (same name) new/old filenames are found.\nSelect another "
                 "directory pair."));
        ReselectRequested = false;
      }
    }
  } while (ReselectRequested);
  inputs.NewDirFiles.clear();
  inputs.OldDirFiles.clear();
}

void TFrmMain::EnableIdleControls(bool enabled) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{MnBtnRshow, MnButExit, MnCkViewResults, MnBtnStart})
    control->setEnabled(enabled);
}

void TFrmMain::RunComparePairs() {
  RunContext& ctx = *run_;
  ctx.MainReport.Clear();
  ctx.OldSideReport.Clear();
  for (QComboBox* box : {MnCbNewDirNm, MnCbOldDirNm})
    if (!InHistory(box, box->currentText())) InsertHistoryTop(box, box->currentText());
  MnCurrStatus->setText(Text("Executing Compare Section."));
  QCoreApplication::processEvents();
  EnableIdleControls(false);
  HaltRequested = false;

  ctx.options = OptionsFromControls();
  ctx.inputs.NewInputText = MnCbNewDirNm->currentText().toStdString();
  ctx.inputs.OldInputText = MnCbOldDirNm->currentText().toStdString();
  auto type = std::find_if(kCompareTypeItems.begin(), kCompareTypeItems.end(), [&](const char* t) {
    return MnCbCompareType->currentText() == Text(t);
  });
  ctx.inputs.CompareType =
      type == kCompareTypeItems.end() ? 1 : static_cast<int>(type - kCompareTypeItems.begin()) + 1;
  runInProgress_ = true;
  RunResult result = RunCompare(ctx);
  runInProgress_ = false;
  hasRun_ = true;
  host_.ShowStatus(result.message);

  EnableIdleControls(true);
  SetBusy(false, false);
  ctx.busyFirstVisible = ctx.busySecondVisible = false;
  if (!MnCkViewResults->isChecked() && !HaltRequested) {
    ShowResults();
    MnButExit->setFocus();
  } else {
    MnCurrStatus->setFocus();
  }
}

void TFrmMain::ShowResults() {
  RunContext& ctx = *run_;
  QDateTime now = QDateTime::currentDateTime();
  QString newText = MnCbNewDirNm->currentText();
  QString oldText = MnCbOldDirNm->currentText();
  if (PrCkSbsl->isChecked()) {
    FrmVSplit->Prepare(ctx.MainReport, ctx.OldSideReport, newText, oldText, now);
    dialogs_.ExecModal(*FrmVSplit);
    FrmChgFlag->close();
    FrmVSplit->Keep(Kept);
  } else {
    FrmVList->Prepare(ctx.MainReport, ctx.run.ListChng == 1, newText, oldText, now,
                      Kept.ListFontSize);
    dialogs_.ExecModal(*FrmVList);
    FrmChgFlag->close();
    FrmVList->Keep(Kept);
  }
  MnButExit->setFocus();
}

}  // namespace trelmox
