// A dialog service for tests: records every message and question, answers from a script, and
// runs a hook instead of a modal loop, so that no test blocks on a real box.
#ifndef TRELMOX_TESTS_UI_SCRIPTED_DIALOGS_H_
#define TRELMOX_TESTS_UI_SCRIPTED_DIALOGS_H_

#include <QDialog>
#include <QList>
#include <QPrinter>
#include <QStringList>
#include <functional>

#include "ui/dialog_service.h"

namespace trelmox {

class ScriptedDialogs final : public DialogService {
 public:
  void ShowMessage(QWidget*, const QString& text) override { messages << text; }
  bool AskYesNo(QWidget*, const QString& question) override {
    questions << question;
    return answers.isEmpty() ? false : answers.takeFirst();
  }
  // The window is shown while the hook looks at it, as a modal window would be.
  int ExecModal(QDialog& dialog) override {
    modals << &dialog;
    dialog.show();
    if (onModal) onModal(dialog);
    dialog.hide();
    return QDialog::Accepted;
  }
  // Cancelled when no hook is set; the hook points the printer at a PDF file or a printer.
  bool AskPrinter(QWidget*, QPrinter& printer) override {
    ++printDialogs;
    return onPrinter ? onPrinter(printer) : false;
  }
  struct SaveRequest {
    QString title, directory, fileName;
    QStringList filters;
  };
  QString AskSaveFileName(QWidget*, const QString& title, const QString& directory,
                          const QString& fileName, const QStringList& filters) override {
    saveRequests.append({title, directory, fileName, filters});
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
  }

  QStringList messages;
  QStringList questions;
  QList<bool> answers;  // Yes is true; No once they run out
  QList<QDialog*> modals;
  std::function<void(QDialog&)> onModal;
  int printDialogs = 0;
  std::function<bool(QPrinter&)> onPrinter;
  QList<SaveRequest> saveRequests;
  QStringList saveAnswers;  // the names chosen in turn; cancelled once they run out
};

}  // namespace trelmox

#endif  // TRELMOX_TESTS_UI_SCRIPTED_DIALOGS_H_
