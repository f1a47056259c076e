// The two commands of a sharded run in trelmox-cli: --shard I/N compares one part of the pair
// list into a shard file; --merge checks that its shard files are the parts of one run and takes
// them into that run, whose outputs main.cpp then writes as for any run.
#ifndef TRELMOX_CLI_SHARD_CLI_H_
#define TRELMOX_CLI_SHARD_CLI_H_

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "cli/shard_file.h"
#include "run/driver.h"

namespace trelmox {

// Compares part cli.shardPart of cli.shardParts of the run of inputs and writes cli.shardFile.
// Gives the exit status: 0 when the file is written, 2 for a usage error, 8 when it cannot be
// written, 130 when halted.
int RunShardCli(const CliOptions& cli, Env& env, CliHost& host, RunInputs inputs);

class ShardMerge final : public ShardOutcomeSource {
 public:
  // Reads and checks cli->mergeFiles: each a whole shard file of this program, all of one cut
  // of one run under one configuration, none missing, none twice. Then takes the run's options
  // and report form into *cli and its pairs into *inputs. False, with the message for standard
  // error in *error, otherwise.
  bool Open(CliOptions* cli, RunInputs* inputs, std::string* error);
  // The merged run. REQUIRES: Open succeeded; ctx holds its inputs and options.
  RunResult Run(RunContext& ctx, JsonReport* json, UnifiedDiffWriter* patch);

  const ShardPairOutcome* Outcome(std::int32_t index) override;

 private:
  struct Part {
    std::string path;
    PairRange range;
  };
  std::vector<Part> parts_;  // in part order
  std::size_t loaded_ = 0;   // parts_[loaded_ - 1] is in shard_
  ShardFileContents shard_;
  std::size_t next_ = 0;  // the next outcome of shard_ to look at
};

}  // namespace trelmox

#endif  // TRELMOX_CLI_SHARD_CLI_H_
