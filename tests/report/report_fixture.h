// Shared fixture of the report tests: a run context on a fake host, helpers to put lines into
// the line tables by hand and to build the expected listing lines.
#ifndef TRELMOX_TESTS_REPORT_REPORT_FIXTURE_H_
#define TRELMOX_TESTS_REPORT_REPORT_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_context.h"
#include "tests/fake_host.h"
#include "tests/stage_calls.h"

namespace trelmox {

// The text field of a listing line without Fscl: the text padded to 80 characters.
inline std::string Field(std::string_view text) {
  std::string field(text.substr(0, 80));
  field.resize(80, ' ');
  return field;
}

class ReportTest : public ::testing::Test {
 protected:
  ReportTest() {
    ctx.newInput.Reset();  // as a run's set-up creates them: all zero
    ctx.oldInput.Reset();
    ctx.PairCount = 1;
    ctx.newInput.FileName = "new.txt";
    ctx.oldInput.FileName = "old.txt";
  }

  // Puts text into entry k of the table, as the reader would have stored it.
  static void SetText(LineTable& table, int k, std::string_view text) {
    LineEntry& entry = table[k];
    entry.Text = table.AllocText(static_cast<int>(text.size()) + 4);
    std::memcpy(entry.Text, text.data(), text.size());
    entry.Len = static_cast<std::int16_t>(text.size());
  }

  std::vector<std::string> MainLines() const { return ctx.MainReport.Lines(); }
  std::vector<std::string> OldLines() const { return ctx.OldSideReport.Lines(); }

  ReportOutput& Out() { return records_.Out(); }
  PairListing& Listing() { return records_.Listing(); }

  FakeHost host;
  RunContext ctx{host};
  ReportRecords records_{ctx};
};

}  // namespace trelmox

#endif  // TRELMOX_TESTS_REPORT_REPORT_FIXTURE_H_
