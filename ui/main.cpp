// trelmox: the desktop program.
#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "ui/frm_main.h"

namespace {

constexpr const char* kUsage =
    "Usage: trelmox [NEW [OLD]]\n"
    "Compares a new and an old text file, or the files of a new and an old directory, line by\n"
    "line, in a window. NEW and OLD fill the window's inputs in place of the stored ones; press\n"
    "Start to compare.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --             take every later argument as a name\n"
    "\n"
    "Qt's own options (-platform, -style, ...) are taken too. trelmox-cli compares without a\n"
    "window; see trelmox(1) and trelmox-cli(1).\n";

// Answers --help and --version before Qt starts, so they work without a display. Returns true
// when the program should end.
bool AnswerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("trelmox " TRELMOX_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerWithoutWindow(argc, argv)) return 0;
  QApplication app(argc, argv);
  // Every window caption of the program names Trelmox, so the desktop adds nothing to them.
  QApplication::setApplicationName(QStringLiteral("Trelmox"));
  QApplication::setApplicationVersion(QStringLiteral(TRELMOX_VERSION));
  // Ties the windows to the menu entry, whose icon the desktop then shows for them.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.trelmox.Trelmox"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/trelmox-256.png")));
  trelmox::MainWindowSetup setup;
  setup.programDir = QCoreApplication::applicationDirPath().toStdString();
  QStringList arguments = QCoreApplication::arguments();
  bool namesOnly = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (!namesOnly && arguments[i] == QLatin1String("--")) {
      namesOnly = true;
      continue;
    }
    setup.arguments.push_back(arguments[i].toStdString());
  }
  trelmox::TFrmMain window(setup);
  window.show();
  return app.exec();
}
