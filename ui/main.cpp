// trelmox: the desktop program.
#include <QApplication>
#include <QStringList>

#include "ui/frm_main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Every window caption of the program names Trelmox, so the desktop adds nothing to them.
  QApplication::setApplicationName(QStringLiteral("Trelmox"));
  QApplication::setApplicationVersion(QStringLiteral(TRELMOX_VERSION));
  trelmox::MainWindowSetup setup;
  setup.programDir = QCoreApplication::applicationDirPath().toStdString();
  QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i)
    setup.arguments.push_back(arguments[i].toStdString());
  trelmox::TFrmMain window(setup);
  window.show();
  return app.exec();
}
