// Scrolling the single-panel viewer's list through a 1,000,000-line report: page after page
// from top rows spread over the report, each page painted before the next, and the same on a
// report whose every tenth line holds CJK text. Prints the mean time of a page. Then Find in
// both viewers over the same report, from the first row to a text that only the last row holds,
// so that every row is searched; prints the time of one search.
// Usage: scroll_bench [LINES] [PAGES]   (default 1000000, 2000)
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/long_report.h"
#include "ui/dialog_service.h"
#include "ui/find_dialog.h"
#include "ui/frm_chg_flag.h"
#include "ui/frm_vlist.h"
#include "ui/frm_vsplit.h"
#include "ui/report_panel.h"
#include "ui/row_search.h"

namespace trelmox {
namespace {

double MillisecondsPerPage(const ReportList& report, int pages) {
  ReportPanel panel(ReportSide::kSingle, QColor(0, 0, 128), nullptr);
  panel.Model()->SetReport(&report, true);
  // The viewer's first size.
  panel.resize(634, 420);
  panel.show();
  QCoreApplication::processEvents();
  QScrollBar* bar = panel.List()->verticalScrollBar();
  QWidget* viewport = panel.List()->viewport();
  const int spread = qMax(1, bar->maximum() / 20);
  auto start = std::chrono::steady_clock::now();
  for (int page = 0; page < pages; ++page) {
    // Every 100 pages the list jumps elsewhere in the report, as dragging the thumb does.
    if (page % 100 == 0)
      bar->setValue((page / 100) * spread);
    else
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    viewport->repaint();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 1000 * seconds / pages;
}

// The fastest of a few searches by the viewer's find button; the selection goes back to row 0
// before each.
template <typename Viewer, typename Panel>
double MillisecondsToFind(Viewer& viewer, Panel* panel, const QString& text) {
  viewer.FindDialog1->FindEdit->setText(text);
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    panel->SelectRow(0);
    auto start = std::chrono::steady_clock::now();
    viewer.FindDialog1Find();
    const double ms =
        1000 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = qMin(best, ms);
  }
  if (panel->SelectedRow() != panel->Model()->rowCount() - 1)
    std::printf("  (the search stopped at row %d)\n", panel->SelectedRow());
  return best;
}

void FindTimes(const ReportList& report, const char* what) {
  TFrmChgFlag legend(nullptr);
  ViewerKeptValues kept;
  // The last line's reference numbers, which no other row holds.
  const std::string last(report.Line(report.size() - 1));
  const QString text = QString::fromStdString(last.substr(last.size() - 10));
  TFrmVList single(DialogService::Desktop(), legend, kept, nullptr);
  single.Prepare(report, true, QString(), QString(), QDateTime(), "8");
  std::printf("Find in the single viewer, %s: %.1f ms\n", what,
              MillisecondsToFind(single, single.VLbListBox1, text));
  TFrmVSplit split(DialogService::Desktop(), legend, kept, nullptr);
  split.Prepare(report, report, QString(), QString(), QDateTime());
  std::printf("Find in the side-by-side viewer, %s: %.1f ms\n", what,
              MillisecondsToFind(split, split.VsListbox2, text));
  // A text beyond ASCII that no row holds, searched by the viewers' search without the message
  // that would wait for a click: every line beyond ASCII is decoded.
  RowSearch wide(QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87zzz"));
  auto start = std::chrono::steady_clock::now();
  const int found = FindRow({single.VLbListBox1->Model()}, wide, -1, true);
  std::printf(
      "the search of a text beyond ASCII over the single list, %s: %.1f ms%s\n", what,
      1000 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
      found < 0 ? "" : " (found)");
}

int Main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000000;
  const int pages = argc > 2 ? std::stoi(argv[2]) : 2000;
  std::size_t bytes = 0;
  {
    ReportList report = MakeLongReport(count, &bytes);
    std::printf("ASCII report, %zu lines: %.3f ms a page\n", count,
                MillisecondsPerPage(report, pages));
    FindTimes(report, "ASCII report");
  }
  ReportList wide = MakeLongReport(count, &bytes, 10);
  std::printf("every tenth line with CJK text: %.3f ms a page\n", MillisecondsPerPage(wide, pages));
  FindTimes(wide, "every tenth line CJK");
  return 0;
}

}  // namespace
}  // namespace trelmox

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return trelmox::Main(argc, argv);
}
