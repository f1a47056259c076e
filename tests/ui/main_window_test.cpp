// The main window driven through its real controls: pages and closing, the command line, drops,
// input histories, Re-Show, the hint switch, and the Start sequence up to the viewer.
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "engine/host.h"
#include "ui/dialog_service.h"
#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"
#include "ui/report_panel.h"
#include "ui_fixture.h"

namespace trelmox {

class MainWindowTest : public QObject, public UiFixture {
  Q_OBJECT

 private:
  static void Leave(QComboBox* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box->lineEdit(), &out);
  }
  static void Drop(QComboBox* box, const QStringList& names) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& name : names) urls << QUrl::fromLocalFile(name);
    data.setUrls(urls);
    QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &drop);
    QVERIFY(drop.isAccepted());
  }
  // Runs the action on every pass of the event loop while the window's Start is in progress.
  template <typename Action>
  static std::unique_ptr<QTimer> WhileStarting(TFrmMain& window, Action action) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(0);
    QObject::connect(timer.get(), &QTimer::timeout, [&window, action] {
      if (window.StartInProgress()) action();
    });
    timer->start();
    return timer;
  }
  QString Item(int type) { return QString::fromLatin1(kCompareTypeItems[type - 1]); }

 private slots:
  void init() { ResetScratch(); }

  void closeFromPreferencesReturnsToMainPanel() {
    TFrmMain& window = Open();
    window.show();
    window.AATabbedNotebook1->setCurrentIndex(2);
    window.PrCkFmvl->setChecked(true);
    QVERIFY(!window.close());
    QCOMPARE(window.AATabbedNotebook1->currentIndex(), 0);
    QCOMPARE(window.MnlblOptsUsed->text(), QStringLiteral("Fmvl"));
    QVERIFY(!QFile::exists(IniPath()));
    QVERIFY(window.close());
    QVERIFY(QFile::exists(IniPath()));
  }

  void otherPagesReturn() {
    TFrmMain& window = Open();
    for (int page : {4, 5}) {
      window.ShowPage(page);
      (page == 4 ? window.AbButReturn : window.OvBtReturn)->click();
      QCOMPARE(window.AATabbedNotebook1->currentIndex(), 0);
    }
    window.MnBtnDirLookUp->click();
    QCOMPARE(window.AATabbedNotebook1->currentIndex(), 1);
    window.ShowPage(5);
    window.OvBtnHelp->click();
    QVERIFY(window.HelpViewer != nullptr && window.HelpViewer->isVisible());
    QVERIFY(window.HelpViewer->toPlainText().contains(QStringLiteral("Contents")));
    window.ShowPage(0);
    QVERIFY(window.close());
    QVERIFY(!window.HelpViewer->isVisible());
  }

  void captionsAndStartState() {
    TFrmMain& window = Open();
    QCOMPARE(window.windowTitle(),
             QStringLiteral("Trelmox - Trelmoza Dir Extended Line Compare Pgm"));
    QCOMPARE(window.MnVerNum->text(), QStringLiteral("Trelmox V1.3 -  June 10, 1999"));
    QCOMPARE(window.MnCurrStatus->text(),
             QStringLiteral("Waiting for information to be set, verified, and complete."));
    QVERIFY(!window.MnBtnRshow->isEnabled());
    QVERIFY(window.MnImage1->isHidden() && window.MnImage2->isHidden());
    QStringList tabs;
    for (int i = 0; i < window.AATabbedNotebook1->count(); ++i)
      tabs << window.AATabbedNotebook1->tabText(i);
    QCOMPARE(tabs, (QStringList{"Main Panel", "Dir/File Select", "Preferences", "Dp Options",
                                "About", "OverView"}));
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");  // new, new history, old, old history
    QByteArray stored = "[Trelmox]\nNewDirNm=/Stored/New\nOldDirNm=/Stored/Old\n";
    QTest::newRow("none") << QStringList{} << QStringList{"/Stored/New", "", "/Stored/Old", ""};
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
    QCOMPARE(window.MnCbNewDirNm->currentText(), expected[0]);
    QCOMPARE(History(window.MnCbNewDirNm).join(QLatin1Char('|')), expected[1]);
    QCOMPARE(window.MnCbOldDirNm->currentText(), expected[2]);
    QCOMPARE(History(window.MnCbOldDirNm).join(QLatin1Char('|')), expected[3]);
  }

  void commandLineKeepsAnEmptyInputInTheHistory() {
    TFrmMain& window = Open({QStringLiteral("/x")});
    QCOMPARE(History(window.MnCbNewDirNm), QStringList{QString()});
    QCOMPARE(window.MnCbNewDirNm->currentText(), QStringLiteral("/x"));
  }

  void drops_data() {
    QTest::addColumn<bool>("onOld");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expectedNew");
    QTest::addColumn<QString>("expectedOld");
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
    window.MnCbNewDirNm->setEditText(QStringLiteral("/kept/new"));
    window.MnCbOldDirNm->setEditText(QStringLiteral("/kept/old"));
    QStringList names = QStringList{"/D/One", "/D/Two/", "/D/Three"}.mid(0, count);
    Drop(onOld ? window.MnCbOldDirNm : window.MnCbNewDirNm, names);
    QCOMPARE(window.MnCbNewDirNm->currentText(), expectedNew);
    QCOMPARE(window.MnCbOldDirNm->currentText(), expectedOld);
    QCOMPARE(window.MnCbNewDirNm->count() + window.MnCbOldDirNm->count(), 0);
  }

  void leavingAnInputBox_data() {
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // F names an existing file, G another one, D a directory.
    QTest::newRow("file third in the history moves up")
        << QStringList{"G", "/nowhere", "F"} << "F" << QStringList{"F", "G", "/nowhere"};
    QTest::newRow("same file in other letter case")
        << QStringList{"G", "f-upper"} << "F-UPPER" << QStringList{"F-UPPER", "G"};
    QTest::newRow("new file goes on top") << QStringList{"G"} << "F" << QStringList{"F", "G"};
    QTest::newRow("file at the top stays") << QStringList{"F", "G"} << "F" << QStringList{"F", "G"};
    QTest::newRow("directory changes nothing") << QStringList{"G"} << "D" << QStringList{"G"};
    QTest::newRow("missing name changes nothing")
        << QStringList{"G"} << "/no/such" << QStringList{"G"};
  }

  void leavingAnInputBox() {
    QFETCH(QStringList, history);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QMap<QString, QString> names{{"F", WriteFile("f.txt")},
                                 {"G", WriteFile("g.txt")},
                                 {"D", MakeDir("dir")},
                                 {"F-UPPER", WriteFile("F-UPPER")},
                                 {"f-upper", Path("f-upper")}};
    auto real = [&](const QString& name) { return names.value(name, name); };
    TFrmMain& window = Open();
    for (const QString& entry : history) window.MnCbNewDirNm->addItem(real(entry));
    window.MnCbNewDirNm->setEditText(real(text));
    Leave(window.MnCbNewDirNm);
    QStringList expectedReal;
    for (const QString& entry : expected) expectedReal << real(entry);
    QCOMPARE(History(window.MnCbNewDirNm), expectedReal);
    QCOMPARE(window.MnCbNewDirNm->currentText(), real(text));
  }

  void anotherWindowTakingTheFocusIsNoLeaving() {
    QString file = WriteFile("f.txt");
    TFrmMain& window = Open();
    window.MnCbNewDirNm->setEditText(file);
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
      QFocusEvent out(QEvent::FocusOut, reason);
      QApplication::sendEvent(window.MnCbNewDirNm->lineEdit(), &out);
    }
    QCOMPARE(window.MnCbNewDirNm->count(), 0);
  }

  void reShow_data() {
    QTest::addColumn<bool>("lastSbsl");
    QTest::addColumn<bool>("lastFscl");
    QTest::addColumn<bool>("nowSbsl");
    QTest::addColumn<bool>("nowFscl");
    QTest::addColumn<bool>("refused");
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
    RunContext& last = window.Run();
    last.run.Sbsl = lastSbsl ? 1 : 0;
    last.run.Fscl = lastFscl ? 1 : 0;
    last.MainReport.Add("New File = a");
    last.MainReport.Add("I - line");
    window.PrCkSbsl->setChecked(nowSbsl);
    window.PrCkFscl->setChecked(nowFscl);
    window.MnBtnRshow->setEnabled(true);
    int rows[2] = {-1, -1};
    dialogs.onModal = [&](QDialog& viewer) {
      if (&viewer == window.FrmVSplit) {
        rows[0] = window.FrmVSplit->VsListbox2->Model()->rowCount();
        rows[1] = window.FrmVSplit->VsListbox3->Model()->rowCount();
      } else {
        rows[0] = window.FrmVList->VLbListBox1->Model()->rowCount();
      }
    };
    window.MnBtnRshow->click();
    if (refused) {
      QCOMPARE(dialogs.messages,
               QStringList{QStringLiteral("Previous report and current preferences have changed. "
                                          "Rerun compare with newest preferences.")});
      QVERIFY(!window.MnBtnRshow->isEnabled());
      QVERIFY(dialogs.modals.isEmpty());
      return;
    }
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(dialogs.modals.size(), 1);
    QCOMPARE(dialogs.modals[0], nowSbsl ? static_cast<QDialog*>(window.FrmVSplit)
                                        : static_cast<QDialog*>(window.FrmVList));
    QCOMPARE(rows[0], 2);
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
    WriteFile("d/only-new.txt");
    WriteFile("e/only-old.txt");
    TFrmMain& window = Open();
    window.MnCbNewDirNm->setEditText(names.value(newInput, newInput));
    window.MnCbOldDirNm->setEditText(names.value(oldInput, oldInput));
    window.MnCbCompareType->setEditText(type == 0   ? QString()
                                        : type == 9 ? QStringLiteral("9. Nothing")
                                                    : Item(type));
    window.MnBtnStart->click();
    QCOMPARE(dialogs.messages.join(QLatin1Char('|')), message);
    QVERIFY(dialogs.questions.isEmpty());
    QVERIFY(dialogs.modals.isEmpty());
    QCOMPARE(window.MnCurrStatus->text(),
             QStringLiteral("Waiting for information to be set, verified, and complete."));
    QCOMPARE(window.MnCbNewDirNm->count(), type == 0 ? 0 : 1);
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
    window.MnCbNewDirNm->setEditText(newFile);
    window.MnCbOldDirNm->setEditText(oldFile);
    window.MnCbCompareType->setCurrentIndex(1);
    dialogs.answers << yes;
    window.MnBtnStart->click();
    QCOMPARE(dialogs.questions,
             QStringList{"Compare type \"" + Item(2) +
                         "\" is not valid with two full file names. Do you want the \"Compare "
                         "type\" to be changed to: \"" +
                         Item(1) +
                         "\" -- Yes (Continue with File Compare of two files) or No (Stop the "
                         "Compare)?"});
    QCOMPARE(window.MnCbCompareType->currentText(), yes ? Item(1) : Item(2));
    QCOMPARE(dialogs.modals.size(), yes ? 1 : 0);
    QCOMPARE(window.MnCbNewDirNm->count(), yes ? 1 : 0);
    if (!yes) return;
    const RunInputs& inputs = window.Run().inputs;
    QCOMPARE(inputs.NewPairNames, std::vector<std::string>{"N.txt"});
    QCOMPARE(inputs.OldPairNames, std::vector<std::string>{"o.txt"});
  }

  void likeNamedPairsKeepTheirRealNames() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    WriteFile("new/X.TXT");
    WriteFile("new/y.txt");
    WriteFile("old/x.txt");
    WriteFile("old/z.txt");
    TFrmMain& window = Open();
    window.MnCbNewDirNm->setEditText(newDir);
    window.MnCbOldDirNm->setEditText(oldDir);
    window.MnCbCompareType->setCurrentIndex(1);
    window.MnCkViewResults->setChecked(true);
    window.MnBtnStart->click();
    const RunInputs& inputs = window.Run().inputs;
    QCOMPARE(inputs.NewPairNames, std::vector<std::string>{"X.TXT"});
    QCOMPARE(inputs.OldPairNames, std::vector<std::string>{"x.txt"});
    QCOMPARE(inputs.UnpairedNewCount, 1);
    QCOMPARE(inputs.UnpairedOldCount, 1);
    QCOMPARE(inputs.AllLikeNamedRun, Switch{0});
    QVERIFY(dialogs.modals.isEmpty());
  }

  void pairingShowsItsProgress() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    for (int i = 0; i < 130; ++i)
      WriteFile(QStringLiteral("old/f%1.txt").arg(i, 3, 10, QChar('0')));
    WriteFile("new/f000.txt");
    TFrmMain& window = Open();
    window.MnCbNewDirNm->setEditText(newDir);
    window.MnCbOldDirNm->setEditText(oldDir);
    window.MnCbCompareType->setCurrentIndex(1);
    window.MnCkViewResults->setChecked(true);
    QStringList statuses;
    QList<bool> firstPicture;
    auto watch = WhileStarting(window, [&] {
      QString status = window.MnCurrStatus->text();
      if (!status.startsWith(QStringLiteral("Proc Directories")) || statuses.contains(status))
        return;
      statuses << status;
      firstPicture << !window.MnImage1->isHidden();
      QVERIFY(window.MnImage1->isHidden() != window.MnImage2->isHidden());
    });
    window.MnBtnStart->click();
    QCOMPARE(statuses, (QStringList{"Proc Directories - Old Dir Num = 59 of (130).",
                                    "Proc Directories - Old Dir Num = 119 of (130)."}));
    QCOMPARE(firstPicture, (QList<bool>{true, false}));
    QCOMPARE(window.Run().inputs.UnpairedOldCount, 129);
  }

  void aWalkWithoutPairsHidesTheBusyPicture() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    for (int i = 0; i < 60; ++i) WriteFile(QStringLiteral("old/f%1.txt").arg(i));
    WriteFile("new/other.txt");
    TFrmMain& window = Open();
    window.MnCbNewDirNm->setEditText(newDir);
    window.MnCbOldDirNm->setEditText(oldDir);
    window.MnCbCompareType->setCurrentIndex(1);
    window.MnBtnStart->click();
    QCOMPARE(window.MnCurrStatus->text(),
             QStringLiteral("Proc Directories - Old Dir Num = 59 of (60)."));
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(window.MnImage1->isHidden() && window.MnImage2->isHidden());
  }

  void runRestoresTheIdleState() {
    QString newFile = WriteFile("n.txt", "a\nb\n");
    QString oldFile = WriteFile("o.txt", "a\nc\n");
    TFrmMain& window = Open();
    window.show();
    window.MnCbNewDirNm->setEditText(newFile);
    window.MnCbOldDirNm->setEditText(oldFile);
    QList<QPair<bool, bool>> pictures;
    QList<bool> startEnabled;
    auto watch = WhileStarting(window, [&] {
      if (!window.RunInProgress()) return;
      pictures << qMakePair(window.MnImage1->isVisible(), window.MnImage2->isVisible());
      startEnabled << (window.MnBtnStart->isEnabled() || window.MnButExit->isEnabled() ||
                       window.MnBtnRshow->isEnabled() || window.MnCkViewResults->isEnabled());
    });
    window.MnBtnStart->click();
    QVERIFY(!pictures.isEmpty());
    QVERIFY(!startEnabled.contains(true));
    for (const auto& [first, second] : pictures) QVERIFY(first != second);
    QCOMPARE(window.MnCurrStatus->text(),
             QStringLiteral("INFORM: The processed files have differences."));
    QVERIFY(window.MnImage1->isHidden() && window.MnImage2->isHidden());
    for (QWidget* control : std::initializer_list<QWidget*>{
             window.MnBtnStart, window.MnButExit, window.MnBtnRshow, window.MnCkViewResults})
      QVERIFY(control->isEnabled());
    QCOMPARE(dialogs.modals.size(), 1);
    QCOMPARE(History(window.MnCbNewDirNm), QStringList{newFile});
  }

  void haltKeepsTheViewerClosed() {
    QString newFile = WriteFile("n.txt", QByteArray("a\n").repeated(2000));
    QString oldFile = WriteFile("o.txt", QByteArray("b\n").repeated(2000));
    TFrmMain& window = Open();
    window.MnCbNewDirNm->setEditText(newFile);
    window.MnCbOldDirNm->setEditText(oldFile);
    auto halt = WhileStarting(window, [&] {
      if (window.RunInProgress()) window.MnButStop->click();
    });
    window.MnBtnStart->click();
    QVERIFY(window.HaltRequested);
    QVERIFY(dialogs.modals.isEmpty());
    QCOMPARE(window.MnCurrStatus->text(),
             QStringLiteral("INFORM: The User requested a premature program stop. "));
    QVERIFY(window.MnBtnRshow->isEnabled());
  }

  void startNeverNests() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    WriteFile("new/a.txt", "1\n");
    WriteFile("old/a.txt", "2\n");
    TFrmMain& window = Open();
    window.MnCbNewDirNm->setEditText(newDir);
    window.MnCbOldDirNm->setEditText(oldDir);
    window.MnCbCompareType->setCurrentIndex(1);
    int presses = 0;
    auto press = WhileStarting(window, [&] {
      ++presses;
      window.MnBtnStartClick();
    });
    window.MnBtnStart->click();
    QVERIFY(presses > 0);
    QCOMPARE(dialogs.modals.size(), 1);
    QVERIFY(dialogs.messages.isEmpty());
  }

  void closingDuringARunHaltsAndClosesAfterIt() {
    QString newFile = WriteFile("n.txt", QByteArray("a\n").repeated(2000));
    QString oldFile = WriteFile("o.txt", QByteArray("b\n").repeated(2000));
    TFrmMain& window = Open();
    window.show();
    window.MnCbNewDirNm->setEditText(newFile);
    window.MnCbOldDirNm->setEditText(oldFile);
    bool refusedWhileRunning = false;
    auto closer = WhileStarting(window, [&] {
      if (window.RunInProgress() && !refusedWhileRunning) refusedWhileRunning = !window.close();
    });
    window.MnBtnStart->click();
    QVERIFY(refusedWhileRunning);
    QVERIFY(window.HaltRequested);
    QVERIFY(dialogs.modals.isEmpty());
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(ReadIni().contains("NewDirNm=" + newFile.toUtf8()));
  }

  void closingWhilePairingHaltsTheRunThatFollows() {
    QString newDir = MakeDir("new");
    QString oldDir = MakeDir("old");
    for (int i = 0; i < 60; ++i) {
      WriteFile(QStringLiteral("new/f%1.txt").arg(i), "1\n");
      WriteFile(QStringLiteral("old/f%1.txt").arg(i), "2\n");
    }
    TFrmMain& window = Open();
    window.show();
    window.MnCbNewDirNm->setEditText(newDir);
    window.MnCbOldDirNm->setEditText(oldDir);
    window.MnCbCompareType->setCurrentIndex(1);
    bool closedWhilePairing = false;
    auto closer = WhileStarting(window, [&] {
      if (!window.RunInProgress() && !closedWhilePairing) closedWhilePairing = !window.close();
    });
    window.MnBtnStart->click();
    QVERIFY(closedWhilePairing);
    QVERIFY(dialogs.modals.isEmpty());
    QCOMPARE(window.MnCurrStatus->text(),
             QStringLiteral("INFORM: The User requested a premature program stop. "));
    QTRY_VERIFY(!window.isVisible());
  }

  void firstRunSelectsTheNoneItem() {
    QString newFile = WriteFile("n.txt", "a\n");
    QString oldFile = WriteFile("o.txt", "a\n");
    TFrmMain& window = Open();
    QCOMPARE(window.DpItemIndex(), -1);
    window.MnCbNewDirNm->setEditText(newFile);
    window.MnCbOldDirNm->setEditText(oldFile);
    window.MnCkViewResults->setChecked(true);
    window.MnBtnStart->click();
    QCOMPARE(window.DpItemIndex(), 0);
    QCOMPARE(window.MnlblOptsUsed->text(), QStringLiteral("None"));
  }

  void coreMessagesBreakTheirLinesInTheBox() {
    TFrmMain& window = Open();
    Host& host = window.Run().host;
    host.ShowMessage("Results exceeded.\r\nOutput suspended.");
    dialogs.answers << true;
    QVERIFY(host.AskYesNo("Cannot open.\rContinue?"));
    QCOMPARE(dialogs.messages, QStringList{"Results exceeded.\nOutput suspended."});
    QCOMPARE(dialogs.questions, QStringList{"Cannot open.\nContinue?"});
  }

  void namesHoldingMarkupAreShownAsTyped() {
    TFrmMain& window = Open();
    window.Run().host.ShowStatus("Processing /x/<b>bold</b>.txt");
    QCOMPARE(window.MnCurrStatus->text(), QStringLiteral("Processing /x/<b>bold</b>.txt"));
    QCOMPARE(window.MnCurrStatus->textFormat(), Qt::PlainText);
    const QString name = QStringLiteral("Compare type \"<i>9</i>\" is <b>no</b> item.");
    for (bool question : {false, true}) {
      std::unique_ptr<QMessageBox> box(MakeMessageBox(&window, name, question));
      QCOMPARE(box->text(), name);
      QCOMPARE(box->textFormat(), Qt::PlainText);
      QCOMPARE(box->windowTitle(), QString::fromLatin1(kApplicationTitle));
      QCOMPARE(box->standardButtons(), question ? QMessageBox::Yes | QMessageBox::No
                                                : QMessageBox::StandardButtons(QMessageBox::Ok));
    }
  }

  void haltButtonSetsTheRequest() {
    TFrmMain& window = Open();
    window.MnButStop->click();
    QVERIFY(window.HaltRequested);
  }
};

}  // namespace trelmox

QTEST_MAIN(trelmox::MainWindowTest)
#include "main_window_test.moc"
