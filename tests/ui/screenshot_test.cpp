// Pictures of every page of the main window and of both viewers after a run on examples/, for
// looking at the program without a desktop. With TRELMOX_SCREENSHOT_DIR set they are kept there;
// TRELMOX_SCREENSHOT_EXAMPLES names another copy of examples/ to run on.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "scripted_dialogs.h"
#include "ui/frm_chg_flag.h"
#include "ui/frm_main.h"
#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"
#include "ui/report_panel.h"

namespace trelmox {

class ScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QByteArray kept = qgetenv("TRELMOX_SCREENSHOT_DIR");
    outDir_ = kept.isEmpty() ? scratch_.path() : QString::fromLocal8Bit(kept);
    QDir().mkpath(outDir_);
  }

  void everyPageAndBothViewers() {
    ScriptedDialogs dialogs;
    MainWindowSetup setup;
    setup.settingsPath = (scratch_.path() + QStringLiteral("/Trelmox.ini")).toStdString();
    setup.dialogs = &dialogs;
    TFrmMain window(setup);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const char* names[] = {"main_panel", "dir_file_select", "preferences",
                           "dp_options", "about",           "overview"};
    for (int page = 0; page < 6; ++page) {
      window.ShowPage(page);
      Save(window, names[page]);
    }
    window.ShowPage(0);

    // The README's pictures take a copy of examples/ at a place that names no checkout.
    QByteArray examplesCopy = qgetenv("TRELMOX_SCREENSHOT_EXAMPLES");
    QString examples = examplesCopy.isEmpty() ? QStringLiteral(TRELMOX_SOURCE_DIR "/examples")
                                              : QString::fromLocal8Bit(examplesCopy);
    window.MnCbNewDirNm->setEditText(examples + QStringLiteral("/new"));
    window.MnCbOldDirNm->setEditText(examples + QStringLiteral("/old"));
    window.MnCbCompareType->setEditText(QString::fromLatin1(kCompareTypeItems[1]));
    dialogs.onModal = [&](QDialog& viewer) {
      viewer.resize(820, 520);
      Save(viewer, viewer.metaObject()->className() == QByteArray("trelmox::TFrmVSplit")
                       ? "viewer_side_by_side"
                       : "viewer_single");
      if (&viewer == window.FrmVList) {
        QScrollBar* across = window.FrmVList->VLbListBox1->List()->horizontalScrollBar();
        across->setValue(across->maximum());
        Save(viewer, "viewer_single_scrolled_right");
        across->setValue(0);
        window.FrmVList->LsButLegend->click();
        Save(*window.FrmChgFlag, "legend");
      }
    };
    window.MnBtnStart->click();
    window.PrCkSbsl->setChecked(true);
    window.MnBtnStart->click();
    QCOMPARE(dialogs.modals.size(), 2);
    for (const char* name : {"main_panel", "viewer_single", "viewer_side_by_side", "legend"})
      QVERIFY2(QFileInfo(outDir_ + QLatin1Char('/') + QLatin1String(name) + ".png").size() > 0,
               name);
  }

 private:
  void Save(QWidget& widget, const char* name) {
    QCoreApplication::processEvents();
    QVERIFY(widget.grab().save(outDir_ + QLatin1Char('/') + QLatin1String(name) + ".png"));
  }

  QTemporaryDir scratch_;
  QString outDir_;
};

}  // namespace trelmox

QTEST_MAIN(trelmox::ScreenshotTest)
#include "screenshot_test.moc"
