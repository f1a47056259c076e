// Printing and saving from both viewers: the plain print read back from a PDF with pdftotext,
// the saved text file byte for byte, the RTF and HTML files chosen by the extension, the colour
// print, the confirmation, and the failures a user meets.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"
#include "ui/report_panel.h"
#include "ui/report_text.h"
#include "ui/viewer_output.h"
#include "ui_fixture.h"

namespace trelmox {

// The user the saves run as where the test runs as root, who may write any file.
constexpr uid_t kNobody = 65534;

// A page 80 bold characters of 12 points wide (each 0.6 em), without margins.
constexpr double kPageWidthPoints = 80 * 12 * 0.6;
constexpr double kPageHeightPoints = 792;

class PrintSaveTest : public QObject, public UiFixture {
  Q_OBJECT

 private:
  static ReportList ListOf(const QStringList& lines) {
    ReportList list;
    for (const QString& line : lines) list.Add(line.toStdString());
    return list;
  }
  TFrmVList& Single(const ReportList& report, bool chngRun = false) {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    ui.FrmVList->Prepare(report, chngRun, Path(QStringLiteral("new/a.txt")),
                         Path(QStringLiteral("old/a.txt")),
                         QDateTime(QDate(2024, 3, 5), QTime(7, 9)), "8");
    ui.FrmVList->show();
    return *ui.FrmVList;
  }
  TFrmVSplit& Split(const ReportList& left, const ReportList& right) {
    TFrmMain& w = Open();
    MainWindowParts& ui = w.ForTests();
    ui.FrmVSplit->Prepare(left, right, Path(QStringLiteral("new/a.txt")),
                          Path(QStringLiteral("old/a.txt")),
                          QDateTime(QDate(2024, 3, 5), QTime(7, 9)));
    ui.FrmVSplit->show();
    return *ui.FrmVSplit;
  }
  // The print dialog answers by pointing the printer at a PDF file of the test page; choose sets
  // what else the user chose in the dialog.
  void PrintInto(const QString& pdf, std::function<void(QPrinter&)> choose = nullptr) {
    dialogs.onPrinter = [pdf, choose](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      printer.setPageSize(QPageSize(QSizeF(kPageWidthPoints, kPageHeightPoints), QPageSize::Point));
      printer.setPageMargins(QMarginsF(0, 0, 0, 0));
      if (choose) choose(printer);
      return true;
    };
  }
  // The pages of a PDF as pdftotext reads them in the order they were drawn, each a list of
  // its lines with their blanks run together; text beyond the page's edge is read too.
  static QList<QStringList> PdfPages(const QString& pdf) {
    QProcess tool;
    tool.start(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-raw"), QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"),
         QStringLiteral("0"), QStringLiteral("-W"), QStringLiteral("100000"), QStringLiteral("-H"),
         QStringLiteral("100000"), pdf, QStringLiteral("-")});
    tool.waitForFinished();
    QList<QStringList> pages;
    QStringList parts = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!parts.isEmpty() && parts.last().trimmed().isEmpty()) parts.removeLast();
    for (const QString& part : parts) {
      QStringList lines;
      for (const QString& line : part.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line.simplified();
      pages << lines;
    }
    return pages;
  }
  // The page's header line and page number, which may come out as one line or two.
  static QString HeadOf(const QStringList& page) {
    if (page.size() > 1 && page[1].startsWith(QLatin1String("Page ")))
      return page[0] + ' ' + page[1];
    return page.value(0);
  }
  static QStringList RowsOf(const QStringList& page) {
    return page.mid(page.size() > 1 && page[1].startsWith(QLatin1String("Page ")) ? 2 : 1);
  }
  static QString PdfTitle(const QString& pdf) {
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {pdf});
    tool.waitForFinished();
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split('\n'))
      if (line.startsWith(QLatin1String("Title:"))) return line.mid(6).trimmed();
    return QString();
  }
  // The colours of the text of the PDF's first page from top to bottom, each named once for each
  // run of pixel rows that holds it: the pen colours the rows were drawn in.
  static QStringList InkFromTop(const QString& pdf) {
    QString prefix = pdf + QStringLiteral(".page");
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), pdf, prefix});
    tool.waitForFinished();
    QImage page(prefix + QStringLiteral(".png"));
    QStringList inks;
    for (int y = 0; y < page.height(); ++y) {
      QString ink;
      for (int x = 0; x < page.width() && ink.isEmpty(); ++x) {
        QColor c = page.pixelColor(x, y);
        if (c.red() > 160 && c.green() < 90 && c.blue() < 90) ink = QStringLiteral("red");
        if (c.blue() > 160 && c.red() < 90 && c.green() < 90) ink = QStringLiteral("blue");
      }
      if (!ink.isEmpty() && (inks.isEmpty() || inks.last() != ink)) inks << ink;
    }
    return inks;
  }
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  // The rows the page can hold: R = page height / line height - 4, less the 4 rows above them.
  static int RowsPerPage(int pointSize) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QSizeF(kPageWidthPoints, kPageHeightPoints), QPageSize::Point));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    return printer.height() / QFontMetrics(ListFont(pointSize), &printer).height() - 8;
  }
  static QString Header70() { return QStringLiteral("Ref#  ") + QString(64, QLatin1Char('h')); }

 private slots:
  void init() {
    ResetScratch();
    MakeDir(QStringLiteral("new"));
  }

  void printFontSizeFallsBackTo8_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("listed") << "12" << 12;
    QTest::newRow("six") << "6" << 6;
    QTest::newRow("not a number") << "ab" << 8;
    QTest::newRow("not whole") << "9.5" << 8;
    QTest::newRow("empty") << "" << 8;
    QTest::newRow("zero") << "0" << 8;
  }
  void printFontSizeFallsBackTo8() {
    QFETCH(QString, text);
    QFETCH(int, size);
    QCOMPARE(PrintFontSizeOf(text), size);
  }

  void singlePrintBreaksPagesAtPairsPastRowSixAndCutsRows() {
    QStringList lines = {QStringLiteral("New File = /n/a.txt"),
                         QStringLiteral("    a"),
                         QStringLiteral("New File = /n/b.txt"),  // row 6: no new page
                         QStringLiteral("    b"),
                         QStringLiteral("New File = /n/c.txt"),  // row 8: a new page
                         QStringLiteral("    c"),
                         QStringLiteral("    c2"),
                         QStringLiteral("New File = /n/d.txt"),  // row 7: a new page
                         QStringLiteral("I - ") + QString(90, QLatin1Char('x'))};
    ReportList report = ListOf(lines);
    TFrmVList& viewer = Single(report);
    viewer.VLbListBox1->Header()->setText(Header70());
    viewer.LsCbPFontSz->setCurrentText(QStringLiteral("12"));
    QString pdf = Path(QStringLiteral("single.pdf"));
    PrintInto(pdf);
    viewer.LsButPrint->click();
    QCOMPARE(dialogs.printDialogs, 1);

    QList<QStringList> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 3);
    // W is 77, the characters that fit after the margin of 3: the 70-character header is cut to
    // 57 and " . . .".
    QString header =
        QStringLiteral("Ref# ") + QString(51, QLatin1Char('h')) + QStringLiteral(" . . . Page %1");
    for (int page = 0; page < 3; ++page) QCOMPARE(HeadOf(pages[page]), header.arg(page + 1));
    QCOMPARE(RowsOf(pages[0]),
             (QStringList{"1 New File = /n/a.txt", "2 a", "3 New File = /n/b.txt", "4 b"}));
    QCOMPARE(RowsOf(pages[1]), (QStringList{"5 New File = /n/c.txt", "6 c", "7 c2"}));
    // The row text of 100 characters is cut to 77.
    QCOMPARE(RowsOf(pages[2]),
             (QStringList{"8 New File = /n/d.txt", "9 I - " + QString(67, QLatin1Char('x'))}));
    QVERIFY(viewer.LsButReturn->hasFocus() || !QApplication::focusWidget());
  }

  // On A4 with margins of 10 mm, at small and large print sizes, in both viewers: every printed
  // character lies inside the printable area, the ruler's last column included, and rows are
  // cut no shorter than the area needs.
  void printedRowsStayOnThePaper_data() {
    QTest::addColumn<bool>("split");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("single, 8 points") << false << 8;
    QTest::newRow("single, 12 points") << false << 12;
    QTest::newRow("side by side, 8 points") << true << 8;
    QTest::newRow("side by side, 6 points") << true << 6;
  }
  void printedRowsStayOnThePaper() {
    QFETCH(bool, split);
    QFETCH(int, pointSize);
    constexpr double kMarginPoints = 10 / 25.4 * 72;
    const double a4Width = QPageSize(QPageSize::A4).size(QPageSize::Point).width();
    // A ruler of the report's widest line, its columns numbered every ten.
    QString ruler;
    while (ruler.size() < 140)
      ruler += QStringLiteral("....+....") + QString::number(ruler.size() / 10 % 10);
    ReportList report = ListOf({QStringLiteral("    ") + ruler.mid(10, 80) + QStringLiteral(" LEN"),
                                QStringLiteral("I - ") + ruler});
    // The print dialog answers after the viewer's window is made, which resets the script.
    auto printOnA4 = [this](const QString& pdf) {
      dialogs.onPrinter = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        return true;
      };
    };
    QString pdf = Path(QStringLiteral("a4.pdf"));
    if (split) {
      TFrmVSplit& viewer = Split(report, report);
      printOnA4(pdf);
      viewer.VsCbPFontSz->setCurrentText(QString::number(pointSize));
      viewer.VsButPrint->click();
    } else {
      TFrmVList& viewer = Single(report);
      printOnA4(pdf);
      viewer.LsCbPFontSz->setCurrentText(QString::number(pointSize));
      viewer.LsButPrint->click();
    }
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    tool.waitForFinished();
    const QString boxes = QString::fromUtf8(tool.readAllStandardOutput());
    QRegularExpression word(QStringLiteral(
        "<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    const double edge = a4Width - kMarginPoints;
    const double column = 0.6 * pointSize;
    int rulers = 0;
    bool sawLen = false;
    for (const QRegularExpressionMatch& found : word.globalMatch(boxes)) {
      const double right = found.captured(1).toDouble();
      QVERIFY2(right <= edge + 0.5, qPrintable(found.captured(2) + QStringLiteral(" ends at ") +
                                               QString::number(right)));
      sawLen = sawLen || found.captured(2) == QLatin1String("LEN");
      if (found.captured(2).startsWith(QLatin1String("....+....0"))) {
        ++rulers;
        // One more column would not have fitted.
        QVERIFY2(right + column > edge - 0.5, qPrintable(QString::number(right)));
      }
    }
    QVERIFY(sawLen || pointSize >= 12);
    QCOMPARE(rulers, split ? 2 : 1);
  }

  // The printed rows keep their columns past wide characters and characters of a fallback font:
  // the X after each row's first four columns stands at one place on the page.
  void printedRowsKeepTheirColumns() {
    ReportList report =
        ListOf({QStringLiteral("abcd      X"), QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87      X"),
                QString::fromUtf8("\xE2\xB4\xB0\xE2\xB4\xB1"
                                  "cd      X")});
    TFrmVList& viewer = Single(report);
    QString pdf = Path(QStringLiteral("columns.pdf"));
    PrintInto(pdf);
    viewer.LsButPrint->click();
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    tool.waitForFinished();
    QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>X</word>"));
    QList<double> starts;
    for (const QRegularExpressionMatch& found :
         word.globalMatch(QString::fromUtf8(tool.readAllStandardOutput())))
      starts << found.captured(1).toDouble();
    QCOMPARE(starts.size(), 3);
    for (double start : starts)
      QVERIFY2(qAbs(start - starts[0]) < 0.5, qPrintable(QString::number(start)));
  }

  void aFullPageStartsANewPage() {
    QStringList lines;
    int perPage = RowsPerPage(8);
    for (int i = 1; i <= perPage + 3; ++i) lines << QStringLiteral("    row %1").arg(i);
    ReportList report = ListOf(lines);
    TFrmVList& viewer = Single(report);
    QString pdf = Path(QStringLiteral("full.pdf"));
    PrintInto(pdf);
    viewer.LsButPrint->click();
    QList<QStringList> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(RowsOf(pages[0]).size(), perPage);
    QVERIFY(pages[0].last().endsWith(QStringLiteral("row %1").arg(perPage)));
    QCOMPARE(RowsOf(pages[1]).size(), 3);
    QVERIFY(RowsOf(pages[1]).value(0).endsWith(QStringLiteral("row %1").arg(perPage + 1)));
  }

  void printNoRefNumDropsTheRowNumbersAndTheRefTitle() {
    ReportList report = ListOf({QStringLiteral("I - inserted"), QStringLiteral("    same")});
    TFrmVList& single = Single(report);
    single.LsPrintNoRefNum->setChecked(true);
    QString pdf = Path(QStringLiteral("noref.pdf"));
    PrintInto(pdf);
    single.LsButPrint->click();
    QList<QStringList> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(HeadOf(pages[0]),
             QStringLiteral("Trelmox (Trelmoza Dir Extended) Compare Listing Page 1"));
    QCOMPARE(RowsOf(pages[0]), (QStringList{"I - inserted", "same"}));

    ReportList left = ListOf({QStringLiteral("I - inserted")}),
               right = ListOf({QStringLiteral("    ")});
    TFrmVSplit& split = Split(left, right);
    split.VsPrintNoRefNum->setChecked(true);
    QString splitPdf = Path(QStringLiteral("noref-split.pdf"));
    PrintInto(splitPdf);
    split.VsButPrint->click();
    pages = PdfPages(splitPdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(HeadOf(pages[0]).startsWith(QStringLiteral("(New-Src + Inserts)- Trelmox Line")),
             qPrintable(HeadOf(pages[0])));
    QVERIFY(HeadOf(pages[1]).startsWith(QStringLiteral("(New-Src + Deletes)- Trelmox Line")));
    QCOMPARE(RowsOf(pages[0]), QStringList{"I - inserted"});
  }

  void sideBySidePrintAddsTheRightListWithItsHeader() {
    QString longText = QString(90, QLatin1Char('y'));
    ReportList left = ListOf({QStringLiteral("New File = /n/a.txt"), QStringLiteral("I - ins"),
                              QStringLiteral("I - ") + longText});
    ReportList right = ListOf({QStringLiteral("New File = /n/a.txt"), QStringLiteral("D - del"),
                               QStringLiteral("D - ") + longText});
    TFrmVSplit& viewer = Split(left, right);
    viewer.VsListbox3->Header()->setText(Header70());
    viewer.VsCbPFontSz->setCurrentText(QStringLiteral("12"));
    QString pdf = Path(QStringLiteral("split.pdf"));
    PrintInto(pdf);
    viewer.VsButPrint->click();
    QList<QStringList> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY(HeadOf(pages[0]).startsWith(QStringLiteral("Ref# (New-Src + Inserts)")));
    QVERIFY(HeadOf(pages[0]).endsWith(QStringLiteral(" . . . Page 1")));
    // The rows of both lists are cut to the 77 characters that fit.
    QCOMPARE(RowsOf(pages[0]),
             (QStringList{"1 New File = /n/a.txt", "2 I - ins", "3 I - " + longText.left(67)}));
    // The old side's header is never cut.
    QCOMPARE(HeadOf(pages[1]), Header70().simplified() + QStringLiteral(" Page 2"));
    QCOMPARE(RowsOf(pages[1]),
             (QStringList{"1 New File = /n/a.txt", "2 D - del", "3 D - " + longText.left(67)}));
  }

  void cancelledDialogsPrintAndSaveNothing() {
    ReportList report = ListOf({QStringLiteral("    a")});
    TFrmVList& viewer = Single(report);
    viewer.LsButPrint->click();
    viewer.LsButColorPrint->click();
    viewer.LsButSaveAs->click();
    QCOMPARE(dialogs.printDialogs, 2);
    QCOMPARE(dialogs.saveRequests.size(), 1);
    QVERIFY(dialogs.questions.isEmpty() && dialogs.messages.isEmpty());
    QCOMPARE(QDir(Path(QStringLiteral("new"))).entryList(QDir::Files).size(), 0);
  }

  void saveDialogStartsAtTheKeptFileOrTheNewInput() {
    ReportList report = ListOf({QStringLiteral("    a")});
    TFrmVList& viewer = Single(report);
    viewer.LsButSaveAs->click();
    QCOMPARE(dialogs.saveRequests.size(), 1);
    const ScriptedDialogs::SaveRequest& first = dialogs.saveRequests[0];
    QCOMPARE(first.title, QStringLiteral("Save Compare Results"));
    QCOMPARE(first.directory, Path(QStringLiteral("new")));
    QVERIFY(first.fileName.isEmpty());
    QCOMPARE(first.filters, (QStringList{"Any File (*.*)", "Text File (*.Txt)",
                                         "RTF Color File (*.Rtf)", "HTML file (*.html)"}));

    QString kept = WriteFile(QStringLiteral("out/kept.txt"));
    Window().ForTests().Kept.OutputFileName = kept.toStdString();
    viewer.LsButSaveAs->click();
    QCOMPARE(dialogs.saveRequests[1].directory, Path(QStringLiteral("out")));
    QCOMPARE(dialogs.saveRequests[1].fileName, QStringLiteral("kept.txt"));
  }

  void textSaveWritesTheRowsOfBothViewers() {
    ReportList report = ListOf({QStringLiteral("I - new"), QStringLiteral("    same")});
    TFrmVList& single = Single(report);
    QString name = Path(QStringLiteral("out1"));
    dialogs.saveAnswers << name;
    single.LsButSaveAs->click();
    QCOMPARE(ReadFile(name + QStringLiteral(".txt")),
             QByteArray(" \nRef#  (New-Src + Inserts + Deletes)- Trelmox Line Compare Trelmox "
                        "V1.3 - 03/05/24 07:09\n   1  I - new\n   2      same\n"));
    QCOMPARE(QString::fromStdString(Window().ForTests().Kept.OutputFileName),
             name + QStringLiteral(".txt"));

    ReportList left = ListOf({QStringLiteral("I - new")}),
               right = ListOf({QStringLiteral("D - old")});
    TFrmVSplit& split = Split(left, right);
    QString splitName = Path(QStringLiteral("split.lst"));
    dialogs.saveAnswers << splitName;
    split.VsButSaveAs->click();
    QCOMPARE(ReadFile(splitName),
             QByteArray(" \nRef# (New-Src + Inserts)- Trelmox Line Compare Trelmox V1.3 - "
                        "03/05/24 07:09\n   1  I - new\n \n \n \n \n \nRef# (New-Src + "
                        "Deletes)- Trelmox Line Compare Trelmox V1.3 - 03/05/24 07:09\n   1  "
                        "D - old\n"));
  }

  void addingTxtAsksBeforeReplacingThatFile() {
    ReportList report = ListOf({QStringLiteral("    a")});
    TFrmVList& viewer = Single(report);
    QString existing = WriteFile(QStringLiteral("keep.txt"), "precious\n");
    dialogs.saveAnswers << Path(QStringLiteral("keep"));
    viewer.LsButSaveAs->click();
    QCOMPARE(dialogs.questions.size(), 1);
    QVERIFY(dialogs.questions[0].startsWith(existing));
    QCOMPARE(ReadFile(existing), QByteArray("precious\n"));
  }

  void rtfExtensionInAnyCaseWritesColouredRtfAfterTheQuestion() {
    ReportList report = ListOf({QStringLiteral("I - new"), QStringLiteral("D - old")});
    TFrmVList& viewer = Single(report);
    QString name = Path(QStringLiteral("report.RTF"));
    dialogs.saveAnswers << name << name;
    dialogs.answers << false << true;
    viewer.LsButSaveAs->click();
    QCOMPARE(dialogs.questions.value(0),
             QStringLiteral("The colored RFT \"SaveToFile\" generation is to be started but the "
                            "operation may occur over a long disabled period. No graceful "
                            "termination is possible once the process is initiated. The line "
                            "count volume is 2. Continue(yes) or Abort(no)"));
    QVERIFY(!QFileInfo::exists(name));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    viewer.LsButSaveAs->click();
    QByteArray rtf = ReadFile(name);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.contains("   1  I - new\\par"));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(viewer.LsLblHaltMessage->isHidden());
  }

  void htmlExtensionWritesThePage() {
    ReportList left = ListOf({QStringLiteral("I - <new>")}),
               right = ListOf({QStringLiteral("D - old")});
    TFrmVSplit& split = Split(left, right);
    QString name = Path(QStringLiteral("report.html"));
    dialogs.saveAnswers << name;
    split.VsButSaveAs->click();
    QByteArray html = ReadFile(name);
    QVERIFY(html.startsWith("<!DOCTYPE html>"));
    QVERIFY(
        html.contains("<tr><td class=\"blue\">I - &lt;new&gt;</td><td class=\"red\">D - "
                      "old</td></tr>"));
    QVERIFY(dialogs.questions.isEmpty());
  }

  // The desktop's own save dialog with the viewers' filters: "Any File (*.*)" lists every file,
  // one without an extension too, and going back to it keeps the typed name's extension.
  void anyFileFilterOfTheSaveDialogListsEveryFile() {
    WriteFile(QStringLiteral("new/README"), "x");
    WriteFile(QStringLiteral("new/b.txt"), "x");
    const QStringList filters = {QStringLiteral("Any File (*.*)"),
                                 QStringLiteral("Text File (*.Txt)")};
    QStringList shown, listed;
    QString typedName;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      auto* names = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
      if (types == nullptr || names == nullptr || view == nullptr) {
        dialog->reject();
        return;
      }
      for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
      // A listing that never fills up shows in the comparison of listed below.
      (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; });
      for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
        listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
      names->setText(QStringLiteral("report.txt"));
      types->setCurrentIndex(1);
      emit types->activated(1);
      types->setCurrentIndex(0);
      emit types->activated(0);
      typedName = names->text();
      dialog->reject();
    });
    QString chosen =
        DialogService::Desktop().AskSaveFileName(nullptr, QStringLiteral("Save Compare Results"),
                                                 Path(QStringLiteral("new")), QString(), filters);
    QVERIFY(chosen.isEmpty());
    QCOMPARE(shown, filters);
    listed.sort();
    QCOMPARE(listed, (QStringList{"README", "b.txt"}));
    QCOMPARE(typedName, QStringLiteral("report.Txt"));
  }

  // The print dialog opens on the printer as the last print of the viewer left it, whichever of
  // the two print buttons ran it, as a chosen printer stays chosen for the program run.
  void printDialogKeepsTheChosenPrinter() {
    ReportList report = ListOf({QStringLiteral("    a")});
    TFrmVList& viewer = Single(report);
    QString pdf = Path(QStringLiteral("kept.pdf"));
    PrintInto(pdf);
    viewer.LsButPrint->click();
    QStringList offered;
    dialogs.onPrinter = [&offered](QPrinter& printer) {
      offered << printer.outputFileName();
      return false;
    };
    viewer.LsButPrint->click();
    viewer.LsButColorPrint->click();
    QCOMPARE(offered, (QStringList{pdf, pdf}));
  }

  // Pages chosen in the print dialog: only those reach the paper, numbered and filled as in the
  // whole print, in the plain print and in the colour print alike.
  void printDialogPageRangeIsTheOnePrinted() {
    QStringList lines;
    int perPage = RowsPerPage(8);
    for (int i = 1; i <= 3 * perPage; ++i) lines << QStringLiteral("    row %1").arg(i);
    ReportList report = ListOf(lines);
    TFrmVList& viewer = Single(report);
    QString pdf = Path(QStringLiteral("range.pdf"));
    PrintInto(pdf, [](QPrinter& printer) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(2, 2);
    });
    viewer.LsButPrint->click();
    QList<QStringList> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY(HeadOf(pages[0]).endsWith(QStringLiteral("Page 2")));
    QCOMPARE(RowsOf(pages[0]).size(), perPage);
    QCOMPARE(RowsOf(pages[0]).value(0), QStringLiteral("%1 row %1").arg(perPage + 1));

    dialogs.answers << true;
    viewer.LsButColorPrint->click();
    pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    // A bare page holds the 8 rows more that a framed one keeps above and below its rows; the
    // header takes the first row of page 1.
    int barePerPage = perPage + 8;
    QCOMPARE(pages[0].size(), barePerPage);
    QCOMPARE(pages[0].value(0), QStringLiteral("%1 row %1").arg(barePerPage));
  }

  void anUnwritableFileShowsTheSystemTextAndTheViewerStays() {
    ReportList report = ListOf({QStringLiteral("    a")});
    TFrmVList& viewer = Single(report);
    QString name = Path(QStringLiteral("missing/dir/out.txt"));
    dialogs.saveAnswers << name << Path(QStringLiteral("missing/x.rtf"));
    dialogs.answers << true;
    viewer.LsButSaveAs->click();
    QCOMPARE(dialogs.messages.value(0), QStringLiteral("No such file or directory\n") + name);
    viewer.LsButSaveAs->click();
    QCOMPARE(dialogs.messages.size(), 2);
    QVERIFY(dialogs.messages[1].endsWith(QStringLiteral("missing/x.rtf")));
    QVERIFY(viewer.isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // A file the user may not write (mode 444, another user's) is refused with the system's text
  // before any question or the coloured build, as a shell's redirect refuses it; it keeps its
  // text. Root may write any file, so as root the save runs as the user nobody.
  void aFileTheUserMayNotWriteIsRefusedBeforeAnyQuestion() {
    ReportList report = ListOf({QStringLiteral("I - new")});
    TFrmVList& viewer = Single(report);
    // The directory would let the file be replaced: only the file's own permission refuses it.
    QVERIFY(::chmod(QFile::encodeName(Path(QString())).constData(), 0777) == 0);
    struct Case {
      const char* file;
      const char* typed;  // the name chosen in the dialog
    } cases[] = {{"keep.txt", "keep.txt"},
                 {"keep.rtf", "keep.rtf"},
                 {"keep.html", "keep.html"},
                 {"bare.txt", "bare"}};
    for (const Case& c : cases) {
      QString path = WriteFile(QString::fromLatin1(c.file), "precious\n");
      QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
      dialogs.saveAnswers << Path(QString::fromLatin1(c.typed));
      dialogs.answers << true << true;
      const bool asRoot = ::geteuid() == 0;
      if (asRoot) QVERIFY(::seteuid(kNobody) == 0);
      viewer.LsButSaveAs->click();
      if (asRoot) QVERIFY(::seteuid(0) == 0);
      QCOMPARE(dialogs.messages.value(0), QStringLiteral("Permission denied\n") + path);
      QCOMPARE(dialogs.questions, QStringList());
      QCOMPARE(ReadFile(path), QByteArray("precious\n"));
      dialogs.messages.clear();
      dialogs.answers.clear();
    }
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void colourPrintAsksAndPrintsEachListUnderItsJobTitle() {
    ReportList report = ListOf({QStringLiteral("I - new"), QStringLiteral("    same")});
    TFrmVList& viewer = Single(report);
    QString pdf = Path(QStringLiteral("colour.pdf"));
    PrintInto(pdf);
    dialogs.answers << false;
    viewer.LsButColorPrint->click();
    QVERIFY(dialogs.questions.value(0).startsWith(QStringLiteral("The colored RFT \"Print\" ")));
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(QApplication::overrideCursor() == nullptr);

    dialogs.answers << true;
    viewer.LsPrintNoRefNum->setChecked(true);
    viewer.LsButColorPrint->click();
    QList<QStringList> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].value(0).startsWith(QStringLiteral("Ref# (New-Src + Inserts + Deletes)")));
    QCOMPARE(pages[0].mid(1, 2), (QStringList{"I - new", "same"}));
    QCOMPARE(PdfTitle(pdf), QStringLiteral("Trelmox SingleRichEdit Text"));

    ReportList left = ListOf({QStringLiteral("I - new")}),
               right = ListOf({QStringLiteral("D - old")});
    TFrmVSplit& split = Split(left, right);
    QString splitPdf = Path(QStringLiteral("colour-split.pdf"));
    PrintInto(splitPdf);
    dialogs.answers << true;
    split.LsButColorPrint->click();
    QVERIFY(dialogs.questions.last().contains(QStringLiteral("The line count volume is 2.")));
    pages = PdfPages(splitPdf);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].value(1), QStringLiteral("1 I - new"));
    QVERIFY(pages[1].value(0).startsWith(QStringLiteral("Ref# (New-Src + Deletes)")));
    QCOMPARE(pages[1].value(1), QStringLiteral("1 D - old"));
  }

  // The colour print fills the page as the plain print does: a row of 116 characters at 8 points
  // fits the 120 columns whole, only a longer row goes on over the next rows, and no page number
  // is added below the rows. The header is red, then each row takes its viewer colour.
  void colourPrintUsesTheWholePageWidth() {
    QString fits = QStringLiteral("I - ") + QString(106, QLatin1Char('f'));
    QString tooLong = QStringLiteral("D - ") + QString(130, QLatin1Char('g'));
    ReportList report = ListOf({fits, tooLong});
    TFrmVList& viewer = Single(report);
    QString pdf = Path(QStringLiteral("colour-width.pdf"));
    PrintInto(pdf);
    dialogs.answers << true;
    viewer.LsButColorPrint->click();
    QList<QStringList> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QString second = QStringLiteral("   2  ") + tooLong;
    QCOMPARE(pages[0].mid(1), (QStringList{"1 " + fits, second.left(120).simplified(),
                                           second.mid(120).simplified()}));
    QCOMPARE(InkFromTop(pdf), (QStringList{"red", "blue", "red"}));
  }

  // The changed characters of a paired inserted and deleted line stand on the light shade of
  // their row colour; the text stays as it is.
  void colourPrintMarksTheChangedCharacters() {
    ReportList report = ListOf({"I - total = price * 2;", "D - total = price * 3;", "    same"});
    TFrmVList& viewer = Single(report);
    QString pdf = Path(QStringLiteral("colour-marks.pdf"));
    PrintInto(pdf);
    dialogs.answers << true;
    viewer.LsButColorPrint->click();
    QList<QStringList> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].mid(1),
             (QStringList{"1 I - total = price * 2;", "2 D - total = price * 3;", "3 same"}));
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                QStringLiteral("-singlefile"), pdf, pdf + QStringLiteral(".marks")});
    tool.waitForFinished();
    QImage page(pdf + QStringLiteral(".marks.png"));
    // Pixel rows crossing a stretch of the shade: the edges of glyphs give it in single pixels
    // only.
    auto shadedRows = [&page](int r, int g, int b) {
      int rows = 0;
      for (int y = 0; y < page.height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < page.width(); ++x) {
          const QColor c = page.pixelColor(x, y);
          const bool shade =
              qAbs(c.red() - r) <= 4 && qAbs(c.green() - g) <= 4 && qAbs(c.blue() - b) <= 4;
          run = shade ? run + 1 : 0;
          longest = qMax(longest, run);
        }
        rows += longest >= 3;
      }
      return rows;
    };
    QVERIFY(shadedRows(191, 191, 255) >= 4);
    QVERIFY(shadedRows(255, 191, 191) >= 4);
  }

  // So many rows at a fine printer resolution that one laid-out document of them would run past
  // the coordinates its layout can hold: every row still reaches the paper, page after page.
  void colourPrintOfALongReportKeepsEveryRow() {
    constexpr int kRows = 30000;
    QStringList lines;
    for (int i = 1; i <= kRows; ++i) lines << QStringLiteral("    row %1").arg(i);
    ReportList report = ListOf(lines);
    TFrmVList& viewer = Single(report);
    QString pdf = Path(QStringLiteral("colour-long.pdf"));
    PrintInto(pdf, [](QPrinter& printer) { printer.setResolution(9600); });
    dialogs.answers << true;
    viewer.LsButColorPrint->click();
    QList<QStringList> pages = PdfPages(pdf);
    QVERIFY(pages.size() > 100);
    QCOMPARE(pages.last().value(pages.last().size() - 1), QStringLiteral("%1 row %1").arg(kRows));
  }
};

}  // namespace trelmox

QTEST_MAIN(trelmox::PrintSaveTest)
#include "print_save_test.moc"
