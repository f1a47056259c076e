// The shard file: the documented checksum, every byte of names and report lines through a
// write and a read, every truncation and every changed byte refused, the configuration's
// differences named, and the cut that every host makes alike.
#include "cli/shard_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trelmox {
namespace {

// Bytes a line-oriented reader would lose or split at: line feeds, blanks, NUL, CR, not UTF-8.
const std::string kAwkward = std::string("a\nb  c\r\0d\xff\xfe", 11);

// Each test gets a fresh shard holding one outcome, so a test may change its copy without touching
// another's. Parts count from 0: part 1 of 3 is the middle one, and with three pairs it holds just
// the pair of index 1.
class ShardFileTest : public ::testing::Test {
 protected:
  ShardFileTest() {
    cli_.options.preferences = DefaultPreferenceBoxes();
    inputs_.NewInputDir = "/data/new tree";
    inputs_.OldInputDir = "/data/old";
    // The same awkward name stands on both sides, and the third pair differs only in case, so a
    // reader that splits names or folds case would return a different list.
    inputs_.NewPairNames = {"a.txt", kAwkward, "sub/c.txt"};
    inputs_.OldPairNames = {"a.txt", kAwkward, "sub/C.txt"};
    inputs_.NewDirFiles = {"a.txt", "only-new"};
    inputs_.CompareType = 2;
    shard_.program = "trelmox-cli 1.0";
    shard_.part = 1;
    shard_.parts = 3;
    shard_.pairCount = 3;
    shard_.range = ShardPairRange(3, 1, 3);
    // Encoded only after the options and inputs above are set; a field filled in later would be
    // missing from the shard and fail the comparison after decoding.
    shard_.configuration = EncodeShardConfiguration(cli_, inputs_);
    ShardPairOutcome o;
    o.index = 1;
    o.assumed = {3, 1, true};
    o.run.totals.Inserts = 7;
    o.run.BinaryPairs = 1;
    o.run.HeaderArmed = 1;
    o.summary.Changed = 1;
    // A negative count, so that the sign must survive the write and the read.
    o.summary.counts.MovedLines = -2;
    o.binary = 0;
    o.differs = 1;
    o.finished = 1;
    // The empty line in the middle must come back as an element of its own, neither dropped nor
    // joined to a neighbour.
    o.mainLines = {"New File = x", "", kAwkward};
    o.oldLines = {" "};
    o.otherTotals.mainKeep = 2;
    o.otherTotals.oldKeep = 0;
    o.otherTotals.mainLines = {kAwkward, "total"};
    o.json = "{\n  \"new\": \"a b\"\n}";
    o.patchDifferences = true;
    o.patchLines = {"--- a", "+" + kAwkward};
    shard_.outcomes = {o};
  }

  CliOptions cli_;
  RunInputs inputs_;
  ShardFileContents shard_;
};

TEST_F(ShardFileTest, ChecksumIsTheCrc32OfZlib) {
  // The standard check value of CRC-32, taken over the nine ASCII digits.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(""), 0u);
  // Continued over pieces of any length, as over the whole.
  const std::string text = "The quick brown fox jumps over the lazy dog" + kAwkward;
  // The second argument is the checksum so far. Cuts at 0 and at the full size make one piece
  // empty, which must leave the checksum unchanged.
  for (std::size_t cut = 0; cut <= text.size(); ++cut)
    EXPECT_EQ(Crc32(text.substr(cut), Crc32(text.substr(0, cut))), Crc32(text)) << cut;
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST_F(ShardFileTest, EveryByteComesBackAsWritten) {
  const std::string bytes = EncodeShardFile(shard_);
  ShardFileContents back;
  std::string error;
  ASSERT_TRUE(DecodeShardFile(bytes, false, &back, &error)) << error;
  EXPECT_EQ(back.program, shard_.program);
  EXPECT_EQ(back.part, 1);
  EXPECT_EQ(back.parts, 3);
  EXPECT_EQ(back.range.first, shard_.range.first);
  EXPECT_EQ(back.configuration, shard_.configuration);
  // Stops the test here if the count is wrong, since the next lines take a reference to element 0.
  ASSERT_EQ(back.outcomes.size(), 1u);
  const ShardPairOutcome& o = back.outcomes[0];
  const ShardPairOutcome& want = shard_.outcomes[0];
  EXPECT_EQ(o.index, 1);
  EXPECT_EQ(o.assumed, want.assumed);
  EXPECT_EQ(o.run.totals.Inserts, 7);
  EXPECT_EQ(o.run.BinaryPairs, 1);
  EXPECT_EQ(o.run.HeaderArmed, 1);
  EXPECT_EQ(o.summary.counts.MovedLines, -2);
  EXPECT_EQ(o.differs, 1);
  EXPECT_EQ(o.mainLines, want.mainLines);
  EXPECT_EQ(o.oldLines, want.oldLines);
  EXPECT_EQ(o.otherTotals.mainKeep, 2);
  EXPECT_EQ(o.otherTotals.mainLines, want.otherTotals.mainLines);
  EXPECT_EQ(o.json, want.json);
  EXPECT_TRUE(o.patchDifferences);
  EXPECT_EQ(o.patchLines, want.patchLines);

  CliOptions cli;
  RunInputs inputs;
  // Decodes the configuration that came through the file, not the fixture's own, so both layers of
  // encoding are tested in a row.
  ASSERT_TRUE(DecodeShardConfiguration(back.configuration, &cli, &inputs, &error)) << error;
  EXPECT_EQ(inputs.NewPairNames, inputs_.NewPairNames);
  EXPECT_EQ(inputs.OldPairNames, inputs_.OldPairNames);
  EXPECT_EQ(inputs.NewDirFiles, inputs_.NewDirFiles);
  EXPECT_EQ(inputs.NewInputDir, "/data/new tree");
  EXPECT_EQ(inputs.CompareType, 2);
  EXPECT_EQ(cli.options.preferences.size(), cli_.options.preferences.size());
  // Encoded again, the configuration is the same bytes: the merge compares shards by them.
  EXPECT_EQ(EncodeShardConfiguration(cli, inputs), back.configuration);
}

TEST_F(ShardFileTest, EveryTruncationIsRefused) {
  const std::string bytes = EncodeShardFile(shard_);
  // Starts at the empty file and stops one byte short of the whole, which would be accepted.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    ShardFileContents back;
    // New in each round, so a message left by an earlier size can't satisfy the check that a
    // refusal gives a reason.
    std::string error;
    EXPECT_FALSE(DecodeShardFile(bytes.substr(0, size), false, &back, &error)) << size;
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ShardFileTest, EveryChangedByteIsRefused) {
  const std::string bytes = EncodeShardFile(shard_);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // Each mask flips a single bit, the lowest or the highest: 'a' (0x61) becomes 0x60 or 0xE1. No
    // flip can leave the byte as it was.
    for (unsigned char flip : {0x01, 0x80}) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      ShardFileContents back;
      std::string error;
      EXPECT_FALSE(DecodeShardFile(damaged, false, &back, &error)) << at;
    }
  }
}

TEST_F(ShardFileTest, ADifferenceOfConfigurationIsNamed) {
  const std::string base = EncodeShardConfiguration(cli_, inputs_);
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; they change only the
    // copies handed to them.
    void (*change)(CliOptions&, RunInputs&);
  } cases[] = {
      {"the options", [](CliOptions& c, RunInputs&) { c.options.listType = "Long"; }},
      {"the options", [](CliOptions& c, RunInputs&) { c.options.preferences[3].checked = true; }},
      {"the pair list", [](CliOptions&, RunInputs& i) { i.OldPairNames[2] = "sub/c.txt"; }},
      {"the inputs", [](CliOptions&, RunInputs& i) { i.OldInputDir = "/data/old/"; }},
      {"the directory lists", [](CliOptions&, RunInputs& i) { i.OldDirFiles = {"x"}; }},
      {"the report format", [](CliOptions& c, RunInputs&) { c.unified = true; }},
      {"the compare type", [](CliOptions&, RunInputs& i) { i.CompareType = 3; }},
  };
  // Every case starts again from the fixture's values, so exactly one thing differs from the base
  // and the name returned can only refer to that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CliOptions cli = cli_;
    RunInputs inputs = inputs_;
    c.change(cli, inputs);
    const std::string other = EncodeShardConfiguration(cli, inputs);
    // A change that left the encoding the same, such as ticking a box already ticked, would make
    // the name below meaningless.
    ASSERT_NE(other, base);
    EXPECT_EQ(ConfigurationDifference(base, other), c.what);
  }
}

TEST(ShardCutTest, PartsAreContiguousBalancedAndCoverEveryPair) {
  // Includes no pairs at all and fewer pairs than parts: 2 pairs in 5 parts must give two parts of
  // one pair and three empty ones.
  for (std::int32_t pairs : {0, 1, 2, 5, 7, 100, 1001}) {
    for (std::int32_t parts = 1; parts <= 9; ++parts) {
      SCOPED_TRACE(std::to_string(pairs) + " pairs in " + std::to_string(parts));
      // The starting values are the extremes a count can take, so the first part replaces both.
      std::int32_t next = 0, smallest = pairs, largest = 0;
      for (std::int32_t part = 0; part < parts; ++part) {
        const PairRange range = ShardPairRange(pairs, part, parts);
        // Each part must begin where the one before ended, which rules out gaps and overlaps; the
        // sum after the loop shows that the last part reaches the end. For 7 pairs in 3 parts the
        // counts are 3, 2 and 2 in some order.
        EXPECT_EQ(range.first, next);
        next += range.count;
        smallest = std::min(smallest, range.count);
        largest = std::max(largest, range.count);
      }
      EXPECT_EQ(next, pairs);
      EXPECT_LE(largest - smallest, 1);
    }
  }
  // Far beyond the 32 bits of pairs times parts.
  EXPECT_EQ(ShardPairRange(2000000000, 999, 1000).first, 1998000000);
}

}  // namespace
}  // namespace trelmox
