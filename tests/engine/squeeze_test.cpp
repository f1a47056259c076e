// The blank squeeze in every form this processor runs, and the copying squeeze of the line
// splitting, held to a plain reading of the rules: the non-blanks in order, and the sum of the
// little-endian 16-bit words they make.
#include "engine/squeeze.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace trelmox {
namespace {

constexpr SqueezeForm kForms[] = {SqueezeForm::kPlain, SqueezeForm::kShuffle16,
                                  SqueezeForm::kShuffle32, SqueezeForm::kCompress64};

const char* NameOf(SqueezeForm form) {
  switch (form) {
    case SqueezeForm::kPlain:
      return "plain";
    case SqueezeForm::kShuffle16:
      return "16-byte shuffle";
    case SqueezeForm::kShuffle32:
      return "32-byte shuffle";
    case SqueezeForm::kCompress64:
      return "64-byte compression";
  }
  return "?";
}

std::vector<SqueezeForm> RunningForms() {
  std::vector<SqueezeForm> forms;
  for (SqueezeForm form : kForms)
    if (SqueezeFormRuns(form)) forms.push_back(form);
  return forms;
}

struct Packed {
  std::string bytes;
  std::uint16_t sum = 0;  // low 16 bits of the word sum
};

Packed PlainPack(const std::string& text) {
  Packed packed;
  for (const char c : text)
    if (c != ' ') packed.bytes += c;
  std::uint32_t sum = 0;
  for (std::size_t b = 0; b < packed.bytes.size(); ++b)
    sum += static_cast<std::uint32_t>(static_cast<unsigned char>(packed.bytes[b])) << (b % 2 * 8);
  packed.sum = static_cast<std::uint16_t>(sum);
  return packed;
}

// Packs text at offset from the start of its room (so that loads and stores fall at every
// alignment) into room apart, and in place; both must give the plain packing.
void ExpectPlainPacking(SqueezeForm form, const std::string& text, int offset) {
  SCOPED_TRACE(std::string(NameOf(form)) + ", offset " + std::to_string(offset) + ", length " +
               std::to_string(text.size()));
  const Packed want = PlainPack(text);
  const int n = static_cast<int>(text.size());
  // Guard bytes after the n: a form that stores past its room overwrites them.
  std::string from = std::string(static_cast<std::size_t>(offset), '#') + text + "!!!!";
  std::string to(from.size(), '?');
  std::uint32_t sum = 0;
  const int k = PackNonBlanks(form, from.data() + offset, n, to.data() + offset, &sum);
  ASSERT_EQ(k, static_cast<int>(want.bytes.size()));
  EXPECT_EQ(to.substr(static_cast<std::size_t>(offset), want.bytes.size()), want.bytes);
  EXPECT_EQ(static_cast<std::uint16_t>(sum), want.sum);
  EXPECT_EQ(to.substr(static_cast<std::size_t>(offset + n)), "????");
  EXPECT_EQ(from.substr(static_cast<std::size_t>(offset)), text + "!!!!");

  std::uint32_t inPlaceSum = 0;
  const int inPlace =
      PackNonBlanks(form, from.data() + offset, n, from.data() + offset, &inPlaceSum);
  ASSERT_EQ(inPlace, k);
  EXPECT_EQ(from.substr(static_cast<std::size_t>(offset), want.bytes.size()), want.bytes);
  EXPECT_EQ(static_cast<std::uint16_t>(inPlaceSum), want.sum);
  EXPECT_EQ(from.substr(static_cast<std::size_t>(offset + n)), "!!!!");
}

TEST(SqueezeTest, EveryFormPacksAwkwardTextsAsThePlainRulesDo) {
  std::vector<std::string> texts = {"", " ", "a", "  a", "a  ", " a b "};
  // Every length around the steps of 4, 8, 16, 32 and 64 bytes: all blank, none blank, blanks
  // at both ends, blanks every other byte (pieces landing at odd offsets) and bytes above 127.
  for (int len = 0; len <= 130; ++len) {
    texts.push_back(std::string(static_cast<std::size_t>(len), ' '));
    texts.push_back(std::string(static_cast<std::size_t>(len), '\xFF'));
    std::string ends(static_cast<std::size_t>(len), 'x');
    std::string alternate(static_cast<std::size_t>(len), 'y');
    std::string high(static_cast<std::size_t>(len), ' ');
    for (int p = 0; p < len; ++p) {
      if (p < 3 || p >= len - 3) ends[static_cast<std::size_t>(p)] = ' ';
      if (p % 2 == 0) alternate[static_cast<std::size_t>(p)] = ' ';
      if (p % 3 != 1) high[static_cast<std::size_t>(p)] = static_cast<char>(0x80 + p);
    }
    texts.push_back(ends);
    texts.push_back(alternate);
    texts.push_back(high);
  }
  for (SqueezeForm form : RunningForms())
    for (const std::string& text : texts)
      for (int offset : {0, 1, 7}) ExpectPlainPacking(form, text, offset);
}

TEST(SqueezeTest, EveryFormAgreesWithThePlainOneOnRandomTexts) {
  std::mt19937 random(20270102);
  const std::string alphabet = std::string("    ab~\t") + '\x80' + '\xFF' + '\0';
  for (int round = 0; round < 3000; ++round) {
    const int len = static_cast<int>(random() % 300);
    std::string text;
    for (int p = 0; p < len; ++p) text += alphabet[random() % alphabet.size()];
    const int offset = static_cast<int>(random() % 64);
    for (SqueezeForm form : RunningForms()) ExpectPlainPacking(form, text, offset);
  }
}

TEST(SqueezeTest, EndSqueezedPadsToAnEvenLength) {
  struct Case {
    int k;
    int length;
    std::string bytes;
  } cases[] = {{0, 1, std::string("\0\0", 2)}, {1, 2, std::string("a\0", 2)}, {2, 2, "ab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    std::string room = std::string("ab").substr(0, static_cast<std::size_t>(c.k)) + "??";
    EXPECT_EQ(EndSqueezed(room.data(), c.k), c.length);
    EXPECT_EQ(room.substr(0, c.bytes.size()), c.bytes);
  }
}

// What the splitting copies at once: the bytes up to the first CR, LF, TAB or end-of-text mark.
int PlainSpan(const std::string& bytes) {
  int q = 0;
  while (q < static_cast<int>(bytes.size())) {
    const auto c = static_cast<unsigned char>(bytes[static_cast<std::size_t>(q)]);
    if (c == 13 || c == 10 || c == 9 || c == 26) break;
    ++q;
  }
  return q;
}

std::vector<SqueezeForm> CopyingForms() {
  std::vector<SqueezeForm> forms;
  for (SqueezeForm form : RunningForms())
    if (SqueezesWhileCopying(form)) forms.push_back(form);
  return forms;
}

// Copies bytes after a trail that holds `before` already (a line continued after a byte the
// splitting took on its own), and checks the copy, its count and the trail. With a placeGap
// the packed text may go to its place after the copied bytes instead: then it must be there.
// Gives whether it was placed.
bool ExpectCopiedAndPacked(SqueezeForm form, const std::string& before, const std::string& bytes,
                           int placeGap = -1) {
  SCOPED_TRACE(std::string(NameOf(form)) + ", after " + std::to_string(before.size()) + " bytes, " +
               std::to_string(bytes.size()) + " to copy, gap " + std::to_string(placeGap));
  const int span = PlainSpan(bytes);
  const Packed want = PlainPack(before + bytes.substr(0, static_cast<std::size_t>(span)));
  std::vector<char> room(4096 + kSqueezeTrailSlack, '?');
  SqueezeTrail trail;
  trail.to = room.data();
  trail.placeGap = placeGap;
  for (const char c : before) trail.Take(static_cast<unsigned char>(c));
  std::string out(bytes.size() + 8 + kSqueezeTrailSlack, '?');
  const int copied = CopyPlainSqueezed(form, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()), out.data(), trail);
  EXPECT_EQ(copied, span);
  if (copied != span) return false;
  EXPECT_EQ(out.substr(0, static_cast<std::size_t>(span)),
            bytes.substr(0, static_cast<std::size_t>(span)));
  EXPECT_EQ(trail.k, static_cast<int>(want.bytes.size()));
  if (trail.placed) {
    EXPECT_GE(placeGap, 0);
    EXPECT_EQ(trail.to, out.data() + span + placeGap);
  } else {
    EXPECT_EQ(trail.to, room.data());
  }
  EXPECT_EQ(std::string(trail.to, want.bytes.size()), want.bytes);
  EXPECT_EQ(static_cast<std::uint16_t>(trail.wordSum), want.sum);
  return trail.placed;
}

TEST(SqueezeTest, CopyingFormsStopAtALineEndOrTabAndPackWhatTheyCopied) {
  std::vector<std::string> cases;
  for (int len : {0, 1, 5, 31, 32, 33, 63, 64, 65, 100, 130}) {
    const std::string body = std::string(static_cast<std::size_t>(len % 7), ' ') +
                             std::string(static_cast<std::size_t>(len), 'w') + "  z";
    // Ends and changes at every place of a step, with bytes of the next line behind them.
    for (const char* end : {"\n", "\r\n", "\t", "\x1A", ""})
      cases.push_back(body + end + "next line  \n");
    // Control bytes below 27 other than those are copied.
    cases.push_back(body + "\x01\x1B\x19 " + body + "\n");
  }
  for (SqueezeForm form : CopyingForms())
    for (const std::string& bytes : cases)
      for (const std::string& before : {std::string(), std::string("x"), std::string("xy ")})
        for (int placeGap : {-1, 4}) ExpectCopiedAndPacked(form, before, bytes, placeGap);
}

TEST(SqueezeTest, CopyingFormsPlaceAShortLineStraightAfterIt) {
  // The lines after it: the steps run only over whole registers of the buffer.
  const std::string next(130, 'n');
  for (SqueezeForm form : CopyingForms()) {
    EXPECT_TRUE(ExpectCopiedAndPacked(form, "", "  ab c d\n" + next, 4));
    EXPECT_TRUE(ExpectCopiedAndPacked(form, "", " x \r\n" + next, 0));
    // Not an empty line: it is read as a blank, longer than it lies.
    EXPECT_FALSE(ExpectCopiedAndPacked(form, "", "\n" + next, 4));
  }
}

TEST(SqueezeTest, CopyingFormsAgreeWithThePlainRulesOnRandomBytes) {
  std::mt19937 random(7);
  const std::string alphabet = std::string("   aZ") + '\x80' + '\xFF' + '\x01';
  const std::string stops = "\t\x1A\r\n";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int len = static_cast<int>(random() % 200);
    // Stops seldom enough that the copies run over several steps.
    for (int p = 0; p < len; ++p)
      bytes += random() % 100 == 0 ? stops[random() % stops.size()]
                                   : alphabet[random() % alphabet.size()];
    if (random() % 2 == 0) bytes += '\n';
    const std::string before(random() % 3, 'q');
    const int placeGap = static_cast<int>(random() % 3) - 1;
    for (SqueezeForm form : CopyingForms()) ExpectCopiedAndPacked(form, before, bytes, placeGap);
  }
}

}  // namespace
}  // namespace trelmox
