// The JSON report: collected pair by pair while the run goes, rendered once it has ended.
#include "report/json_report.h"

#include <cstdio>
#include <ctime>

#include "engine/options.h"
#include "engine/run_context.h"
#include "report/totals.h"

namespace trelmox {
namespace {

// The length of the UTF-8 sequence at text[i], or 0 when the bytes there are not one (overlong
// forms, surrogates and values above U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  // Read as unsigned, since a plain char may be signed and bytes from 0x80 would then fail the
  // range tests.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t n;
  unsigned min;
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only values past U+10FFFF.
  // These, and continuation bytes standing alone, end in the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
  unsigned value = lead & (0x7Fu >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3Fu);
  }
  // The minimum refuses overlong forms the lead does not give away: E0 80 80 yields 0, below
  // 0x800. ED A0 80 yields 0xD800, a surrogate.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return n;
}

// RFC 3339 in local time with its offset: "2026-03-04T05:06:07.000000000+00:00".
std::string StampText(File* file) {
  // The result is finished JSON, either a quoted string or the bare word null, so callers add it
  // without JsonString.
  if (file == nullptr) return "null";
  const StatusOr<std::int64_t> seconds = file->ModifiedTime();
  if (!seconds.ok() || *seconds < 0) return "null";
  const std::time_t when = static_cast<std::time_t>(*seconds);
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr) return "null";
  char date[48], text[96];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  // In minutes, with the sign split off so that division and remainder work on a positive number:
  // -12600 seconds give -210, written as "-03:30".
  const long offset = local.tm_gmtoff / 60;
  const long absolute = offset < 0 ? -offset : offset;
  std::snprintf(text, sizeof text, "\"%s.%09d%c%02ld:%02ld\"", date,
                static_cast<int>(file->ModifiedNanoseconds().value_or(0)), offset < 0 ? '-' : '+',
                absolute / 60, absolute % 60);
  return text;
}

// Members of one object, in the order they are added.
class Members {
 public:
  // The value must already be JSON; only the name is quoted here. The separator goes in front of a
  // member, so no comma is left behind the last one.
  void Add(std::string_view name, const std::string& json) {
    text_ += text_.empty() ? "\n" : ",\n";
    text_.append(indent_, ' ');
    text_ += JsonString(name) + ": " + json;
  }
  // A bare bool would land in this overload and be written as 1 or 0, so truth values go through
  // Bool first.
  void Add(std::string_view name, std::int64_t value) { Add(name, std::to_string(value)); }
  explicit Members(int indent) : indent_(static_cast<std::size_t>(indent)) {}
  // The closing brace stands two blanks left of the members. An object built with indent 8
  // therefore closes in column 6, where the members of an enclosing object of indent 6 stand.
  std::string Close() const {
    return "{" + text_ + "\n" + std::string(indent_ >= 2 ? indent_ - 2 : 0, ' ') + "}";
  }

 private:
  std::size_t indent_;
  std::string text_;
};

// The items are finished JSON, and indent is the column they start in; an object among them needs
// an indent two larger to close in line. Indent must be at least 2, as the closing bracket stands
// two blanks to the left.
std::string Array(const std::vector<std::string>& items, int indent) {
  if (items.empty()) return "[]";
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += i == 0 ? "\n" : ",\n";
    text += std::string(static_cast<std::size_t>(indent), ' ') + items[i];
  }
  return text + "\n" + std::string(static_cast<std::size_t>(indent - 2), ' ') + "]";
}

std::string Bool(bool on) { return on ? "true" : "false"; }

// The counters a pair's totals section and the grand totals have alike; the differences are
// taken in 64 bits, so that counters pinned at their limit give no overflow.
void AddLineCounts(Members& members, const PairCounts& counts) {
  const std::int64_t matches = counts.Matches, reformats = counts.Reformats,
                     inserts = counts.Inserts, deletes = counts.Deletes,
                     pairedInsDel = counts.PairedChanges;
  members.Add("matches", matches);
  // A paired insert and delete make one change, not two. With 2 reformats, 5 inserts, 4 deletes
  // and 3 pairs the total is 8: 5 paired changes, 2 inserts and 1 delete without a partner.
  members.Add("total_changes", reformats + inserts + deletes - pairedInsDel);
  members.Add("reformats", reformats);
  members.Add("paired_changes", reformats + pairedInsDel);
  members.Add("inserts", inserts);
  members.Add("non_paired_inserts", inserts - pairedInsDel);
  members.Add("deletes", deletes);
  members.Add("non_paired_deletes", deletes - pairedInsDel);
  members.Add("new_lines", counts.NewLines);
  members.Add("old_lines", counts.OldLines);
  // The first operand is widened so that the subtraction itself is done in 64 bits.
  members.Add("new_lines_processed", std::int64_t{counts.NewLines} - counts.NewDp);
  members.Add("old_lines_processed", std::int64_t{counts.OldLines} - counts.OldDp);
  members.Add("new_dp", counts.NewDp);
  members.Add("new_part_dp", counts.NewPartDp);
  members.Add("old_dp", counts.OldDp);
  members.Add("old_part_dp", counts.OldPartDp);
  members.Add("moved", counts.MovedLines);
}

}  // namespace

// Returns the text with its quotes. Whatever bytes come in, the result is valid UTF-8, since stray
// bytes are rewritten as two-byte characters.
std::string JsonString(std::string_view text) {
  std::string json = "\"";
  json.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t n = Utf8Length(text, i);
      // A valid sequence is copied whole; the continue skips the single step at the loop's end, as
      // i has already moved past it.
      if (n > 0) {
        json.append(text.substr(i, n));
        i += n;
        continue;
      }
      // Latin-1: the byte's value as a character of two UTF-8 bytes.
      json += static_cast<char>(0xC0 | (c >> 6));
      // The low six bits go in the second byte: 0xE9 becomes C3 A9.
      json += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\r') {
      json += "\\r";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      json += escape;
    } else {
      json += static_cast<char>(c);
    }
    ++i;
  }
  return json + "\"";
}

// Has to be called while ctx still describes the pair. Everything is turned into text at once and
// only that text is kept, so the context may move on to the next pair afterwards.
void JsonReport::PairEnded(const RunContext& ctx) {
  const PairControl& pair = ctx.pair;
  // A pair the run stopped in (Halt, a full report list) has no totals to give.
  if (!pair.Finished) return;
  const InputFile& newIn = ctx.newInput;
  const InputFile& oldIn = ctx.oldInput;
  // The indents 8 here and 6 for the entry fit the column 4 at which Render lists the pairs;
  // change them together.
  Members totals(8);
  AddLineCounts(totals, pair.counts);
  totals.Add("new_bin_size", pair.counts.NewBinSize);
  totals.Add("old_bin_size", pair.counts.OldBinSize);
  totals.Add("longest_new_line", newIn.LongestLine);
  totals.Add("longest_old_line", oldIn.LongestLine);

  Members entry(6);
  entry.Add("new_name",
            JsonString(PairDisplayName(ctx.inputs, ctx.inputs.NewPairName(ctx.PairIndex))));
  entry.Add("old_name",
            JsonString(PairDisplayName(ctx.inputs, ctx.inputs.OldPairName(ctx.PairIndex))));
  entry.Add("new", JsonString(newIn.FileName));
  entry.Add("old", JsonString(oldIn.FileName));
  entry.Add("new_stamp", StampText(newIn.Handle.get()));
  entry.Add("old_stamp", StampText(oldIn.Handle.get()));
  // A binary pair accepted by its stamps was never compared whole; one that Txfo leaves out is
  // left out whatever its stamps.
  const bool omitted = pair.Binary && ctx.config->Txfo;
  // Equal stamps go before binary, so a binary pair accepted by its stamps is "equal_stamps", but
  // one that Txfo leaves out is "binary" with omitted true.
  const char* kind = pair.EqualStamps && !omitted ? "equal_stamps"
                     : pair.Binary                ? "binary"
                                                  : "text";
  entry.Add("kind", JsonString(kind));
  entry.Add("changed", Bool(pair.Differs));
  entry.Add("omitted", Bool(omitted));
  entry.Add("totals", totals.Close());
  pairs_.push_back(entry.Close());
}

// Puts the stored pair texts together with the totals of the run held in ctx. It changes nothing
// in the report, so a pair must have gone through PairEnded before to appear.
std::string JsonReport::Render(const RunContext& ctx, int exitStatus) const {
  const CompareRun& run = ctx.run;
  const RunInputs& in = ctx.inputs;
  // Only this compare type fills the unpaired lists and adds the directory counts to the summary.
  // Otherwise "unpaired" is still written, with two empty arrays, while the directory counts are
  // absent.
  const bool likeNamedRun = in.CompareType == 2;

  std::vector<std::string> newOnly, oldOnly;
  if (likeNamedRun) {
    // As the report's list of files not processed.
    for (const std::string& name : UnpairedNames(in.NewDirFiles, in.OldDirFiles))
      newOnly.push_back(JsonString(name));
    for (const std::string& name : UnpairedNames(in.OldDirFiles, in.NewDirFiles))
      oldOnly.push_back(JsonString(name));
  }
  Members unpaired(4);
  unpaired.Add("new", Array(newOnly, 6));
  unpaired.Add("old", Array(oldOnly, 6));
  Members notCompared(4);
  for (const bool newSide : {true, false}) {
    std::vector<std::string> entries;
    for (const LeftOutEntry& entry : newSide ? in.NewLeftOut : in.OldLeftOut) {
      Members item(8);
      item.Add("name", JsonString(entry.name));
      item.Add("reason", JsonString(entry.reason));
      item.Add("listing_failed", Bool(entry.listingFailed));
      entries.push_back(item.Close());
    }
    notCompared.Add(newSide ? "new" : "old", Array(entries, 6));
  }

  // Taken from the context and not from the length of pairs_, which has no entry for a pair that
  // did not finish. Being 64 bits wide, it keeps the sums and differences below in that width.
  const std::int64_t pairs = ctx.PairCount;
  Members summary(4);
  summary.Add("pairs", pairs);
  summary.Add("text_pairs", pairs - run.BinaryPairs);
  // Txfo compares no binary pair; one left out before the last pair was never counted a binary
  // pair, so the difference would fall below 0.
  summary.Add("binary_pairs", ctx.config->Txfo ? 0 : std::int64_t{run.BinaryPairs});
  summary.Add("binary_omitted", run.BinaryOmitted);
  summary.Add("changed_pairs", run.ChangedPairs);
  // An omitted binary pair counts as neither changed nor unchanged. With 10 pairs, 3 changed and 2
  // omitted, 5 are unchanged and 16 files were processed, two for each of the 8 pairs left.
  summary.Add("unchanged_pairs", pairs - run.ChangedPairs - run.BinaryOmitted);
  summary.Add("files_processed", (pairs - run.BinaryOmitted) * 2);
  if (likeNamedRun) {
    // Each pair takes one file from either directory, so the pairs plus that side's unpaired files
    // give its count: 10 pairs and 4 unpaired make 14.
    summary.Add("new_dir_files", pairs + in.UnpairedNewCount);
    summary.Add("old_dir_files", pairs + in.UnpairedOldCount);
    summary.Add("unpaired_new", in.UnpairedNewCount);
    summary.Add("unpaired_old", in.UnpairedOldCount);
  }
  summary.Add("equal_stamp_pairs", run.EqualStampPairs);
  // The same helper as for a single pair, so these keys read alike in both places. The binary
  // sizes do not: they are new_bin_bytes and old_bin_bytes here, but new_bin_size and old_bin_size
  // in a pair's totals.
  AddLineCounts(summary, run.totals);
  summary.Add("new_bin_bytes", run.totals.NewBinSize);
  summary.Add("old_bin_bytes", run.totals.OldBinSize);

  // Members come out in the order of these calls, so moving a line moves its key in the report.
  Members top(2);
  top.Add("version", 1);
  top.Add("compare_type", in.CompareType);
  top.Add("list_type", JsonString(ctx.config->ListType));
  top.Add("options", JsonString(OptionsUsedText(ctx.options)));
  top.Add("pairs", Array(pairs_, 4));
  top.Add("unpaired", unpaired.Close());
  top.Add("not_compared", notCompared.Close());
  top.Add("summary", summary.Close());
  top.Add("end_message", JsonString(ctx.EndMessage));
  top.Add("exit_status", exitStatus);
  return top.Close() + "\n";
}

}  // namespace trelmox
