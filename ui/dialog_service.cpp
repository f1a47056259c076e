// Message boxes and modal windows on the desktop.
#include "ui/dialog_service.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace trelmox {

// Builds and runs the modal boxes and dialogs of the desktop. The message and question methods
// share one builder, whose flag picks the icon, the buttons and the default button together. Each
// call blocks until the user answers and turns the result into a plain value, so nothing is kept
// between calls and one shared object can serve every caller.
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
    // The box is deleted on return instead of staying a child of the parent until the parent goes.
    std::unique_ptr<QMessageBox> box(MakeMessageBox(parent, text, false));
    box->exec();
  }
  bool AskYesNo(QWidget* parent, const QString& question) override {
    std::unique_ptr<QMessageBox> box(MakeMessageBox(parent, question, true));
    // Esc or closing the box counts as No, so only a pressed Yes gives true.
    return box->exec() == QMessageBox::Yes;
  }
  bool AskYesNoInformation(QWidget* parent, const QString& question) override {
    std::unique_ptr<QMessageBox> box(MakeMessageBox(parent, question, true));
    // The builder ties the question icon to the Yes and No buttons, so the icon is changed
    // afterwards.
    box->setIcon(QMessageBox::Information);
    return box->exec() == QMessageBox::Yes;
  }
  int ExecModal(QDialog& dialog) override { return dialog.exec(); }
  bool AskPrinter(QWidget* parent, QPrinter& printer) override {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  QString AskSaveFileName(QWidget* parent, const QString& title, const QString& directory,
                          const QString& fileName, const QStringList& filters) override {
    QFileDialog dialog(parent, title, directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // "*.*" means every file, as it does on the system the filter texts come from; here it would
    // hide the files without an extension and, chosen again, turn a typed "name.txt" into
    // "name.*". The dialog gets "*" and still shows the filter as written.
    QStringList patterns = filters;
    // Only a group that is exactly "(*.*)" changes: "All (*.*)" becomes "All (*)", while "Text
    // File (*.Txt)" stays.
    for (QString& filter : patterns) filter.replace(QLatin1String("(*.*)"), QLatin1String("(*)"));
    dialog.setNameFilters(patterns);
    // Qt's own dialog has this combo box; a native one does not. Texts are put back by position,
    // hence the test for equal counts.
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types != nullptr && types->count() == filters.size()) {
      for (int i = 0; i < filters.size(); ++i) types->setItemText(i, filters[i]);
    }
    dialog.setDefaultSuffix(QString());
    if (!fileName.isEmpty()) dialog.selectFile(QDir(directory).filePath(fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
  }
};

}  // namespace

DialogService& DialogService::Desktop() {
  // Built at the first call and kept until the program ends; callers must not delete it.
  static DesktopDialogs dialogs;
  return dialogs;
}

}  // namespace trelmox
