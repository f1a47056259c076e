// Scrolling the single-panel viewer's list through a 1,000,000-line report: page after page
// from top rows spread over the report, each page painted before the next, and the same on a
// report whose every tenth line holds CJK text. Prints the mean time of a page.
// Usage: scroll_bench [LINES] [PAGES]   (default 1000000, 2000)
#include <QApplication>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/long_report.h"
#include "ui/report_panel.h"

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

int Main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000000;
  const int pages = argc > 2 ? std::stoi(argv[2]) : 2000;
  std::size_t bytes = 0;
  {
    ReportList report = MakeLongReport(count, &bytes);
    std::printf("ASCII report, %zu lines: %.3f ms a page\n", count,
                MillisecondsPerPage(report, pages));
  }
  ReportList wide = MakeLongReport(count, &bytes, 10);
  std::printf("every tenth line with CJK text: %.3f ms a page\n", MillisecondsPerPage(wide, pages));
  return 0;
}

}  // namespace
}  // namespace trelmox

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return trelmox::Main(argc, argv);
}
