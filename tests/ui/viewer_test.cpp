// The results viewers: row texts, colours and the marks of changed characters produced on
// demand, level scrolling, To Top and To Btm, Find, the list font, kept geometry, the legend,
// and a whole run on examples/.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QtTest>

#include "ui/column_glyphs.h"
#include "ui/find_dialog.h"
#include "ui/frm_chg_flag.h"
#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"
#include "ui/report_panel.h"
#include "ui/report_text.h"
#include "ui/row_search.h"
#include "ui/screen_colours.h"
#include "ui_fixture.h"

// The data tables carry the side as a column of its own, so addColumn and QFETCH need the type
// known to Qt's meta-type system. The macro has to stand outside the namespace, with the qualified
// name.
Q_DECLARE_METATYPE(trelmox::ReportSide)

namespace trelmox {

// Each slot builds what it needs, acts through real clicks and keys or on a bare ReportRowModel,
// and then reads rows, selection or pixels back. QObject is named first among the bases because
// moc requires it. Single and Split go through Open, which replaces the main window and the
// scripted dialogs; a viewer reference taken before such a call must not be used after it, and
// messages counted earlier are gone.
class ViewerTest : public QObject, public UiFixture {
  Q_OBJECT

 private:
  static ReportList Lines(int count, const char* stem = "line") {
    ReportList list;
    for (int i = 1; i <= count; ++i) list.Add(std::string(stem) + " " + std::to_string(i));
    return list;
  }
  // The viewers as the main window made them, shown as ShowResults shows them.
  TFrmVList& Single(const ReportList& report) {
    // Open comes first because it makes a new main window, and the viewer is one of that window's
    // parts. It also empties the list of messages, so a test counts only what happens after this
    // call.
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    // The fixed names and the fixed time are what the header and label tests expect: 5 March 2024,
    // 7:09 appears there as "03/05/24 07:09". Changing them here means changing those expected
    // texts.
    ui.FrmVList->Prepare(report, false, QStringLiteral("/n/dir/new.txt"),
                         QStringLiteral("/o/dir/old.txt"),
                         QDateTime(QDate(2024, 3, 5), QTime(7, 9)), "8");
    ui.FrmVList->show();
    return *ui.FrmVList;
  }
  TFrmVSplit& Split(const ReportList& left, const ReportList& right) {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    // Full file names go in, though this viewer's labels show directories: "/n/dir/new.txt" is
    // expected to read "/n/dir".
    ui.FrmVSplit->Prepare(left, right, QStringLiteral("/n/dir/new.txt"),
                          QStringLiteral("/o/dir/old.txt"),
                          QDateTime(QDate(2024, 3, 5), QTime(7, 9)));
    ui.FrmVSplit->show();
    return *ui.FrmVSplit;
  }
  static ReportList ListOf(std::initializer_list<const char*> lines) {
    ReportList list;
    for (const char* line : lines) list.Add(line);
    return list;
  }
  // Makes the viewer the active window with the focus in the list, as a user's click leaves it.
  static bool Activate(QWidget& viewer, ReportPanel* panel) {
    // Key presses reach the list dependably only in an active window with the focus set, so the
    // focus is given after the wait has succeeded. On a timeout the result is false, and callers
    // wrap the call in QVERIFY to stop there instead of failing later on a key that went nowhere.
    viewer.activateWindow();
    if (!QTest::qWaitForWindowActive(&viewer)) return false;
    panel->List()->setFocus();
    return true;
  }
  // Copies the rows into a QList<int>, which QCOMPARE can hold against a literal list and print on
  // a mismatch. Comparing whole lists also shows that no further row is selected, which
  // SelectedRow alone would not tell.
  static QList<int> Selected(ReportPanel* panel) {
    QList<int> rows;
    for (int row : panel->SelectedRows()) rows << row;
    return rows;
  }
  static void ClickRow(ReportPanel* panel, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QListView* list = panel->List();
    // The click goes to the viewport, since an item view takes its mouse events there and
    // visualRect answers in the viewport's coordinates. The row has to be scrolled into view
    // beforehand; this helper does not do it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys,
                      list->visualRect(panel->Model()->index(row, 0)).center());
  }
  // True when some row holds a match of the pattern.
  static bool AnyRow(const QStringList& rows, const char* pattern) {
    // The match may start anywhere in a row, so a pattern that must begin at the row number needs
    // its own "^".
    QRegularExpression expression(QString::fromLatin1(pattern));
    for (const QString& row : rows)
      if (expression.match(row).hasMatch()) return true;
    return false;
  }
  static void Find(FindDialog* dialog, const QString& text, bool down) {
    // The text and the direction are set before the click because the click runs the search at
    // once. When this returns, the new selection and any message can be checked without waiting.
    // The direction button stays as set, which matters to tests that press F3 later.
    dialog->FindEdit->setText(text);
    (down ? dialog->DownButton : dialog->UpButton)->setChecked(true);
    dialog->FindNextButton->click();
  }
  // A list of its own, shown with the lines, nothing selected; the test grabs its rows.
  struct ShownPanel {
    // The model is given the address of these lines, so they are declared before the panel:
    // members are destroyed in reverse order, and the panel goes first. For the same reason Show
    // hands the struct out by pointer, which keeps the address unchanged.
    ReportList lines;
    ReportPanel panel{ReportSide::kSingle, QColor(0, 0, 0), nullptr};
    // Grabs the viewport and not the whole panel, so that the rectangles from Row apply to the
    // image without an offset for the header or the frame.
    QImage Grab() { return panel.List()->viewport()->grab().toImage(); }
    QRect Row(int row) { return panel.List()->visualRect(panel.Model()->index(row, 0)); }
  };
  static std::unique_ptr<ShownPanel> Show(const std::vector<std::string>& lines, int fontSize) {
    auto shown = std::make_unique<ShownPanel>();
    for (const std::string& line : lines) shown->lines.Add(line);
    // The report is handed over once all its lines are in, so the model's row count fits from the
    // start.
    shown->panel.Model()->SetReport(&shown->lines, false);
    shown->panel.SetFontSize(fontSize);
    shown->panel.resize(600, 200);
    shown->panel.show();
    // Both the selection and the current row are cleared, because a highlighted row would be drawn
    // in the selection's colours and spoil the tests that look for row colours or for ink.
    shown->panel.List()->selectionModel()->clear();
    shown->panel.List()->setCurrentIndex(QModelIndex());
    // A panel not yet on the screen may have no final layout to grab. The null result is caught by
    // QVERIFY(shown) in the callers.
    if (!QTest::qWaitForWindowExposed(&shown->panel)) return nullptr;
    return shown;
  }
  // The x of the rightmost pixel in the band that differs from the colour behind the text, or
  // -1 when the band is bare.
  static int RightmostInk(const QImage& image, QRect band) {
    // A row's rectangle can reach beyond the viewport when its text is wide or the list is
    // scrolled, and pixels outside the image must not be read.
    band = band.intersected(image.rect());
    // The background is sampled at the right end of the band, halfway down. This relies on the
    // text ending before that point; a row filling the full width would give a wrong reference
    // colour.
    const QRgb behind = image.pixel(band.right(), band.center().y());
    // Scans columns from the right, so the first pixel that differs gives the answer. In a line
    // ending in "X" that is the right edge of the X.
    for (int x = band.right(); x >= band.left(); --x)
      for (int y = band.top(); y <= band.bottom(); ++y)
        if (image.pixel(x, y) != behind) return x;
    return -1;
  }

 private slots:
  // Qt Test calls this before each test function and before each row of its data. The scratch
  // directory is replaced every time, so a settings file written by one test cannot reach the
  // next; the old window is closed before its directory goes away.
  void init() { ResetScratch(); }

  void decodesReportBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << QByteArray("I - abc") << "I - abc";
    QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9") << QString::fromUtf8("caf\xC3\xA9");
    // A byte that belongs to no valid UTF-8 sequence becomes the character with the same number:
    // the single byte E9 gives U+00E9, which is C3 A9 in UTF-8. Both this row and the one above
    // thus expect the same text.
    QTest::newRow("latin-1 byte") << QByteArray("caf\xE9") << QString::fromUtf8("caf\xC3\xA9");
    // The fallback works byte by byte, not for the whole line: E9 is followed by a hyphen and
    // falls back, while the three bytes after the hyphen form a valid sequence and are decoded as
    // one character.
    QTest::newRow("mixed") << QByteArray("\xE9-\xE2\x82\xAC")
                           << QString::fromUtf8("\xC3\xA9-\xE2\x82\xAC");
    // The sequence lacks its third byte, so its two bytes fall back one by one, giving U+00E2 and
    // U+0082 and not one replacement character.
    QTest::newRow("cut sequence at the end")
        << QByteArray("a\xE2\x82") << QString::fromUtf8("a\xC3\xA2\xC2\x82");
    // These two bytes would spell U+0000 in a longer form than needed, which UTF-8 forbids. They
    // must come out as two characters, not as a null.
    QTest::newRow("overlong form")
        << QByteArray("\xC0\x80") << QString::fromUtf8("\xC3\x80\xC2\x80");
    // The bytes follow the three-byte pattern but name a surrogate, which is no character of its
    // own, so three single characters are expected.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80")
                               << QString::fromUtf8("\xC3\xAD\xC2\xA0\xC2\x80");
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80")
                                << QString::fromUtf8("\xF0\x9F\x98\x80");
  }

  void decodesReportBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(DecodeReportBytes(std::string_view(bytes.constData(), bytes.size())), expected);
  }

  void marksOfPairedRows() {
    // The one digit that differs stands at column 20 of the line, 26 of the row text.
    ReportList single;
    // The row number and the blanks after it take six columns, which turns column 20 of the line
    // into 26 of the row text. A mark is a half-open range: {26, 27} covers just the one digit.
    for (const char* line : {"I - total = price * 2;", "D - total = price * 3;", "    same"})
      single.Add(line);
    ReportRowModel model(ReportSide::kSingle);
    model.SetReport(&single, false);
    QCOMPARE(model.RowMarks(0), (ColumnMarks{{26, 27}}));
    QCOMPARE(model.RowMarks(1), (ColumnMarks{{26, 27}}));
    QVERIFY(model.RowMarks(2).empty());
    // Row 3 lies past the three lines. Asking for its marks gives an empty list and no failure.
    QVERIFY(model.RowMarks(3).empty());

    // Side by side the rows facing each other pair.
    ReportList left, right;
    left.Add("I - total = price * 2;");
    right.Add("D - total = price * 3;");
    // A change facing a blank filler row has no partner to be compared with, so it gets no marks
    // even though it is flagged as inserted.
    left.Add("I - unpaired");
    right.Add(" ");
    ReportRowModel leftRows(ReportSide::kLeft), rightRows(ReportSide::kRight);
    // Each model learns of the other, since the marks of a row come from comparing it with the
    // line in the same row on the other side. Linking only one way would leave the other side
    // without its partner.
    leftRows.SetFacing(&rightRows);
    rightRows.SetFacing(&leftRows);
    leftRows.SetReport(&left, false);
    rightRows.SetReport(&right, false);
    QCOMPARE(leftRows.RowMarks(0), (ColumnMarks{{26, 27}}));
    QCOMPARE(rightRows.RowMarks(0), (ColumnMarks{{26, 27}}));
    QVERIFY(leftRows.RowMarks(1).empty());
  }

  void marksStandOnAShadeOfTheRowColour() {
    auto shown = Show({"I - total = price * 2;", "D - total = price * 3;", "    same"}, 10);
    QVERIFY(shown);
    const QImage image = shown->Grab();
    const QColor base = shown->panel.List()->palette().color(QPalette::Base);
    // The expected shade lies three tenths of the way from the list's background to the row's ink.
    // For blue ink on white, red and green drop to 0.7 and blue stays at 1. Taking the base from
    // the palette keeps the test valid on a dark desktop.
    auto shadeOf = [&base](const QColor& ink) {
      return QColor::fromRgbF(base.redF() + (ink.redF() - base.redF()) * 0.3,
                              base.greenF() + (ink.greenF() - base.greenF()) * 0.3,
                              base.blueF() + (ink.blueF() - base.blueF()) * 0.3)
          .rgb();
    };
    // The columns of the row that carry the shade: one character's width.
    auto shadedWidth = [&](int row, QRgb shade) {
      // Looks along one pixel line through the middle of the row and measures from the first
      // shaded pixel to the last. The digit's own strokes may cover pixels in between, so counting
      // shaded pixels would give too small a width.
      const QRect band = shown->Row(row).intersected(image.rect());
      int first = -1, last = -1;
      for (int x = band.left(); x <= band.right(); ++x)
        if (image.pixel(x, band.center().y()) == shade) {
          if (first < 0) first = x;
          last = x;
        }
      return first < 0 ? 0 : last - first + 1;
    };
    const qreal advance =
        QFontMetricsF(shown->panel.List()->font()).horizontalAdvance(QLatin1Char('X'));
    // The row colours as the screen draws them, kept readable on the palette.
    const ReportRowModel* rows = shown->panel.Model();
    // A character's advance can be a fraction of a pixel while the image has whole ones, hence the
    // tolerance of 1.5 pixels. Two marked characters, or none, would still fall outside it.
    QVERIFY(qAbs(shadedWidth(0, shadeOf(rows->ScreenColour(0))) - advance) <= 1.5);
    QVERIFY(qAbs(shadedWidth(1, shadeOf(rows->ScreenColour(1))) - advance) <= 1.5);
    QCOMPARE(shadedWidth(2, shadeOf(rows->ScreenColour(2))), 0);
  }

  void rowTexts() {
    ReportList report = Lines(10001);
    ReportRowModel model(ReportSide::kSingle);
    model.SetReport(&report, false);
    QCOMPARE(model.rowCount(), 10001);
    QCOMPARE(model.RowText(0), QStringLiteral("   1  line 1"));
    QCOMPARE(model.RowText(9998), QStringLiteral("9999  line 9999"));
    QCOMPARE(model.RowText(9999), QStringLiteral("10000  line 10000"));
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(),
             QStringLiteral("   2  line 2"));
  }

  // Rows outside the report yield an error text that quotes the asked index. With three lines the
  // valid rows are 0 to 2, so -1, 3 and 4 are all outside. The wording must stay as it is, to the
  // last blank, because the whole text is compared.
  void errorRows_data() {
    QTest::addColumn<ReportSide>("side");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single, negative")
        << ReportSide::kSingle << -1
        << "*** Orpheus VCL Program Error  - Negative index\" -1\" to GetItem*** ";
    QTest::newRow("left, past the end")
        << ReportSide::kLeft << 3
        << "*** Orpheus VCL Program Error  - Invalid index\" 3\" to GetItem*** ";
    QTest::newRow("right, past the end")
        << ReportSide::kRight << 4
        << "*** Orpheus VCL Program Error  - Improper index\" 4\" to GetItem*** ";
  }

  void errorRows() {
    QFETCH(ReportSide, side);
    QFETCH(int, row);
    QFETCH(QString, expected);
    ReportList report = Lines(3);
    ReportRowModel model(side);
    model.SetReport(&report, true);
    QCOMPARE(model.RowText(row), expected);
    // An error row has its own green, whatever the side, so it cannot be mistaken for a report
    // line.
    QCOMPARE(model.RowColour(row), QColor(0, 128, 0));
  }

  // The same line can have different colours depending on the list it stands in. "D - x" is red in
  // the single and the right list but black in the left; "New File = a" is black in the single
  // list and blue in the left, while "New File(2) = a" is the other way round. The line of stars
  // is red only in a Chng run and only with text after the stars.
  void rowColours_data() {
    QTest::addColumn<ReportSide>("side");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("chngRun");
    QTest::addColumn<QColor>("expected");
    const QColor black(0, 0, 0), red(255, 0, 0), blue(0, 0, 255), teal(0, 128, 128),
        maroon(128, 0, 0);
    struct Row {
      const char* name;
      ReportSide side;
      const char* line;
      bool chng;
      QColor colour;
    } rows[] = {
        {"single D", ReportSide::kSingle, "D - x", false, red},
        {"single DM", ReportSide::kSingle, "DM- x", false, red},
        {"single I", ReportSide::kSingle, "I - x", false, blue},
        {"single IM", ReportSide::kSingle, "IM- x", false, blue},
        {"single RN", ReportSide::kSingle, "RN- x", false, teal},
        {"single RO", ReportSide::kSingle, "RO- x", false, maroon},
        {"single totals new", ReportSide::kSingle, "New File(2) = a", false, blue},
        {"single header new is black", ReportSide::kSingle, "New File = a", false, black},
        {"single new dir", ReportSide::kSingle, "New Dir = a", false, blue},
        {"single Trelmox", ReportSide::kSingle, "Trelmox V1.3", false, blue},
        {"single totals old", ReportSide::kSingle, "Old File(2) = a", false, red},
        {"single old dir", ReportSide::kSingle, "Old Dir = a", false, red},
        {"single listing type", ReportSide::kSingle, "LISTING-TYPE", false, red},
        {"single stars in Chng", ReportSide::kSingle, "   ************* skipped", true, red},
        {"single stars otherwise", ReportSide::kSingle, "   ************* skipped", false, black},
        {"single short stars", ReportSide::kSingle, "   *************", true, black},
        {"single plain", ReportSide::kSingle, "    plain", true, black},
        {"left I", ReportSide::kLeft, "I - x", false, blue},
        {"left IM", ReportSide::kLeft, "IM- x", false, blue},
        {"left RN", ReportSide::kLeft, "RN- x", false, teal},
        {"left D stays black", ReportSide::kLeft, "D - x", false, black},
        {"left header new", ReportSide::kLeft, "New File = a", false, blue},
        {"left header old", ReportSide::kLeft, "Old File = a", false, red},
        {"left Trelmox", ReportSide::kLeft, "Trelmox V1.3", false, red},
        {"left summary type", ReportSide::kLeft, "LISTING TYPE", false, red},
        {"left totals are black", ReportSide::kLeft, "New File(2) = a", false, black},
        {"right D", ReportSide::kRight, "D - x", false, red},
        {"right DM", ReportSide::kRight, "DM- x", false, red},
        {"right RO", ReportSide::kRight, "RO- x", false, maroon},
        {"right I stays black", ReportSide::kRight, "I - x", false, black},
        {"right new dir", ReportSide::kRight, "New Dir = a", false, blue},
        {"right old dir", ReportSide::kRight, "Old Dir = a", false, red},
    };
    // The line becomes a QByteArray here because the table's column has that type; a plain pointer
    // would not match the column declared above, and Qt Test checks the types when the row is
    // added.
    for (const Row& row : rows)
      QTest::newRow(row.name) << row.side << QByteArray(row.line) << row.chng << row.colour;
  }

  void rowColours() {
    QFETCH(ReportSide, side);
    QFETCH(QByteArray, line);
    QFETCH(bool, chngRun);
    QFETCH(QColor, expected);
    ReportList report;
    report.Add(line.toStdString());
    ReportRowModel model(side);
    model.SetReport(&report, chngRun);
    QCOMPARE(model.RowColour(0), expected);
  }

  void singleViewerShowsTheInputsAndHeader() {
    ReportList report = Lines(3);
    TFrmVList& viewer = Single(report);
    QCOMPARE(viewer.VLbListBox1->Header()->text(),
             QStringLiteral("Ref#  (New-Src + Inserts + Deletes)- Trelmox Line Compare Trelmox "
                            "V1.3 - 03/05/24 07:09"));
    QCOMPARE(viewer.NDirName->text(), QStringLiteral("/n/dir/new.txt"));
    QCOMPARE(viewer.ODirName->text(), QStringLiteral("/o/dir/old.txt"));
    // A name holding "<" must not turn into markup.
    QVERIFY(viewer.NDirName->textFormat() == Qt::PlainText &&
            viewer.ODirName->textFormat() == Qt::PlainText);
    // A freshly shown viewer has its first row selected. Find and the change keys start from the
    // selected row, so other tests count on this.
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 0);
    // Either the requested font or the one the system really found may carry the fixed-pitch flag,
    // depending on the fonts installed.
    QVERIFY(viewer.VLbListBox1->List()->font().fixedPitch() ||
            QFontInfo(viewer.VLbListBox1->List()->font()).fixedPitch());
  }

  // A name longer than the bottom labels is cut in the middle, whole in the tool tip, and
  // never widens the viewer.
  void longNamesAreCutInTheMiddle() {
    // 311 characters of directory, far more than a label can show in a viewer 700 pixels wide.
    const QString dir =
        QStringLiteral("/home/user/") + QString(QStringLiteral("deep/")).repeated(60);
    const QString newName = dir + QStringLiteral("new-end.txt");
    const QString oldName = dir + QStringLiteral("old-end.txt");
    ReportList report = Lines(3);
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    ui.FrmVList->Prepare(report, false, newName, oldName, QDateTime(), "8");
    ui.FrmVSplit->Prepare(report, report, newName, oldName, QDateTime());
    struct Case {
      QDialog* viewer;
      ElidedLabel* label;
      QString whole;
    };
    // The split viewer shows directories, so its label is expected to hold the directory without
    // the closing slash, which chopped(1) takes off.
    for (const Case& c : {Case{ui.FrmVList, ui.FrmVList->NDirName, newName},
                          Case{ui.FrmVList, ui.FrmVList->ODirName, oldName},
                          Case{ui.FrmVSplit, ui.FrmVSplit->VsNDirName, dir.chopped(1)}}) {
      c.viewer->resize(700, 400);
      c.viewer->show();
      QVERIFY(QTest::qWaitForWindowExposed(c.viewer));
      // A label that asked for the width of its whole text would push the dialog wider than the
      // 700 pixels just set.
      QCOMPARE(c.viewer->width(), 700);
      QVERIFY(c.label->geometry().right() < c.viewer->width());
      // The label still gives back the full name. Only what it draws is shortened, and that is
      // read through ShownText.
      QCOMPARE(c.label->text(), c.whole);
      QCOMPARE(c.label->toolTip(), c.whole);
      const QString shown = c.label->ShownText();
      QVERIFY2(shown.contains(QStringLiteral("...")), qPrintable(shown));
      // What stands before the first "..." must be the start of the name and what stands after the
      // last must be its end, so only the middle has been taken out.
      QVERIFY(c.whole.startsWith(shown.section(QStringLiteral("..."), 0, 0)));
      QVERIFY(c.whole.endsWith(shown.section(QStringLiteral("..."), -1)));
      QVERIFY(c.label->fontMetrics().horizontalAdvance(shown) <= c.label->contentsRect().width());
      // Without this a label squeezed down to "..." would pass the checks above, since an empty
      // start and an empty end fit any name.
      QVERIFY(shown.size() > 20);
      // The first two cases share one dialog, so it is hidden again and the next case shows and
      // measures it afresh.
      c.viewer->hide();
    }
  }

  void elidingKeepsWhatFits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room");  // in widths of "x"
    QTest::newRow("fits") << QStringLiteral("/a/b.txt") << 40;
    QTest::newRow("cut") << QStringLiteral("/abcdefghij/klmnopqrstuvwxyz/0123456789.txt") << 20;
    // Thirty characters of two code units each. A cut at an arbitrary unit could leave half a pair
    // at either side of the dots.
    QTest::newRow("surrogate pair at the cut")
        << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(30) << 20;
    // With no width at all the dots alone are still expected, although they are wider than the
    // room.
    QTest::newRow("no room") << QStringLiteral("/abcdefghij") << 0;
  }

  void elidingKeepsWhatFits() {
    QFETCH(QString, text);
    QFETCH(int, room);
    QFontMetrics metrics(QApplication::font());
    const int width = metrics.horizontalAdvance(QLatin1Char('x')) * room;
    const QString shown = ElideMiddle(text, metrics, width);
    // Whether a text fits is decided by measuring it, because the application font differs between
    // machines. A text that fits must come back unchanged.
    if (metrics.horizontalAdvance(text) <= width) {
      QCOMPARE(shown, text);
      return;
    }
    QVERIFY(shown.contains(QStringLiteral("...")));
    QVERIFY(metrics.horizontalAdvance(shown) <= width || shown == QStringLiteral("..."));
    for (QChar c : shown) QVERIFY(c != QChar::ReplacementCharacter);
    // Half of a surrogate pair cannot be written as UTF-8 and would not survive the way there and
    // back, so equality shows that no pair was split.
    QVERIFY(QString::fromUtf8(shown.toUtf8()) == shown);
    QVERIFY(!shown.isEmpty() && !shown.front().isLowSurrogate() && !shown.back().isHighSurrogate());
  }

  void splitViewerShowsDirectoriesAndHeaders() {
    ReportList left = Lines(3), right = Lines(3);
    TFrmVSplit& viewer = Split(left, right);
    QCOMPARE(viewer.VsNDirName->text(), QStringLiteral("/n/dir"));
    QCOMPARE(viewer.VsODirName->text(), QStringLiteral("/o/dir"));
    QCOMPARE(viewer.VsListbox2->Header()->text(),
             QStringLiteral("Ref# (New-Src + Inserts)- Trelmox Line Compare Trelmox V1.3 - "
                            "03/05/24 07:09"));
    QCOMPARE(viewer.VsListbox3->Header()->text(),
             QStringLiteral("Ref# (New-Src + Deletes)- Trelmox Line Compare Trelmox V1.3 - "
                            "03/05/24 07:09"));
    QCOMPARE(viewer.Splitter1->handleWidth(), 9);
    // Half of the lists' width each.
    QCOMPARE(viewer.LeftWidth(), (605 - 9) / 2);
  }

  void sidesScrollLevel() {
    ReportList left = Lines(600), right = Lines(600);
    TFrmVSplit& viewer = Split(left, right);
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QScrollBar* leftBar = viewer.VsListbox2->List()->verticalScrollBar();
    QScrollBar* rightBar = viewer.VsListbox3->List()->verticalScrollBar();
    // The action changes the bar as a user's click on it does, and the other list has to follow.
    // The second half of the test starts from the right bar, so both directions of the link are
    // covered.
    leftBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QVERIFY(viewer.VsListbox2->TopRow() > 0);
    QCOMPARE(viewer.VsListbox3->TopRow(), viewer.VsListbox2->TopRow());
    rightBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    rightBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(viewer.VsListbox2->TopRow(), viewer.VsListbox3->TopRow());
    // Asks the list which row is really drawn at its top edge, so TopRow cannot merely repeat a
    // number that was set.
    QCOMPARE(viewer.VsListbox2->List()->indexAt(QPoint(4, 2)).row(), viewer.VsListbox2->TopRow());
  }

  void topAndBottom() {
    ReportList report = Lines(50);
    TFrmVList& single = Single(report);
    single.LsButBottom->click();
    QCOMPARE(single.VLbListBox1->SelectedRow(), 49);
    single.LsButTop->click();
    QCOMPARE(single.VLbListBox1->SelectedRow(), 0);

    // The sides have different lengths here, so To Btm takes each list to its own last row, 39 and
    // 29, and not to a common one. Split has replaced the window, so the single viewer is no
    // longer used from here on.
    ReportList left = Lines(40), right = Lines(30);
    TFrmVSplit& split = Split(left, right);
    split.VsButBottom->click();
    QCOMPARE(split.VsListbox2->SelectedRow(), 39);
    QCOMPARE(split.VsListbox3->SelectedRow(), 29);
    split.VsButTop->click();
    QCOMPARE(split.VsListbox2->SelectedRow(), 0);
    QCOMPARE(split.VsListbox3->SelectedRow(), 0);
  }

  // The rows are laid out in batches after the viewer shows; a jump to a row not laid out yet
  // must still land on it, in view, on both sides.
  void rowsBeyondTheFirstLayoutBatchAreReachedAtOnce() {
    constexpr int kRows = 120001;
    ReportList report = Lines(kRows);
    TFrmVList& single = Single(report);
    // The button is pressed before the viewer has been given time to lay out its rows, which is
    // the situation under test. The wait comes afterwards.
    single.LsButBottom->click();
    QVERIFY(QTest::qWaitForWindowExposed(&single));
    QCOMPARE(single.VLbListBox1->SelectedRow(), kRows - 1);
    QListView* list = single.VLbListBox1->List();
    // A selected row is not necessarily a visible one, so the row's rectangle is checked against
    // the viewport as well.
    QVERIFY(list->viewport()->rect().intersects(
        list->visualRect(single.VLbListBox1->Model()->index(kRows - 1, 0))));

    ReportList left = Lines(kRows), right = Lines(kRows);
    TFrmVSplit& split = Split(left, right);
    // Row 119901 of 120001 leaves 100 rows from there to the end, so it can stand at the top as
    // long as the view shows no more than that. The position is set on the left list only and the
    // right one must take it over.
    split.VsListbox2->SetTopRow(kRows - 100);
    QVERIFY(QTest::qWaitForWindowExposed(&split));
    QCOMPARE(split.VsListbox2->TopRow(), kRows - 100);
    QCOMPARE(split.VsListbox3->TopRow(), kRows - 100);
  }

  void emptyReportIgnoresTheButtons() {
    ReportList empty, right = Lines(5);
    TFrmVSplit& split = Split(empty, right);
    // With one side empty the buttons do nothing at all: the right list stays on row 0 although it
    // has five lines, and the search ends without a message even though those lines hold "line".
    split.VsButBottom->click();
    QCOMPARE(split.VsListbox3->SelectedRow(), 0);
    split.VsButFind->click();
    Find(split.FindDialog1, QStringLiteral("line"), true);
    QVERIFY(dialogs.messages.isEmpty());
  }

  void findInTheSingleViewer() {
    ReportList report;
    for (const char* line :
         {"New File = a", "I - Alpha   00011", "    beta    00012", "D - gamma          00012"})
      report.Add(line);
    TFrmVList& viewer = Single(report);
    // Starts without a selection to show that opening the dialog selects row 0, from which the
    // first search then runs.
    viewer.VLbListBox1->List()->selectionModel()->clear();
    viewer.LsButFind->click();
    FindDialog* find = viewer.FindDialog1;
    QVERIFY(find->isVisible());
    QVERIFY(find->DownButton->isChecked());
    QVERIFY(find->WholeWord->isHidden());
    QVERIFY(!find->MatchCase->isEnabled());
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 0);

    // Blanks around the sought text do not count. Row 2 ends in "00012" with nothing after it and
    // is still found.
    Find(find, QStringLiteral("  00012 "), true);
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 2);
    // The search starts after the selected row, so the same text now moves on from row 2 to row 3
    // and does not stay where it is.
    Find(find, QStringLiteral("00012"), true);
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 3);
    // Goes up from row 3 to row 1; capitals in the sought text make no difference.
    Find(find, QStringLiteral("ALPHA"), false);
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 1);
    // An upward search from row 1 looks at row 0 only, and the selected row is not searched again.
    // So nothing is found, the selection stays, and one message appears while the dialog remains
    // open.
    Find(find, QStringLiteral("   2  "), false);  // only the row number of row 1 holds it
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 1);
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Text Not Found")});
    QVERIFY(find->isVisible());
  }

  void findUpFromRowZero() {
    ReportList report = Lines(5);
    TFrmVList& viewer = Single(report);
    viewer.LsButFind->click();
    // Row 0 itself holds "line", but no row lies above it. The search neither tests the selected
    // row nor wraps round to the end.
    Find(viewer.FindDialog1, QStringLiteral("line"), false);
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Text Not Found")});
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 0);
  }

  void findInTheSplitViewer() {
    ReportList left, right;
    for (const char* line : {"New File = a", "I - added", "", ""}) left.Add(line);
    for (const char* line : {"New File = a", "", "D - removed", ""}) right.Add(line);
    TFrmVSplit& viewer = Split(left, right);
    viewer.VsButFind->click();
    // Only the right list holds the word, yet both lists move to row 2. The next search finds its
    // text in the left list and goes up to row 1, so a match on either side counts.
    Find(viewer.FindDialog1, QStringLiteral("REMOVED"), true);
    QCOMPARE(viewer.VsListbox2->SelectedRow(), 2);
    QCOMPARE(viewer.VsListbox3->SelectedRow(), 2);
    Find(viewer.FindDialog1, QStringLiteral("added"), false);
    QCOMPARE(viewer.VsListbox2->SelectedRow(), 1);
    QCOMPARE(viewer.VsListbox3->SelectedRow(), 1);
    QVERIFY(dialogs.messages.isEmpty());
  }

  // Text after characters of other widths (wide, zero-width, from a fallback font, bytes that
  // are no UTF-8) starts at the column it starts at after ASCII text of the same columns.
  void rowsKeepTheirColumns_data() {
    // Each start must take four columns: two wide characters, four narrow ones, or a letter with
    // its combining mark counted as one. For the bytes that are no UTF-8, three fall back to one
    // character each and "d" is the fourth.
    QTest::addColumn<QByteArray>("start");  // four columns
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("sideways");  // pixels scrolled to the right
    QTest::newRow("CJK") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87") << 8 << 0;
    QTest::newRow("CJK, larger font, scrolled")
        << QByteArray("\xE4\xB8\xAD\xE6\x96\x87") << 12 << 30;
    QTest::newRow("emoji outside the BMP")
        << QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << 8 << 0;
    QTest::newRow("narrow from a fallback font") << QByteArray(
                                                        "\xE2\xB4\xB0\xE2\xB4\xB1"
                                                        "cd")
                                                 << 8 << 0;
    QTest::newRow("combining mark") << QByteArray(
                                           "e\xCC\x81"
                                           "bcd")
                                    << 8 << 0;
    QTest::newRow("bytes that are no UTF-8") << QByteArray(
                                                    "\xFF\xE4\xB8"
                                                    "d")
                                             << 8 << 0;
    QTest::newRow("right to left") << QByteArray("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D") << 8 << 0;
  }

  void rowsKeepTheirColumns() {
    QFETCH(QByteArray, start);
    QFETCH(int, fontSize);
    QFETCH(int, sideways);
    // Both lines end in an X after six blanks, so the X stands in column 10 of the line. As it is
    // also the last ink of the row, its right edge shows whether the characters before it kept to
    // their columns.
    auto shown = Show({"abcd      X", start.toStdString() + "      X"}, fontSize);
    QVERIFY(shown);
    shown->panel.List()->horizontalScrollBar()->setValue(sideways);
    QImage image = shown->Grab();
    const int ascii = RightmostInk(image, shown->Row(0));
    // A bare row gives -1, and two bare rows would compare as equal; this rules that out.
    QVERIFY(ascii > 0);
    QCOMPARE(RightmostInk(image, shown->Row(1)), ascii);
  }

  // The drawn rows keep their colours; the selected row (as Find leaves it) is drawn in the
  // selection's colours.
  void paintedRowsKeepTheirColours() {
    auto shown = Show({"I - IIII", "D - DDDD", "    HHHH"}, 12);
    QVERIFY(shown);
    shown->panel.SelectRow(2);
    const QImage image = shown->Grab();
    // Looks for a pixel of exactly the given colour. Smoothed edges of letters are mixtures, so
    // what counts is some pixel inside a stroke that has the full ink.
    auto holds = [&](int row, const QColor& colour) {
      const QRect band = shown->Row(row).intersected(image.rect());
      for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
          if (image.pixelColor(x, y) == colour) return true;
      return false;
    };
    const QPalette& palette = shown->panel.List()->palette();
    const ReportRowModel* model = shown->panel.Model();
    QVERIFY(holds(0, model->ScreenColour(0)));
    QVERIFY(holds(1, model->ScreenColour(1)));
    // Shows that the search for a colour can also fail: the inserted row's colour must not turn up
    // in the deleted row.
    QVERIFY(!holds(1, model->ScreenColour(0)));
    QVERIFY(holds(2, palette.color(QPalette::Active, QPalette::Highlight)));
    QVERIFY(holds(2, palette.color(QPalette::Active, QPalette::HighlightedText)));
  }

  // Right-to-left text reads from the right within the columns it takes, a number in it from
  // the left: the line's first columns show what the start text shows there on its own.
  void rightToLeftReadsFromTheRight_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("start");
    // Of the four letters, the last one is expected in the leftmost column, because the word runs
    // from the right.
    QTest::newRow("word") << QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")
                          << QString::fromUtf8("\xD7\x9D");
    // The letter comes first and so stands at the right; the number after it takes the leftmost
    // columns but keeps its digits in the order "12".
    QTest::newRow("number inside") << QString::fromUtf8("\xD7\x90 12") << QStringLiteral("12");
    QTest::newRow("left to right after it")
        << QString::fromUtf8("\xD7\x90\xD7\x91 ab") << QString::fromUtf8("\xD7\x91");
  }

  void rightToLeftReadsFromTheRight() {
    QFETCH(QString, line);
    QFETCH(QString, start);
    QImage canvas(200, 40, QImage::Format_RGB32);
    ColumnGlyphs glyphs(ListFont(12), canvas);
    auto drawn = [&](const QString& text) {
      canvas.fill(Qt::white);
      QPainter painter(&canvas);
      glyphs.Draw(painter, QPointF(10, 30), text);
      painter.end();
      // Copies only the columns that the start text takes: one advance for a single letter, two
      // for "12", rounded up to whole pixels. The copy is an image of its own, so the first result
      // survives when the canvas is filled again for the second.
      return canvas.copy(10, 0, qCeil(glyphs.Advance() * start.size()), 40);
    };
    const QImage alone = drawn(start);
    QCOMPARE(drawn(line), alone);
  }

  // The next and the previous change from the keys land on the first row of a block of changed
  // rows; at either end the selection stays.
  void nextAndPreviousChangeFromTheKeys_data() {
    // Keys and modifiers travel as plain integers and are turned back into Qt's types when
    // pressed, so the table needs no meta-types for them.
    QTest::addColumn<int>("downKey");
    QTest::addColumn<int>("downModifier");
    QTest::addColumn<int>("upKey");
    QTest::addColumn<int>("upModifier");
    QTest::newRow("Alt with the arrows")
        << int(Qt::Key_Down) << int(Qt::AltModifier) << int(Qt::Key_Up) << int(Qt::AltModifier);
    QTest::newRow("Ctrl+D and Ctrl+E")
        << int(Qt::Key_D) << int(Qt::ControlModifier) << int(Qt::Key_E) << int(Qt::ControlModifier);
  }
  void nextAndPreviousChangeFromTheKeys() {
    QFETCH(int, downKey);
    QFETCH(int, downModifier);
    QFETCH(int, upKey);
    QFETCH(int, upModifier);
    // The changed rows form three blocks: 2 and 3, 5 and 6, and 9. Row 3 has another flag than row
    // 2 but follows it directly, so it belongs to the same block.
    ReportList report =
        ListOf({"New File = a", "    same", "I - new", "D - old", "    same", "RN-   moved",
                "RO- moved", "    same", "    same", "IM- here   00012", "    same"});
    TFrmVList& viewer = Single(report);
    QVERIFY(Activate(viewer, viewer.VLbListBox1));
    QListView* list = viewer.VLbListBox1->List();
    auto press = [&](bool down) {
      QTest::keyClick(list, Qt::Key(down ? downKey : upKey),
                      Qt::KeyboardModifiers(down ? downModifier : upModifier));
      return viewer.VLbListBox1->SelectedRow();
    };
    QCOMPARE(press(true), 2);
    // From row 2 the next stop is 5 and not 3, since row 3 is the rest of the block the selection
    // is already in.
    QCOMPARE(press(true), 5);
    QCOMPARE(press(true), 9);
    // No block follows row 9, so the key leaves the selection there; the last step up does the
    // same at row 2.
    QCOMPARE(press(true), 9);
    QCOMPARE(press(false), 5);
    QCOMPARE(press(false), 2);
    QCOMPARE(press(false), 2);
    // From inside a block, up goes to the block's first row.
    viewer.VLbListBox1->SelectRow(6);
    QCOMPARE(press(false), 5);
    QCOMPARE(Selected(viewer.VLbListBox1), QList<int>{5});
    QVERIFY(list->toolTip().contains(QStringLiteral("Alt+Down")));
    QVERIFY(list->toolTip().contains(QStringLiteral("Shift+F3")));
  }

  // In the side-by-side viewer a row is changed when either side's line is; both lists land on
  // it, and a change block far down is brought into view.
  void nextChangeInTheSplitViewer() {
    // Row 2 is changed on the left only and row 3 on the right only. Together they make one block,
    // so the first key press stops at row 2 and the second goes past row 3.
    ReportList left = ListOf({"New File = a", "    same", "I - new", " ", "    same"});
    ReportList right = ListOf({"New File = a", "    same", " ", "D - old", "    same"});
    for (int i = 0; i < 200; ++i) {
      left.Add("    same");
      right.Add("    same");
    }
    // Five lines and 200 equal ones come before, so this change is row 205, far below what the
    // viewer shows at first. The hundred lines after it leave room to put it in the middle.
    left.Add(" ");
    right.Add("DM- moved");
    for (int i = 0; i < 100; ++i) {
      left.Add("    same");
      right.Add("    same");
    }
    TFrmVSplit& viewer = Split(left, right);
    QVERIFY(Activate(viewer, viewer.VsListbox3));
    QListView* list = viewer.VsListbox3->List();
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(Selected(viewer.VsListbox2), QList<int>{2});
    QCOMPARE(Selected(viewer.VsListbox3), QList<int>{2});
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(Selected(viewer.VsListbox2), QList<int>{205});
    QCOMPARE(Selected(viewer.VsListbox3), QList<int>{205});
    // In the middle of the list, with the rows around it.
    const int top = viewer.VsListbox3->TopRow();
    // Reckons 14 pixels to a row to get the number of rows in view. With a height of 280 that is
    // 20 rows, and the selected row must then stand 6 to 14 rows below the top.
    const int shown = viewer.VsListbox3->List()->viewport()->height() / 14;
    QVERIFY2(205 - top > shown / 4 && 205 - top < shown * 3 / 4,
             qPrintable(QStringLiteral("top row %1 of %2 rows").arg(top).arg(shown)));
    QCOMPARE(viewer.VsListbox2->TopRow(), viewer.VsListbox3->TopRow());
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(Selected(viewer.VsListbox2), QList<int>{2});
  }

  // F3 and Shift+F3 repeat the last Find down and up from the selected row, whatever direction
  // the dialog shows; before any Find, F3 opens the dialog.
  void findNextAndPreviousFromTheKeys() {
    ReportList report = ListOf({"a x", "b", "A y", "c", "a z"});
    TFrmVList& viewer = Single(report);
    QVERIFY(Activate(viewer, viewer.VLbListBox1));
    QListView* list = viewer.VLbListBox1->List();
    // No text has been given yet, so the key opens the dialog and leaves the selection alone.
    QTest::keyClick(list, Qt::Key_F3);
    QVERIFY(viewer.FindDialog1->isVisible());
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 0);
    // Searches up from row 0, which finds nothing and leaves the Up button set. The F3 presses
    // below still go down, to rows 2 and 4, so the key decides the direction and not the button.
    Find(viewer.FindDialog1, QStringLiteral(" a "), false);
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Text Not Found")});
    viewer.FindDialog1->hide();
    // The open dialog had taken the focus, so the viewer is made active again before keys are sent
    // to its list.
    QVERIFY(Activate(viewer, viewer.VLbListBox1));
    QTest::keyClick(list, Qt::Key_F3);
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 2);
    QTest::keyClick(list, Qt::Key_F3);
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 4);
    QTest::keyClick(list, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 2);
    QTest::keyClick(list, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(Selected(viewer.VLbListBox1), QList<int>{0});
    QTest::keyClick(list, Qt::Key_F3, Qt::ShiftModifier);
    // The second message comes from Shift+F3 at row 0, where no match lies above. The first was
    // from the search at the start.
    QCOMPARE(dialogs.messages.size(), 2);
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 0);
    // The keys work in the open find dialog too.
    viewer.LsButFindClick();
    QVERIFY(QTest::qWaitForWindowActive(viewer.FindDialog1) || viewer.FindDialog1->isVisible());
    QTest::keyClick(viewer.FindDialog1->FindEdit, Qt::Key_F3);
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 2);
    QTest::keyClick(viewer.FindDialog1->FindEdit, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(viewer.VLbListBox1->SelectedRow(), 0);

    ReportList left = ListOf({"x", "I - find me", "y", " "});
    ReportList right = ListOf({"x", " ", "y", "D - FIND ME"});
    TFrmVSplit& split = Split(left, right);
    QVERIFY(Activate(split, split.VsListbox2));
    // The text is put into the field without opening the dialog or pressing its button. That is
    // enough for F3 to search for it.
    split.FindDialog1->FindEdit->setText(QStringLiteral("find me"));
    QTest::keyClick(split.VsListbox2->List(), Qt::Key_F3);
    QCOMPARE(Selected(split.VsListbox3), QList<int>{1});
    // The second match is on the right side, in other letter case, while the key is pressed in the
    // left list. Both sides are searched as one sequence of rows: 1, then 3, then back to 1.
    QTest::keyClick(split.VsListbox2->List(), Qt::Key_F3);
    QCOMPARE(Selected(split.VsListbox2), QList<int>{3});
    QTest::keyClick(split.VsListbox2->List(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(Selected(split.VsListbox2), QList<int>{1});
  }

  // Find's search of the lines' bytes ignores case as the row texts in lower case do, also
  // beyond ASCII, and finds texts that run from the row number into the line.
  void findMatchesAsTheLowerCaseRowText_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<bool>("found");
    QTest::newRow("capitals in the line") << QByteArray("I - HELLO World") << "hello w" << true;
    // The sought text starts in the row number and ends in the line: the row reads "   1  I - x".
    QTest::newRow("row number and flag") << QByteArray("I - x") << "1  i - x" << true;
    QTest::newRow("not there") << QByteArray("I - hello") << "help" << false;
    // The row reads "   1  ab", one character short of the sought text. The search must give up at
    // the end of the row and not read beyond it.
    QTest::newRow("longer than the row") << QByteArray("ab") << "   1  abc" << false;
    QTest::newRow("UTF-8 capitals")
        << QByteArray("caf\xC3\x89 noir") << QString::fromUtf8("caf\xC3\xA9") << true;
    QTest::newRow("a Latin-1 byte")
        << QByteArray("caf\xC9") << QString::fromUtf8("caf\xC3\xA9") << true;
    // Changing case can change the length: this sign takes three bytes, while its lower-case form
    // is a one-byte "k". A comparison byte by byte would miss it.
    QTest::newRow("Kelvin sign is a k") << QByteArray("5 \xE2\x84\xAA") << "5 k" << true;
    QTest::newRow("beyond ASCII, not there")
        << QByteArray("cafe") << QString::fromUtf8("caf\xC3\xA9") << false;
    // An empty text counts as found in a row, as it does for QString::contains.
    QTest::newRow("empty text") << QByteArray("x") << "" << true;
  }
  void findMatchesAsTheLowerCaseRowText() {
    QFETCH(QByteArray, line);
    QFETCH(QString, wanted);
    QFETCH(bool, found);
    ReportList report;
    report.Add(line.toStdString());
    ReportRowModel model(ReportSide::kSingle);
    model.SetReport(&report, false);
    RowSearch search(wanted);
    // The search over the bytes and the plain search in the lower-case row text must both give the
    // expected answer. The second check guards the table itself. The sought text has to be given
    // in lower case, since neither check lowers it here.
    QCOMPARE(search.Matches(model, 0), found);
    QCOMPARE(model.RowText(0).toLower().contains(wanted), found);
  }

  // Shift with the arrows or a click, and Ctrl+A, select several rows; Ctrl+C copies their
  // report lines, one line each, in order, without the row numbers.
  void selectedRowsAreCopiedAsTheListingsLines() {
    ReportList report = ListOf({"New File = a", "I - one", "D - two", "    three", "    four"});
    TFrmVList& viewer = Single(report);
    ReportPanel* panel = viewer.VLbListBox1;
    QVERIFY(Activate(viewer, panel));
    QListView* list = panel->List();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Row 0 is selected when the viewer opens, so this moves to row 1, and the two presses with
    // Shift extend the selection to row 3.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(Selected(panel), (QList<int>{1, 2, 3}));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // Each copied line ends in a line break, the last one too, which is why five selected rows
    // give five breaks further down.
    QCOMPARE(clipboard->text(), QStringLiteral("I - one\nD - two\n    three\n"));
    ClickRow(panel, 0);
    ClickRow(panel, 2, Qt::ShiftModifier);
    QCOMPARE(Selected(panel), (QList<int>{0, 1, 2}));
    // Ctrl adds row 4 to rows 0 to 2. The copied text goes straight from row 2 to row 4, with
    // nothing standing for the row left out.
    ClickRow(panel, 4, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("New File = a\nI - one\nD - two\n    four\n"));
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Selected(panel), (QList<int>{0, 1, 2, 3, 4}));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text().count(QLatin1Char('\n')), 5);
  }

  // A row selected in either list of the side-by-side viewer is shown selected in both; Ctrl+C
  // copies the lines of the list it is pressed in.
  void splitViewerShowsTheSelectionOnBothSides() {
    ReportList left = ListOf({"New File = a", "I - new", " ", "    same"});
    ReportList right = ListOf({"New File = a", " ", "D - old", "    same"});
    TFrmVSplit& viewer = Split(left, right);
    QVERIFY(Activate(viewer, viewer.VsListbox2));
    ClickRow(viewer.VsListbox2, 1);
    QCOMPARE(Selected(viewer.VsListbox3), QList<int>{1});
    // The first click was in the left list and this one is in the right, yet the range runs from
    // row 1 to row 2. The starting point of a range is therefore shared by both lists, not only
    // the highlighted rows.
    ClickRow(viewer.VsListbox3, 2, Qt::ShiftModifier);
    QCOMPARE(Selected(viewer.VsListbox2), (QList<int>{1, 2}));
    QCOMPARE(Selected(viewer.VsListbox3), (QList<int>{1, 2}));
    QTest::keyClick(viewer.VsListbox3->List(), Qt::Key_C, Qt::ControlModifier);
    // Row 1 is a filler on the right side and is copied as its single blank. The flagged line of
    // the left list does not get into the text.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(" \nD - old\n"));
    QTest::keyClick(viewer.VsListbox3->List(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(Selected(viewer.VsListbox2), (QList<int>{1, 2, 3}));
    // The button replaces a selection of several rows with the last row alone.
    viewer.VsButBottom->click();
    QCOMPARE(Selected(viewer.VsListbox2), QList<int>{3});
  }

  // The two lists share the width half and half, and keep their shares as the window grows,
  // also after the split was moved.
  void splitListsKeepTheirSharesOfTheWidth() {
    ReportList left = Lines(5), right = Lines(5);
    TFrmVSplit& viewer = Split(left, right);
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    auto widths = [&] { return std::pair{viewer.VsListbox2->width(), viewer.VsListbox3->width()}; };
    QVERIFY(qAbs(widths().first - widths().second) <= 1);
    viewer.resize(1210, 458);
    // The new size reaches the splitter through the event loop, so the test waits for it before
    // measuring.
    QTRY_VERIFY(viewer.Splitter1->width() > 1100);
    QVERIFY2(qAbs(widths().first - widths().second) <= 1,
             qPrintable(QStringLiteral("%1 and %2").arg(widths().first).arg(widths().second)));
    viewer.SetLeftWidth(300);
    viewer.resize(1815, 458);
    QTRY_VERIFY(viewer.Splitter1->width() > 1700);
    // The handle's 9 pixels do not grow, so the shares apply to the rest: 300 * 1806 / 1201 is
    // about 451 pixels. One pixel is allowed for rounding.
    QVERIFY(qAbs(widths().first - qRound(300.0 * (1815 - 9) / (1210 - 9))) <= 1);
    ViewerKeptValues kept;
    viewer.Keep(kept);
    // What is kept is the present width of the left list, here the grown one, and not the 300 set
    // before.
    QCOMPARE(kept.SpSplit, std::to_string(widths().first));
  }

  // On a dark desktop palette the rows' colours are made light enough to read; black rows take
  // the palette's text colour; the print keeps the report's own colours.
  void rowColoursStayReadableOnThePalette_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("dark") << QColor(0x23, 0x26, 0x29) << QColor(0xef, 0xf0, 0xf1);
    QTest::newRow("black") << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("grey") << QColor(128, 128, 128) << QColor(0, 0, 0);
  }
  void rowColoursStayReadableOnThePalette() {
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    auto shown = Show({"I - IIII", "D - DDDD", "RN- NNNN", "RO- OOOO", "    HHHH"}, 12);
    QVERIFY(shown);
    QPalette palette = shown->panel.palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    // The palette changes after the panel is shown, so the colours have to follow it and cannot be
    // worked out once at the start.
    shown->panel.setPalette(palette);
    const QColor printed[] = {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 128, 128),
                              QColor(128, 0, 0)};
    ReportRowModel* model = shown->panel.Model();
    for (int row = 0; row < 4; ++row) {
      const QColor screen =
          model->data(model->index(row), Qt::ForegroundRole).value<QBrush>().color();
      // Colours have whole steps per channel, so the contrast reached can miss the limit by a
      // trace; 0.01 allows for that.
      QVERIFY2(ContrastRatio(screen, base) >= kReadableContrast - 0.01,
               qPrintable(QStringLiteral("row %1: %2").arg(row).arg(screen.name())));
      // A colour that is readable already must be left exactly as it is. The adjustment is for the
      // others only.
      if (ContrastRatio(printed[row], base) >= kReadableContrast) QCOMPARE(screen, printed[row]);
      // The colour stays the row's colour, only lighter or darker.
      QCOMPARE(screen.hsvHue(), printed[row].hsvHue());
      // RowColour ignores the palette, and ScreenColour is the adjusted one. Mixing them up would
      // bring screen colours into the print.
      QCOMPARE(model->RowColour(row), printed[row]);
    }
    QCOMPARE(model->data(model->index(4), Qt::ForegroundRole).value<QBrush>().color(), text);
    // The rows are drawn in those colours.
    const QImage image = shown->Grab();
    const QColor inserted = model->ScreenColour(0);
    const QRect band = shown->Row(0).intersected(image.rect());
    // Reading the model's data does not prove that the painting uses it, so a pixel of the
    // adjusted colour is looked for in the drawn row.
    bool drawn = false;
    for (int y = band.top(); y <= band.bottom() && !drawn; ++y)
      for (int x = band.left(); x <= band.right() && !drawn; ++x)
        drawn = image.pixelColor(x, y) == inserted;
    QVERIFY(drawn);
  }

  void listFontSize() {
    ReportList report = Lines(5);
    TFrmVList& single = Single(report);
    single.LsCbLBFontSz->setCurrentText(QStringLiteral("12"));
    QCOMPARE(single.VLbListBox1->FontSize(), 12);
    ReportList right = Lines(5);
    TFrmVSplit& split = Split(report, right);
    // One choice sets the font size of both lists. Different sizes would give rows of different
    // height, and level rows would no longer face each other.
    split.VsCbLBFontSz->setCurrentText(QStringLiteral("10"));
    QCOMPARE(split.VsListbox2->FontSize(), 10);
    QCOMPARE(split.VsListbox3->FontSize(), 10);
  }

  void geometryIsKeptAsFourCharacters() {
    ReportList report = Lines(5);
    TFrmVList& viewer = Single(report);
    viewer.setGeometry(12, 34, 12345, 456);
    ViewerKeptValues kept;
    viewer.Keep(kept);
    // A measure is kept as its first four characters, so a width of 12345 becomes "1234", a
    // smaller number and not a rounded one. A minus sign takes up one of the four, though "-25"
    // still fits.
    QCOMPARE(kept.VLWide1, std::string("1234"));
    QCOMPARE(kept.VLHt1, std::string("456"));
    QCOMPARE(KeptMeasure(-25), std::string("-25"));
    QCOMPARE(KeptMeasure(123456), std::string("1234"));
  }

  void keptGeometryStopsAtTheFirstNonNumber() {
    WriteIni(
        "[Trelmox]\nVLTop1=120\nVLHt1=300\nVLLeft1=x1\nVLWide1=700\nVLFontSz=11\n"
        "PFontSz=6\nSpSplit=200\nVLTop2=abc\nVLWide2=650\n");
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    QCOMPARE(ui.FrmVList->y(), 120);
    QCOMPARE(ui.FrmVList->height(), 300);
    // The left position "x1" is no number, so reading stops there and the width of 700 after it is
    // not used; 634 is the width the viewer has without settings. The top and height before it do
    // count. In the second viewer the very first value fails, so its width stays at 605 as well.
    QCOMPARE(ui.FrmVList->width(), 634);
    // Font sizes and the split position are read apart from the geometry, so they hold although
    // the geometry broke off. The list font size serves both viewers.
    QCOMPARE(ui.FrmVList->LsCbLBFontSz->currentText(), QStringLiteral("11"));
    QCOMPARE(ui.FrmVList->VLbListBox1->FontSize(), 11);
    QCOMPARE(ui.FrmVList->LsCbPFontSz->currentText(), QStringLiteral("6"));
    QCOMPARE(ui.FrmVSplit->LeftWidth(), 200);
    QCOMPARE(ui.FrmVSplit->width(), 605);
    QCOMPARE(ui.FrmVSplit->VsListbox3->FontSize(), 11);
  }

  void closingTheViewerKeepsItsValues() {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    w.Run().MainReport.Add("x");
    // The scripted dialog service calls this in place of a user while the viewer is open, so all
    // of it happens inside ShowResults. A failing QVERIFY in here leaves only the lambda; the test
    // records the failure but goes on below.
    dialogs.onModal = [&](QDialog&) {
      ui.FrmVList->setGeometry(50, 60, 700, 500);
      ui.FrmVList->LsCbLBFontSz->setCurrentText(QStringLiteral("9"));
      ui.FrmVList->LsButLegend->click();
      QVERIFY(ui.FrmChgFlag->isVisible());
      QCOMPARE(ui.FrmChgFlag->windowTitle(), QStringLiteral("Trelmoxia Change Flagging Legend"));
    };
    w.ShowResults();
    // The legend was opened from the viewer and must disappear when the viewer closes.
    QVERIFY(!ui.FrmChgFlag->isVisible());
    QCOMPARE(ui.Kept.ListFontSize, std::string("9"));
    QCOMPARE(ui.Kept.VLWide1, std::string("700"));
    QCOMPARE(ui.Kept.VLHt1, std::string("500"));
    // Compared with where the viewer really stands and not with the 50 asked for, since a window
    // manager may place a window elsewhere.
    QCOMPARE(ui.Kept.VLLeft1, std::to_string(ui.FrmVList->x()));
  }

  void wholeRunOnExamples() {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    QString examples = QStringLiteral(TRELMOX_SOURCE_DIR "/examples");
    w.SetInput(InputSide::kNew, examples + "/new");
    w.SetInput(InputSide::kOld, examples + "/old");
    ui.MnCbCompareType->setCurrentIndex(1);
    QStringList single, left, right;
    QList<QColor> singleColours;
    auto rowsOf = [](ReportPanel* panel) {
      QStringList rows;
      for (int i = 0; i < panel->Model()->rowCount(); ++i) rows << panel->Model()->RowText(i);
      return rows;
    };
    // The rows are copied while the viewer is open and checked once PressStart has returned. One
    // callback serves both runs: the first fills the single list, the second the two sides, and
    // the address of the dialog tells them apart.
    dialogs.onModal = [&](QDialog& viewer) {
      if (&viewer == ui.FrmVList) {
        single = rowsOf(ui.FrmVList->VLbListBox1);
        for (int i = 0; i < single.size(); ++i)
          singleColours << ui.FrmVList->VLbListBox1->Model()->RowColour(i);
      }
      if (&viewer == ui.FrmVSplit) {
        left = rowsOf(ui.FrmVSplit->VsListbox2);
        right = rowsOf(ui.FrmVSplit->VsListbox3);
      }
    };
    w.PressStart();
    const ReportList& report = w.Run().MainReport;
    QCOMPARE(single.size(), static_cast<qsizetype>(report.size()));
    QVERIFY(single.size() > 10);
    QCOMPARE(single.front(), "   1  " + DecodeReportBytes(report.Line(0)));
    QVERIFY(single.front().startsWith(QStringLiteral("   1  New File = ") + examples +
                                      QStringLiteral("/new/")));
    QVERIFY(AnyRow(single, "^ +\\d+  I - #include <stdlib.h> "));
    QVERIFY(AnyRow(single, "^ +\\d+  D - int main\\(void\\)"));
    // mid(6) takes off the four-column number and the two blanks after it. That holds for reports
    // of fewer than 10000 rows.
    QCOMPARE(single.back().mid(6), QStringLiteral("INFORM: The processed files have differences."));
    QCOMPARE(w.StatusText(), QStringLiteral("INFORM: The processed files have differences."));
    QVERIFY(AnyRow(single, "^ +\\d+      #include <stdio.h> "));
    // The pattern passes through two levels of escapes: four backslashes in the source are two in
    // the expression, which match the single backslash of the example's "\n".
    QVERIFY(AnyRow(single, "^ +\\d+  RN-         printf\\( \"Hello, world\\\\n\" \\);"));
    QVERIFY(!singleColours.isEmpty());
    for (int i = 0; i < single.size(); ++i) {
      if (single[i].contains(QStringLiteral("I - #include <stdlib.h>")))
        QCOMPARE(singleColours[i], QColor(0, 0, 255));
      if (single[i].contains(QStringLiteral("D - int main(void)")))
        QCOMPARE(singleColours[i], QColor(255, 0, 0));
      if (single[i].contains(QStringLiteral("RN- ")))
        QCOMPARE(singleColours[i], QColor(0, 128, 128));
    }

    // The same window runs again with the same inputs, now for side-by-side results. The count of
    // two dialogs below shows that each run opened one viewer and not both.
    ui.PrCkSbsl->setChecked(true);
    w.PressStart();
    QCOMPARE(dialogs.modals.size(), 2);
    QCOMPARE(left.size(), static_cast<qsizetype>(w.Run().MainReport.size()));
    QCOMPARE(right.size(), static_cast<qsizetype>(w.Run().OldSideReport.size()));
    // The rows of the two sides face each other by number, so both reports must have the same
    // length, with filler lines where one side has nothing.
    QCOMPARE(left.size(), right.size());
    QVERIFY(AnyRow(left, "^ +\\d+  I - #include <stdlib.h>"));
    QVERIFY(AnyRow(right, "^ +\\d+  D - int main\\(void\\)"));
    // Inserted lines belong to the left list only. One on the right would mean that the reports of
    // the sides were mixed up.
    QVERIFY(!AnyRow(right, "^ +\\d+  I - "));
    QCOMPARE(left.back().mid(6), QStringLiteral("INFORM: The processed files have differences."));
    QCOMPARE(right.back().mid(6), QStringLiteral("INFORM: The processed files have differences."));
  }
};

}  // namespace trelmox

// Makes a main function with a QApplication, which the widgets need, and runs the slots of the
// class. The moc file is included after it because a class with Q_OBJECT declared in a .cpp file
// needs its generated code in the same file, below the class.
QTEST_MAIN(trelmox::ViewerTest)
#include "viewer_test.moc"
