// The viewers' print, save and colour outputs.
#include "ui/viewer_output.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include "platform/output_file.h"
#include "report/html_writer.h"
#include "report/listing_text.h"
#include "report/rtf_writer.h"
#include "report/text_columns.h"
#include "ui/column_glyphs.h"
#include "ui/dialog_service.h"
#include "ui/report_panel.h"
#include "ui/report_text.h"
#include "ui/viewer_parts.h"

namespace trelmox {
namespace {

// Rows start on this row of a page; the header line and the page number stand on row 2.
constexpr int kFirstRow = 4;
constexpr int kHeaderRow = 2;
// A pair's header past this row starts a new page.
constexpr int kPairBreakRow = 6;
constexpr int kOutputNameLimit = 149;

QColor MarkColourOf(RowColour colour) {
  const Rgb rgb = MarkRgbOf(colour);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

const ReportList& ListOf(const ReportRowModel* rows) {
  static const ReportList kEmpty;
  return rows->Report() != nullptr ? *rows->Report() : kEmpty;
}

// Puts the busy cursor and the busy label up for the coloured build and takes them down again
// however it ends.
class BusyState {
 public:
  explicit BusyState(QLabel* label) : label_(label) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    label_->show();
    QCoreApplication::processEvents();
  }
  ~BusyState() {
    label_->hide();
    QApplication::restoreOverrideCursor();
  }

 private:
  QLabel* label_;
};

// Draws rows of a fixed-pitch font down the pages. Framed pages (the plain print) carry the
// header line and the page number on row 2 and their rows from row 4 on; the colour print's
// pages are bare, their rows from the top, each in its own colour.
class PagePrinter {
 public:
  PagePrinter(QPrinter& printer, QPainter& painter, const PrintLayout& layout, bool framed)
      : printer_(printer),
        painter_(painter),
        layout_(layout),
        framed_(framed),
        regular_(ListFont(layout.pointSize)),
        rowGlyphs_(regular_, printer) {
    bold_ = regular_;
    bold_.setBold(true);
    QFontMetrics boldMetrics(bold_, &printer);
    QFontMetrics metrics(regular_, &printer);
    boldX_ = boldMetrics.horizontalAdvance(QLatin1Char('X'));
    boldAscent_ = boldMetrics.ascent();
    lineHeight_ = qMax(1, metrics.height());
    ascent_ = metrics.ascent();
    const qreal advance = rowGlyphs_.Advance();
    if (framed_) margin_ = 3 * metrics.horizontalAdvance(QLatin1Char('X'));
    // W counts the characters that fit between the margin and the printable area's right edge:
    // counted over the whole width, a row of W characters from the margin ran 3 characters
    // past the edge, and its last column never reached the paper.
    width_ = boldX_ > 0 ? qMax(0, printer.width() - margin_) / boldX_ : 0;
    if (framed_) {
      rows_ = printer.height() / lineHeight_ - 4;
    } else {
      rows_ = qMax(1, printer.height() / lineHeight_);
      columns_ = qMax(1, static_cast<int>(printer.width() / qMax<qreal>(advance, 1)));
    }
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
      from_ = printer.fromPage();
      to_ = qMax(from_, printer.toPage());
    }
  }

  // Prints the list from a new page.
  bool PrintList(const PrintedList& list) {
    header_ = list.header;
    if (list.cutHeader && header_.size() + 6 > width_ - 8)
      header_ = header_.left(qMax(0, width_ - 20)) + QStringLiteral(" . . .");
    if (!StartPage()) return false;
    int count = list.rows->rowCount();
    for (int i = 0; i < count && !PastRange(); ++i) {
      QString row = list.rows->RowText(i);
      if (layout_.noRefNum) row.remove(0, 4);
      if (row.size() > width_) row.truncate(width_);
      if (position_ >= rows_ ||
          (position_ > kPairBreakRow && row.contains(QLatin1String("New File =")))) {
        if (!StartPage()) return false;
      }
      DrawRow(row);
      ++position_;
    }
    return true;
  }

  // Prints the header in red and the rows in their colours from a new page. A row wider than the
  // page goes on over the next rows, as text in a page-wide box wraps; its trailing blanks are
  // not carried over.
  bool PrintColouredList(const ReportRowModel* rows, const QString& header) {
    if (!StartPage()) return false;
    if (!DrawColouredRow(header, QColor(255, 0, 0))) return false;
    const ReportList& lines = ListOf(rows);
    std::string text;
    for (std::size_t i = 0; i < lines.size() && !PastRange(); ++i) {
      text.clear();
      if (!layout_.noRefNum) AppendRowNumber(i, &text);
      text.append(lines.Line(i));
      ColumnMarks marks = rows->RowMarks(static_cast<long long>(i));
      if (layout_.noRefNum) {
        std::string number;
        AppendRowNumber(i, &number);
        ShiftMarks(-static_cast<int>(number.size()), &marks);
      }
      const RowColour colour = LineColour(rows->Side(), lines.Line(i), rows->ChngRun());
      if (!DrawColouredRow(DecodeReportBytes(text), rows->RowColour(static_cast<long long>(i)),
                           marks, MarkColourOf(colour)))
        return false;
    }
    return true;
  }

 private:
  // Pages outside the range the print dialog asked for are laid out as the others, so the pages
  // inside it are the ones a whole print has, but they are not put on paper.
  bool OnPaper() const { return from_ == 0 || (page_ >= from_ && page_ <= to_); }
  bool PastRange() const { return to_ > 0 && page_ > to_; }

  // marks: columns of the row to draw on the mark shade.
  bool DrawColouredRow(const QString& row, const QColor& colour, const ColumnMarks& marks = {},
                       const QColor& shade = QColor()) {
    if (colour != pen_) {
      pen_ = colour;
      painter_.setPen(colour);
    }
    qsizetype end = row.size();
    while (end > 0 && row[end - 1] == QLatin1Char(' ')) --end;
    qsizetype from = 0;
    int fromColumn = 0;
    do {
      if (position_ >= rows_ && !StartPage()) return false;
      const QString piece = row.mid(from, qMin<qsizetype>(columns_, end - from));
      const int pieceColumns = marks.empty() ? 0 : TextColumns(piece.toStdString());
      if (!marks.empty() && OnPaper()) {
        const qreal advance = rowGlyphs_.Advance();
        for (const MarkedColumns& mark : marks) {
          const int first = qMax(mark.first, fromColumn);
          const int last = qMin(mark.end, fromColumn + pieceColumns);
          if (first >= last) continue;
          painter_.fillRect(QRectF(margin_ + (first - fromColumn) * advance,
                                   position_ * lineHeight_, (last - first) * advance, lineHeight_),
                            shade);
        }
      }
      DrawRow(piece);
      ++position_;
      from += columns_;
      fromColumn += pieceColumns;
    } while (from < end);
    return true;
  }

  // Draws the row's glyphs at their columns: the font is fixed-pitch, so the page looks as drawn
  // text would, without shaping each row again, and the blanks, which are most of a listing
  // line, put no glyphs into the printer's page description.
  void DrawRow(const QString& row) {
    if (!OnPaper()) return;
    rowGlyphs_.Draw(painter_, QPointF(margin_, position_ * lineHeight_ + ascent_), row);
  }

  // PrintPageHeader: starts the next page, on a new sheet unless nothing is on the current one
  // yet; a framed page gets the header line and the page number in bold on row 2 and its rows
  // from row 4, a bare page its rows from the top.
  bool StartPage() {
    ++page_;
    position_ = framed_ ? kFirstRow : 0;
    if (!OnPaper()) return true;
    if (sheetUsed_ && !printer_.newPage()) return false;
    sheetUsed_ = true;
    if (!framed_) return true;
    painter_.setFont(bold_);
    int y = kHeaderRow * lineHeight_ + boldAscent_;
    painter_.drawText(margin_, y, header_);
    painter_.drawText((width_ - layout_.pageNumberColumn) * boldX_, y,
                      QString::asprintf("Page %3d", page_));
    return true;
  }

  QPrinter& printer_;
  QPainter& painter_;
  const PrintLayout& layout_;
  bool framed_;
  QFont regular_;
  ColumnGlyphs rowGlyphs_;
  QFont bold_;
  int boldX_ = 0, boldAscent_ = 0, ascent_ = 0;
  int width_ = 0;       // W: characters per line
  int lineHeight_ = 1;  // H
  int margin_ = 0;
  int columns_ = 0;  // of a bare page in the regular style
  QColor pen_ = QColor(0, 0, 0);
  int rows_ = 0;  // R: the row position that starts a new page
  int page_ = 0;
  int from_ = 0, to_ = 0;  // the pages asked for; 0 for all
  bool sheetUsed_ = false;
  int position_ = 0;
  QString header_;
};

}  // namespace

int PrintFontSizeOf(const QString& text) {
  bool whole = false;
  int size = text.toInt(&whole);
  return whole && size > 0 ? size : 8;
}

namespace {

// One print job: the lists printed one after the other by printList(pages, list).
template <typename List, typename PrintList>
bool PrintJob(QPrinter& printer, const std::vector<List>& lists, const PrintLayout& layout,
              bool framed, PrintList printList) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  PagePrinter pages(printer, painter, layout, framed);
  bool printed = true;
  for (std::size_t i = 0; i < lists.size() && printed; ++i) printed = printList(pages, lists[i]);
  bool ended = painter.end();
  return printed && ended && printer.printerState() != QPrinter::Error;
}

}  // namespace

bool PrintListingPages(QPrinter& printer, const std::vector<PrintedList>& lists,
                       const PrintLayout& layout) {
  return PrintJob(printer, lists, layout, true, [](PagePrinter& pages, const PrintedList& list) {
    return pages.PrintList(list);
  });
}

bool PrintColouredPages(QPrinter& printer, const std::vector<ColouredList>& lists,
                        const PrintLayout& layout) {
  return PrintJob(printer, lists, layout, false, [](PagePrinter& pages, const ColouredList& list) {
    return pages.PrintColouredList(list.rows, list.header);
  });
}

ViewerOutput::ViewerOutput(DialogService& dialogs, ViewerKeptValues& kept, Controls controls)
    : dialogs_(dialogs), kept_(kept), controls_(std::move(controls)) {
  controls_.haltMessage->hide();
}

std::vector<ViewerList> ViewerOutput::Lists() const {
  std::vector<ViewerList> lists;
  for (ReportPanel* panel : controls_.lists) {
    ReportRowModel* rows = panel->Model();
    lists.push_back(
        {&ListOf(rows), rows->Side(), rows->ChngRun(), panel->Header()->text().toStdString()});
  }
  return lists;
}

int ViewerOutput::LineCount() const {
  int count = 0;
  for (ReportPanel* list : controls_.lists) count += list->Model()->rowCount();
  return count;
}

ViewerOutput::~ViewerOutput() = default;

QPrinter& ViewerOutput::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void ViewerOutput::PrintListing() {
  QPrinter& printer = Printer();
  if (!dialogs_.AskPrinter(controls_.viewer, printer)) return;
  // The plain print has no job title of its own; a colour print's stays behind on the printer.
  printer.setDocName(QString());
  PrintLayout layout;
  layout.pointSize = PrintFontSizeOf(controls_.printFontSize->currentText());
  layout.noRefNum = controls_.noRefNum->isChecked();
  layout.pageNumberColumn = Split() ? 9 : 12;
  std::vector<PrintedList> lists;
  for (std::size_t i = 0; i < controls_.lists.size(); ++i) {
    ReportPanel* panel = controls_.lists[i];
    QString header = panel->Header()->text();
    if (layout.noRefNum) {
      header = Split() ? header.mid(4)
                       : QStringLiteral("Trelmox (Trelmoza Dir Extended) Compare Listing");
    }
    // The old side's header is never cut. The rows of both sides are: uncut, a long row of the
    // new side ran past the paper's edge.
    lists.push_back({panel->Model(), header, i == 0});
  }
  if (!PrintListingPages(printer, lists, layout)) {
    QString target =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    dialogs_.ShowMessage(controls_.viewer, QStringLiteral("The print job failed.\n") + target);
  }
  controls_.returnButton->setFocus();
}

void ViewerOutput::SaveListing() {
  QString kept = QString::fromStdString(kept_.OutputFileName);
  QString directory, fileName;
  QFileInfo keptFile(kept);
  if (!kept.isEmpty() && keptFile.isFile()) {
    directory = keptFile.absolutePath();
    fileName = keptFile.fileName();
  } else {
    directory = DirectoryPart(newInput_);
  }
  QString chosen = dialogs_.AskSaveFileName(
      controls_.viewer, QStringLiteral("Save Compare Results"), directory, fileName,
      {QStringLiteral("Any File (*.*)"), QStringLiteral("Text File (*.Txt)"),
       QStringLiteral("RTF Color File (*.Rtf)"), QStringLiteral("HTML file (*.html)")});
  if (chosen.isEmpty()) {
    if (!Split()) controls_.returnButton->setFocus();
    return;
  }
  const bool txtAdded = QFileInfo(chosen).suffix().isEmpty();
  if (txtAdded) chosen += QStringLiteral(".txt");
  // A file the user may not write is refused before any question or the long coloured build.
  if (const Status may = CheckCanWrite(chosen.toStdString()); !may.ok()) {
    ShowWriteFailure(chosen, may.message());
    controls_.returnButton->setFocus();
    return;
  }
  // The dialog asked about the name as typed, not about the one the extension makes.
  if (txtAdded && QFileInfo::exists(chosen) &&
      !dialogs_.AskYesNo(controls_.viewer,
                         chosen + QStringLiteral(" already exists.\nDo you want to replace it?")))
    return;
  kept_.OutputFileName = chosen.left(kOutputNameLimit).toStdString();
  QString extension = QFileInfo(chosen).suffix().toLower();
  if (extension == QLatin1String("rtf")) {
    BuildColoredText(ColouredMode::kSaveToFile, nullptr, chosen);
  } else {
    SaveFile(chosen, extension == QLatin1String("html") || extension == QLatin1String("htm"));
  }
  controls_.returnButton->setFocus();
}

void ViewerOutput::SaveFile(const QString& fileName, bool html) {
  OutputFile file;
  std::string path = fileName.toStdString();
  bool written = file.Open(path).ok();
  if (written) {
    auto sink = [&file](std::string_view piece) { return file.Write(piece).ok(); };
    if (html) {
      HtmlReport report;
      report.mainReport = &ListOf(controls_.lists[0]->Model());
      if (Split()) report.oldSideReport = &ListOf(controls_.lists[1]->Model());
      report.chngRun = controls_.lists[0]->Model()->ChngRun();
      written = WriteHtmlReport(report, sink);
    } else {
      written = WriteListingText(Lists(), sink);
    }
    written = file.Close().ok() && written;
  }
  if (!written) ShowWriteFailure(fileName, file.status().message());
}

void ViewerOutput::ShowWriteFailure(const QString& fileName, const std::string& error) {
  dialogs_.ShowMessage(controls_.viewer,
                       QString::fromLocal8Bit(error.c_str()) + QLatin1Char('\n') + fileName);
}

void ViewerOutput::ColorPrint() {
  QPrinter& printer = Printer();
  if (!dialogs_.AskPrinter(controls_.viewer, printer)) return;
  BuildColoredText(ColouredMode::kPrint, &printer, QString());
}

void ViewerOutput::BuildColoredText(ColouredMode mode, QPrinter* printer, const QString& fileName) {
  QString question =
      QStringLiteral("The colored RFT ") +
      (mode == ColouredMode::kPrint ? QStringLiteral("\"Print\"")
                                    : QStringLiteral("\"SaveToFile\"")) +
      QStringLiteral(" generation is to be started but the operation ") +
      QStringLiteral(
          "may occur over a long disabled period. No graceful termination is possible once the "
          "process is initiated. The line count volume is ") +
      QString::number(LineCount()) + QStringLiteral(". Continue(yes) or Abort(no)");
  if (!dialogs_.AskYesNoInformation(controls_.viewer, question)) return;
  BusyState busy(controls_.haltMessage);

  if (mode == ColouredMode::kSaveToFile) {
    std::vector<ViewerList> lists = Lists();
    OutputFile file;
    bool written = file.Open(fileName.toStdString()).ok();
    if (written) {
      written = WriteColouredRtf(
          lists, true, [&file](std::string_view piece) { return file.Write(piece).ok(); });
      written = file.Close().ok() && written;
    }
    if (!written) ShowWriteFailure(fileName, file.status().message());
    return;
  }

  PrintLayout layout;
  layout.pointSize = PrintFontSizeOf(controls_.printFontSize->currentText());
  layout.noRefNum = controls_.noRefNum->isChecked();
  static const char* const kJobTitles[] = {"Trelmox RichEditSplit-1Text",
                                           "Trelmox SplitRichEdit2-2 Text"};
  // A PDF file takes one job only (a second would replace it), so there both lists go into one
  // document, the right one from a new page.
  bool oneJob = !Split() || printer->outputFormat() == QPrinter::PdfFormat;
  std::vector<ColouredList> lists;
  for (ReportPanel* panel : controls_.lists)
    lists.push_back({panel->Model(), panel->Header()->text()});
  bool printed = true;
  if (oneJob) {
    printer->setDocName(
        QString::fromLatin1(Split() ? kJobTitles[0] : "Trelmox SingleRichEdit Text"));
    printed = PrintColouredPages(*printer, lists, layout);
  } else {
    for (std::size_t i = 0; i < lists.size() && printed; ++i) {
      printer->setDocName(QString::fromLatin1(kJobTitles[i]));
      printed = PrintColouredPages(*printer, {lists[i]}, layout);
    }
  }
  if (!printed) {
    dialogs_.ShowMessage(controls_.viewer,
                         QStringLiteral("The print job failed.\n") + printer->printerName());
  }
  controls_.returnButton->setFocus();
}

}  // namespace trelmox
