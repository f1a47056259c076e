// The settings file as the main window reads it at start and writes it when closed from the
// Main Panel.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

#include "ui/hint_switch.h"
#include "ui/settings_location.h"
#include "ui_fixture.h"

namespace trelmox {

// Checks how the main window takes its settings from the ini file on opening and writes them back
// on closing, and where SettingsFilePath() places that file. The reading test is driven by a
// table: a row gives ini text, a probe name and the expected text, and Probe() turns the probe
// into a string taken from the open window. The other tests work on the window directly, through
// the fixture's Open(), WriteIni(), ReadIni() and CloseWindow(). An ini file has to be in place
// before Open(), since the window reads it at start. Files and folders live in a scratch directory
// that is reset before a test runs.
class SettingsTest : public QObject, public UiFixture {
  Q_OBJECT

 private:
  // What a probe names, as one text, so that a table row can say what it expects.
  QString Probe(TFrmMain& w, const QString& probe) {
    MainWindowParts& ui = w.ForTests();
    // Collects the labels of the ticked boxes in the order of PreferenceBoxes, so an expected text
    // such as "Icas Sbsl" also fixes that order. The Dp item isn't among these boxes and has its
    // own probe.
    auto checked = [&] {
      QStringList names;
      for (QCheckBox* box : ui.PreferenceBoxes)
        if (box->isChecked()) names << box->text();
      return names.join(QLatin1Char(' '));
    };
    if (probe == "new") return w.Input(InputSide::kNew);
    if (probe == "old") return w.Input(InputSide::kOld);
    if (probe == "newHistory") return History(ui.MnCbNewDirNm).join(QLatin1Char('|'));
    if (probe == "compareType") return ui.MnCbCompareType->currentText();
    if (probe == "listType") return ui.MnCbListType->currentText();
    if (probe == "subc") return ui.PrEdSubC->text();
    if (probe == "xtab") return ui.PrCbXTab->currentText();
    // This probe reads the box that the ini file stores under ViewResults.
    if (probe == "bypass") return ui.MnCkViewResults->isChecked() ? "1" : "0";
    if (probe == "hintOff") return ui.MnCkTurnOffHint->isChecked() ? "1" : "0";
    if (probe == "optsUsed") return ui.MnlblOptsUsed->text();
    if (probe == "dp") return QString::number(w.DpItemIndex());
    if (probe == "checked") return checked();
    if (probe == "udc") return ui.DpEdUdc->text() + QLatin1Char('|') + ui.DpCbUdcYN->currentText();
    // The order is new 1, new 2, old 1, old 2. The separators keep empty fields visible:
    // "1:eol||1:eol|" means that both second ranges are empty.
    if (probe == "ccol")
      return QStringList{ui.PrEdCcolNw1->text(), ui.PrEdCcolNw2->text(), ui.PrEdCcolOd1->text(),
                         ui.PrEdCcolOd2->text()}
          .join(QLatin1Char('|'));
    if (probe == "kept")
      return QString::fromStdString(ui.Kept.PrintFontSize + "|" + ui.Kept.ListFontSize + "|" +
                                    ui.Kept.VLTop1 + "|" + ui.Kept.VLWide2 + "|" + ui.Kept.SpSplit +
                                    "|" + ui.Kept.OutputFileName);
    // Gives x before y, so the ini key Left comes first and Top second: "40,247" is Left 40, Top
    // 247.
    if (probe == "position") return QStringLiteral("%1,%2").arg(w.x()).arg(w.y());
    if (probe == "saved")
      return QString::fromStdString(ui.SavedLikeNamedSelection + "|" + ui.SavedPairSelection);
    // A misspelt probe in a row yields this text, so the comparison fails and shows the wrong
    // name.
    return QStringLiteral("unknown probe ") + probe;
  }

 private slots:
  // QtTest calls init() before each test function and also before each row of a data-driven one,
  // so the reset happens between rows too.
  void init() { ResetScratch(); }

  void readsEachKey_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("expected");
    // $D stands for the scratch directory, which holds the files f0 to f11 and the folder sub.
    QTest::newRow("no file: initial values") << QByteArray() << "compareType"
                                             << "1. New and Old Files Specified";
    QTest::newRow("no file: options") << QByteArray() << "optsUsed"
                                      << "None";
    QTest::newRow("no file: no Dp item") << QByteArray() << "dp"
                                         << "-1";
    QTest::newRow("no file: position") << QByteArray() << "position"
                                       << "285,247";
    QTest::newRow("no file: column ranges") << QByteArray() << "ccol"
                                            << "1:eol||1:eol|";
    QTest::newRow("new input keeps its letter case")
        << QByteArray("[Trelmox]\nNewDirNm=$D/Upper/CASE.TXT\n") << "new"
        << "$D/Upper/CASE.TXT";
    QTest::newRow("keys without regard to case")
        << QByteArray("[trelmox]\nolddirnm=\"$D/old\"\n") << "old"
        << "$D/old";
    // Nine names are expected: entries 0 to 9 are considered, $D/gone drops out because no such
    // file is made, and f10 and f11 don't move up to fill its place although they exist.
    QTest::newRow("twelve history entries: the first ten that exist")
        << QByteArray(
               "[Trelmox]\nNFCombo0=$D/f0\nNFCombo1=$D/f1\nNFCombo2=$D/gone\n"
               "NFCombo3=$D/f3\nNFCombo4=$D/f4\nNFCombo5=$D/f5\nNFCombo6=$D/f6\n"
               "NFCombo7=$D/f7\nNFCombo8=$D/f8\nNFCombo9=$D/f9\nNFCombo10=$D/f10\n"
               "NFCombo11=$D/f11\n")
        << "newHistory"
        << "$D/f0|$D/f1|$D/f3|$D/f4|$D/f5|$D/f6|$D/f7|$D/f8|$D/f9";
    // The folder sub exists, so this row shows that a history entry must name a file; mere
    // existence isn't enough.
    QTest::newRow("history entry naming a directory")
        << QByteArray("[Trelmox]\nNFCombo0=$D/sub\nNFCombo1=$D/f1\n") << "newHistory"
        << "$D/f1";
    // No file named typed is created, yet the stored input is kept. The existence check applies to
    // history entries, and a valid history entry doesn't replace the input.
    QTest::newRow("history beside the stored input")
        << QByteArray("[Trelmox]\nNewDirNm=$D/typed\nNFCombo0=$D/f1\n") << "new"
        << "$D/typed";
    QTest::newRow("Subc in quotes") << QByteArray("[Trelmox]\nSubC=\"+\"\n") << "subc"
                                    << "\"+\"";
    QTest::newRow("Subc without quotes") << QByteArray("[Trelmox]\nSubC=+\n") << "subc"
                                         << "\"+\"";
    // The value is cut to its first character before the quotes are put round it: ab becomes "a"
    // with quotes.
    QTest::newRow("Subc takes one character") << QByteArray("[Trelmox]\nSubC=ab\n") << "subc"
                                              << "\"a\"";
    QTest::newRow("Xtab takes one character") << QByteArray("[Trelmox]\nXTab=63\n") << "xtab"
                                              << "6";
    // Dcpp is item 6 of the Dp choice, while Icas and Sbsl are boxes. This row and the next two
    // probe one stored line three ways: the item index, the ticked boxes and the text, which comes
    // back in the program's own letter case.
    QTest::newRow("options in lower case: the Dp item")
        << QByteArray("[Trelmox]\nOptsUsed=dcpp icas sbsl\n") << "dp"
        << "6";
    QTest::newRow("options in lower case: the boxes")
        << QByteArray("[Trelmox]\nOptsUsed=dcpp icas sbsl\n") << "checked"
        << "Icas Sbsl";
    QTest::newRow("options in lower case: the text")
        << QByteArray("[Trelmox]\nOptsUsed=dcpp icas sbsl\n") << "optsUsed"
        << "Dcpp Icas Sbsl";
    QTest::newRow("unknown option word ignored")
        << QByteArray("[Trelmox]\nOptsUsed=Qqqq Icas\n") << "optsUsed"
        << "Icas";
    // A stored none selects item 0, the None item. That differs from having no file, where the
    // index is -1 although the options text also reads None.
    QTest::newRow("options None selects the None item")
        << QByteArray("[Trelmox]\nOptsUsed=none\n") << "dp"
        << "0";
    // Dblk is a Dp item, and ShowOptionsUsed() puts it ahead of the boxes, as the closing test
    // shows. Here it stays last, so reading changes the letter case of the words but not their
    // order.
    QTest::newRow("options keep the stored order")
        << QByteArray("[Trelmox]\nOptsUsed=SBSL Icas Dblk\n") << "optsUsed"
        << "Sbsl Icas Dblk";
    QTest::newRow("hint switch 0") << QByteArray("[Trelmox]\nTurnOffHint=0\n") << "hintOff"
                                   << "0";
    // Text after the leading 1 doesn't stop the switch from being on.
    QTest::newRow("hint switch 1x") << QByteArray("[Trelmox]\nTurnOffHint=1x\n") << "hintOff"
                                    << "1";
    QTest::newRow("bypass box") << QByteArray("[Trelmox]\nViewResults=1\n") << "bypass"
                                << "1";
    // The tag field starts out as #, and an empty stored value doesn't overwrite it, while UdcYN
    // from the same file is still applied.
    QTest::newRow("empty Dudc tag stays #")
        << QByteArray("[Trelmox]\nDpEdUdc=\nUdcYN=Yes\n") << "udc"
        << "#|Yes";
    // Both 5 and eol lack a colon and leave their fields empty, even the first old range, which
    // would otherwise start as 1:eol. The two valid ranges are unaffected, giving 3:9, empty,
    // empty, 1:2.
    QTest::newRow("column range without colon is emptied")
        << QByteArray("[Trelmox]\nCmpSt1Col=3:9\nCmpSt2Col=5\nCmpOSt1Col=eol\nCmpOSt2Col=1:2\n")
        << "ccol"
        << "3:9|||1:2";
    // PFontSz is cut to two characters (123 to 12) and VLTop1 to four (12345 to 1234). The cut is
    // by length alone: x isn't a number and is kept as it is. The output file name is longer and
    // stays whole.
    QTest::newRow("kept texts are cut")
        << QByteArray(
               "[Trelmox]\nPFontSz=123\nVLFontSz=10\nVLTop1=12345\nVLWide2=x\n"
               "SpSplit=300\nOutFn=$D/out.txt\n")
        << "kept"
        << "12|10|1234|x|300|$D/out.txt";
    // Top and Left are handled separately: abc is dropped and the initial 247 remains, while
    // Left=40 still takes effect.
    QTest::newRow("position, a bad Top skipped")
        << QByteArray("[Trelmox]\nTop=abc\nLeft=40\n") << "position"
        << "40,247";
    QTest::newRow("compare type that matches no item stays")
        << QByteArray("[Trelmox]\nCompareType=9. Nothing\n") << "compareType"
        << "9. Nothing";
    QTest::newRow("list type") << QByteArray("[Trelmox]\nListType=Long\n") << "listType"
                               << "Long";
    QTest::newRow("saved selections")
        << QByteArray("[Trelmox]\nSvLList=a.c;b.c;\nSvULList=a.c : b.c;\n") << "saved"
        << "a.c;b.c;|a.c : b.c;";
    // Two ways to go wrong are covered: the right key in a foreign section, and NewDir, which is
    // merely the beginning of NewDirNm. Neither may reach the input, so it stays empty.
    QTest::newRow("other sections and unknown keys are ignored")
        << QByteArray("[Other]\nNewDirNm=$D/no\n[Trelmox]\nNewDir=$D/no2\nZzz=1\n") << "new"
        << "";
  }

  void readsEachKey() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    // The files and the folder must exist before Open(), because history entries are checked
    // against the disk while the settings are read.
    for (int i = 0; i < 12; ++i) WriteFile(QStringLiteral("f%1").arg(i));
    MakeDir(QStringLiteral("sub"));
    QString dir = Path(QString());
    // The rows write a slash after $D themselves, so a trailing one here would give a double slash
    // and paths that no longer match as text.
    if (dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    ini.replace("$D", dir.toUtf8());
    expected.replace(QStringLiteral("$D"), dir);
    QFile::remove(IniPath());
    // An empty ini text stands for having no file at all, not for an empty file.
    if (!ini.isEmpty()) WriteIni(ini);
    TFrmMain& window = Open();
    QCOMPARE(Probe(window, probe), expected);
    // Even rows with unusable values must load silently, without a message to the user.
    QVERIFY(dialogs.messages.isEmpty());
  }

  void hintsFollowTheStoredSwitch() {
    WriteIni("[Trelmox]\nTurnOffHint=1\n");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.show();
    // The tool tip event is built by hand and sent straight to the button, so the test needs no
    // mouse movement or hover delay. The same event is sent again once the switch is off.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), ui.MnBtnStart->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(ui.MnBtnStart, &tip);
    QVERIFY(!QToolTip::isVisible());
    // click() goes through the same signals as a user's click, including clicked(), which
    // setChecked() wouldn't emit.
    ui.MnCkTurnOffHint->click();
    QApplication::sendEvent(ui.MnBtnStart, &tip);
    // The tip may take a moment to appear, so this polls while events are processed instead of
    // checking once.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("Starts processing of Selected Directories or Files"));
    QToolTip::hideText();
  }

  // Compares the whole file byte by byte, so a new key or a changed order must be matched in the
  // expected text. The comment line and the section [Other] survive, whereas the program's own
  // section is rewritten and loses Stale.
  void closingWritesEveryKeyInOrder() {
    WriteIni("; kept\n[Other]\nA=1\n[Trelmox]\nSvULList=\nStale=1\n");
    QString file = WriteFile(QStringLiteral("in.txt"));
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.move(40, 30);
    window.SetInput(InputSide::kNew, file);
    ui.MnCbNewDirNm->addItem(file);
    // No such file is created, yet /second is expected in the output: missing files are filtered
    // out when history is read, not when it is written.
    ui.MnCbNewDirNm->addItem(QStringLiteral("/second"));
    window.SetInput(InputSide::kOld, QStringLiteral("/Old/Dir"));
    ui.PrCkIcas->setChecked(true);
    window.SetDpItemIndex(3);
    // Called after both the box and the Dp item are set, so that the text covers both. Item 3
    // comes first although Icas was ticked earlier, giving "Dblk Icas".
    window.ShowOptionsUsed();
    ui.MnCkViewResults->setChecked(true);
    ui.Kept.VLWide1 = "1234";
    QVERIFY(window.close());
    // Kept texts without a value are still written, as in "VLTop1=", but the empty saved selection
    // SvULList gets no line, even though the old file had one.
    QByteArray expected =
        "; kept\n[Other]\nA=1\n[Trelmox]\nTop=30\nLeft=40\nNewDirNm=" + file.toUtf8() +
        "\nNFCombo0=" + file.toUtf8() +
        "\nNFCombo1=/second\nOldDirNm=/Old/Dir\nCompareType=1. New and Old Files "
        "Specified\nListType=Chng\nViewResults=1\nSubC=\".\"\nXTab=4\nTurnOffHint=0\n"
        "OptsUsed=Dblk Icas\nPFontSz=8\nVLFontSz=8\nVLTop1=\nVLHt1=\nVLWide1=1234\nVLWide2=\n"
        "VLTop2=\nVLLeft1=\nVLLeft2=\nSpSplit=\nVLHt2=\nDpEdUdc=#\nUdcYN=No\nCmpSt1Col=1:eol\n"
        "CmpSt2Col=\nCmpOSt1Col=1:eol\nCmpOSt2Col=\nOutFn=\n";
    QCOMPARE(ReadIni(), expected);
  }

  // A round trip through two windows, with values that are easily damaged on the way: a path in
  // mixed case, a quoted character and several options together.
  void writtenSettingsComeBack() {
    QString file = WriteFile(QStringLiteral("Mixed/Case.TXT"));
    TFrmMain& first = Open();
    MainWindowParts& firstUi = first.ForTests();
    first.SetInput(InputSide::kOld, file);
    firstUi.MnCbOldDirNm->addItem(file);
    firstUi.PrEdSubC->setText(QStringLiteral("\"+\""));
    firstUi.PrCkFmvl->setChecked(true);
    firstUi.PrCkCcol->setChecked(true);
    first.SetDpItemIndex(10);
    first.ShowOptionsUsed();
    firstUi.SavedLikeNamedSelection = "a.c;";
    QVERIFY(first.close());
    // The first window has to be gone before the second opens, so that what the second shows comes
    // from the file. The references first and firstUi aren't used after this.
    CloseWindow();
    TFrmMain& second = Open();
    MainWindowParts& secondUi = second.ForTests();
    QCOMPARE(second.Input(InputSide::kOld), file);
    QCOMPARE(History(secondUi.MnCbOldDirNm), QStringList{file});
    QCOMPARE(secondUi.PrEdSubC->text(), QStringLiteral("\"+\""));
    QCOMPARE(secondUi.MnlblOptsUsed->text(), QStringLiteral("Dudc Fmvl Ccol"));
    QVERIFY(secondUi.PrCkFmvl->isChecked() && secondUi.PrCkCcol->isChecked());
    QCOMPARE(secondUi.SavedLikeNamedSelection, std::string("a.c;"));
    // The pair selection was never set, so its key must be absent from the file, while the other
    // selection has come back.
    QVERIFY(!ReadIni().contains("SvULList"));
  }

  // A directory can't be opened for writing even by root, whom permission bits wouldn't stop, so
  // the failure doesn't depend on who runs the test. close() must return false and exactly one
  // message must name the path.
  void unwritableFileKeepsTheWindowOpen() {
    MakeDir(QStringLiteral("Trelmox.ini"));  // a directory where the file should be
    TFrmMain& window = Open();
    window.show();
    QVERIFY(!window.close());
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Unable to write to ") + IniPath()});
    QVERIFY(window.isVisible());
  }

  void settingsLiveBesideAProgramOfItsOwnOnly_data() {
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("installedDir");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("installedHelp");
    // $D stands for the scratch directory, $C for the configuration directory in it.
    QTest::newRow("a build tree") << "$D"
                                  << "/usr/bin"
                                  << "$D/Trelmox.ini" << false;
    // "$D/." is the same directory as $D in another spelling, so comparing the plain texts isn't
    // enough. Being writable doesn't help: a program in the installed directory uses the
    // configuration directory.
    QTest::newRow("installed, writable as root") << "$D"
                                                 << "$D/."
                                                 << "$C/trelmox/Trelmox.ini" << false;
    QTest::newRow("read-only program directory") << "$D/missing"
                                                 << "/usr/bin"
                                                 << "$C/trelmox/Trelmox.ini" << false;
    // The program directory differs from the installed one and is writable, because the test
    // creates it. What marks it as installed is the help page found relative to it.
    QTest::newRow("installed under another prefix") << "$D/prefix/bin"
                                                    << "/usr/bin"
                                                    << "$C/trelmox/Trelmox.ini" << true;
  }
  void settingsLiveBesideAProgramOfItsOwnOnly() {
    QFETCH(QString, programDir);
    QFETCH(QString, installedDir);
    QFETCH(QString, expected);
    QFETCH(bool, installedHelp);
    const QString scratch = QFileInfo(IniPath()).path();
    // Takes its text by value, since replace() changes the string in place and the row's own
    // strings are expanded more than once.
    auto expand = [&](QString text) {
      return text.replace("$C", scratch + "/config").replace("$D", scratch);
    };
    if (installedHelp) {
      // InstalledHelpPage() is used as a path relative to the program directory. The page is
      // created empty, as its presence is what counts.
      const QString help = expand(programDir) + "/" + QString::fromStdString(InstalledHelpPage());
      QVERIFY(QDir().mkpath(expand(programDir)));
      QVERIFY(QDir().mkpath(QFileInfo(help).path()));
      QFile page(help);
      QVERIFY(page.open(QIODevice::WriteOnly));
    }
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", expand("$C").toUtf8());
    std::string path =
        SettingsFilePath(expand(programDir).toStdString(), expand(installedDir).toStdString());
    // Restored before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leave the changed variable to later tests.
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(QString::fromStdString(path), expand(expected));
  }
};

}  // namespace trelmox

// Supplies main(), which runs the private slots as tests. The .moc include after it is needed
// because a class with Q_OBJECT is defined in this .cpp file rather than in a header.
QTEST_MAIN(trelmox::SettingsTest)
#include "settings_test.moc"
