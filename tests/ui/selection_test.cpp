// Picking the inputs and the pairs through the real widgets: the Dir/File Select page, the
// directory selection panel, the like-named and the pair selection dialogs, their runs against
// trelmox-cli's reports, and the selections kept across a restart.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <deque>
#include <functional>

#include "ui/dir_picker.h"
#include "ui/frm_dir_lookup2.h"
#include "ui/frm_lnm.h"
#include "ui/frm_ulnm.h"
#include "ui_fixture.h"

// Drives the Dir/File Select page, the directory panel and the two pair dialogs through their own
// buttons, lists and keys, then checks widget texts, recorded messages and the run's report. A
// test lays down files and, where needed, an ini file, opens a window on them, queues steps with
// Script and presses Start; the scripted dialog service hands each window that opens to the next
// step instead of blocking. The order matters: files and settings must exist before the window
// opens, and the steps before Start. Reports are compared with the text a child process of the
// command-line program prints for the same inputs.
extern char** environ;

namespace trelmox {

// QObject has to stay the first base class, because moc requires it under multiple inheritance.
// The helpers sit in a plain private section, since Qt Test would take a parameterless private
// slot for a test and run it.
class SelectionTest : public QObject, public UiFixture {
  Q_OBJECT

 private:
  using Step = std::function<void(QDialog&)>;

  // Each modal window that opens takes the next step; with none left it closes untouched, as
  // its close box would close it.
  void Script(std::initializer_list<Step> steps) {
    // Replaces whatever an earlier call left in the queue. The steps capture locals of the test by
    // reference, so the windows they are meant for must open before the test function returns.
    steps_ = steps;
    // One queue serves every kind of dialog, so a step's place in the list is the place of its
    // window in the order of opening. A reopened dialog takes a step of its own.
    dialogs.onModal = [this](QDialog& dialog) {
      if (steps_.empty()) return;
      // The step is copied and taken off the queue before it runs, so a window opened from inside
      // it would get the following step and not the same one again.
      Step step = steps_.front();
      steps_.pop_front();
      step(dialog);
    };
  }

  // A window on the two directories with the compare type, Bypass checked so no viewer opens.
  TFrmMain& OpenOn(const QString& newDir, const QString& oldDir, int type) {
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, newDir);
    window.SetInput(InputSide::kOld, oldDir);
    // Compare types count from 1 and the box's entries from 0: type 3, the like-named dialog, is
    // entry 2. Tests that set the box directly use the entry number, so setCurrentIndex(3) means
    // type 4.
    ui.MnCbCompareType->setCurrentIndex(type - 1);
    ui.MnCkViewResults->setChecked(true);
    return window;
  }

  // Returns the texts in row order, so comparing the result with a list checks the sorting as well
  // as the contents.
  static QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
  }
  // Clears the old selection first, so exactly the given names end up highlighted. Each name must
  // be in the list: front() has no meaning on an empty result.
  static void Highlight(QListWidget* list, const QStringList& names) {
    list->clearSelection();
    for (const QString& name : names)
      list->findItems(name, Qt::MatchExactly).front()->setSelected(true);
  }
  // Takes the first row whose text equals the name, letter case included, and makes it both the
  // selected and the current row, so it counts for code that looks at either.
  static void Choose(QListView* list, const QString& name) {
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, 0).data().toString() == name) {
        list->selectionModel()->select(model->index(row, 0), QItemSelectionModel::ClearAndSelect);
        list->setCurrentIndex(model->index(row, 0));
        return;
      }
    // QFAIL marks the test as failed and returns from this helper alone; the calling test carries
    // on with its next line.
    QFAIL(qPrintable("not listed: " + name));
  }
  // The new name always comes first, as in the line the dialog then lists: a.txt and b.txt become
  // "a.txt : b.txt". The arrow button takes one highlighted name from each side.
  static void AddPair(TFrmULNm& dialog, const QString& newName, const QString& oldName) {
    Choose(dialog.ULFListBoxN, newName);
    Choose(dialog.ULFListBoxO, oldName);
    dialog.ULSelArrowBut->click();
  }
  // Return is sent to the line edit inside the box, as a user's key would be, because setting the
  // text alone is not the act of entering it. The box must be editable, or it has no line edit.
  static void EnterFilter(QComboBox* box, const QString& text) {
    box->setEditText(text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  }
  // Moves the highlight without opening the folder, which is the state that the Use As buttons ask
  // about. The cast relies on the tree showing the file system model directly, with no proxy
  // between.
  static void Highlight(QTreeView* tree, const QString& path) {
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    tree->setCurrentIndex(model->index(path));
  }
  // A point on the folder's name, which starts at the entry's left; the entries are wider than
  // the tree.
  static QPoint PointOn(const QTreeView* tree, const QModelIndex& index) {
    const QRect entry = tree->visualRect(index);
    // Aims 60 pixels into the entry but stays 4 short of the viewport's right edge. With an entry
    // starting at 200 in a viewport 230 wide, the point is at 226, not 260.
    return QPoint(qMin(entry.left() + 60, tree->viewport()->width() - 4), entry.center().y());
  }
  static bool InView(const QTreeView* tree, const QModelIndex& index) {
    const QRect entry = tree->visualRect(index);
    // The entry must be visible over its full height. QRect::bottom() is the last row inside the
    // rectangle, so in a viewport 100 high a bottom of 99 still fits and 100 does not.
    return entry.isValid() && entry.top() >= 0 && entry.bottom() < tree->viewport()->height();
  }
  // The events of a double click: a click, then the second press as a double click, and its
  // release (QTest's double click of a widget sends the second press alone).
  static void DoubleClickAt(QTreeView* tree, QPoint at) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Emits the signal directly, so it works on a tree that is not shown or has not scrolled to the
  // folder. Tests about the mouse itself use DoubleClickAt.
  static void DoubleClick(QTreeView* tree, const QString& path) {
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    emit tree->doubleClicked(model->index(path));
  }

  // Ends each line, the last included, with a newline, so the text has the same form as the
  // program's standard output and can be compared whole.
  QString Report(TFrmMain& window) {
    QString text;
    for (const std::string& line : window.Run().MainReport.Lines())
      text += QString::fromStdString(line) + QLatin1Char('\n');
    return text;
  }
  // trelmox-cli's standard output for the arguments, in this process's environment, so that
  // the header stamps come out in the same local time.
  static QString CliReport(const QStringList& args) {
    int out[2];
    // A failure gives an empty text, which does not match a report with lines in it, so the
    // comparison in the test fails rather than this helper.
    if (::pipe(out) != 0) return QString();
    // If fork fails it returns -1 and control goes on as the parent. With the write end then
    // closed on this side, the read ends at once and the text is empty.
    pid_t child = ::fork();
    if (child == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      // The child's error output is dropped so that it does not mix with the test's own log;
      // standard output alone goes into the pipe.
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      // By convention the first argument is the program's own path, so the real arguments start at
      // the second place.
      std::vector<std::string> all{TRELMOX_CLI_PATH};
      for (const QString& arg : args) all.push_back(arg.toStdString());
      // These pointers go into the strings of the list above, so it has to be complete first: a
      // later push_back could move the strings and leave the pointers dangling.
      std::vector<char*> argv;
      for (std::string& arg : all) argv.push_back(arg.data());
      // execve finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      ::execve(TRELMOX_CLI_PATH, argv.data(), environ);
      ::_exit(127);
    }
    ::close(out[1]);
    // The bytes are gathered whole and decoded at the end, since a character of several bytes may
    // be split between two reads of 4096. The loop ends only once every write end is closed, which
    // is why the parent has just closed its own.
    QByteArray bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    ::close(out[0]);
    // The child is waited for after the reading. Waiting first could hang, as a child with more
    // output than the pipe holds blocks until somebody reads it.
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(bytes);
  }

  // Two small directories with like-named, case-differing and one-sided files.
  void MakePairDirs() {
    // The three like-named pairs cover a removed line (a.txt), equal contents (B.TXT with b.txt)
    // and a changed line (c.pas).
    WriteFile("new/a.txt", "a\nb\nc\n");
    // Differs from its old partner in letter case alone, so it pairs up only if names are matched
    // without regard to case. The file system must keep the two spellings apart.
    WriteFile("new/B.TXT", "same\n");
    WriteFile("new/c.pas", "x\ny\n");
    // This file and old/gone.txt have no like-named partner: they are absent from the type 3 list,
    // while the type 4 dialog counts them and can pair them by hand.
    WriteFile("new/only.txt", "n\n");
    WriteFile("old/a.txt", "a\nc\n");
    WriteFile("old/b.txt", "same\n");
    WriteFile("old/c.pas", "x\nz\n");
    WriteFile("old/gone.txt", "o\n");
  }

  // Steps still to be taken, the next one at the front.
  std::deque<Step> steps_;

 private slots:
  // Qt Test calls this before each test function and again before each data row, so the four rows
  // of enteringThePage do not share files.
  void init() { ResetScratch(); }

  // ---- Dir/File Select page ----

  void enteringThePage_data() {
    // Inputs, expected fields and the opened folder are given relative to the scratch directory;
    // the last column is a bare file name.
    QTest::addColumn<QString>("newInput");
    QTest::addColumn<QString>("oldInput");
    QTest::addColumn<QString>("newField");
    QTest::addColumn<QString>("oldField");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("fileName");
    // A name that does not exist is cut back to its directory with the slash kept, so
    // Data/missing.txt becomes "Data/". Where the directory is missing too, as with Nowhere/x, the
    // field ends up empty.
    QTest::newRow("a missing file in an existing directory") << "Data/missing.txt"
                                                             << "Nowhere/x"
                                                             << "Data/"
                                                             << ""
                                                             << "Data"
                                                             << "";
    // Both sides could be opened here; the new side wins, and the file field stays empty because
    // neither input names a file.
    QTest::newRow("two directories open the new one") << "Data"
                                                      << "Old"
                                                      << "Data"
                                                      << "Old"
                                                      << "Data"
                                                      << "";
    // With a file on both sides, the new file's folder opens and the file is highlighted in the
    // list as well as named in the file field.
    QTest::newRow("a file highlights itself") << "Data/Notes.txt"
                                              << "Old/Notes.txt"
                                              << "Data/Notes.txt"
                                              << "Old/Notes.txt"
                                              << "Data"
                                              << "Notes.txt";
    // The file field names no file of the folder opened last.
    QTest::newRow("an old directory opens after a new file") << "Data/Notes.txt"
                                                             << "Old"
                                                             << "Data/Notes.txt"
                                                             << "Old"
                                                             << "Old"
                                                             << "";
  }

  void enteringThePage() {
    QFETCH(QString, newInput);
    QFETCH(QString, oldInput);
    QFETCH(QString, newField);
    QFETCH(QString, oldField);
    QFETCH(QString, opened);
    QFETCH(QString, fileName);
    WriteFile("Data/Notes.txt");
    WriteFile("Old/Notes.txt");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, Path(newInput));
    window.SetInput(InputSide::kOld, Path(oldInput));
    // Goes through the button on the main page, so its connection is covered too; several other
    // tests call ShowPage directly.
    ui.MnBtnDirLookUp->click();
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 1);
    QCOMPARE(ui.DSInDirN->text(), Path(newField));
    // An empty expectation is not passed through Path, since the field itself must be empty and
    // not hold a path in the scratch directory.
    QCOMPARE(ui.DSInDirO->text(), oldField.isEmpty() ? QString() : Path(oldField));
    QCOMPARE(ui.DSPicker->CurrentDir(), Path(opened));
    // Only the end is compared, so the check holds whether the label shows the whole path or one
    // shortened on the left.
    QVERIFY(ui.DSLblDirNm->text().endsWith(QLatin1Char('/') + opened));
    QCOMPARE(ui.DSEdFileNm->text(), fileName);
    // Notes.txt can be highlighted only while Data is open. In the last row the old directory was
    // opened after it, so nothing is highlighted.
    QCOMPARE(ui.DSPicker->HighlightedFile(), opened == "Data" ? fileName : QString());
  }

  void useAsDirAsksWhenTheHighlightIsNotOpened_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes takes the opened directory") << true;
    QTest::newRow("No leaves the field") << false;
  }

  // Data is opened and Sub merely highlighted, so the button cannot tell which one is meant and
  // asks. The scripted answer decides which of the two outcomes is checked.
  void useAsDirAsksWhenTheHighlightIsNotOpened() {
    QFETCH(bool, yes);
    QString data = MakeDir("Data");
    QString sub = MakeDir("Data/Sub");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, data);
    window.ShowPage(1);
    // A text that no directory would give, so that an untouched field can be told from one that
    // was filled with the opened directory.
    ui.DSInDirN->setText(QStringLiteral("before"));
    Highlight(ui.DSDirectoryListBox1, sub);
    dialogs.answers << yes;
    ui.DSUNewDirBut->click();
    QCOMPARE(dialogs.questions, QStringList{"Directory  \"Sub\" not double-clicked since \"" +
                                            data + "\" is shown as expanded. Use \"" + data +
                                            "\"? (Yes) or Return to reselect \"Sub\" ? (No)"});
    QCOMPARE(ui.DSInDirN->text(), yes ? data : QStringLiteral("before"));
  }

  void doubleClickedFolderIsTakenWithoutAQuestion() {
    QString data = MakeDir("Data");
    QString sub = MakeDir("Data/Sub");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kOld, QStringLiteral("typed"));
    window.SetInput(InputSide::kNew, data);
    window.ShowPage(1);
    DoubleClick(ui.DSDirectoryListBox1, sub);
    ui.DSUOldDirBut->click();
    QVERIFY(dialogs.questions.isEmpty());
    // The real letter case stays: the name is opened on a case-sensitive file system.
    QCOMPARE(ui.DSInDirO->text(), sub);
    // Use As puts the text that the main page's box held into that box's history, so the replaced
    // "typed" can be picked again.
    QCOMPARE(History(ui.MnCbOldDirNm), QStringList{"typed"});
  }

  // The name "b" also occurs earlier in the path, inside "ab". Using the opened folder at once
  // raises the question here, while the folder Data in returnSetsTheInputsAndCancelRestoresThem
  // passes without one.
  void aFolderNamedLikeAnEarlierOneIsAskedAbout() {
    QString opened = MakeDir("ab/b");
    TFrmMain& window = Open();
    window.SetInput(InputSide::kNew, opened);
    window.ShowPage(1);
    window.ForTests().DSUNewDirBut->click();
    QCOMPARE(dialogs.questions.size(), 1);
    QVERIFY(dialogs.questions.front().startsWith(QStringLiteral("Directory  \"b\" not")));
  }

  // Return on the highlighted folder opens it, as a double click does, on the page and in the
  // directory panel alike, and does not reach the panel's default button.
  void returnOpensTheHighlightedFolder() {
    QString data = MakeDir("Data");
    QString sub = MakeDir("Data/Sub");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, data);
    // Key presses and focus need a window that is really on the screen, so this test shows it,
    // unlike those that only click buttons or emit signals.
    window.show();
    window.ShowPage(1);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTreeView* tree = ui.DSDirectoryListBox1;
    Highlight(tree, sub);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(ui.DSPicker->CurrentDir(), sub);
    QVERIFY(ui.DSLblDirNm->text().endsWith(QStringLiteral("/Sub")));
    // The absence of a question shows that opening by Return counts as much as a double click:
    // highlight and opened folder agree again.
    ui.DSUOldDirBut->click();
    QVERIFY(dialogs.questions.isEmpty());
    QCOMPARE(ui.DSInDirO->text(), sub);

    TFrmDirLookUp2& panel = *ui.FrmDirLookUp2;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.Picker().Open(data);
    Highlight(panel.DSDirectoryListBox1, sub);
    panel.DSDirectoryListBox1->setFocus();
    // The keypad's Enter is a different key code from Return, so the page is tested with one and
    // the panel with the other.
    QTest::keyClick(panel.DSDirectoryListBox1, Qt::Key_Enter);
    QCOMPARE(panel.Picker().CurrentDir(), sub);
    // Had the key gone on to the default button, the panel would have closed.
    QVERIFY(panel.isVisible());
  }

  // A file of the folder opened before is no longer named once another folder opens.
  void theFileFieldEmptiesWhenAnotherFolderOpens() {
    WriteFile("Data/Notes.txt");
    QString sub = MakeDir("Data/Sub");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, Path("Data"));
    window.show();
    window.ShowPage(1);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListView* files = ui.DSFileListBox1;
    // The file system model reads folders on a thread of its own, so the row is waited for. A
    // count of one also shows that the folder Sub is not listed among the files.
    QTRY_COMPARE(files->model()->rowCount(), 1);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier,
                      files->visualRect(files->model()->index(0, 0)).center());
    QCOMPARE(ui.DSEdFileNm->text(), QStringLiteral("Notes.txt"));
    QTreeView* tree = ui.DSDirectoryListBox1;
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    // The tree scrolls to its place late as well. A click sent earlier could land on another
    // folder or on none.
    QTRY_VERIFY(InView(tree, model->index(sub)));
    DoubleClickAt(tree, PointOn(tree, model->index(sub)));
    QCOMPARE(ui.DSPicker->CurrentDir(), sub);
    QCOMPARE(ui.DSEdFileNm->text(), QString());
    // The button stays usable with an empty file field; pressing it then gives the message checked
    // in useAsFile.
    QVERIFY(ui.DSUNewFileBut->isEnabled());
  }

  // Once the user scrolls the folder tree with the wheel, folders read late no longer scroll it
  // back to the opened folder, so a double click opens the folder under the pointer.
  void theWheelTakesTheTreeOver() {
    // The numbers are padded to three digits, d000 to d119, so name order is number order and d060
    // lies in the middle with folders to scroll to on both sides.
    for (int i = 0; i < 120; ++i)
      MakeDir(QStringLiteral("Data/d%1").arg(i, 3, 10, QLatin1Char('0')));
    const QString opened = Path("Data/d060");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, opened);
    window.show();
    window.ShowPage(1);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTreeView* tree = ui.DSDirectoryListBox1;
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    QTRY_COMPARE(model->rowCount(model->index(Path("Data"))), 120);
    // Waits until the tree has brought the opened folder into view by itself. The bar must be
    // above 20 so that there is room left to scroll up.
    QTRY_VERIFY(InView(tree, model->index(opened)) && tree->verticalScrollBar()->value() > 20);
    QScrollBar* bar = tree->verticalScrollBar();
    const QPoint inside = tree->viewport()->rect().center();
    // Qt counts 120 units for one notch of a common wheel, so this is five notches; the positive
    // sign scrolls towards the top, away from the opened folder.
    QWheelEvent wheel(inside, tree->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 5 * 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree->viewport(), &wheel);
    const int scrolled = bar->value();
    // Makes sure the wheel moved far enough: if the opened folder were still visible, a jump back
    // to it might not show in the checks below.
    QVERIFY(!InView(tree, model->index(opened)));
    // A folder's listing that arrives late, as the model's reader thread sends it.
    emit model->directoryLoaded(Path("Data"));
    // Gives a scroll that was put off to the event loop time to happen, so the next comparison
    // would notice it.
    QTest::qWait(50);
    QCOMPARE(bar->value(), scrolled);
    // Whatever folder now lies under the middle of the viewport is the target, so the test does
    // not depend on row heights or fonts.
    const QModelIndex aimed = tree->indexAt(inside);
    QVERIFY(aimed.isValid());
    DoubleClickAt(tree, PointOn(tree, aimed));
    QCOMPARE(ui.DSPicker->CurrentDir(), model->filePath(aimed));
  }

  void useAsFile() {
    QString notes = WriteFile("Data/Notes.txt");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, Path("Data"));
    window.ShowPage(1);
    ui.DSUNewFileBut->click();
    QCOMPARE(dialogs.messages, QStringList{"Invalid File Name Used"});
    Choose(ui.DSFileListBox1, QStringLiteral("Notes.txt"));
    ui.DSUOldFileBut->click();
    QCOMPARE(ui.DSInDirO->text(), notes);
    // Still the one message from the first press, so the second button took the highlighted file
    // without complaint.
    QCOMPARE(dialogs.messages.size(), 1);
  }

  void returnWithAFileAndADirectoryType_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No stays on the page") << false;
    QTest::newRow("Yes returns without changing the inputs") << true;
  }

  void returnWithAFileAndADirectoryType() {
    QFETCH(bool, yes);
    QString notes = WriteFile("Data/Notes.txt");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    // Entry 1 is compare type 2, which needs directories on both sides, so the file name given
    // next conflicts with it.
    ui.MnCbCompareType->setCurrentIndex(1);
    window.SetInput(InputSide::kNew, notes);
    window.ShowPage(1);
    // Set after the page has copied the inputs into its fields. If Return wrote the fields back
    // despite the conflict, this text would be replaced by the file's path.
    window.SetInput(InputSide::kNew, QStringLiteral("kept"));
    dialogs.answers << yes;
    ui.DSReturnBut->click();
    QCOMPARE(dialogs.questions,
             QStringList{"One or both of your selected names is a full file name.This conflicts "
                         "with the \"Compare Type\" selected which requires a Dir only name. "
                         "Return and change \"Compare Type\" (Yes) or Continue Selecting Dir "
                         "(No) "});
    // Yes goes back to the main page to change the compare type; No stays to choose a directory.
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), yes ? 0 : 1);
    QCOMPARE(window.Input(InputSide::kNew), QStringLiteral("kept"));
  }

  void returnSetsTheInputsAndCancelRestoresThem() {
    QString data = MakeDir("Data");
    QString old = MakeDir("Old");
    QString notes = WriteFile("Data/Notes.txt");
    TFrmMain& window = Open();
    MainWindowParts& ui = window.ForTests();
    window.SetInput(InputSide::kNew, QStringLiteral("typed-new"));
    window.SetInput(InputSide::kOld, old);
    window.ShowPage(1);
    ui.DSPicker->Open(data);
    ui.DSUNewDirBut->click();
    ui.DSUOldDirBut->click();
    Choose(ui.DSFileListBox1, QStringLiteral("Notes.txt"));
    ui.DSUNewFileBut->click();
    ui.DSUOldFileBut->click();
    QCOMPARE(ui.DSInDirN->text(), notes);
    // Both inputs have been changed through the page by now, first to a directory and then to a
    // file; Cancel must bring back the texts from before the visit, not those of the step before.
    ui.DSCancelBut->click();
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 0);
    QCOMPARE(window.Input(InputSide::kNew), QStringLiteral("typed-new"));
    QCOMPARE(window.Input(InputSide::kOld), old);

    window.ShowPage(1);
    ui.DSPicker->Open(data);
    ui.DSUNewDirBut->click();
    ui.DSReturnBut->click();
    QVERIFY(dialogs.questions.isEmpty());
    QCOMPARE(ui.AATabbedNotebook1->currentIndex(), 0);
    QCOMPARE(window.Input(InputSide::kNew), data);
    QCOMPARE(window.Input(InputSide::kOld), old);
    // The text the box held is in the history already (the first visit's Use As put it
    // there), so Return adds nothing.
    QCOMPARE(History(ui.MnCbNewDirNm), QStringList{"typed-new"});
    // Cancel restored the inputs but left the history alone. Each side has a single entry although
    // Use As was pressed twice for it on the first visit.
    QCOMPARE(History(ui.MnCbOldDirNm), QStringList{old});
  }

  void pathLabelKeepsTheLastFolder() {
    PathLabel label;
    // The width is set before the path, since the text is shortened to fit it; 80 pixels are too
    // few for the whole path but must leave room for the last folder.
    label.resize(80, 20);
    const QString path = QStringLiteral("/a/very/long/path/that/cannot/fit/LastFolder");
    label.SetPath(path);
    QVERIFY(label.text().startsWith(QStringLiteral("...")));
    QVERIFY(label.text().endsWith(QStringLiteral("/LastFolder")));
    // The shortening affects the shown text only; the full path stays available to callers.
    QCOMPARE(label.Path(), path);
  }

  void driveListStartsAtTheRootAndHome() {
    QStringList roots = DriveRoots();
    QCOMPARE(roots.value(0), QStringLiteral("/"));
    QCOMPARE(roots.value(1), QDir::homePath());
    // removeDuplicates returns how many entries it took out, so 0 means that no place is listed
    // twice.
    QCOMPARE(roots.removeDuplicates(), 0);
  }

  // ---- the like-named dialog (type 3) ----

  void likeNamedMovesAndCounts() {
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      WriteFile(QStringLiteral("new/%1.txt").arg(name));
      WriteFile(QStringLiteral("old/%1.txt").arg(name));
    }
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    TFrmLNm& d = *window.ForTests().FrmLNm;
    Script({[&](QDialog&) {
      QCOMPARE(d.windowTitle(),
               QStringLiteral("Trelmox File Selection of Like Named File Pairs For Comparison"));
      QCOMPARE(d.LNCapN->text(), Path("new"));
      QCOMPARE(d.LNNumPFVal->text(), QStringLiteral("(5)"));
      // Nothing is highlighted or selected yet, so this press and the next three are each refused
      // with a message, compared in this order at the end, and leave the dialog open.
      d.LNSelHighBtn->click();
      d.LNUSelHighBtn->click();
      d.LNUndoBtn->click();
      d.LNStartBtn->click();
      QCOMPARE(Items(d.LNAvailLBx).size(), 5);
      d.LNSelAllBtn->click();
      Highlight(d.LNSelLBx, {"b.txt", "d.txt"});
      d.LNUSelHighBtn->click();
      QCOMPARE(d.LNNumPFVal->text(), QStringLiteral("(2)"));
      QCOMPARE(d.LNNumSelVal->text(), QStringLiteral("(3)"));
      QCOMPARE(Items(d.LNSelLBx), (QStringList{"a.txt", "c.txt", "e.txt"}));
      Highlight(d.LNAvailLBx, {"d.txt"});
      d.LNSelHighBtn->click();
      // d.txt returns to its sorted place between c.txt and e.txt and is not appended at the end.
      QCOMPARE(Items(d.LNSelLBx), (QStringList{"a.txt", "c.txt", "d.txt", "e.txt"}));
      d.LNCancelBtn->click();
    }});
    window.PressStart();
    const QString none =
        QStringLiteral("No filename highlighted.  Highlight a filename and repeat.");
    QCOMPARE(dialogs.messages,
             (QStringList{none, none, "Nothing to Undo",
                          "No paired filenames have been selected.\nHighlight one or more Like "
                          "Named Paired File and repeat."}));
    QCOMPARE(dialogs.modals.size(), 1);
    QVERIFY(window.Run().MainReport.Lines().empty());
  }

  void extensionSort() {
    for (const char* name : {"b.txt", "a.pas", "c", "d.pas"}) {
      WriteFile(QStringLiteral("new/") + name);
      WriteFile(QStringLiteral("old/") + name);
    }
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    TFrmLNm& d = *window.ForTests().FrmLNm;
    Script({[&](QDialog&) {
      d.LNSortExt->click();
      // Sorted by extension first, with no extension before all others, then by name: c, then
      // a.pas and d.pas, then b.txt.
      QCOMPARE(Items(d.LNAvailLBx), (QStringList{"c", "a.pas", "d.pas", "b.txt"}));
      Highlight(d.LNAvailLBx, {"c", "b.txt"});
      d.LNSelHighBtn->click();
      Highlight(d.LNSelLBx, {"b.txt", "c"});
      d.LNUSelHighBtn->click();
      // Names moved back go to their places in the chosen order, so the list is the same as before
      // they were selected.
      QCOMPARE(Items(d.LNAvailLBx), (QStringList{"c", "a.pas", "d.pas", "b.txt"}));
      d.LNSortNm->click();
      QCOMPARE(Items(d.LNAvailLBx), (QStringList{"a.pas", "b.txt", "c", "d.pas"}));
    }});
    window.PressStart();
  }

  void likeNamedFilter() {
    for (const char* name : {"a.txt", "b.pas", "c.pas"}) {
      WriteFile(QStringLiteral("new/") + name);
      WriteFile(QStringLiteral("old/") + name);
    }
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    TFrmLNm& d = *window.ForTests().FrmLNm;
    Script({[&](QDialog&) {
      d.LNSelAllBtn->click();
      // A filter that matches no file empties the available list but leaves the three selections
      // alone. The next one matches a.txt, and then the selections outside it are dropped.
      EnterFilter(d.LnEdFileFilter, QStringLiteral("*.xyz"));
      QVERIFY(Items(d.LNAvailLBx).isEmpty());
      QCOMPARE(Items(d.LNSelLBx).size(), 3);
      EnterFilter(d.LnEdFileFilter, QStringLiteral("*.txt"));
      QCOMPARE(Items(d.LNSelLBx), QStringList{"a.txt"});
      QVERIFY(Items(d.LNAvailLBx).isEmpty());
      EnterFilter(d.LnEdFileFilter, QString());
      QCOMPARE(d.LnEdFileFilter->currentText(), QStringLiteral("*.*"));
      // The two names the *.txt filter removed from the selection come back as available, not as
      // selected; a.txt is still selected and so is missing here.
      QCOMPARE(Items(d.LNAvailLBx), (QStringList{"b.pas", "c.pas"}));
      // The newest entry comes first, and the emptied filter is remembered as *.* and not as an
      // empty text.
      QCOMPARE(History(d.LnEdFileFilter), (QStringList{"*.*", "*.txt", "*.xyz"}));
    }});
    window.PressStart();
    QVERIFY(dialogs.messages.isEmpty());
  }

  void likeNamedRunEqualsTheCliReport() {
    MakePairDirs();
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    MainWindowParts& ui = window.ForTests();
    TFrmLNm& d = *ui.FrmLNm;
    Script({[&](QDialog& dialog) {
      QCOMPARE(Items(d.LNAvailLBx), (QStringList{"a.txt", "b.txt", "c.pas"}));
      Highlight(d.LNAvailLBx, {"c.pas", "b.txt"});
      d.LNSelHighBtn->click();
      d.LNStartBtn->click();
      QVERIFY(dialog.isHidden());
    }});
    window.PressStart();
    // The names come in list order, not in the order of highlighting, and in the new side's own
    // spelling: the entry shown as b.txt runs as B.TXT.
    QCOMPARE(window.Run().inputs.NewPairNames, (std::vector<std::string>{"B.TXT", "c.pas"}));
    QCOMPARE(Report(window), CliReport({"-t", "3", "--select", "c.pas", "--select", "b.txt",
                                        Path("new"), Path("old")}));
    // Guards the comparison above, which two empty texts would pass as well.
    QVERIFY(Report(window).contains(QStringLiteral("b.txt")));
    QCOMPARE(window.Run().inputs.LikeNamedDialogOpen, Switch{0});
    QVERIFY(ui.AATabbedNotebook1->isEnabled());
  }

  void theMainWindowTakesNoInputWhileADialogIsOpen() {
    MakePairDirs();
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 4);
    MainWindowParts& ui = window.ForTests();
    window.show();
    bool heldDuringRun = false;
    // The run happens while the dialog is hidden; its viewer finds the main window still held.
    ui.MnCkViewResults->setChecked(false);
    Script(
        {[&](QDialog&) {
           AddPair(*ui.FrmULNm, QStringLiteral("a.txt"), QStringLiteral("a.txt"));
           QVERIFY(!ui.AATabbedNotebook1->isEnabled());
           // close() returns false when the window refuses, as it must while a dialog depends on
           // it.
           QVERIFY(!window.close());
           ui.FrmULNm->ULStartBtn->click();
         },
         [&](QDialog&) { heldDuringRun = !ui.AATabbedNotebook1->isEnabled() && !window.close(); }});
    window.PressStart();
    QVERIFY(heldDuringRun);
    QVERIFY(ui.AATabbedNotebook1->isEnabled());
    // The refused attempts must not have hidden the window, and the close that follows must
    // succeed now that nothing holds it.
    QVERIFY(window.isVisible());
    QVERIFY(window.close());
  }

  void savedLikeNamedSelectionIsCheckedAtTheFirstOpening() {
    MakePairDirs();
    // One name in another letter case, one with no file and one plain match. The dialog should
    // show the first as c.pas, drop the second and sort the rest.
    WriteIni("[Trelmox]\nSvLList=C.PAS;vanished.txt;a.txt;\n");
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    TFrmLNm& d = *window.ForTests().FrmLNm;
    Script({[&](QDialog&) {
              QCOMPARE(Items(d.LNSelLBx), (QStringList{"a.txt", "c.pas"}));
              QCOMPARE(Items(d.LNAvailLBx), QStringList{"b.txt"});
              d.LNUndoBtn->click();
            },
            [&](QDialog&) { QCOMPARE(Items(d.LNSelLBx), QStringList{}); }});
    window.PressStart();
    window.PressStart();
    QCOMPARE(dialogs.modals.size(), 2);
  }

  void selectionsSurviveARestart() {
    MakePairDirs();
    {
      TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
      MainWindowParts& ui = window.ForTests();
      // Neither step presses Start or Cancel, so both dialogs close as by their close box and the
      // selections have to be kept even so.
      Script({[&](QDialog&) {
                Highlight(ui.FrmLNm->LNAvailLBx, {"c.pas", "a.txt"});
                ui.FrmLNm->LNSelHighBtn->click();
              },
              [&](QDialog&) {
                AddPair(*ui.FrmULNm, QStringLiteral("B.TXT"), QStringLiteral("a.txt"));
                AddPair(*ui.FrmULNm, QStringLiteral("only.txt"), QStringLiteral("gone.txt"));
              }});
      window.PressStart();
      ui.MnCbCompareType->setCurrentIndex(3);
      window.PressStart();
      QVERIFY(window.close());
    }
    QByteArray ini = ReadIni();
    // Every entry ends in a semicolon, the last one too, and a pair is written as its new and old
    // names joined by " : ", the same text the list shows.
    QVERIFY2(ini.contains("SvLList=a.txt;c.pas;\n"), ini.constData());
    QVERIFY2(ini.contains("SvULList=B.TXT : a.txt;only.txt : gone.txt;\n"), ini.constData());

    // A program run that never opens the dialogs keeps them too.
    Open();
    QVERIFY(Window().close());
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    MainWindowParts& ui = window.ForTests();
    QStringList likeNamed, pairs;
    // The steps only collect the lists; they are compared after both runs, where a list that was
    // never collected fails as empty.
    Script({[&](QDialog&) { likeNamed = Items(ui.FrmLNm->LNSelLBx); },
            [&](QDialog&) { pairs = Items(ui.FrmULNm->ULSelListBox); }});
    window.PressStart();
    ui.MnCbCompareType->setCurrentIndex(3);
    window.PressStart();
    QCOMPARE(likeNamed, (QStringList{"a.txt", "c.pas"}));
    QCOMPARE(pairs, (QStringList{"B.TXT : a.txt", "only.txt : gone.txt"}));
  }

  void emptySelectionsWriteNoKeys() {
    MakePairDirs();
    WriteIni("[Trelmox]\nSvLList=a.txt;\nSvULList=a.txt : a.txt;\n");
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    MainWindowParts& ui = window.ForTests();
    Script({[&](QDialog&) { ui.FrmLNm->LNUndoBtn->click(); },
            [&](QDialog&) {
              // Undo in the pair dialog takes back the highlighted lines, so they are all selected
              // first. The like-named dialog's Undo empties the whole selection without that.
              ui.FrmULNm->ULSelListBox->selectAll();
              ui.FrmULNm->ULUndoBtn->click();
            }});
    window.PressStart();
    ui.MnCbCompareType->setCurrentIndex(3);
    window.PressStart();
    QVERIFY(window.close());
    QVERIFY(!ReadIni().contains("SvLList"));
    QVERIFY(!ReadIni().contains("SvULList"));
  }

  // The pair dialogs and the directory panel open inside the screen's available area. Where the
  // screen has room they keep their laid-out sizes; on a smaller screen they are resizable and
  // their contents scroll, so that the last control can still be scrolled into view.
  void dialogsOpenFullyOnTheScreen() {
    MakePairDirs();
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    MainWindowParts& ui = window.ForTests();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    // Findings are collected and reported together at the end, so one run names every dialog that
    // does not fit and what is wrong with it.
    QStringList faults;
    auto look = [&](QDialog& dialog, QWidget* last, QSize laidOut, bool fixedWhereRoom) {
      const QString name = dialog.windowTitle();
      if (!QTest::qWaitForWindowExposed(&dialog)) faults << name + ": not shown";
      if (!area.contains(dialog.frameGeometry()))
        faults << name + QStringLiteral(": ") + PlaceOn(dialog.frameGeometry(), area);
      // The frame's share is the outer size less the inner one, added to the laid-out size. With
      // 10 by 30 pixels of frame, the 482 by 341 dialog needs 492 by 371 of the available area.
      const bool roomy =
          dialog.frameGeometry().size().width() - dialog.width() + laidOut.width() <=
              area.width() &&
          dialog.frameGeometry().size().height() - dialog.height() + laidOut.height() <=
              area.height();
      if (roomy && fixedWhereRoom && dialog.size() != laidOut)
        faults << name + QStringLiteral(": not its laid-out size");
      // Equal minimum and maximum sizes mean a fixed window, which is acceptable only where the
      // laid-out size fits.
      if (!roomy && dialog.minimumSize() == dialog.maximumSize())
        faults << name + QStringLiteral(": not resizable on a small screen");
      auto* scroller = dialog.findChild<QScrollArea*>();
      if (scroller == nullptr) {
        faults << name + QStringLiteral(": contents do not scroll");
        return;
      }
      // The focus is on a control, as where the dialog has room, not on the scrolling area.
      if (dialog.focusWidget() == scroller)
        faults << name + QStringLiteral(": the focus is on the scrolling area");
      scroller->ensureWidgetVisible(last);
      // The centre of the control is converted to the viewport's coordinates after scrolling, so
      // this checks that it can be seen and not merely that it exists.
      if (!scroller->viewport()->rect().contains(
              last->mapTo(scroller->viewport(), last->rect().center())))
        faults << name + QStringLiteral(": last control out of reach");
    };
    // The third step stays empty for the like-named dialog, which opens again once the panel
    // closes. The pair dialog of the second Start is therefore the fourth window.
    Script(
        {[&](QDialog& dialog) {
           look(dialog, ui.FrmLNm->LNCancelBtn, QSize(482, 341), true);
           ui.FrmLNm->DSLookUpBut->click();
         },
         [&](QDialog& dialog) {
           look(dialog, ui.FrmDirLookUp2->DSButCancel, QSize(514, 363), true);
         },
         [&](QDialog&) {},
         [&](QDialog& dialog) { look(dialog, ui.FrmULNm->ULReturnBtn, QSize(506, 440), false); }});
    window.PressStart();
    ui.MnCbCompareType->setCurrentIndex(3);
    window.PressStart();
    QCOMPARE(dialogs.modals.size(), 4);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  // ---- the directory selection panel ----

  void dirLookUpFromTheLikeNamedDialogReopensOnTheNewInputs() {
    MakePairDirs();
    // Only a.txt has a partner in both new and other, so after the change of directory it is the
    // single like-named pair.
    for (const char* name : {"other/x.txt", "other/a.txt"}) WriteFile(name);
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    MainWindowParts& ui = window.ForTests();
    TFrmLNm& d = *ui.FrmLNm;
    TFrmDirLookUp2& panel = *ui.FrmDirLookUp2;
    QStringList secondAvailable;
    Script({[&](QDialog&) {
              Highlight(d.LNAvailLBx, {"a.txt", "b.txt"});
              d.LNSelHighBtn->click();
              d.DSLookUpBut->click();
            },
            [&](QDialog& shown) {
              QCOMPARE(&shown, static_cast<QDialog*>(&panel));
              QCOMPARE(panel.windowTitle(), QStringLiteral("Trelmox  Directory Selection Panel"));
              QCOMPARE(panel.size(), QSize(514, 363));
              QCOMPARE(panel.focusWidget(), static_cast<QWidget*>(panel.DSButReturn));
              QCOMPARE(panel.DSInDirN->text(), Path("new"));
              QCOMPARE(panel.DSInDirO->text(), Path("old"));
              QCOMPARE(panel.Picker().CurrentDir(), Path("new"));
              DoubleClick(panel.DSDirectoryListBox1, Path("other"));
              panel.DSUButOldDir->click();
              panel.DSButReturn->click();
            },
            [&](QDialog& shown) {
              QCOMPARE(&shown, static_cast<QDialog*>(&d));
              QCOMPARE(d.LNCapO->text(), Path("other"));
              secondAvailable = Items(d.LNAvailLBx);
              // The selection is carried over to the new directories as far as it still fits:
              // a.txt stays, while b.txt has no file in other and is dropped.
              QCOMPARE(Items(d.LNSelLBx), QStringList{"a.txt"});
            }});
    window.PressStart();
    QVERIFY(dialogs.questions.isEmpty());
    QCOMPARE(dialogs.modals.size(), 3);
    QCOMPARE(window.Input(InputSide::kOld), Path("other"));
    QCOMPARE(ui.DSInDirO->text(), Path("other"));
    QCOMPARE(History(ui.MnCbOldDirNm), QStringList{Path("old")});
    // The only pair is already selected, so none is left over. An empty list would also result
    // from a third step that never ran, which the count of three windows rules out.
    QVERIFY(secondAvailable.isEmpty());
    QVERIFY(window.Run().MainReport.Lines().empty());
  }

  void panelCancelKeepsTheInputsAndReopens() {
    MakePairDirs();
    MakeDir("other");
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 3);
    MainWindowParts& ui = window.ForTests();
    TFrmDirLookUp2& panel = *ui.FrmDirLookUp2;
    Script({[&](QDialog&) { ui.FrmLNm->DSLookUpBut->click(); },
            [&](QDialog&) {
              DoubleClick(panel.DSDirectoryListBox1, Path("other"));
              panel.DSUButNewDir->click();
              QCOMPARE(panel.DSInDirN->text(), Path("other"));
              panel.DSButCancel->click();
              // Cancel resets the panel's own field at once, before the like-named dialog opens
              // again.
              QCOMPARE(panel.DSInDirN->text(), Path("new"));
            },
            [&](QDialog& shown) { QCOMPARE(&shown, static_cast<QDialog*>(ui.FrmLNm)); }});
    window.PressStart();
    QCOMPARE(dialogs.modals.size(), 3);
    QCOMPARE(window.Input(InputSide::kNew), Path("new"));
  }

  void panelClosedByItsCloseBoxEndsThePairSelection() {
    MakePairDirs();
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 4);
    Script({[&](QDialog&) { window.ForTests().FrmULNm->ULLookUpBut->click(); }});
    window.PressStart();
    // Only the pair dialog and the panel: with type 4 the dialog does not come back after the
    // panel's close box, as the like-named one does in dialogsOpenFullyOnTheScreen.
    QCOMPARE(dialogs.modals.size(), 2);
    QVERIFY(dialogs.messages.isEmpty());
  }

  // ---- the pair dialog (type 4) ----

  void pairDialogRefusalsAndDuplicates() {
    MakePairDirs();
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 4);
    TFrmULNm& d = *window.ForTests().FrmULNm;
    Script({[&](QDialog&) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Trelmox File Selection of Unlike/Like Named File "
                                               "Pairs for Comparison"));
      QCOMPARE(d.ULNumFValN->text(), QStringLiteral("(4)"));
      // The name field shows the filter until a file is chosen and that file's name afterwards.
      QCOMPARE(d.ULFileEdN->text(), QStringLiteral("*.*"));
      d.ULStartBtn->click();
      d.ULUndoBtn->click();
      Choose(d.ULFListBoxN, QStringLiteral("a.txt"));
      QCOMPARE(d.ULFileEdN->text(), QStringLiteral("a.txt"));
      // Only the new side has a choice so far, so the arrow refuses and explains that both parts
      // are needed.
      d.ULSelArrowBut->click();
      AddPair(d, QStringLiteral("a.txt"), QStringLiteral("b.txt"));
      AddPair(d, QStringLiteral("a.txt"), QStringLiteral("b.txt"));
      AddPair(d, QStringLiteral("c.pas"), QStringLiteral("c.pas"));
      // The same pair added twice counts twice; with c.pas that makes three.
      QCOMPARE(d.ULSelNumVal->text(), QStringLiteral("(3)"));
      AddPair(d, QStringLiteral("only.txt"), QStringLiteral("gone.txt"));
      d.ULSelListBox->item(0)->setSelected(true);
      d.ULSelListBox->item(2)->setSelected(true);
      d.ULSelListBox->item(3)->setSelected(true);
      d.ULUndoBtn->click();
      // Of four lines, rows 0, 2 and 3 are taken back, which leaves the second copy of the doubled
      // pair. Undo therefore works by line and not by text, or both copies would be gone.
      QCOMPARE(Items(d.ULSelListBox), QStringList{"a.txt : b.txt"});
      AddPair(d, QStringLiteral("a.txt"), QStringLiteral("b.txt"));
      d.ULStartBtn->click();
    }});
    window.PressStart();
    QCOMPARE(dialogs.messages,
             (QStringList{"No paired filenames have been selected.\nHighlight one or more Like "
                          "Named Paired Files,\n and \"Select New-Old Pair\" button to transfer "
                          "components to \"Selected List\".",
                          "No file pairs have been selected to undo",
                          "The Compare files must be individually selected. \nSelect each "
                          "separate component and then \npress the \"Select New-Old Pair\" "
                          "arrow"}));
    // The pair that was added again runs twice: duplicates are kept in the run as well as in the
    // list.
    QCOMPARE(window.Run().inputs.NewPairNames, (std::vector<std::string>{"a.txt", "a.txt"}));
    QCOMPARE(window.Run().inputs.OldPairNames, (std::vector<std::string>{"b.txt", "b.txt"}));
  }

  void pairRunEqualsTheCliReport() {
    MakePairDirs();
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 4);
    TFrmULNm& d = *window.ForTests().FrmULNm;
    Script({[&](QDialog&) {
      AddPair(d, QStringLiteral("B.TXT"), QStringLiteral("b.txt"));
      AddPair(d, QStringLiteral("a.txt"), QStringLiteral("c.pas"));
      AddPair(d, QStringLiteral("only.txt"), QStringLiteral("gone.txt"));
      d.ULStartBtn->click();
    }});
    window.PressStart();
    // The pairs are given to the program in the order in which they were added to the list, with a
    // colon between the two names.
    QCOMPARE(Report(window), CliReport({"-t", "4", "--pair", "B.TXT:b.txt", "--pair", "a.txt:c.pas",
                                        "--pair", "only.txt:gone.txt", Path("new"), Path("old")}));
    QVERIFY(Report(window).contains(QStringLiteral("only.txt")));
    QCOMPARE(window.Run().inputs.PairDialogOpen, Switch{0});
  }

  void startSkipsPairsNoLongerListed() {
    MakePairDirs();
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 4);
    TFrmULNm& d = *window.ForTests().FrmULNm;
    Script({[&](QDialog&) {
      AddPair(d, QStringLiteral("a.txt"), QStringLiteral("a.txt"));
      AddPair(d, QStringLiteral("only.txt"), QStringLiteral("gone.txt"));
      // The file goes away after its pair was made. Entering a filter then makes the dialog read
      // the directory again.
      QFile::remove(Path("old/gone.txt"));
      EnterFilter(d.ULFilterComboBoxO, QStringLiteral("*.txt"));
      // a.txt and b.txt remain on the old side, c.pas being filtered out. The list of pairs still
      // has both lines, so the one without a file is left out only when Start is pressed, and
      // without a message.
      QCOMPARE(d.ULNumFValO->text(), QStringLiteral("(2)"));
      QCOMPARE(d.ULSelNumVal->text(), QStringLiteral("(2)"));
      d.ULStartBtn->click();
    }});
    window.PressStart();
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(window.Run().inputs.NewPairNames, std::vector<std::string>{"a.txt"});
  }

  void longNamesAreKeptWhole() {
    // 240 letters and the 9 of the ending make 249, just under the 255 bytes that common Linux
    // file systems allow for a name. The saved pair takes 502 characters with its separators.
    const QString longName = QString(240, QLatin1Char('n')) + QStringLiteral("-long.txt");
    WriteFile(QStringLiteral("new/") + longName, "a\n");
    WriteFile(QStringLiteral("old/") + longName, "b\n");
    {
      TFrmMain& window = OpenOn(Path("new"), Path("old"), 4);
      MainWindowParts& ui = window.ForTests();
      Script({[&](QDialog&) { AddPair(*ui.FrmULNm, longName, longName); }});
      window.PressStart();
      QVERIFY(window.close());
    }
    TFrmMain& window = OpenOn(Path("new"), Path("old"), 4);
    MainWindowParts& ui = window.ForTests();
    // Adds nothing itself: the pair has to come from the settings the first window wrote, so a
    // name cut short on saving or loading would match no file and not be run.
    Script({[&](QDialog&) { ui.FrmULNm->ULStartBtn->click(); }});
    window.PressStart();
    QCOMPARE(window.Run().inputs.NewPairNames, std::vector<std::string>{longName.toStdString()});
  }
};

}  // namespace trelmox

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class is declared in a source file and not in a header.
QTEST_MAIN(trelmox::SelectionTest)
#include "selection_test.moc"
