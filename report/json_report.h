// The run as data for other programs: every pair with its totals, the unpaired names, the
// grouped totals, the end-of-run message and the exit status, as one JSON object
// (docs/json-report.md describes it, docs/json-report.schema.json checks it).
#ifndef TRELMOX_REPORT_JSON_REPORT_H_
#define TRELMOX_REPORT_JSON_REPORT_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pair_observer.h"

namespace trelmox {

// A JSON string literal of text: quotes, backslashes and control characters escaped; bytes that
// are not UTF-8 are taken as the Latin-1 characters of the same value.
std::string JsonString(std::string_view text);

class JsonReport : public PairObserver {
 public:
  void WindowReported(const RunContext&) override {}
  // Takes the finished pair's names, stamps, kind and totals.
  void PairEnded(const RunContext& ctx) override;
  // The pairs' objects taken so far, handed over (a shard keeps them for the merge).
  std::vector<std::string> TakePairs() { return std::move(pairs_); }
  // A pair's object as another report took it, in the pair's turn (the merge of shards).
  void AddPair(std::string object) { pairs_.push_back(std::move(object)); }
  // The whole object, after the run. REQUIRES: the run's records are final.
  std::string Render(const RunContext& ctx, int exitStatus) const;

 private:
  std::vector<std::string> pairs_;  // each pair's object, rendered when it ended
};

}  // namespace trelmox

#endif  // TRELMOX_REPORT_JSON_REPORT_H_
