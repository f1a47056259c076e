// Printing and saving a 1,000,000-line report, as the viewers' buttons do: the text save, the
// coloured RTF save (with the memory it takes beyond the report), the plain print and the colour
// print to PDF.
// Usage: print_bench [LINES] [OUTDIR]   (default 1000000, /tmp)
#include <QApplication>
#include <QPrinter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "bench/long_report.h"
#include "platform/output_file.h"
#include "report/listing_text.h"
#include "report/rtf_writer.h"
#include "ui/report_model.h"
#include "ui/viewer_output.h"

namespace trelmox {
namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKilobytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  // Stays -1 when the status file can't be opened or holds no such field.
  long value = -1;
  std::size_t length = std::strlen(field);
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, field, length) == 0 && line[length] == ':')
      value = std::atol(line + length + 1);
  if (status != nullptr) std::fclose(status);
  return value;
}

// Starts the peak resident size afresh from the present one.
void ResetPeak() {
  // Where the file can't be opened nothing is reset, and VmHWM goes on holding the highest value
  // since the process started.
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

double Seconds(const std::function<void()>& work) {
  // The steady clock keeps the result free of changes to the system time during the work.
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool WriteTo(const std::string& path, const std::function<bool(DocumentSink)>& write) {
  OutputFile file;
  if (!file.Open(path).ok()) return false;
  bool written = write([&file](std::string_view piece) { return file.Write(piece).ok(); });
  // Close comes first in the condition so that the file is closed even after a failed piece;
  // success needs both the pieces and the close.
  return file.Close().ok() && written;
}

int Main(int argc, char** argv) {
  std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000000;
  std::string dir = argc > 2 ? argv[2] : "/tmp";
  std::size_t bytes = 0;
  ReportList report = MakeLongReport(count, &bytes);
  // The list entry holds the report's address, so the report must outlive every save below.
  std::vector<ViewerList> lists{{&report, ReportSide::kSingle, true, "Ref#  header"}};
  std::printf("report: %zu lines, %.1f MB of text\n", count, bytes / 1e6);

  double text = Seconds([&] {
    if (!WriteTo(dir + "/print_bench.txt",
                 [&](DocumentSink sink) { return WriteListingText(lists, sink); }))
      std::printf("text save failed\n");
  });
  std::printf("text save: %.2f s (target <= 1 s)\n", text);

  // The reset must come before the reading, and both before the save: the peak then covers only
  // what follows, and the resident size taken here already includes the report.
  ResetPeak();
  long before = StatusKilobytes("VmRSS");
  double rtf = Seconds([&] {
    if (!WriteTo(dir + "/print_bench.rtf",
                 [&](DocumentSink sink) { return WriteColouredRtf(lists, true, sink); }))
      std::printf("RTF save failed\n");
  });
  // Peak less starting size, in kB, over 1000: 450000 against a start of 200000 gives 250.0 MB.
  double extraMb = (StatusKilobytes("VmHWM") - before) / 1e3;
  std::printf(
      "RTF save: %.2f s (target <= 3 s), peak memory beyond the report %.1f MB "
      "(target <= 2 x %.1f MB)\n",
      rtf, extraMb, bytes / 1e6);

  ReportRowModel rows(ReportSide::kSingle);
  rows.SetReport(&report, true);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir + "/print_bench.pdf"));
  PrintLayout layout;
  double print = Seconds([&] {
    if (!PrintListingPages(printer, {{&rows, QStringLiteral("Ref#  header"), true}}, layout))
      std::printf("print failed\n");
  });
  std::printf("plain print to PDF: %.2f s (target <= 20 s)\n", print);

  // The printer is used again, so it needs a new file name here or the colour pages would replace
  // the plain PDF.
  printer.setOutputFileName(QString::fromStdString(dir + "/print_bench_colour.pdf"));
  ResetPeak();
  before = StatusKilobytes("VmRSS");
  double colour = Seconds([&] {
    if (!PrintColouredPages(printer, {{&rows, QStringLiteral("Ref#  header")}}, layout))
      std::printf("colour print failed\n");
  });
  std::printf(
      "colour print to PDF: %.2f s (target <= 20 s), peak memory beyond the report %.1f MB\n",
      colour, (StatusKilobytes("VmHWM") - before) / 1e3);
  // The files go only after the last timing, so deleting costs no measured time, but the directory
  // must hold all four at once.
  std::remove((dir + "/print_bench_colour.pdf").c_str());
  std::remove((dir + "/print_bench.txt").c_str());
  std::remove((dir + "/print_bench.rtf").c_str());
  std::remove((dir + "/print_bench.pdf").c_str());
  return 0;
}

}  // namespace
}  // namespace trelmox

int main(int argc, char** argv) {
  // Built first because the printing needs it; it also takes Qt's own options out of argc and
  // argv, so that Main finds LINES and OUTDIR in their places.
  QApplication app(argc, argv);
  return trelmox::Main(argc, argv);
}
