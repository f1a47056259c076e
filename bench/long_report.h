// A large report for the benchmarks of the viewers' print, saves and scrolling.
#ifndef TRELMOX_BENCH_LONG_REPORT_H_
#define TRELMOX_BENCH_LONG_REPORT_H_

#include <cstdio>
#include <random>
#include <string>

#include "engine/report_list.h"
#include "report/text_columns.h"

namespace trelmox {

// Listing lines as a Long listing writes them: a pair header every 5,000 lines, then the change
// flag, up to 80 columns of indented source text padded with blanks, and the reference columns.
// With wideEvery, every wideEvery-th line's text starts with two CJK characters.
inline ReportList MakeLongReport(std::size_t count, std::size_t* bytes, std::size_t wideEvery = 0) {
  std::mt19937 random(1);
  ReportList report;
  *bytes = 0;
  const char* flags[] = {"    ", "    ", "    ", "    ", "    ", "    ", "I - ", "D - ", "RN- "};
  const char* words[] = {"int", "count", "=", "value;", "return", "if", "(x)", "{", "}", "for"};
  char refs[64];
  for (std::size_t i = 0; i < count; ++i) {
    std::string line;
    if (i % 5000 == 0) {
      line = "New File = /home/user/project/src/file" + std::to_string(i / 5000) +
             ".cpp  03/05/24 06:07:08";
    } else {
      line = flags[random() % 9];
      line.append(2 * (random() % 6), ' ');
      for (std::size_t w = random() % 9; w > 0; --w) {
        line += words[random() % 10];
        line.push_back(' ');
      }
      // Two wide characters stand for four columns of the text.
      if (wideEvery > 0 && i % wideEvery == 1) line.replace(4, 4, "\xE4\xB8\xAD\xE6\x96\x87");
      line.resize(84 + (line.size() - TextColumns(line)), ' ');
      std::snprintf(refs, sizeof refs, "%.5zu              %.5zu   1", i, i);
      line += refs;
    }
    *bytes += line.size();
    report.Add(line);
  }
  return report;
}

}  // namespace trelmox

#endif  // TRELMOX_BENCH_LONG_REPORT_H_
