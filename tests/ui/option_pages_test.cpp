// The Preferences and Dp Options pages: snapshots, Return, Cancel and Reset, the Subc edit
// check and the options-used text of the Main Panel.
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "ui_fixture.h"

namespace trelmox {

// Drives the main window's option pages through real controls and checks three results: which page
// is current, what the controls hold, and the options-used text. Most tests open a window, move to
// a page with ClickTab, change controls, then leave by Return, Cancel or another tab. Tab 0 is the
// page that Return and Cancel go back to, 2 holds the preference boxes and 3 the Dp radio group.
// Qt Test runs the private slots one by one, and init resets the scratch state before each.
class OptionPagesTest : public QObject, public UiFixture {
  Q_OBJECT

 private:
  // Matches the whole caption, case included. An unknown caption gives nullptr, which the callers
  // dereference unchecked, so a renamed box crashes the test instead of failing a comparison.
  static QCheckBox* Box(TFrmMain& w, const char* caption) {
    for (QCheckBox* box : w.ForTests().PreferenceBoxes)
      if (box->text() == QLatin1String(caption)) return box;
    return nullptr;
  }
  static QString OptionsUsed(TFrmMain& w) { return w.ForTests().MnlblOptsUsed->text(); }
  // Clicks the middle of the tab as a user would, so the page change runs through the tab bar's
  // own mouse handling. The index counts tabs from 0.
  static void ClickTab(TFrmMain& w, int index) {
    QTabBar* bar = w.ForTests().AATabbedNotebook1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
  }

 private slots:
  void init() { ResetScratch(); }

  void pagesHoldEveryControlInPanelOrder() {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    QStringList captions;
    for (QCheckBox* box : ui.PreferenceBoxes) {
      captions << box->text();
      QVERIFY(!box->isChecked());
    }
    QCOMPARE(captions.join(QLatin1Char(' ')),
             QStringLiteral("Icas Rovr Inpn Sbsl Fmvl Lorl Noss Xdpl Ieof Subc Xtab Txal Aeqf "
                            "Fscl Chgo Txfo Ccol"));
    QCOMPARE(ui.PrCkOcldt->text(), QStringLiteral("Txal"));
    QCOMPARE(ui.PrEdSubC->text(), QStringLiteral("\".\""));
    QCOMPARE(ui.PrCbXTab->currentText(), QStringLiteral("4"));
    QCOMPARE(ui.PrCbXTab->count(), 8);
    QCOMPARE(ui.DpRadioGroup1->buttons().size(), 11);
    QCOMPARE(ui.DpRadioGroup1->button(10)->text(), QStringLiteral("Dudc"));
    QCOMPARE(ui.DpEdUdc->text(), QStringLiteral("#"));
    QCOMPARE(ui.DpCbUdcYN->currentText(), QStringLiteral("No"));
    QCOMPARE(OptionsUsed(w), QStringLiteral("None"));
  }

  // The boxes are clicked in reverse panel order on purpose: the text must list the Dp code first
  // and then the captions by panel position, so Ccol, clicked first, comes last.
  void optionsUsedFollowsThePanelOrder() {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    ClickTab(w, 3);
    ui.DpRadioGroup1->button(6)->click();
    ClickTab(w, 2);
    for (const char* caption : {"Ccol", "Sbsl", "Icas"}) Box(w, caption)->click();
    ui.PrButReturn->click();
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 0);
    QCOMPARE(OptionsUsed(w), QStringLiteral("Dcpp Icas Sbsl Ccol"));
    OptionSnapshot options = w.OptionsFromControls();
    QCOMPARE(options.dpItemIndex, 6);
    QCOMPARE(options.preferences.size(), std::size_t{17});
    // Index 3 follows the panel order Icas, Rovr, Inpn, Sbsl, counted from 0.
    QCOMPARE(options.preferences[3].caption, std::string("Sbsl"));
    QVERIFY(options.preferences[3].checked);
  }

  void preferencesCancelRestoresOnlyTheBoxes() {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    // Icas is set before the page opens, so it belongs to the state Cancel must bring back; Fmvl
    // is clicked afterwards and must be undone.
    Box(w, "Icas")->setChecked(true);
    w.ShowOptionsUsed();
    ClickTab(w, 2);
    Box(w, "Fmvl")->click();
    Box(w, "Icas")->click();
    ui.PrCbXTab->setEditText(QStringLiteral("6"));
    ui.PrButCancel->click();
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 0);
    QVERIFY(!Box(w, "Fmvl")->isChecked());
    QVERIFY(Box(w, "Icas")->isChecked());
    QCOMPARE(ui.PrCbXTab->currentText(), QStringLiteral("6"));
    QCOMPARE(OptionsUsed(w), QStringLiteral("Icas"));
  }

  void leavingByTabKeepsTheChanges() {
    TFrmMain& w = Open();
    ClickTab(w, 2);
    Box(w, "Fmvl")->click();
    // A click alone leaves the text as it was; it catches up when the page is left.
    QCOMPARE(OptionsUsed(w), QStringLiteral("None"));
    ClickTab(w, 0);
    QCOMPARE(OptionsUsed(w), QStringLiteral("Fmvl"));
  }

  void resetUnchecksAllAndStays() {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    ClickTab(w, 2);
    for (QCheckBox* box : ui.PreferenceBoxes) box->click();
    ui.PrEdSubC->setText(QStringLiteral("\"+\""));
    ui.PrCbXTab->setEditText(QStringLiteral("7"));
    ui.PrEdCcolNw2->setText(QStringLiteral("9:eol"));
    ui.PrButReset->click();
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 2);
    for (QCheckBox* box : ui.PreferenceBoxes) QVERIFY(!box->isChecked());
    QCOMPARE(ui.PrEdSubC->text(), QStringLiteral("\"+\""));
    QCOMPARE(ui.PrCbXTab->currentText(), QStringLiteral("7"));
    QCOMPARE(ui.PrEdCcolNw2->text(), QStringLiteral("9:eol"));
    QCOMPARE(OptionsUsed(w), QStringLiteral("None"));
    // All boxes were clear when the page opened, so Cancel after Reset must not bring back the
    // clicks made in between.
    ui.PrButCancel->click();
    QCOMPARE(OptionsUsed(w), QStringLiteral("None"));
    QVERIFY(!Box(w, "Icas")->isChecked());
  }

  // A single character between quotes stays as typed. Other text is cut to its first character and
  // quoted, even when that character is a quote: "ab" typed with its quotes becomes three quotes.
  // Empty text falls back to a quoted dot.
  void subcEditCheck_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "\".\"";
    QTest::newRow("one character") << "x"
                                   << "\"x\"";
    QTest::newRow("several characters") << "ab"
                                        << "\"a\"";
    QTest::newRow("already quoted") << "\"+\""
                                    << "\"+\"";
    QTest::newRow("quote and more") << "\"ab\""
                                    << "\"\"\"";
    QTest::newRow("two characters starting with a quote") << "\"a"
                                                          << "\"\"\"";
  }

  void subcEditCheck() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    ui.PrEdSubC->setText(typed);
    // Sending the event directly runs the check without needing the window to hold real focus, and
    // sendEvent returns only after it is handled, so the text can be compared at once.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(ui.PrEdSubC, &out);
    QCOMPARE(ui.PrEdSubC->text(), expected);
  }

  void dpLeftByTheMainPanelTab() {
    TFrmMain& w = Open();
    Box(w, "Noss")->setChecked(true);
    ClickTab(w, 3);
    w.ForTests().DpRadioGroup1->button(3)->click();
    ClickTab(w, 0);
    QCOMPARE(OptionsUsed(w), QStringLiteral("Dblk Noss"));
  }

  // Unlike Cancel on the Preferences page, which keeps the typed tab size, Cancel here also
  // restores the edit field and the combo box.
  void dpCancelRestoresSelectionAndTexts() {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    w.SetDpItemIndex(2);
    ClickTab(w, 3);
    QCOMPARE(OptionsUsed(w), QStringLiteral("Drem"));
    ui.DpRadioGroup1->button(10)->click();
    ui.DpEdUdc->setText(QStringLiteral("//"));
    ui.DpCbUdcYN->setCurrentIndex(0);
    ui.DpButCancel->click();
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 0);
    QCOMPARE(w.DpItemIndex(), 2);
    QCOMPARE(ui.DpEdUdc->text(), QStringLiteral("#"));
    QCOMPARE(ui.DpCbUdcYN->currentText(), QStringLiteral("No"));
    QCOMPARE(OptionsUsed(w), QStringLiteral("Drem"));
  }

  // With nothing selected at the start, Cancel must return to index -1. A user cannot do this by
  // clicking, since an exclusive radio group keeps one button checked once one is chosen.
  void dpCancelCanRestoreNoSelection() {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    ClickTab(w, 3);
    ui.DpRadioGroup1->button(1)->click();
    ui.DpButCancel->click();
    QCOMPARE(w.DpItemIndex(), -1);
    QCOMPARE(OptionsUsed(w), QStringLiteral("None"));
  }

  void dpReturnShowsTheCode() {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    ClickTab(w, 3);
    ui.DpRadioGroup1->button(9)->click();
    ui.DpButReturn->click();
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 0);
    QCOMPARE(OptionsUsed(w), QStringLiteral("Dcob"));
    QCOMPARE(w.OptionsFromControls().dpItemIndex, 9);
  }
};

}  // namespace trelmox

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(trelmox::OptionPagesTest)
#include "option_pages_test.moc"
