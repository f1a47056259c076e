// What the window tests share: a scratch directory for settings files and inputs, a scripted
// dialog service, and a main window made from a settings text and a command line.
#ifndef TRELMOX_TESTS_UI_UI_FIXTURE_H_
#define TRELMOX_TESTS_UI_UI_FIXTURE_H_

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "scripted_dialogs.h"
#include "ui/frm_main.h"

namespace trelmox {

class UiFixture {
 public:
  // A new, empty scratch directory; the test classes call it from their init slot.
  void ResetScratch() {
    window_.reset();
    scratch_ = std::make_unique<QTemporaryDir>();
  }
  QString Path(const QString& name) const { return scratch_->filePath(name); }
  QString IniPath() const { return Path(QStringLiteral("Trelmox.ini")); }

  // Writes a file (making its directory) and gives its full name.
  QString WriteFile(const QString& name, const QByteArray& content = "x\n") {
    QString path = Path(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
  }
  QString MakeDir(const QString& name) {
    QDir().mkpath(Path(name));
    return Path(name);
  }
  void WriteIni(const QByteArray& body) { WriteFile(QStringLiteral("Trelmox.ini"), body); }
  QByteArray ReadIni() const {
    QFile file(IniPath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  // A fresh main window on the scratch settings file.
  TFrmMain& Open(const QStringList& arguments = {}) {
    dialogs = ScriptedDialogs();
    MainWindowSetup setup;
    setup.settingsPath = IniPath().toStdString();
    setup.dialogs = &dialogs;
    for (const QString& argument : arguments) setup.arguments.push_back(argument.toStdString());
    window_ = std::make_unique<TFrmMain>(setup);
    return *window_;
  }
  TFrmMain& Window() { return *window_; }
  void CloseWindow() { window_.reset(); }

  // Where a window stands, frame included, on the screen area it must stay inside.
  static QString PlaceOn(const QRect& frame, const QRect& area) {
    return QStringLiteral("at %1,%2 %3x%4 on %5x%6")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.width())
        .arg(area.height());
  }

  static QStringList History(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }

  ScriptedDialogs dialogs;

 private:
  std::unique_ptr<QTemporaryDir> scratch_ = std::make_unique<QTemporaryDir>();
  std::unique_ptr<TFrmMain> window_;
};

}  // namespace trelmox

#endif  // TRELMOX_TESTS_UI_UI_FIXTURE_H_
