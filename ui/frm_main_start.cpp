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

#include "platform/dir_list.h"
#include "run/driver.h"
#include "ui/dialog_service.h"
#include "ui/frm_chg_flag.h"
#include "ui/frm_main.h"
#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"
#include "ui/history_box.h"
#include "ui/report_text.h"
#include "ui/window_fit.h"

namespace trelmox {

namespace {

QString Text(const char* latin1) { return QString::fromLatin1(latin1); }

}  // namespace

bool TFrmMain::Accepted(const PairingResult& result) {
  if (result.status != PairingStatus::kRefused) return true;
  for (const std::string& message : result.messages) Message(MessageBoxText(message));
  if (result.focus == InputFocus::kNewInput) MnCbNewDirNm->setFocus();
  if (result.focus == InputFocus::kOldInput) MnCbOldDirNm->setFocus();
  return false;
}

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
  const std::string newText = MnCbNewDirNm->currentText().toStdString();
  const std::string oldText = MnCbOldDirNm->currentText().toStdString();
  inputs.NewInputDir = newText;
  inputs.OldInputDir = oldText;
  Env& env = *run_->env;
  PairingResult check =
      CheckStartInputs(env, MnCbCompareType->currentText().toStdString(), newText, oldText);
  if (check.status == PairingStatus::kIdle) return;
  if (check.status == PairingStatus::kAsk) {
    if (!dialogs_.AskYesNo(this, MessageBoxText(check.messages.front()))) return;
    MnCbCompareType->setCurrentIndex(0);
    MnCbCompareType->setEditText(Text(kCompareTypeItems[0]));
    check = CheckStartInputs(env, kCompareTypeItems[0], newText, oldText);
  }

  for (QComboBox* box : {MnCbNewDirNm, MnCbOldDirNm}) {
    QString text = box->currentText();
    if (!text.isEmpty() && !InHistory(box, text)) InsertHistoryTop(box, text);
  }
  if (!Accepted(check)) return;

  auto progress = [this](const std::string& status) {
    MnCurrStatus->setText(DecodeReportBytes(status));
    // Both pictures are hidden when the walk begins; swapping them then would show both at
    // once, so the first swap shows the first picture and later ones alternate.
    if (!run_->busyFirstVisible && !run_->busySecondVisible)
      run_->ShowFirstBusy();
    else
      run_->ToggleBusy();
    QCoreApplication::processEvents();
  };
  switch (check.compareType) {
    case 1:
      if (Accepted(StartFilePair(env, newText, oldText, &inputs))) RunComparePairs();
      break;
    case 2: {
      PairingResult pairs =
          BuildAllLikeNamedPairs(env, newText, oldText, kDefaultMask, &inputs, progress);
      if (Accepted(pairs)) {
        RunComparePairs();
        inputs.AllLikeNamedRun = 0;
      }
      // A walk that found nothing to run must not leave a busy picture showing.
      run_->HideBusy();
      inputs.NewDirFiles.clear();
      inputs.OldDirFiles.clear();
      break;
    }
    case 3:
      BuildLikeNamedSelection(newText, oldText, progress);
      break;
    case 4:
      ShowPairSelection(newText, oldText);
      break;
    default:
      break;
  }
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
  // A close that arrived while the pairs were built still halts this run.
  HaltRequested = closeAfterRun_;

  // The run takes "None" when the Dp group has no item yet, and the group shows what it took.
  if (DpItemIndex() < 0) SetDpItemIndex(0);
  ctx.options = OptionsFromControls();
  ctx.inputs.NewInputText = MnCbNewDirNm->currentText().toStdString();
  ctx.inputs.OldInputText = MnCbOldDirNm->currentText().toStdString();
  int type = CompareTypeOfText(MnCbCompareType->currentText().toStdString());
  ctx.inputs.CompareType = type == 0 ? 1 : type;
  // The pairs are compared on all cores; the host is still called from this thread only.
  ctx.jobs = CoreCount();
  runInProgress_ = true;
  RunResult result = RunCompare(ctx);
  runInProgress_ = false;
  host_.ShowStatus(result.message);

  EnableIdleControls(true);
  ctx.HideBusy();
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
    // Kept geometry from a larger screen, or a large scale factor, would put it partly off this
    // one.
    KeepOnScreen(*FrmVSplit);
    dialogs_.ExecModal(*FrmVSplit);
    FrmChgFlag->close();
    FrmVSplit->Keep(Kept);
    FrmVSplit->Release();
  } else {
    FrmVList->Prepare(ctx.MainReport, ctx.config->ListChng == 1, newText, oldText, now,
                      Kept.ListFontSize);
    KeepOnScreen(*FrmVList);
    dialogs_.ExecModal(*FrmVList);
    FrmChgFlag->close();
    FrmVList->Keep(Kept);
    FrmVList->Release();
  }
  MnButExit->setFocus();
}

}  // namespace trelmox
