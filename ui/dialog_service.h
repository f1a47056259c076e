// Every message, question and modal window of the desktop program goes through one service, so
// that tests answer them from a script instead of blocking on a real modal box.
#ifndef TRELMOX_UI_DIALOG_SERVICE_H_
#define TRELMOX_UI_DIALOG_SERVICE_H_

#include <QString>
#include <QStringList>

class QDialog;
class QMessageBox;
class QPrinter;
class QWidget;

namespace trelmox {

// The application title; message boxes carry it as their caption.
inline constexpr const char* kApplicationTitle =
    "Trelmoxia - Directory Compare Version of Trelmoza ";

// The box the desktop shows for a message (OK) or a question (Yes and No, No the default). Its
// text is plain: a name or a compare-type text holding "<" is shown as typed, never as markup.
// The caller owns the box.
QMessageBox* MakeMessageBox(QWidget* parent, const QString& text, bool question);

class DialogService {
 public:
  virtual ~DialogService() = default;
  // A message with an OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // A question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(QWidget* parent, const QString& question) = 0;
  // The same question shown as information, for warnings before long work.
  virtual bool AskYesNoInformation(QWidget* parent, const QString& question) {
    return AskYesNo(parent, question);
  }
  // Shows the window modally and gives its result when it has closed.
  virtual int ExecModal(QDialog& dialog) = 0;
  // The print dialog on the printer; true when the user goes ahead.
  virtual bool AskPrinter(QWidget* parent, QPrinter& printer) = 0;
  // The save dialog with its title, start directory and file name and its filters ("Text File
  // (*.Txt)"); it asks before overwriting a file. The chosen name, or empty when cancelled.
  virtual QString AskSaveFileName(QWidget* parent, const QString& title, const QString& directory,
                                  const QString& fileName, const QStringList& filters) = 0;

  // The real boxes of the desktop.
  static DialogService& Desktop();
};

}  // namespace trelmox

#endif  // TRELMOX_UI_DIALOG_SERVICE_H_
