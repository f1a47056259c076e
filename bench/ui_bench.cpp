// Times a compare run started from the desktop program: a real main window (offscreen unless a
// platform is set) gets the two files and the listing type, Start is pressed, and the clock
// stops when the viewer has painted its first rows. Prints one line of key=value fields:
// seconds, the status texts seen and the busy-picture changes seen by a 10 ms sampler, and the
// longest the window went without handling its events. With --halt-after S, Halt is pressed S
// seconds into the run and halt_seconds (press to the end of the run) is printed as well.
// Usage: ui_bench [--halt-after S] LISTING NEW OLD
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/dialog_service.h"
#include "ui/frm_main.h"

namespace {

// Opens the viewer as the desktop does, lets it paint once and closes it again.
class BenchDialogs final : public trelmox::DialogService {
 public:
  void ShowMessage(QWidget*, const QString& text) override {
    std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
  }
  bool AskYesNo(QWidget*, const QString& question) override {
    std::fprintf(stderr, "question (answered No): %s\n", question.toLocal8Bit().constData());
    return false;
  }
  int ExecModal(QDialog& dialog) override {
    dialog.show();
    QCoreApplication::processEvents();
    dialog.repaint();
    viewerShown = clock.elapsed();
    dialog.hide();
    return QDialog::Accepted;
  }
  // The benchmark neither prints nor saves.
  bool AskPrinter(QWidget*, QPrinter&) override { return false; }
  QString AskSaveFileName(QWidget*, const QString&, const QString&, const QString&,
                          const QStringList&) override {
    return {};
  }

  QElapsedTimer clock;
  qint64 viewerShown = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  double haltAfter = -1;
  if (args.size() >= 2 && args[0] == QStringLiteral("--halt-after")) {
    haltAfter = args[1].toDouble();
    args = args.mid(2);
  }
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: ui_bench [--halt-after S] LISTING NEW OLD\n");
    return 2;
  }
  QTemporaryDir scratch;
  BenchDialogs dialogs;
  trelmox::MainWindowSetup setup;
  setup.settingsPath = scratch.filePath(QStringLiteral("Trelmox.ini")).toStdString();
  setup.dialogs = &dialogs;
  trelmox::TFrmMain window(setup);
  window.show();
  window.PickListType(args[0]);
  window.SetInput(trelmox::InputSide::kNew, args[1]);
  window.SetInput(trelmox::InputSide::kOld, args[2]);
  QCoreApplication::processEvents();

  QStringList statuses;
  int pictureChanges = 0;
  bool lastFirst = false;
  qint64 lastSample = -1, longestGap = 0, haltPressed = -1;
  QTimer sampler;
  sampler.setInterval(10);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (!window.RunInProgress()) return;
    qint64 now = dialogs.clock.elapsed();
    if (lastSample >= 0) longestGap = std::max(longestGap, now - lastSample);
    lastSample = now;
    QString status = window.StatusText();
    if (statuses.isEmpty() || statuses.back() != status) statuses << status;
    bool first = window.BusyPictureShown(0);
    if (first != lastFirst) ++pictureChanges;
    lastFirst = first;
    if (haltAfter >= 0 && haltPressed < 0 && now >= haltAfter * 1000) {
      haltPressed = now;
      window.PressHalt();
    }
  });
  sampler.start();
  dialogs.clock.start();
  window.PressStart();
  qint64 ended = dialogs.clock.elapsed();

  std::printf("seconds=%.3f statuses=%lld picture_changes=%d longest_gap_ms=%lld viewer=%s",
              (dialogs.viewerShown >= 0 ? dialogs.viewerShown : ended) / 1000.0,
              static_cast<long long>(statuses.size()), pictureChanges,
              static_cast<long long>(longestGap), dialogs.viewerShown >= 0 ? "yes" : "no");
  if (haltAfter >= 0)
    std::printf(" halt_seconds=%.3f", haltPressed >= 0 ? (ended - haltPressed) / 1000.0 : -1.0);
  std::printf(" end=\"%s\"\n", window.StatusText().toLocal8Bit().constData());
  return 0;
}
