// Message boxes and modal windows on the desktop.
#include "ui/dialog_service.h"

#include <QDialog>
#include <QMessageBox>
#include <memory>

namespace trelmox {

// Builds message boxes and supplies the desktop service that runs them modally. Both box methods
// get theirs from MakeMessageBox and hold it in a unique_ptr, so it is destroyed on return instead
// of staying with its parent until that goes.
QMessageBox* MakeMessageBox(QWidget* parent, const QString& text, bool question) {
  auto* box =
      new QMessageBox(question ? QMessageBox::Question : QMessageBox::Information,
                      QString::fromLatin1(kApplicationTitle), QString(),
                      question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  box->setDefaultButton(question ? QMessageBox::No : QMessageBox::Ok);
  return box;
}

namespace {

class DesktopDialogs final : public DialogService {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override {
    std::unique_ptr<QMessageBox> box(MakeMessageBox(parent, text, false));
    box->exec();
  }
  bool AskYesNo(QWidget* parent, const QString& question) override {
    std::unique_ptr<QMessageBox> box(MakeMessageBox(parent, question, true));
    // Yes is the one result that gives true; whatever else ends the box counts as a no.
    return box->exec() == QMessageBox::Yes;
  }
  int ExecModal(QDialog& dialog) override { return dialog.exec(); }
};

}  // namespace

DialogService& DialogService::Desktop() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static DesktopDialogs dialogs;
  return dialogs;
}

}  // namespace trelmox
