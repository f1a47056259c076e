// Pictures of every page of the main window, of both viewers after a run on examples/, of the
// coloured-build question, the printed report and HTML page, and of the selection page, the
// directory panel and both pair dialogs filled from examples/, for looking at the program
// without a desktop. With TRELMOX_SCREENSHOT_DIR set they are kept there;
// TRELMOX_SCREENSHOT_EXAMPLES names another copy of examples/ to run on.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "scripted_dialogs.h"
#include "ui/dialog_service.h"
#include "ui/frm_chg_flag.h"
#include "ui/frm_dir_lookup2.h"
#include "ui/frm_lnm.h"
#include "ui/frm_main.h"
#include "ui/frm_ulnm.h"
#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"
#include "ui/report_panel.h"

namespace trelmox {

class ScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QByteArray kept = qgetenv("TRELMOX_SCREENSHOT_DIR");
    // The fallback directory goes away with the test object, and its pictures with it.
    outDir_ = kept.isEmpty() ? scratch_.path() : QString::fromLocal8Bit(kept);
    QDir().mkpath(outDir_);
  }

  void everyPageAndBothViewers() {
    ScriptedDialogs dialogs;
    MainWindowSetup setup;
    setup.settingsPath = (scratch_.path() + QStringLiteral("/Trelmox.ini")).toStdString();
    setup.dialogs = &dialogs;
    TFrmMain window(setup);
    MainWindowParts& ui = window.ForTests();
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
    window.SetInput(InputSide::kNew, examples + QStringLiteral("/new"));
    window.SetInput(InputSide::kOld, examples + QStringLiteral("/old"));
    window.PickCompareType(QString::fromLatin1(kCompareTypeItems[1]));
    dialogs.onModal = [&](QDialog& viewer) {
      viewer.resize(820, 520);
      Save(viewer, viewer.metaObject()->className() == QByteArray("trelmox::TFrmVSplit")
                       ? "viewer_side_by_side"
                       : "viewer_single");
      if (&viewer == ui.FrmVList) {
        QScrollBar* across = ui.FrmVList->VLbListBox1->List()->horizontalScrollBar();
        across->setValue(across->maximum());
        Save(viewer, "viewer_single_scrolled_right");
        across->setValue(0);
        ui.FrmVList->LsButLegend->click();
        Save(*ui.FrmChgFlag, "legend");
        SavePrintAndFiles(dialogs, *ui.FrmVList);
      }
    };
    window.PressStart();
    // Side by side with the old side of reformatted lines, whose moved blanks are marked too.
    ui.PrCkSbsl->setChecked(true);
    ui.PrCkLorl->setChecked(true);
    window.PressStart();
    QCOMPARE(dialogs.modals.size(), 2);
    ui.PrCkSbsl->setChecked(false);
    ui.PrCkLorl->setChecked(false);

    // The selection page on the examples, the two pair dialogs and the directory panel.
    window.SetInput(InputSide::kNew, examples + QStringLiteral("/new/notes.txt"));
    window.ShowPage(1);
    Save(window, "dir_file_select_examples");
    window.ShowPage(0);
    window.SetInput(InputSide::kNew, examples + QStringLiteral("/new"));
    ui.MnCkViewResults->setChecked(true);
    bool lookedUp = false;
    dialogs.onModal = [&](QDialog& dialog) {
      if (&dialog == ui.FrmLNm && !lookedUp) {
        lookedUp = true;
        ui.FrmLNm->LNAvailLBx->item(0)->setSelected(true);
        ui.FrmLNm->LNSelHighBtn->click();
        ui.FrmLNm->LNAvailLBx->item(0)->setSelected(true);
        Save(dialog, "like_named_dialog");
        ui.FrmLNm->DSLookUpBut->click();
      } else if (&dialog == ui.FrmULNm) {
        TFrmULNm& pairs = *ui.FrmULNm;
        pairs.ULFListBoxN->setCurrentIndex(pairs.ULFListBoxN->model()->index(0, 0));
        pairs.ULFListBoxO->setCurrentIndex(pairs.ULFListBoxO->model()->index(3, 0));
        pairs.ULSelArrowBut->click();
        pairs.ULFListBoxO->setCurrentIndex(pairs.ULFListBoxO->model()->index(2, 0));
        Save(dialog, "pair_dialog");
      } else if (&dialog == static_cast<QDialog*>(ui.FrmDirLookUp2)) {
        Save(dialog, "dir_lookup_panel");
      }
    };
    ui.MnCbCompareType->setCurrentIndex(2);
    window.PressStart();
    ui.MnCbCompareType->setCurrentIndex(3);
    window.PressStart();
    for (const char* name :
         {"dir_file_select_examples", "like_named_dialog", "pair_dialog", "dir_lookup_panel"})
      QVERIFY2(QFileInfo(outDir_ + QLatin1Char('/') + QLatin1String(name) + ".png").size() > 0,
               name);
    for (const char* name :
         {"main_panel", "viewer_single", "viewer_side_by_side", "legend", "colour_question"})
      QVERIFY2(QFileInfo(outDir_ + QLatin1Char('/') + QLatin1String(name) + ".png").size() > 0,
               name);
  }

 private:
  // The printed report as a PDF and the HTML page, which screenshots.sh turns into pictures,
  // and the question before a coloured build.
  void SavePrintAndFiles(ScriptedDialogs& dialogs, TFrmVList& viewer) {
    QString pdf = outDir_ + QStringLiteral("/printed_report.pdf");
    dialogs.onPrinter = [pdf](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      printer.setPageSize(QPageSize(QPageSize::Letter));
      return true;
    };
    viewer.LsButPrint->click();
    dialogs.saveAnswers << outDir_ + QStringLiteral("/report.html")
                        << outDir_ + QStringLiteral("/report.rtf");
    viewer.LsButSaveAs->click();
    dialogs.answers << false;
    viewer.LsButSaveAs->click();
    std::unique_ptr<QMessageBox> box(MakeMessageBox(&viewer, dialogs.questions.value(0), true));
    box->setIcon(QMessageBox::Information);
    box->show();
    Save(*box, "colour_question");
  }

  void Save(QWidget& widget, const char* name) {
    // Pending layout and paint events are handled first, or the picture could show an earlier
    // state.
    QCoreApplication::processEvents();
    QVERIFY(widget.grab().save(outDir_ + QLatin1Char('/') + QLatin1String(name) + ".png"));
  }

  QTemporaryDir scratch_;
  QString outDir_;
};

}  // namespace trelmox

QTEST_MAIN(trelmox::ScreenshotTest)
#include "screenshot_test.moc"
