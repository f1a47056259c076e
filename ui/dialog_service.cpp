// Message boxes and modal windows on the desktop.
#include "ui/dialog_service.h"

#include <QDialog>
#include <QMessageBox>

namespace trelmox {
namespace {

class DesktopDialogs final : public DialogService {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override {
    QMessageBox::information(parent, QString::fromLatin1(kApplicationTitle), text);
  }
  bool AskYesNo(QWidget* parent, const QString& question) override {
    return QMessageBox::question(parent, QString::fromLatin1(kApplicationTitle), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  }
  int ExecModal(QDialog& dialog) override { return dialog.exec(); }
};

}  // namespace

DialogService& DialogService::Desktop() {
  static DesktopDialogs dialogs;
  return dialogs;
}

}  // namespace trelmox
