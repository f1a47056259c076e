// The main window driven through its real controls: pages and closing, the command line, drops,
// input histories, Re-Show, the hint switch, and the Start sequence up to the viewer.
#include <sys/stat.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <cerrno>

#include "engine/host.h"
#include "platform/file.h"
#include "tests/edit_config.h"
#include "ui/dialog_service.h"
#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"
#include "ui/report_panel.h"
#include "ui_fixture.h"

namespace trelmox {

// Drives a real window through Start and checks what it leaves behind: inputs, histories, status
// text, report and dialogs. A test writes its files, opens a window, sets the inputs and presses
// Start, which returns after the run and its dialogs are over. Answers to questions and the
// onModal hook must therefore be in place before the press. To look or act in the middle of a run,
// a test starts a timer that fires while Start pumps the event loop. Message boxes and viewers are
// recorded in dialogs and not waited on.
class MainWindowTest : public QObject, public UiFixture {
  Q_OBJECT

 private:
  // Gives the box the focus in a shown, active window, as a click into it would.
  static bool FocusInto(TFrmMain& window, QComboBox* box) {
    // The order matters: a widget gets the keyboard focus only in the active window, so the window
    // is shown, activated and waited for before setFocus. Without an active window the result is
    // false, and the caller's QVERIFY fails there instead of at a later, less telling check.
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return false;
    box->setFocus(Qt::MouseFocusReason);
    return box->hasFocus();
  }
  // Leaves the focused box with Tab or with a click into the other input box.
  static void Leave(TFrmMain& window, bool byTab) {
    // Tab goes to whichever widget holds the focus, so this way works from either box. The click
    // goes to the line edit of the Old box, so that way leaves a box only when the focus is in the
    // New one.
    if (byTab)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    else
      QTest::mouseClick(window.ForTests().MnCbOldDirNm->lineEdit(), Qt::LeftButton);
  }
  static void Drop(QComboBox* box, const QStringList& names) {
    // The events are built by hand and sent to the line edit inside the box, the widget that a
    // real pointer would be over. sendEvent returns once the event is handled, so the mime data on
    // the stack lives long enough for both events.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& name : names) urls << QUrl::fromLocalFile(name);
    data.setUrls(urls);
    QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A drag has to be accepted on entering before a drop can follow, so the two are checked in
    // that order. A failing QVERIFY here leaves this helper alone: the test is marked as failed,
    // but its own body goes on.
    QApplication::sendEvent(box->lineEdit(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &drop);
    QVERIFY(drop.isAccepted());
  }
  // Runs the action on every pass of the event loop while the window's Start is in progress.
  template <typename Action>
  static std::unique_ptr<QTimer> WhileStarting(TFrmMain& window, Action action) {
    // The caller must keep the returned timer in a variable for as long as Start runs, since
    // destroying it stops the calls. Whatever the action captures by reference has to be declared
    // before that variable, so that it is destroyed after the timer.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(0);
    // The guard on StartInProgress covers the pairing of directories as well as the compare
    // itself. An action that is meant for one of the two also asks RunInProgress, which is still
    // false while the directories are being paired.
    QObject::connect(timer.get(), &QTimer::timeout, [&window, action] {
      if (window.StartInProgress()) action();
    });
    timer->start();
    return timer;
  }
  // Compare types count from 1 and the item array from 0, so type 2 is element 1, the same index
  // that setCurrentIndex takes. Type 0 would read before the array and must not be passed.
  QString Item(int type) { return QString::fromLatin1(kCompareTypeItems[type - 1]); }
  // A pair of many windows: numbered lines, every 40th one changed.
  void WriteLongPair(QString* newFile, QString* oldFile, int lines = kLongRunLines) {
    QByteArray newText, oldText;
    for (int i = 1; i <= lines; ++i) {
      QByteArray line = "line " + QByteArray::number(i) + " of a long run\n";
      newText += line;
      oldText += i % 40 == 0 ? "changed " + line : line;
    }
    *newFile = WriteFile(QStringLiteral("long-new.txt"), newText);
    *oldFile = WriteFile(QStringLiteral("long-old.txt"), oldText);
  }
  // Large enough for the event loop to get many passes during the run. The test that halts a run
  // multiplies it by 4, to 400000 lines.
  static constexpr int kLongRunLines = 100000;

  // What the status line and the pictures show at each pass of the event loop during a run.
  struct RunWatch {
    QStringList texts;  // each text once, in the order seen
    bool firstSeen = false, secondSeen = false;
    // Meant to be called from a timer during the run. A text is added when it differs from the one
    // added last, so A, A, B, A is kept as A, B, A, and the order in which the run gave its texts
    // can be checked afterwards.
    void Look(TFrmMain& window) {
      QString text = window.StatusText();
      if (texts.isEmpty() || texts.back() != text) texts << text;
      // A pass counts for a picture when that one is shown and the other is not; a pass with both
      // or neither changes nothing. The flags stay set once they are true, so after the run they
      // tell whether each picture had its turn.
      firstSeen = firstSeen || (window.BusyPictureShown(0) && !window.BusyPictureShown(1));
      secondSeen = secondSeen || (window.BusyPictureShown(1) && !window.BusyPictureShown(0));
    }
  };

  // Where a status text says the run stands: the window's start line, the report's output line
  // (0 when the text gives none); `known` is false for a text the run never gives.
  struct Progress {
    // The default value stands for a text that did not match, so a caller has to look at this
    // field before it trusts the zeros in the others.
    bool known = false;
    int startLine = 0, outputLine = 0;
    int matchLine = 0;  // the matcher's new counter
  };
  // The pattern is anchored at both ends and lists the texts accepted during a run of one pair,
  // with file number 0 of 1. A new or reworded status text makes the long-run test fail until it
  // is added here. A new capture group must not shift the numbers read below: 2 is the matcher's
  // counter, 3 the output line, 4 and 5 the two kinds of start line.
  static Progress ProgressOf(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(Executing Compare Section\\.|Processing Data\\.|Read Input Processing   .*|"
        "Processing Data   NFile = long-new\\.txt   OFile = long-old\\.txt|"
        "Generating Report   NFile = long-new\\.txt   OFile = long-old\\.txt|"
        "Compare Lines Pass Count \\(\\d+\\) Compare Cycles \\((\\d+)\\) New Counter, "
        "\\(\\d+\\) Old Counter|"
        "Writing Report lines Output Line = (\\d+)    - Proc File\\(0\\) of \\(1\\)\\.|"
        "Reading Data File\\(0\\) - Start Line = (\\d+)|"
        "Finding Matching Lines\\(0\\) - Start Line = (\\d+) UpTo Line = \\d+ \\.)$"));
    QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return {};
    // A group that took no part in the match is empty and converts to 0. "Reading Data File(0) -
    // Start Line = 8000" sets group 4 to 8000 and leaves group 5 at 0, so the larger of the two
    // gives startLine 8000, while outputLine and matchLine stay 0.
    return {true, qMax(match.captured(4).toInt(), match.captured(5).toInt()),
            match.captured(3).toInt(), match.captured(2).toInt()};
  }

  // Compare type 2 on the two directories, the viewer bypassed.
  static void RunLikeNamedBypassed(TFrmMain& window, const QString& newDir, const QString& oldDir) {
    // The inputs and the type have to be set before Start reads them. Checking MnCkViewResults
    // keeps the viewer from opening, so the callers can go straight to the run's inputs and
    // report.
    window.SetInput(InputSide::kNew, newDir);
    window.SetInput(InputSide::kOld, oldDir);
    window.ForTests().MnCbCompareType->setCurrentIndex(1);
    window.ForTests().MnCkViewResults->setChecked(true);
    window.PressStart();
  }

 private slots:
  // Qt Test calls this before each test function and again before each data row, so the rows of
  // one test do not build on files left by the row before.
  void init() { ResetScratch(); }

  void closeFromPreferencesReturnsToMainPanel() {
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.show();
    ui.AATabbedNotebook1->setCurrentIndex(2);
    ui.PrCkFmvl->setChecked(true);
    // The first close, asked on the Preferences page, is refused: it is spent on going back to
    // page 0 and bringing the options text up to date, and no ini file is written. The second
    // close, from the Main Panel, is accepted and writes the file.
    QVERIFY(!window.close());
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 0);
    QCOMPARE(ui.MnlblOptsUsed->text(), QStringLiteral("Fmvl"));
    QVERIFY(!QFile::exists(IniPath()));
    QVERIFY(window.close());
    QVERIFY(QFile::exists(IniPath()));
  }

  void otherPagesReturn() {
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    for (int page : {4, 5}) {
      window.ShowPage(page);
      (page == 4 ? ui.AbButReturn : ui.OvBtReturn)->click();
      QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 0);
    }
    ui.MnBtnDirLookUp->click();
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 1);
    window.ShowPage(5);
    ui.OvBtnHelp->click();
    // The viewer pointer is tested before it is used, because a failing check has to end the test
    // here and not crash it on the next line.
    QVERIFY(ui.HelpViewer != nullptr && ui.HelpViewer->isVisible());
    QVERIFY(ui.HelpViewer->toPlainText().contains(QStringLiteral("Contents")));
    // Page 0 comes first because a close asked on another page may be refused and only lead back
    // to the Main Panel, as it is on Preferences. The close below must really happen, since the
    // help window is expected to disappear with it.
    window.ShowPage(0);
    QVERIFY(window.close());
    QVERIFY(!ui.HelpViewer->isVisible());
  }

  void captionsAndStartState() {
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    QCOMPARE(window.windowTitle(),
             QStringLiteral("Trelmox - Trelmoza Dir Extended Line Compare Pgm"));
    QCOMPARE(ui.MnVerNum->text(), QStringLiteral("Trelmox V1.3 -  June 10, 1999"));
    QCOMPARE(window.StatusText(),
             QStringLiteral("Waiting for information to be set, verified, and complete."));
    QVERIFY(!ui.MnBtnRshow->isEnabled());
    // isHidden is asked and not isVisible: the window has not been shown, so isVisible would be
    // false for both pictures whatever their own state, and the check would prove nothing.
    QVERIFY(ui.MnImage1->isHidden() && ui.MnImage2->isHidden());
    QStringList tabs;
    for (int i = 0; i < ui.AATabbedNotebook1->count(); ++i)
      tabs << ui.AATabbedNotebook1->tabText(i);
    // The order of the tabs is part of what is checked, since the other tests open pages by
    // number: 0 is the Main Panel, 1 Dir/File Select, 2 Preferences, 4 About and 5 OverView.
    QCOMPARE(tabs, (QStringList{"Main Panel", "Dir/File Select", "Preferences", "Dp Options",
                                "About", "OverView"}));
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");  // new, new history, old, old history
    QByteArray stored = "[Trelmox]\nNewDirNm=/Stored/New\nOldDirNm=/Stored/Old\n";
    QTest::newRow("none") << QStringList{} << QStringList{"/Stored/New", "", "/Stored/Old", ""};
    // An argument takes the place of the stored name on its side, and the stored name moves into
    // that box's history. One argument fills the New side alone, so Old keeps /Stored/Old with an
    // empty history; two arguments push both stored names into the histories.
    QTest::newRow("one directory")
        << QStringList{"/Given/Dir"} << QStringList{"/Given/Dir", "/Stored/New", "/Stored/Old", ""};
    QTest::newRow("two") << QStringList{"/a/N.txt", "/b/O.txt"}
                         << QStringList{"/a/N.txt", "/Stored/New", "/b/O.txt", "/Stored/Old"};
    QTest::newRow("three, the third ignored")
        << QStringList{"/a", "/b", "/c"} << QStringList{"/a", "/Stored/New", "/b", "/Stored/Old"};
  }

  void commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    WriteIni("[Trelmox]\nNewDirNm=/Stored/New\nOldDirNm=/Stored/Old\n");
    TFrmMain& window = Open(arguments);
    MainWindowParts& ui = window.ForTests();
    QCOMPARE(window.Input(InputSide::kNew), expected[0]);
    QCOMPARE(History(ui.MnCbNewDirNm).join(QLatin1Char('|')), expected[1]);
    QCOMPARE(window.Input(InputSide::kOld), expected[2]);
    QCOMPARE(History(ui.MnCbOldDirNm).join(QLatin1Char('|')), expected[3]);
  }

  void commandLineKeepsAnEmptyInputInTheHistory() {
    TFrmMain& window = Open({QStringLiteral("/x")});
    // With no ini file written, the name that /x displaces is empty, and it still becomes a
    // history entry. The lists are compared directly because a joined text would look the same for
    // one empty entry and for none.
    QCOMPARE(History(window.ForTests().MnCbNewDirNm), QStringList{QString()});
    QCOMPARE(window.Input(InputSide::kNew), QStringLiteral("/x"));
  }

  void drops_data() {
    QTest::addColumn<bool>("onOld");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expectedNew");
    QTest::addColumn<QString>("expectedOld");
    // A single name goes into the box it is dropped on and leaves the other one alone. With two or
    // more, the first goes to New and the second to Old whichever box received them, and a third
    // is ignored.
    QTest::newRow("one on new") << false << 1 << "/D/One"
                                << "/kept/old";
    QTest::newRow("two on new") << false << 2 << "/D/One"
                                << "/D/Two";
    QTest::newRow("one on old") << true << 1 << "/kept/new"
                                << "/D/One";
    QTest::newRow("three on old") << true << 3 << "/D/One"
                                  << "/D/Two";
  }

  void drops() {
    QFETCH(bool, onOld);
    QFETCH(int, count);
    QFETCH(QString, expectedNew);
    QFETCH(QString, expectedOld);
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, QStringLiteral("/kept/new"));
    window.SetInput(InputSide::kOld, QStringLiteral("/kept/old"));
    // The middle name carries a trailing slash, as a directory may, and is expected in the box
    // without it: "/D/Two/" becomes "/D/Two".
    QStringList names = QStringList{"/D/One", "/D/Two/", "/D/Three"}.mid(0, count);
    Drop(onOld ? ui.MnCbOldDirNm : ui.MnCbNewDirNm, names);
    QCOMPARE(window.Input(InputSide::kNew), expectedNew);
    QCOMPARE(window.Input(InputSide::kOld), expectedOld);
    // A drop changes the text of the boxes alone. Names enter the histories at other moments, such
    // as leaving a box or pressing Start.
    QCOMPARE(ui.MnCbNewDirNm->count() + ui.MnCbOldDirNm->count(), 0);
  }

  void leavingAnInputBox_data() {
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byTab");
    QTest::addColumn<QStringList>("expected");
    // F names an existing file, G another one, D a directory.
    QTest::newRow("file third in the history moves up, Tab")
        << QStringList{"G", "/nowhere", "F"} << "F" << true << QStringList{"F", "G", "/nowhere"};
    QTest::newRow("file third in the history moves up, click")
        << QStringList{"G", "/nowhere", "F"} << "F" << false << QStringList{"F", "G", "/nowhere"};
    // The history is searched without regard to letter case, so F-UPPER is taken for the entry
    // f-upper. It moves to the top in the spelling now typed, and the old spelling goes, so no
    // second entry appears.
    QTest::newRow("same file in other letter case")
        << QStringList{"G", "f-upper"} << "F-UPPER" << true << QStringList{"F-UPPER", "G"};
    QTest::newRow("new file goes on top, Tab")
        << QStringList{"G"} << "F" << true << QStringList{"F", "G"};
    QTest::newRow("new file goes on top, click")
        << QStringList{"G"} << "F" << false << QStringList{"F", "G"};
    QTest::newRow("file at the top stays")
        << QStringList{"F", "G"} << "F" << true << QStringList{"F", "G"};
    // Only a name that is an existing file goes into the history when the box is left, so a
    // directory and a missing name keep the list as it was.
    QTest::newRow("directory changes nothing")
        << QStringList{"G"} << "D" << true << QStringList{"G"};
    QTest::newRow("missing name changes nothing")
        << QStringList{"G"} << "/no/such" << false << QStringList{"G"};
  }

  void leavingAnInputBox() {
    QFETCH(QStringList, history);
    QFETCH(QString, text);
    QFETCH(bool, byTab);
    QFETCH(QStringList, expected);
    QMap<QString, QString> names{{"F", WriteFile("f.txt")},
                                 {"G", WriteFile("g.txt")},
                                 {"D", MakeDir("dir")},
                                 {"F-UPPER", WriteFile("F-UPPER")},
                                 {"f-upper", Path("f-upper")}};
    // The rows are written before any scratch path is known, so their short names are turned into
    // real paths here. A name that is not in the map, such as /nowhere, stands for itself.
    auto real = [&](const QString& name) { return names.value(name, name); };
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    for (const QString& entry : history) ui.MnCbNewDirNm->addItem(real(entry));
    // The text is set after the history is filled, because the first item added to an empty combo
    // box becomes its current text and would overwrite an earlier input.
    window.SetInput(InputSide::kNew, real(text));
    QVERIFY(FocusInto(window, ui.MnCbNewDirNm));
    Leave(window, byTab);
    QVERIFY(!ui.MnCbNewDirNm->hasFocus());
    QStringList expectedReal;
    for (const QString& entry : expected) expectedReal << real(entry);
    QCOMPARE(History(ui.MnCbNewDirNm), expectedReal);
    // Moving entries about in an editable combo box can change its edit text, so the typed name is
    // checked once more after the history has been rearranged.
    QCOMPARE(window.Input(InputSide::kNew), real(text));
  }

  void anotherWindowTakingTheFocusIsNoLeaving() {
    QString file = WriteFile("f.txt");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, file);
    // The input names an existing file, so a real leave would put it in the history. With these
    // two reasons the user has gone to another window or opened a popup, such as the box's own
    // list, and the entry has to wait. The events are sent directly, so no second window is
    // needed.
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
      QFocusEvent out(QEvent::FocusOut, reason);
      QApplication::sendEvent(ui.MnCbNewDirNm, &out);
    }
    QCOMPARE(ui.MnCbNewDirNm->count(), 0);
  }

  // Typing a directory that begins a history entry, then Tab: the box keeps what was typed.
  void typedTextIsNeverCompleted() {
    QString dir = MakeDir("tree");
    QString entry = WriteFile("tree/file.txt");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    // The entry is the typed directory plus "/file.txt", so an inline completer would have
    // something to offer at the last key. Completed text normally appears as a selection, hence
    // the check that nothing is selected before Tab is pressed.
    for (QComboBox* box : {ui.MnCbNewDirNm, ui.MnCbOldDirNm}) {
      box->addItem(entry);
      // Adding the first item has put it into the edit field, so the field is emptied before the
      // typing starts.
      box->setEditText(QString());
      QVERIFY(FocusInto(window, box));
      QTest::keyClicks(box, dir);
      QCOMPARE(box->currentText(), dir);
      QCOMPARE(box->lineEdit()->selectedText(), QString());
      QTest::keyClick(box, Qt::Key_Tab);
      QCOMPARE(box->currentText(), dir);
      QCOMPARE(History(box), QStringList{entry});
    }
  }

  void reShow_data() {
    QTest::addColumn<bool>("lastSbsl");
    QTest::addColumn<bool>("lastFscl");
    QTest::addColumn<bool>("nowSbsl");
    QTest::addColumn<bool>("nowFscl");
    QTest::addColumn<bool>("refused");
    // A report is refused when Sbsl or Fscl was on for the last run and is off now. In the second
    // row Fscl is the one that went off, and Sbsl being newly on does not make up for it.
    // Switching Sbsl on since the run is accepted, as the third row shows.
    QTest::newRow("Sbsl since unchecked") << true << false << false << false << true;
    QTest::newRow("Fscl since unchecked") << false << true << true << false << true;
    QTest::newRow("Sbsl since checked") << false << false << true << false << false;
    QTest::newRow("both kept") << true << true << true << true << false;
    QTest::newRow("nothing") << false << false << false << false << false;
  }

  void reShow() {
    QFETCH(bool, lastSbsl);
    QFETCH(bool, lastFscl);
    QFETCH(bool, nowSbsl);
    QFETCH(bool, nowFscl);
    QFETCH(bool, refused);
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    // No compare is run here: the switches and two report lines are written straight into the run
    // context, as if a run had left them. That is also why the Re-Show button has to be enabled by
    // hand below.
    RunContext& last = window.Run();
    EditConfig(last).Sbsl = lastSbsl ? 1 : 0;
    EditConfig(last).Fscl = lastFscl ? 1 : 0;
    last.MainReport.Add("New File = a");
    last.MainReport.Add("I - line");
    ui.PrCkSbsl->setChecked(nowSbsl);
    ui.PrCkFscl->setChecked(nowFscl);
    ui.MnBtnRshow->setEnabled(true);
    // The value -1 stays in place when no viewer sets a count, which tells a viewer that never
    // opened from one that showed an empty list. The counts are taken in the hook, while the
    // dialog is open.
    int rows[2] = {-1, -1};
    dialogs.onModal = [&](QDialog& viewer) {
      if (&viewer == ui.FrmVSplit) {
        rows[0] = ui.FrmVSplit->VsListbox2->Model()->rowCount();
        rows[1] = ui.FrmVSplit->VsListbox3->Model()->rowCount();
      } else {
        rows[0] = ui.FrmVList->VLbListBox1->Model()->rowCount();
      }
    };
    ui.MnBtnRshow->click();
    if (refused) {
      QCOMPARE(dialogs.messages,
               QStringList{QStringLiteral("Previous report and current preferences have changed. "
                                          "Rerun compare with newest preferences.")});
      // A refusal also disables the button, so the outdated report cannot be asked for again until
      // something enables it.
      QVERIFY(!ui.MnBtnRshow->isEnabled());
      QVERIFY(dialogs.modals.isEmpty());
      return;
    }
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(dialogs.modals.size(), 1);
    // The viewer follows the preference as it stands now and not the one of the last run: with
    // Sbsl checked the split viewer opens, otherwise the single list.
    QCOMPARE(dialogs.modals[0],
             nowSbsl ? static_cast<QDialog*>(ui.FrmVSplit) : static_cast<QDialog*>(ui.FrmVList));
    QCOMPARE(rows[0], 2);
    // Two lines were added to the main report and none to the old side, so the second list of the
    // split viewer is empty.
    if (nowSbsl) QCOMPARE(rows[1], 0);
  }

  void startChecks_data() {
    QTest::addColumn<int>("type");  // 0: empty text, 9: a text that is no item
    QTest::addColumn<QString>("newInput");
    QTest::addColumn<QString>("oldInput");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty compare type") << 0 << "F"
                                        << "G"
                                        << "";
    QTest::newRow("type 1 with two directories")
        << 1 << "D"
        << "E"
        << "Compare type \"1. New and Old Files Specified\" must specify two valid full file "
           "names but. you have specified only directory names. Either change the \"Compare "
           "Type\" for a directory compare or use the \"Select File\" Tab to help select valid "
           "File Names.";
    QTest::newRow("type 1 with a missing file")
        << 1 << "F"
        << "/no/such"
        << "The specified New and/or Old file names are invalid file names.";
    for (int type : {2, 3, 4}) {
      QTest::addRow("type %d with a directory and a file", type)
          << type << "D"
          << "G"
          << "The specified Compare type \"" + Item(type) +
                 "\" requires a directory path name without the file name extension. Use the "
                 "Select Dir Tab to select a valid Dir Name.";
    }
    QTest::newRow("type 2 with missing directories")
        << 2 << "/no/a"
        << "/no/b"
        << "Invalid New and/or Old Directory names specified Use the Select Dir Tab to select a "
           "valid Dir Name.";
    QTest::newRow("no item with two directories")
        << 9 << "D"
        << "E"
        << "Invalid \"Compare Type\". Reselect again from the \"Compare Type\" ComboBox.";
    QTest::newRow("type 2 without like-named files")
        << 2 << "D"
        << "E"
        << "No paired (same name) new/old filenames are found.\nSelect another directory pair.";
    // This start shows two message boxes one after the other. The expected text holds both, joined
    // by the bar that startChecks puts between the recorded messages.
    QTest::newRow("type 3 without common names: both listings tell it")
        << 3 << "D"
        << "E"
        << "No paired (same name) new/old filenames are found.\nSelect another directory pair."
           "|New and Old Input File Directories have no common named files. \n Respecify "
           "Directories or use a different filter mask.";
    QTest::newRow("type 4 with an empty new directory")
        << 4 << "Z"
        << "E"
        << "New Input File Directory has no files to compare. \n Respecify the New Directory "
           "Name.";
    QTest::newRow("type 4 with an empty old directory")
        << 4 << "D"
        << "Z"
        << "Old Input File Directory has no files to compare. \n Respecify the Old Directory "
           "Name.";
  }

  void startChecks() {
    QFETCH(int, type);
    QFETCH(QString, newInput);
    QFETCH(QString, oldInput);
    QFETCH(QString, message);
    QMap<QString, QString> names{{"F", WriteFile("f.txt")},
                                 {"G", WriteFile("g.txt")},
                                 {"D", MakeDir("d")},
                                 {"E", MakeDir("e")},
                                 {"Z", MakeDir("z")}};
    // D and E get one file each under different names, so they are not empty and yet have no name
    // in common. Z gets none and serves for the rows that need an empty directory.
    WriteFile("d/only-new.txt");
    WriteFile("e/only-old.txt");
    TFrmMain& window = Open();
    window.SetInput(InputSide::kNew, names.value(newInput, newInput));
    window.SetInput(InputSide::kOld, names.value(oldInput, oldInput));
    // The numbers 0 and 9 lie outside the item list and would break Item, so they are given texts
    // of their own: an empty one and one that matches no entry.
    window.PickCompareType(type == 0   ? QString()
                           : type == 9 ? QStringLiteral("9. Nothing")
                                       : Item(type));
    window.PressStart();
    QCOMPARE(dialogs.messages.join(QLatin1Char('|')), message);
    QVERIFY(dialogs.questions.isEmpty());
    QVERIFY(dialogs.modals.isEmpty());
    // The opening text is still there, so a start that fails its checks has not touched the status
    // line, and the window still looks as if nothing was begun.
    QCOMPARE(window.StatusText(),
             QStringLiteral("Waiting for information to be set, verified, and complete."));
    // With no compare type the start ends before the New name is taken into the history. In the
    // other rows the name is already there when the check fails, so the count is 1.
    QCOMPARE(window.ForTests().MnCbNewDirNm->count(), type == 0 ? 0 : 1);
  }

  void twoFilesWithADirectoryType_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No stops") << false;
    QTest::newRow("Yes switches to type 1 and runs") << true;
  }

  void twoFilesWithADirectoryType() {
    QFETCH(bool, yes);
    QString newFile = WriteFile("N.txt", "a\n");
    QString oldFile = WriteFile("o.txt", "a\n");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, newFile);
    window.SetInput(InputSide::kOld, oldFile);
    ui.MnCbCompareType->setCurrentIndex(1);
    // The answer is queued before the press, since the question comes up inside PressStart and is
    // answered there from this list.
    dialogs.answers << yes;
    window.PressStart();
    QCOMPARE(dialogs.questions,
             QStringList{"Compare type \"" + Item(2) +
                         "\" is not valid with two full file names. Do you want the \"Compare "
                         "type\" to be changed to: \"" +
                         Item(1) +
                         "\" -- Yes (Continue with File Compare of two files) or No (Stop the "
                         "Compare)?"});
    // With No the type and the history stay as they were and no viewer opens. With Yes the box
    // itself changes to type 1, and the same press carries on into the run, so its viewer has been
    // recorded by now.
    QCOMPARE(ui.MnCbCompareType->currentText(), yes ? Item(1) : Item(2));
    QCOMPARE(dialogs.modals.size(), yes ? 1 : 0);
    QCOMPARE(ui.MnCbNewDirNm->count(), yes ? 1 : 0);
    if (!yes) return;
    const RunInputs& inputs = window.Run().inputs;
    // The pair lists hold bare file names without their directories. Type 1 pairs two files
    // whatever their names are, so N.txt stands beside o.txt.
    QCOMPARE(inputs.NewPairNames, std::vector<std::string>{"N.txt"});
    QCOMPARE(inputs.OldPairNames, std::vector<std::string>{"o.txt"});
  }

  // Equal files compared on other columns of each side are compared, not taken as identical.
  void ccolWithOtherColumnsPerSideComparesEqualFiles() {
    const QByteArray text = "ab\nabcdef\nxyz12345\nq\nabcdef\n";
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, WriteFile("n.txt", text));
    window.SetInput(InputSide::kOld, WriteFile("o.txt", text));
    ui.MnCbCompareType->setCurrentIndex(0);
    for (QCheckBox* box : ui.PreferenceBoxes)
      if (box->text() == QStringLiteral("Ccol")) box->setChecked(true);
    ui.PrEdCcolNw1->setText(QStringLiteral("4:5"));
    ui.PrEdCcolOd1->setText(QStringLiteral("1:2"));
    ui.MnCkViewResults->setChecked(true);
    window.PressStart();
    const PairControl& pair = window.Run().pair;
    // From column 4 on, the new lines "ab" and "q" have nothing to compare, which gives NewDp 2,
    // and the other three become inserts. On columns 1:2 each of the five old lines has text, but
    // none equals a new one, so there are 5 deletes. Both sides add up to their 5 lines: 3 + 2 and
    // 5 + 0.
    QCOMPARE((QList<int>{pair.counts.Matches, pair.counts.Reformats, pair.counts.Inserts,
                         pair.counts.Deletes, pair.counts.NewDp, pair.counts.OldDp}),
             (QList<int>{0, 0, 3, 5, 2, 0}));
    QCOMPARE(window.StatusText(), QStringLiteral("INFORM: The processed files have differences."));
  }

  void likeNamedPairsKeepTheirRealNames() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    WriteFile("new/X.TXT");
    WriteFile("new/y.txt");
    WriteFile("old/x.txt");
    WriteFile("old/z.txt");
    TFrmMain& window = Open();
    RunLikeNamedBypassed(window, newDir, oldDir);
    const RunInputs& inputs = window.Run().inputs;
    // Names are paired without regard to letter case, and each side keeps its own spelling, which
    // is needed to open the file where case counts. The leftovers y.txt and z.txt give one
    // unpaired name on each side.
    QCOMPARE(inputs.NewPairNames, std::vector<std::string>{"X.TXT"});
    QCOMPARE(inputs.OldPairNames, std::vector<std::string>{"x.txt"});
    QCOMPARE(inputs.UnpairedNewCount, 1);
    QCOMPARE(inputs.UnpairedOldCount, 1);
    QCOMPARE(inputs.AllLikeNamedRun, Switch{0});
    QVERIFY(dialogs.modals.isEmpty());
  }

  // The entries of the directories that are no files are named, with what they are, in the
  // report the viewer shows.
  void likeNamedRunNamesTheEntriesLeftOut() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    WriteFile("new/a.txt");
    WriteFile("old/a.txt");
    WriteFile("old/pipe");
    // The FIFO has a like-named regular file on the old side, so it would become a pair if the
    // kind of entry were not checked. Opening a FIFO for reading normally waits for a writer, so
    // treating it as a file could hang the test.
    QVERIFY(::mkfifo(Path("new/pipe").toLocal8Bit().constData(), 0600) == 0);
    TFrmMain& window = Open();
    RunLikeNamedBypassed(window, newDir, oldDir);
    const ReportList& report = window.Run().MainReport;
    std::vector<std::string> tail;
    for (std::size_t i = report.size() >= 5 ? report.size() - 5 : 0; i < report.size(); ++i)
      tail.emplace_back(report.Line(i));
    QCOMPARE(tail, (std::vector<std::string>{
                       " LIST OF NEW AND OLD DIRECTORY ENTRIES NOT COMPARED ",
                       " New Dir Entry Name (1)                    Not Compared Because",
                       " pipe                                      is a FIFO",
                       "LISTING TYPE = Chng  OPTIONS = None",
                       "INFORM: The processed files compare as equivalent files. "}));
    QVERIFY(dialogs.messages.isEmpty());
  }

  // An input directory that cannot be listed is refused with a message that names it and gives
  // the system's reason; nothing runs.
  void directoryThatCannotBeListedIsNamedInAMessage() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    WriteFile("new/a.txt");
    WriteFile("old/a.txt");
    // The tests may run as root, whom no mode keeps from listing: the listing is made to fail.
    class DenyingEnv final : public Env {
     public:
      explicit DenyingEnv(std::string denied) : denied_(std::move(denied)) {}
      StatusOr<std::unique_ptr<File>> OpenForRead(const std::string& path) override {
        return real_.OpenForRead(path);
      }
      bool FileExists(const std::string& path) override { return real_.FileExists(path); }
      bool DirectoryExists(const std::string& path) override { return real_.DirectoryExists(path); }
      StatusOr<std::vector<DirEntry>> ListDirectory(const std::string& path) override {
        // Just the listing of the denied directory fails. It is still reported as existing, so the
        // start gets past its directory checks and reaches the point where the listing is asked
        // for. The quoted "Permission denied" in the expected message is the system's text for
        // EACCES.
        if (path == denied_) return Status::FromErrno(EACCES);
        return real_.ListDirectory(path);
      }

     private:
      Env& real_ = Env::Default();
      std::string denied_;
    } env(oldDir.toStdString());
    // Both types are tried because each must stop at the failed listing. A fresh window is opened
    // for each, and the message list is again expected to hold exactly one entry.
    for (int type : {2, 4}) {
      TFrmMain& window = Open();
      window.Run().env = &env;
      window.SetInput(InputSide::kNew, newDir);
      window.SetInput(InputSide::kOld, oldDir);
      window.ForTests().MnCbCompareType->setCurrentIndex(type - 1);
      window.PressStart();
      QCOMPARE(dialogs.messages,
               QStringList{QStringLiteral("Error \"Permission denied\" while trying to list Old "
                                          "Input File Directory. \"%1\".")
                               .arg(oldDir)});
      QVERIFY(dialogs.modals.isEmpty());
      QVERIFY(window.Run().MainReport.empty());
    }
  }

  void pairingShowsItsProgress() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    // The names are padded to three digits, f000 to f129. Just the first has a partner on the new
    // side, which leaves the 129 unpaired old files checked at the end.
    for (int i = 0; i < 130; ++i)
      WriteFile(QStringLiteral("old/f%1.txt").arg(i, 3, 10, QChar('0')));
    WriteFile("new/f000.txt");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, newDir);
    window.SetInput(InputSide::kOld, oldDir);
    ui.MnCbCompareType->setCurrentIndex(1);
    ui.MnCkViewResults->setChecked(true);
    QStringList statuses;
    QList<bool> firstPicture;
    auto watch = WhileStarting(window, [&] {
      QString status = window.StatusText();
      // Other status texts are passed over, and a text still on show at the next pass is not
      // recorded twice, so the two lists get one entry for each progress text.
      if (!status.startsWith(QStringLiteral("Proc Directories")) || statuses.contains(status))
        return;
      statuses << status;
      firstPicture << !ui.MnImage1->isHidden();
      QVERIFY(ui.MnImage1->isHidden() != ui.MnImage2->isHidden());
    });
    window.PressStart();
    // The walk reports at every 60th old entry, counted from 0: 59, then 119. The next would be
    // 179, beyond the 130 files. The pictures swap at each report, so the first one shows at 59
    // and the second at 119.
    QCOMPARE(statuses, (QStringList{"Proc Directories - Old Dir Num = 59 of (130).",
                                    "Proc Directories - Old Dir Num = 119 of (130)."}));
    QCOMPARE(firstPicture, (QList<bool>{true, false}));
    QCOMPARE(window.Run().inputs.UnpairedOldCount, 129);
  }

  void aWalkWithoutPairsHidesTheBusyPicture() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    // With exactly 60 files the progress text and its picture come up at entry 59, the last of the
    // walk. Nothing follows that would replace them, so the path that ends without pairs has to
    // hide the picture itself.
    for (int i = 0; i < 60; ++i) WriteFile(QStringLiteral("old/f%1.txt").arg(i));
    WriteFile("new/other.txt");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, newDir);
    window.SetInput(InputSide::kOld, oldDir);
    ui.MnCbCompareType->setCurrentIndex(1);
    window.PressStart();
    QCOMPARE(window.StatusText(), QStringLiteral("Proc Directories - Old Dir Num = 59 of (60)."));
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(ui.MnImage1->isHidden() && ui.MnImage2->isHidden());
  }

  void runRestoresTheIdleState() {
    QString newFile = WriteFile("n.txt", "a\nb\n");
    QString oldFile = WriteFile("o.txt", "a\nc\n");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.show();
    window.SetInput(InputSide::kNew, newFile);
    window.SetInput(InputSide::kOld, oldFile);
    QList<QPair<bool, bool>> pictures;
    QList<bool> startEnabled;
    auto watch = WhileStarting(window, [&] {
      if (!window.RunInProgress()) return;
      pictures << qMakePair(window.BusyPictureShown(0), window.BusyPictureShown(1));
      // One value covers all four controls: it is true as soon as any of them can be used during
      // the run. The emptiness check after the run makes sure that the timer did get to look, as
      // the later checks would pass on empty lists.
      startEnabled << (ui.MnBtnStart->isEnabled() || ui.MnButExit->isEnabled() ||
                       ui.MnBtnRshow->isEnabled() || ui.MnCkViewResults->isEnabled());
    });
    window.PressStart();
    QVERIFY(!pictures.isEmpty());
    QVERIFY(!startEnabled.contains(true));
    for (const auto& [first, second] : pictures) QVERIFY(first != second);
    QCOMPARE(window.StatusText(), QStringLiteral("INFORM: The processed files have differences."));
    QVERIFY(ui.MnImage1->isHidden() && ui.MnImage2->isHidden());
    for (QWidget* control : std::initializer_list<QWidget*>{ui.MnBtnStart, ui.MnButExit,
                                                            ui.MnBtnRshow, ui.MnCkViewResults})
      QVERIFY(control->isEnabled());
    QCOMPARE(dialogs.modals.size(), 1);
    QCOMPARE(History(ui.MnCbNewDirNm), QStringList{newFile});
  }

  void haltKeepsTheViewerClosed() {
    QString newFile = WriteFile("n.txt", QByteArray("a\n").repeated(2000));
    QString oldFile = WriteFile("o.txt", QByteArray("b\n").repeated(2000));
    TFrmMain& window = Open();
    window.SetInput(InputSide::kNew, newFile);
    window.SetInput(InputSide::kOld, oldFile);
    auto halt = WhileStarting(window, [&] {
      // Halt is pressed at the first pass that finds the run going and again at later ones, so
      // repeated requests have to be harmless.
      if (window.RunInProgress()) window.PressHalt();
    });
    window.PressStart();
    QVERIFY(window.HaltIsRequested());
    QVERIFY(dialogs.modals.isEmpty());
    QCOMPARE(window.StatusText(),
             QStringLiteral("INFORM: The User requested a premature program stop. "));
    // What was written up to the halt remains in the report, and Re-Show stays available for it
    // although the viewer did not open by itself.
    QVERIFY(window.ForTests().MnBtnRshow->isEnabled());
  }

  // A long run's status line shows the run's own texts in the run's order, moves on while the
  // run goes, ends with the end message, and the pictures alternate.
  void longRunShowsItsTextsInOrder() {
    QString newFile, oldFile;
    WriteLongPair(&newFile, &oldFile);
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.show();
    window.SetInput(InputSide::kNew, newFile);
    window.SetInput(InputSide::kOld, oldFile);
    ui.MnCbListType->setCurrentText(QStringLiteral("Long"));
    RunWatch watch;
    auto look = WhileStarting(window, [&] {
      if (window.RunInProgress()) watch.Look(window);
    });
    window.PressStart();
    QCOMPARE(window.StatusText(), QStringLiteral("INFORM: The processed files have differences."));
    QCOMPARE(dialogs.modals.size(), 1);
    Progress last;
    int advances = 0;  // texts that showed the run further on than any text before them
    for (const QString& text : watch.texts) {
      Progress now = ProgressOf(text);
      QVERIFY2(now.known, qPrintable(text));
      // A 0 means that the text gives no such position, so it is left out of the comparison. The
      // start line and the output line may stand still but not go back; the matcher's counter is
      // under no such rule and can just add to the advances.
      QVERIFY2(now.startLine == 0 || now.startLine >= last.startLine, qPrintable(text));
      QVERIFY2(now.outputLine == 0 || now.outputLine >= last.outputLine, qPrintable(text));
      // A fast run may read many windows between two repaints: the matcher's counter shows
      // the run moving on as well.
      if (now.startLine > last.startLine || now.outputLine > last.outputLine ||
          now.matchLine > last.matchLine)
        ++advances;
      last.matchLine = qMax(last.matchLine, now.matchLine);
      last.startLine = qMax(last.startLine, now.startLine);
      last.outputLine = qMax(last.outputLine, now.outputLine);
    }
    QVERIFY2(advances >= 3, qPrintable(watch.texts.join(QLatin1Char('|'))));
    QVERIFY(watch.firstSeen && watch.secondSeen);
    QVERIFY(ui.MnImage1->isHidden() && ui.MnImage2->isHidden());
  }

  // Halt pressed while a long pair is in its windows ends the run there: the Halt message, no
  // viewer, and the pair's totals never written.
  void haltDuringALongRunIsSeen() {
    QString newFile, oldFile;
    // Long enough that a window start is still shown at some repaint however fast the windows
    // go; the run ends at the halt, soon after.
    WriteLongPair(&newFile, &oldFile, 4 * kLongRunLines);
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.show();
    window.SetInput(InputSide::kNew, newFile);
    window.SetInput(InputSide::kOld, oldFile);
    RunWatch watch;
    bool halted = false;
    int matchSeen = 0;
    auto halt = WhileStarting(window, [&] {
      if (!window.RunInProgress()) return;
      watch.Look(window);
      // The list cannot be empty here, since Look has just run and adds a text whenever it finds
      // none.
      Progress now = ProgressOf(watch.texts.back());
      // Past the start: a later window's start, report lines written, or the matcher's count
      // grown since a text before (a fast run shows the matcher's text at most repaints).
      const bool matcherMovedOn = matchSeen > 0 && now.matchLine > matchSeen;
      // This must come after the comparison above it: raised earlier, matchSeen would never be
      // less than the current count, and the matcher's progress would go unnoticed.
      matchSeen = qMax(matchSeen, now.matchLine);
      if (!halted && (now.startLine > 1 || now.outputLine > 0 || matcherMovedOn)) {
        halted = true;
        window.PressHalt();
      }
    });
    window.PressStart();
    // Without this check a run that ended before any later window was seen could be mistaken for
    // one that was halted in time.
    QVERIFY2(halted, qPrintable(watch.texts.join(QLatin1Char('|'))));
    QVERIFY(window.HaltIsRequested());
    QVERIFY(dialogs.modals.isEmpty());
    QCOMPARE(window.StatusText(),
             QStringLiteral("INFORM: The User requested a premature program stop. "));
    for (std::size_t i = 0; i < window.Run().MainReport.size(); ++i)
      QVERIFY(window.Run().MainReport.Line(i).find("TOTALS") == std::string::npos);
    QVERIFY(ui.MnImage1->isHidden() && ui.MnImage2->isHidden());
  }

  void startNeverNests() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    WriteFile("new/a.txt", "1\n");
    WriteFile("old/a.txt", "2\n");
    TFrmMain& window = Open();
    window.SetInput(InputSide::kNew, newDir);
    window.SetInput(InputSide::kOld, oldDir);
    window.ForTests().MnCbCompareType->setCurrentIndex(1);
    int presses = 0;
    auto press = WhileStarting(window, [&] {
      ++presses;
      // The handler is called directly because the Start button is disabled during the run and a
      // click on it would do nothing. A press that arrives while a Start is going on must be
      // dropped without a message, so one viewer is all that results.
      window.MnBtnStartClick();
    });
    window.PressStart();
    QVERIFY(presses > 0);
    QCOMPARE(dialogs.modals.size(), 1);
    QVERIFY(dialogs.messages.isEmpty());
  }

  void closingDuringARunHaltsAndClosesAfterIt() {
    QString newFile = WriteFile("n.txt", QByteArray("a\n").repeated(2000));
    QString oldFile = WriteFile("o.txt", QByteArray("b\n").repeated(2000));
    TFrmMain& window = Open();
    window.show();
    window.SetInput(InputSide::kNew, newFile);
    window.SetInput(InputSide::kOld, oldFile);
    bool refusedWhileRunning = false;
    auto closer = WhileStarting(window, [&] {
      // The close is tried once, and its refusal is what gets recorded. It also requests the halt,
      // since nothing else in this test presses it.
      if (window.RunInProgress() && !refusedWhileRunning) refusedWhileRunning = !window.close();
    });
    window.PressStart();
    QVERIFY(refusedWhileRunning);
    QVERIFY(window.HaltIsRequested());
    QVERIFY(dialogs.modals.isEmpty());
    // The postponed close comes after the run, possibly through the event loop, so the check keeps
    // trying for a while. The ini file is written by that close and holds the name used in the
    // run.
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(ReadIni().contains("NewDirNm=" + newFile.toUtf8()));
  }

  void closingWhilePairingHaltsTheRunThatFollows() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    // Sixty old files are enough for the walk to reach its first progress text, which gives the
    // timer a pass while the directories are still being paired.
    for (int i = 0; i < 60; ++i) {
      WriteFile(QStringLiteral("new/f%1.txt").arg(i), "1\n");
      WriteFile(QStringLiteral("old/f%1.txt").arg(i), "2\n");
    }
    TFrmMain& window = Open();
    window.show();
    window.SetInput(InputSide::kNew, newDir);
    window.SetInput(InputSide::kOld, oldDir);
    window.ForTests().MnCbCompareType->setCurrentIndex(1);
    bool closedWhilePairing = false;
    auto closer = WhileStarting(window, [&] {
      // This is the time between the press and the run: Start is in progress and RunInProgress is
      // still false. The refused close has to be remembered, so that the run that follows ends
      // with the Halt message and the window then closes.
      if (!window.RunInProgress() && !closedWhilePairing) closedWhilePairing = !window.close();
    });
    window.PressStart();
    QVERIFY(closedWhilePairing);
    QVERIFY(dialogs.modals.isEmpty());
    QCOMPARE(window.StatusText(),
             QStringLiteral("INFORM: The User requested a premature program stop. "));
    QTRY_VERIFY(!window.isVisible());
  }

  void firstRunSelectsTheNoneItem() {
    QString newFile = WriteFile("n.txt", "a\n");
    QString oldFile = WriteFile("o.txt", "a\n");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    QCOMPARE(window.DpItemIndex(), -1);
    window.SetInput(InputSide::kNew, newFile);
    window.SetInput(InputSide::kOld, oldFile);
    ui.MnCkViewResults->setChecked(true);
    window.PressStart();
    // No item is chosen in a new window, which shows as -1. Starting a run settles it at 0, and
    // the options text then reads None.
    QCOMPARE(window.DpItemIndex(), 0);
    QCOMPARE(ui.MnlblOptsUsed->text(), QStringLiteral("None"));
  }

  void coreMessagesBreakTheirLinesInTheBox() {
    TFrmMain& window = Open();
    Host& host = window.Run().host;
    // The core ends lines with a carriage return, with or without a line feed. Each of the two
    // forms must become a single line feed in the box, so "\r\n" may not turn into two breaks.
    host.ShowMessage("Results exceeded.\r\nOutput suspended.");
    dialogs.answers << true;
    QVERIFY(host.AskYesNo("Cannot open.\rContinue?"));
    QCOMPARE(dialogs.messages, QStringList{"Results exceeded.\nOutput suspended."});
    QCOMPARE(dialogs.questions, QStringList{"Cannot open.\nContinue?"});
  }

  void namesHoldingMarkupAreShownAsTyped() {
    TFrmMain& window = Open();
    window.Run().host.ShowStatus("Processing /x/<b>bold</b>.txt");
    QCOMPARE(window.StatusText(), QStringLiteral("Processing /x/<b>bold</b>.txt"));
    QCOMPARE(window.ForTests().MnCurrStatus->textFormat(), Qt::PlainText);
    const QString name = QStringLiteral("Compare type \"<i>9</i>\" is <b>no</b> item.");
    // Both kinds of box are built by the same function and must show the text literally. Left to
    // detect the format by itself, a box could take the tags for markup and drop them from a file
    // name.
    for (bool question : {false, true}) {
      std::unique_ptr<QMessageBox> box(MakeMessageBox(&window, name, question));
      QCOMPARE(box->text(), name);
      QCOMPARE(box->textFormat(), Qt::PlainText);
      QCOMPARE(box->windowTitle(), QString::fromLatin1(kApplicationTitle));
      QCOMPARE(box->standardButtons(), question ? QMessageBox::Yes | QMessageBox::No
                                                : QMessageBox::StandardButtons(QMessageBox::Ok));
    }
  }

  // However long the options-used text grows, the main panel's controls stay where they are.
  void optionsUsedTextKeepsThePanelInPlace() {
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* page = ui.AATabbedNotebook1->widget(0);
    auto places = [&] {
      // A changed text only schedules a new layout. The pending events are handled first, so that
      // the geometry read below is the one after the change and not the one before it.
      QCoreApplication::processEvents();
      QList<QRect> rects;
      for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        rects << child->geometry();
      return rects;
    };
    const QList<QRect> before = places();
    const int oneLine = ui.MnlblOptsUsed->height();
    window.SetDpItemIndex(3);
    // One option more at each step, so the text wraps onto two lines and then onto more.
    for (QCheckBox* box : ui.PreferenceBoxes) {
      box->setChecked(true);
      window.ShowOptionsUsed();
      QVERIFY2(places() == before, qPrintable(ui.MnlblOptsUsed->text()));
    }
    // The unchanged places prove something only if the text has really grown, so its length is
    // checked at the end.
    QVERIFY(ui.MnlblOptsUsed->text().size() > 60);
    QVERIFY(ui.MnlblOptsUsed->height() >= oneLine);
  }

  // Wherever the main window stands, even half off the screen, help opens fully on its screen.
  void helpOpensOnTheMainWindowsScreen_data() {
    QTest::addColumn<QPoint>("corner");  // where the main window's centre goes, in screen parts
    QTest::newRow("bottom right") << QPoint(1, 1);
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("middle") << QPoint(-1, -1);
  }

  void helpOpensOnTheMainWindowsScreen() {
    QFETCH(QPoint, corner);
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // On a desktop of several screens the main window goes to the last one.
    QScreen* screen = QGuiApplication::screens().last();
    const QRect area = screen->availableGeometry();
    // A part of 1 gives the high edge, 0 the low edge and a negative one the middle. For a range
    // of 0 to 1919 they are 1919, 0 and 959.
    auto at = [](int part, int low, int high) {
      return part < 0 ? (low + high) / 2 : part ? high : low;
    };
    QRect placed = window.frameGeometry();
    // The centre of the window is put on the chosen point, so at a corner most of it lies off the
    // screen. The frame's rectangle is used because move places the frame's top left corner and
    // not that of the inner area.
    placed.moveCenter(QPoint(at(corner.x(), area.left(), area.right()),
                             at(corner.y(), area.top(), area.bottom())));
    window.move(placed.topLeft());
    QTRY_COMPARE(window.screen(), screen);
    window.ShowPage(5);
    ui.OvBtnHelp->click();
    QVERIFY(QTest::qWaitForWindowExposed(ui.HelpViewer));
    QCOMPARE(ui.HelpViewer->screen(), screen);
    QVERIFY2(area.contains(ui.HelpViewer->frameGeometry()),
             qPrintable(QStringLiteral("help at %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(ui.HelpViewer->frameGeometry().x())
                            .arg(ui.HelpViewer->frameGeometry().y())
                            .arg(ui.HelpViewer->frameGeometry().width())
                            .arg(ui.HelpViewer->frameGeometry().height())
                            .arg(area.width())
                            .arg(area.height())));
    // The viewer is to be at least 560 wide, or half the screen where that is less: on an area of
    // 800 the limit is 400. Without this, a viewer shrunk to almost nothing would pass the check
    // above.
    QVERIFY(ui.HelpViewer->width() >= qMin(560, area.width() / 2));
    window.ShowPage(0);
    QVERIFY(window.close());
  }

  // Whatever the screen (a large scale factor makes a small one), the main window opens fully on
  // it on every page: at its laid-out size when that fits, else as large as the screen allows
  // with its pages scrolling, resizable up to the laid-out size. The viewers open on it too,
  // from kept geometry of a larger screen.
  void windowsOpenFullyOnTheScreen() {
    WriteIni("[Trelmox]\nTop=3000\nLeft=4000\nVLLeft1=5000\nVLTop1=10\nVLWide1=3000\nVLHt1=2500\n");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    // A scroll area holds its content inside a viewport widget, so the area itself is two parents
    // up from the notebook. The cast gives null if that nesting changes, and the check below stops
    // the test before the pointer is used.
    auto* scroller =
        qobject_cast<QScrollArea*>(ui.AATabbedNotebook1->parentWidget()->parentWidget());
    QVERIFY(scroller != nullptr);
    const QSize laidOut = ui.AATabbedNotebook1->minimumSize();
    const bool fits = laidOut.width() <= area.width() && laidOut.height() <= area.height();
    for (int page = 0; page < ui.AATabbedNotebook1->count(); ++page) {
      window.ShowPage(page);
      // The short wait lets the new page's layout and its scroll bars settle before they are
      // measured.
      QTest::qWait(10);
      QVERIFY2(area.contains(window.frameGeometry()),
               qPrintable(QStringLiteral("page %1: window ").arg(page) +
                          PlaceOn(window.frameGeometry(), area)));
      // The page keeps the room it was laid out in; what the window lacks, it scrolls.
      QCOMPARE(ui.AATabbedNotebook1->size(), laidOut);
      // A bar must be there exactly when the laid-out page is larger than the viewport in that
      // direction, so a needless bar fails as well as a missing one.
      QCOMPARE(scroller->horizontalScrollBar()->isVisible(),
               laidOut.width() > scroller->viewport()->width());
      QCOMPARE(scroller->verticalScrollBar()->isVisible(),
               laidOut.height() > scroller->viewport()->height());
      window.ShowPage(0);
    }
    if (fits) {
      // Equal minimum and maximum sizes mean that the window cannot be resized. When the laid-out
      // size fits the screen there is nothing to gain from another size.
      QCOMPARE(window.minimumSize(), window.maximumSize());
    } else {
      QVERIFY(window.minimumWidth() < window.maximumWidth());
      QCOMPARE(window.maximumSize(), laidOut);
      // Every control can be scrolled into view: the Start button of the Main Panel.
      scroller->ensureWidgetVisible(ui.MnBtnStart);
      QVERIFY(scroller->viewport()->rect().contains(
          ui.MnBtnStart->mapTo(scroller->viewport(), ui.MnBtnStart->rect().center())));
    }

    window.Run().MainReport.Add("x");
    QRect viewerPlace;
    // The place is read while the viewer is open. If none opens, the rectangle stays null, and
    // contains is false for a null rectangle, so the last check fails in that case too.
    dialogs.onModal = [&](QDialog& viewer) { viewerPlace = viewer.frameGeometry(); };
    window.ShowResults();
    QVERIFY2(area.contains(viewerPlace), qPrintable(PlaceOn(viewerPlace, area)));
  }

  void haltButtonSetsTheRequest() {
    TFrmMain& window = Open();
    // No run is going on here: the request is set by the button alone and does not wait for a run
    // to notice it.
    window.PressHalt();
    QVERIFY(window.HaltIsRequested());
  }
};

}  // namespace trelmox

// The macro supplies a main that creates the application object and runs the private slots. The
// class is declared in a source file, so the moc output has to be included after it, or the
// Q_OBJECT members would have no definitions.
QTEST_MAIN(trelmox::MainWindowTest)
#include "main_window_test.moc"
