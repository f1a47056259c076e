// The shard and merge commands of trelmox-cli.
#include "cli/shard_cli.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "cli/report_file.h"

namespace trelmox {
namespace {

// Compares one numbered part of a run's pairs and keeps the outcomes in a file, or takes the files
// of all parts and replays them as a single run. RunShardCli stores the configuration beside the
// outcomes. ShardMerge::Open checks the files against each other, then decodes the shared
// configuration into the options and inputs, keeping only each file's path and pair range. Run
// must follow a successful Open; Outcome then decodes the files again, one at a time, so that no
// more than one shard's outcomes are held.
constexpr int kExitWritten = 0;
constexpr int kExitUsage = 2;
constexpr int kExitFileFault = 8;
constexpr int kExitHalted = 130;

bool ReadWhole(const std::string& path, std::string* bytes, std::string* error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    *error = "cannot read the shard file \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  bytes->clear();
  // Zeroed so that after a failed fstat the mode is neither a directory's nor a regular file's,
  // and the reads below go ahead without reserved room.
  struct stat st {};
  if (::fstat(::fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(in);
    *error = "cannot read the shard file \"" + path + "\": " + std::strerror(EISDIR);
    return false;
  }
  // A regular file's size as room, then reads until its end, which a file that grows may move;
  // a pipe is read as it comes.
  if (S_ISREG(st.st_mode) && st.st_size > 0) bytes->reserve(static_cast<std::size_t>(st.st_size));
  char chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes->append(chunk, got);
  // A count of zero from fread means the end or an error alike; ferror tells them apart and must
  // be asked before the stream is closed.
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    *error = "reading the shard file \"" + path + "\" failed";
    return false;
  }
  return true;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Parts count from 0 in the code and from 1 in messages: part 0 of 4 gives "1/4".
std::string ShardName(std::int32_t part, std::int32_t parts) {
  return std::to_string(part + 1) + "/" + std::to_string(parts);
}

}  // namespace

// Takes inputs by value because they are moved into the run's context once the name checks, the
// pair count and the configuration have used them.
int RunShardCli(const CliOptions& cli, Env& env, CliHost& host, RunInputs inputs) {
  const OutputCheck target(cli.shardFile);
  // The pairs of the whole run are checked, not just this shard's, since putting the shard file in
  // place would replace an input that another shard still has to read.
  for (std::size_t i = 0; i < inputs.NewPairNames.size(); ++i) {
    for (const std::string& input : {JoinPath(inputs.NewInputDir, inputs.NewPairNames[i]),
                                     JoinPath(inputs.OldInputDir, inputs.OldPairNames[i])}) {
      if (target.Names(input)) {
        std::fprintf(stderr,
                     "trelmox-cli: the shard file \"%s\" is the input file \"%s\"; nothing was "
                     "compared\n",
                     cli.shardFile.c_str(), input.c_str());
        return kExitUsage;
      }
    }
  }
  // Opened before the compare, so that a target that cannot be written costs no comparing time.
  ReportFile file;
  std::string error;
  if (!file.Open(cli.shardFile, "--shard-file", &error)) {
    std::fprintf(stderr, "trelmox-cli: %s\n", error.c_str());
    return kExitFileFault;
  }
  ShardFileContents shard;
  shard.program = std::string("trelmox-cli ") + TRELMOX_VERSION;
  shard.part = cli.shardPart;
  shard.parts = cli.shardParts;
  shard.pairCount = static_cast<std::int32_t>(inputs.NewPairNames.size());
  shard.range = ShardPairRange(shard.pairCount, shard.part, shard.parts);
  // Has to come before inputs is moved from below.
  shard.configuration = EncodeShardConfiguration(cli, inputs);

  RunContext ctx(host);
  ctx.env = &env;
  ctx.options = cli.options;
  ctx.inputs = std::move(inputs);
  host.ShowStatus("Comparing shard " + ShardName(shard.part, shard.parts) + ": " +
                  std::to_string(shard.range.count) + " of " + std::to_string(shard.pairCount) +
                  " pairs.");
  const std::atomic<bool> halt{false};
  const ShardOutputs outputs{cli.unified, cli.unifiedContext};
  const bool done = CompareShard(ctx, shard.range, cli.jobs > 0 ? cli.jobs : CoreCount(), outputs,
                                 halt, &shard.outcomes);
  host.EndProgress();
  if (!done) {
    file.Discard();
    std::fprintf(stderr, "trelmox-cli: the shard was halted; \"%s\" was left as it was\n",
                 cli.shardFile.c_str());
    return kExitHalted;
  }
  std::string bytes = EncodeShardFile(shard);
  bytes.pop_back();  // the file takes its last line feed from TakeLine
  file.TakeLine(bytes);
  // TakeLine gives no answer, so a failed write of the outcomes shows up here.
  if (!file.Commit(&error)) {
    std::fprintf(stderr, "trelmox-cli: %s\n", error.c_str());
    return kExitFileFault;
  }
  return kExitWritten;
}

// Leaves cli and inputs untouched until all shards have passed the checks among themselves; a
// refusal after the decoding can leave them changed. The ranges are appended to parts_, so one
// object opens one set of files.
bool ShardMerge::Open(CliOptions* cli, RunInputs* inputs, std::string* error) {
  std::vector<std::string> paths(cli->mergeFiles);
  std::string configuration, first;
  std::int32_t parts = 0;
  std::vector<std::string> byPart;
  for (const std::string& path : paths) {
    std::string bytes;
    if (!ReadWhole(path, &bytes, error)) return false;
    ShardFileContents shard;
    std::string reason;
    if (!DecodeShardFile(bytes, true, &shard, &reason)) {
      *error = "the shard file " + Quoted(path) + " " + reason + "; nothing was merged";
      return false;
    }
    const std::string program = std::string("trelmox-cli ") + TRELMOX_VERSION;
    if (shard.program != program) {
      *error = "the shard file " + Quoted(path) + " was written by " + shard.program +
               ", this is " + program + "; every shard and the merge must run one version";
      return false;
    }
    // The bounds are tested first, so ShardPairRange gets only a valid part, and part can later
    // index byPart. The stored range must equal the recomputed one, or pairs could be lost or
    // doubled between shards.
    if (shard.parts < 1 || shard.part < 0 || shard.part >= shard.parts ||
        !(shard.range.first == ShardPairRange(shard.pairCount, shard.part, shard.parts).first &&
          shard.range.count == ShardPairRange(shard.pairCount, shard.part, shard.parts).count)) {
      *error = "the shard file " + Quoted(path) + " holds a cut this program does not make";
      return false;
    }
    if (first.empty()) {
      first = path;
      configuration = shard.configuration;
      parts = shard.parts;
      byPart.assign(static_cast<std::size_t>(parts), std::string());
    } else if (shard.parts != parts) {
      *error = "the shard files " + Quoted(first) + " and " + Quoted(path) +
               " are parts of different cuts (into " + std::to_string(parts) + " and " +
               std::to_string(shard.parts) + " shards)";
      return false;
    } else if (shard.configuration != configuration) {
      *error = "the shard files " + Quoted(first) + " and " + Quoted(path) +
               " are not parts of one run: " +
               ConfigurationDifference(configuration, shard.configuration) + " differ";
      return false;
    }
    // An empty slot means that the part has not been seen; a filled one names the earlier file for
    // the message.
    std::string& slot = byPart[static_cast<std::size_t>(shard.part)];
    if (!slot.empty()) {
      *error = "shard " + ShardName(shard.part, parts) + " is given twice: " + Quoted(slot) +
               " and " + Quoted(path);
      return false;
    }
    slot = path;
    parts_.push_back({path, shard.range});
  }
  std::vector<std::string> missing;
  // With parts 0 and 2 of 4 given, this gathers "2" and "4", and the message reads "shards 2, 4 of
  // 4 are missing".
  for (std::int32_t part = 0; part < parts; ++part)
    if (byPart[static_cast<std::size_t>(part)].empty()) missing.push_back(std::to_string(part + 1));
  if (!missing.empty()) {
    std::string list;
    for (const std::string& part : missing) list += (list.empty() ? "" : ", ") + part;
    *error = (missing.size() == 1 ? "shard " + list + " of " + std::to_string(parts) + " is"
                                  : "shards " + list + " of " + std::to_string(parts) + " are") +
             " missing; nothing was merged";
    return false;
  }
  // The files may be named in any order, but Outcome walks the ranges upwards.
  std::sort(parts_.begin(), parts_.end(),
            [](const Part& a, const Part& b) { return a.range.first < b.range.first; });
  // Saved now because decoding the configuration may overwrite cli->unified, and the two are
  // compared afterwards.
  const bool unifiedAsked = cli->unified;
  const bool formatAsked = cli->mergeFormatGiven;
  std::string reason;
  if (!DecodeShardConfiguration(configuration, cli, inputs, &reason)) {
    *error = "the shard file " + Quoted(first) + " " + reason;
    return false;
  }
  // Without a format on the merge's command line, the shards' own format is taken.
  if (formatAsked && unifiedAsked != cli->unified) {
    *error = std::string("the shards were compared for the ") +
             (cli->unified ? "unified" : "listing") +
             " format; run the shards with the format the merge is to write";
    return false;
  }
  // Read after the decoding, so it is the shards' setting that counts.
  const bool sbsl = cli->options.Checked(Preference::kSbsl);
  if (!cli->oldReportFile.empty() && (!sbsl || cli->unified)) {
    *error = "--old-report needs shards compared with the Sbsl keyword in the listing format";
    return false;
  }
  return true;
}

RunResult ShardMerge::Run(RunContext& ctx, JsonReport* json, UnifiedDiffWriter* patch) {
  loaded_ = 0;
  next_ = 0;
  return MergeShardRun(ctx, *this, json, patch);
}

// Indices must not fall from call to call, as neither files nor outcomes are revisited. Null means
// that the shard holds no outcome for the index; a pointer stays good only until the next file is
// loaded into shard_.
const ShardPairOutcome* ShardMerge::Outcome(std::int32_t index) {
  // With ranges 0 to 3 and 4 to 7, index 4 reaches 0 + 4 and loads the second file. A loop, not a
  // single step, so that empty ranges are passed over.
  while (loaded_ < parts_.size() &&
         (loaded_ == 0 || index >= shard_.range.first + shard_.range.count)) {
    // A file that can no longer be read or decoded ends the merge by an exception, since null
    // already has its own meaning.
    const Part& part = parts_[loaded_++];
    std::string bytes, error;
    if (!ReadWhole(part.path, &bytes, &error) || !DecodeShardFile(bytes, false, &shard_, &error))
      throw std::runtime_error(error);
    next_ = 0;
  }
  while (next_ < shard_.outcomes.size() && shard_.outcomes[next_].index < index) ++next_;
  if (next_ < shard_.outcomes.size() && shard_.outcomes[next_].index == index)
    return &shard_.outcomes[next_];
  return nullptr;
}

}  // namespace trelmox
