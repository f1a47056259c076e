// The shard file of trelmox-cli (--shard-file): one shard's configuration and the outcomes of
// its pairs, in the versioned form docs/shard-file.md describes, closed by a CRC-32 of all its
// bytes so that a truncated or damaged file is refused.
#ifndef TRELMOX_CLI_SHARD_FILE_H_
#define TRELMOX_CLI_SHARD_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "engine/run_context.h"
#include "run/shard_run.h"

namespace trelmox {

// The form this program writes and reads.
inline constexpr int kShardFileForm = 1;

// CRC-32 (the polynomial of zlib and gzip) of bytes, continued from crc.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

// Everything a run's outputs depend on besides the files: the program, the clock the report
// shows stamps by, the inputs and the pair list, the options and the report form. Shards of one
// run carry the same configuration byte for byte.
std::string EncodeShardConfiguration(const CliOptions& cli, const RunInputs& inputs);
// The configuration back into the options and inputs of the run; false, with error set, when it
// is not one this program wrote.
bool DecodeShardConfiguration(std::string_view bytes, CliOptions* cli, RunInputs* inputs,
                              std::string* error);
// What differs between two configurations, for a message ("the options", "the pair list").
std::string ConfigurationDifference(std::string_view a, std::string_view b);

struct ShardFileContents {
  std::string program;         // "trelmox-cli VERSION" of the program that wrote it
  std::int32_t part = 0;       // 0-based
  std::int32_t parts = 0;      // the N of --shard I/N
  std::int32_t pairCount = 0;  // of the whole run
  PairRange range;
  std::string configuration;
  std::vector<ShardPairOutcome> outcomes;  // in pair order, inside range
};

// The whole file, checksum included.
std::string EncodeShardFile(const ShardFileContents& shard);
// Reads bytes as a shard file. With headerOnly the outcomes are skipped (the checksum is still
// checked). False, with error set to the reason ("is truncated", "is damaged"), when the bytes
// are not a whole shard file of this form.
bool DecodeShardFile(std::string_view bytes, bool headerOnly, ShardFileContents* shard,
                     std::string* error);

}  // namespace trelmox

#endif  // TRELMOX_CLI_SHARD_FILE_H_
