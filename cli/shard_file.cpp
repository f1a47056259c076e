// The shard file: lines of a key and its values, texts as a byte count and the bytes, so that any
// byte of a name or a report line goes through unchanged.
#include "cli/shard_file.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "platform/local_time.h"

namespace trelmox {
namespace {

// Turns a shard's contents into bytes and back through a matched pair, Writer and Reader, which
// append to or consume one string in a fixed order of lines. The run's settings are encoded as a
// text of their own, which the shard file carries as one length-counted value, followed by the
// outcomes and a closing checksum. Decoding checks the opening word, the closing line and the
// checksum before it parses the rest, and hands the configuration back still encoded. A line added
// or moved on the writing side must change the same way on the reading side.
constexpr std::string_view kMagic = "trelmox-shard";

// The added run totals in the order the "totals" line holds them (docs/shard-file.md): the
// counters, then the run's own counts.
constexpr std::array<std::int32_t PairCounts::*, 15> kTotalsLineCounts = {
    &PairCounts::NewLines,   &PairCounts::OldLines,     &PairCounts::Matches,
    &PairCounts::Reformats,  &PairCounts::Inserts,      &PairCounts::Deletes,
    &PairCounts::NewDp,      &PairCounts::NewPartDp,    &PairCounts::OldDp,
    &PairCounts::OldPartDp,  &PairCounts::TotalChanges, &PairCounts::PairedChanges,
    &PairCounts::NewBinSize, &PairCounts::OldBinSize,   &PairCounts::MovedLines};
// These follow the fifteen counters on the same line, and the three switches of the next table
// follow these, so a "totals" line holds 15 + 6 + 3 = 24 numbers with no names. Reordering a table
// changes the meaning of files already written without any read error, so it needs a new
// kShardFileForm.
constexpr std::array<std::int32_t CompareRun::*, 6> kTotalsLineRun = {
    &CompareRun::BinaryPairs,   &CompareRun::EqualStampPairs, &CompareRun::BinaryOmitted,
    &CompareRun::ChangedPairs,  &CompareRun::MaxReturnCode,   &CompareRun::CarriedMatches};
// Kept apart from the counts because the elements of one array share one member type, and these
// are Switch, not std::int32_t.
constexpr std::array<Switch CompareRun::*, 3> kSwitchesLine = {
    &CompareRun::HeaderArmed, &CompareRun::HeaderPending, &CompareRun::ReportSuspended};
// Written ahead of the thirteen kSummaryCounts, so a "summary" line holds 17 numbers.
constexpr std::array<Switch PairSummary::*, 4> kSummarySwitches = {
    &PairSummary::Opened, &PairSummary::Binary, &PairSummary::EqualStamps, &PairSummary::Changed};
// The counters a summary row shows.
constexpr std::array<std::int32_t PairCounts::*, 13> kSummaryCounts = {
    &PairCounts::NewLines,      &PairCounts::OldLines,   &PairCounts::Matches,
    &PairCounts::Reformats,     &PairCounts::Inserts,    &PairCounts::Deletes,
    &PairCounts::NewDp,         &PairCounts::OldDp,      &PairCounts::TotalChanges,
    &PairCounts::PairedChanges, &PairCounts::NewBinSize, &PairCounts::OldBinSize,
    &PairCounts::MovedLines};

// The configuration's keys and what a message calls them.
struct ConfigurationKey {
  // Both view string literals, so they stay valid for the whole run.
  std::string_view key, what;
};
// The entries stand in the order of the lines in the configuration, because
// ConfigurationDifference walks two readers forward through them and a reader cannot go back. Two
// keys may share one message: a difference in "options" or in "preferences" is reported as "the
// options".
constexpr std::array<ConfigurationKey, 12> kConfigurationKeys = {{
    {"program", "the program's version"},
    {"clock", "the local time zone or date format"},
    {"inputs", "the inputs"},
    {"run-kind", "the compare type"},
    {"options", "the options"},
    {"preferences", "the options"},
    {"format", "the report format"},
    {"new-pairs", "the pair list"},
    {"old-pairs", "the pair list"},
    {"new-dir-files", "the directory lists"},
    {"old-dir-files", "the directory lists"},
    {"end", "the configuration"},
}};

// Appends to a string the caller owns, which must outlive the writer.
// Key("range").Number(4).Number(10).End() gives "range 4 10" and a line feed. The writer does not
// check that a line is begun or closed, so the order of calls is the caller's duty.
class Writer {
 public:
  explicit Writer(std::string* out) : out_(*out) {}
  // "key n1 n2 ...": begins a line; Number and Text add to it, End closes it.
  Writer& Key(std::string_view key) {
    // No blank follows the key: Number and Text each put their own blank in front, so a line has
    // none left over before its line feed.
    out_.append(key);
    return *this;
  }
  Writer& Number(std::int64_t value) {
    out_ += ' ';
    out_ += std::to_string(value);
    return *this;
  }
  Writer& Text(std::string_view bytes) {
    // The length counts bytes, not characters, and comes first so that blanks and line feeds
    // inside the text need no escaping. "a b" becomes " 3 a b", and an empty text becomes " 0 "
    // with its second blank kept, which Reader::Text insists on.
    Number(static_cast<std::int64_t>(bytes.size()));
    out_ += ' ';
    out_.append(bytes);
    return *this;
  }
  void End() { out_ += '\n'; }
  // "key COUNT" and one line "LENGTH BYTES" for each item.
  void List(std::string_view key, const std::vector<std::string>& items) {
    Key(key).Number(static_cast<std::int64_t>(items.size())).End();
    for (const std::string& item : items) {
      // An item starts its line, so its length has no blank in front. Text would write one, which
      // is why the item is put together here and why Reader::List parses lengths itself.
      out_ += std::to_string(item.size());
      out_ += ' ';
      out_.append(item);
      out_ += '\n';
    }
  }

 private:
  std::string& out_;
};

// Reads what Writer writes; any mismatch makes it fail for good.
class Reader {
 public:
  // Only a view is kept, so the bytes must outlive the reader and whatever RawField returned.
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return rest_.empty(); }
  // The key runs to the next blank or line feed, or to the end of the bytes when there is neither.
  // It consumes nothing.
  std::string_view PeekKey() const {
    const std::size_t end = rest_.find_first_of(" \n");
    return rest_.substr(0, end == std::string_view::npos ? rest_.size() : end);
  }
  Reader& Key(std::string_view key) {
    // The whole word is compared, not a prefix, so Key("pair") does not accept a line that begins
    // with "pairs".
    if (ok_ && PeekKey() == key) {
      rest_.remove_prefix(key.size());
    } else {
      ok_ = false;
    }
    return *this;
  }
  // Takes one blank and a decimal number. On failure *value is 0, since from_chars leaves its
  // target alone when it finds no digits or a number too large for 64 bits. Callers can therefore
  // go on with the value and test ok() later.
  Reader& Number(std::int64_t* value) {
    *value = 0;
    if (!ok_ || rest_.empty() || rest_.front() != ' ') return Fail();
    rest_.remove_prefix(1);
    const auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), *value);
    if (ec != std::errc() || end == rest_.data()) return Fail();
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
    return *this;
  }
  // Reads a number into a narrower type and fails if it does not fit. 4294967296 read into a
  // 32-bit field becomes 0, which differs from the number read, and 2 read into a bool becomes
  // true, which is 1 and differs too.
  template <typename T>
  Reader& Field(T* value) {
    std::int64_t wide = 0;
    // After an earlier failure this leaves wide at 0, so the field is set to zero and not left
    // with an old value.
    Number(&wide);
    *value = static_cast<T>(wide);
    if (static_cast<std::int64_t>(*value) != wide) Fail();
    return *this;
  }
  Reader& Text(std::string* bytes) {
    std::int64_t length = 0;
    Number(&length);
    // The extra byte is the blank between length and text. The test for a negative length has to
    // come before the cast, which would turn -1 into a huge unsigned number. A failed read leaves
    // *bytes as it was.
    if (!ok_ || length < 0 || rest_.size() < static_cast<std::size_t>(length) + 1 ||
        rest_.front() != ' ')
      return Fail();
    bytes->assign(rest_.substr(1, static_cast<std::size_t>(length)));
    rest_.remove_prefix(static_cast<std::size_t>(length) + 1);
    return *this;
  }
  void End() {
    // Requires the line to stop here, so a line with more values than expected fails instead of
    // shifting what is read after it.
    if (!ok_ || rest_.empty() || rest_.front() != '\n') {
      Fail();
      return;
    }
    rest_.remove_prefix(1);
  }
  void List(std::string_view key, std::vector<std::string>* items) {
    std::int64_t count = 0;
    Key(key).Number(&count).End();
    items->clear();
    // Each item takes at least two bytes: a count beyond that is damage, not a reason to
    // reserve room.
    if (!ok_ || count < 0 || static_cast<std::uint64_t>(count) > rest_.size() / 2) {
      Fail();
      return;
    }
    items->reserve(static_cast<std::size_t>(count));
    // The item count comes from the header line, and the loop also stops at the first failure, so
    // a bad item does not lead to a run of useless rounds.
    for (std::int64_t i = 0; i < count && ok_; ++i) {
      std::string item;
      std::int64_t length = 0;
      const auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), length);
      if (ec != std::errc() || end == rest_.data()) {
        Fail();
        return;
      }
      rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
      // Two bytes beyond the text must be left: the blank before it and the line feed after it.
      // For "3 abc", once the 3 is taken, at least five bytes have to remain.
      if (rest_.empty() || rest_.front() != ' ' || length < 0 ||
          rest_.size() < static_cast<std::size_t>(length) + 2) {
        Fail();
        return;
      }
      item.assign(rest_.substr(1, static_cast<std::size_t>(length)));
      rest_.remove_prefix(static_cast<std::size_t>(length) + 1);
      End();
      items->push_back(std::move(item));
    }
  }
  // The bytes of the next line with its key, as they stand (a list with its items).
  std::string_view RawField(std::string_view key) {
    // The value is read only to find where the field ends. What is returned is the stretch between
    // the old and the new position in the original bytes, key and lengths included, so two fields
    // can be compared without decoding them.
    const std::string_view start = rest_;
    // The end of the key's name decides its layout: "pairs" and "files" mark lists, and other keys
    // are read as one text. A new list key with another ending would be read wrongly here.
    if (key.ends_with("pairs") || key.ends_with("files")) {
      std::vector<std::string> items;
      List(key, &items);
    } else {
      std::string text;
      Key(key).Text(&text).End();
    }
    return start.substr(0, start.size() - rest_.size());
  }

  // Clears ok_ for good, since nothing sets it again. Returning the reader lets a chain of calls
  // run on: Key, Number, Text and End each test ok_ and consume nothing more.
  Reader& Fail() {
    ok_ = false;
    return *this;
  }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

// A line of texts, each as "LENGTH BYTES": the values of one configuration key.
std::string Texts(std::initializer_list<std::string_view> texts) {
  std::string line;
  Writer w(&line);
  for (std::string_view text : texts) w.Text(text);
  // Texts({"ab", "c"}) builds " 2 ab 1 c" and returns "2 ab 1 c". At least one text is required,
  // because substr(1) throws on an empty string.
  return line.substr(1);  // the leading blank is the key line's own
}

// The inverse of Texts. The blank that Texts cut off is put back and a line feed added, so that
// Reader::Text and End apply unchanged. Exactly count texts must be present: one too few fails in
// Text, one too many in End.
bool SplitTexts(std::string_view line, std::size_t count, std::vector<std::string>* out) {
  // The reader views the string it is made from.
  std::string copy = std::string(" ").append(line).append("\n");
  Reader reader(copy);
  out->assign(count, std::string());
  for (std::string& text : *out) reader.Text(&text);
  reader.End();
  return reader.ok() && reader.AtEnd();
}

// Midwinter and midsummer of one year: two instants whose stamps show the time zone, its
// summer time and the date and time format the report's headers use.
std::string ClockText() {
  // The instants are fixed, not taken from the current time, so shards made at different moments
  // under the same settings carry the same text. Two are needed because zones can agree in winter
  // and differ in summer.
  return LocalDateTimeText(1767268800) + " | " + LocalDateTimeText(1782907200);
}

}  // namespace

// Passing an earlier result as crc continues it: Crc32(b, Crc32(a)) equals Crc32 of a followed by
// b. Empty bytes give crc back, since the two inversions cancel.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
  // Eight bytes a step through eight tables: a merge reads tens of megabytes of shard files.
  static const auto tables = [] {
    // Table k holds what a byte does to the checksum when k more bytes follow it. Table 0 is the
    // usual one-byte table, worked out bit by bit from the low end: entry 128 shifts down to 1 in
    // seven steps, and the eighth gives 0xEDB88320. The static is built once, on the first call.
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
      for (std::uint32_t n = 0; n < 256; ++n)
        t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
    return t;
  }();
  const auto byte = [&](std::size_t i) {
    // The step through unsigned char matters where char is signed: a byte 0xFF would otherwise
    // widen to 0xFFFFFFFF and spoil the table index.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  crc = ~crc;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    // The running checksum is 32 bits wide and so mixes only with the first four of the eight
    // bytes. Putting the word together with shifts gives the same value on any byte order and
    // needs no alignment.
    const std::uint32_t low =
        crc ^ (byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24);
    // The first byte has seven after it in this step and uses table 7, and the last has none and
    // uses table 0.
    crc = tables[7][low & 0xFFu] ^ tables[6][(low >> 8) & 0xFFu] ^ tables[5][(low >> 16) & 0xFFu] ^
          tables[4][low >> 24] ^ tables[3][byte(i + 4)] ^ tables[2][byte(i + 5)] ^
          tables[1][byte(i + 6)] ^ tables[0][byte(i + 7)];
  }
  // The up to seven bytes left over go one at a time: 20 bytes take two steps of eight and four
  // single ones.
  for (; i < bytes.size(); ++i) crc = tables[0][(crc ^ byte(i)) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

// Shards are matched by comparing this text, so it must depend on nothing that varies between
// parts of one run, such as the part number. DecodeShardConfiguration reads the same lines in the
// same order and expects 4, 6, 11 and 2 texts in the packed ones.
std::string EncodeShardConfiguration(const CliOptions& cli, const RunInputs& in) {
  const OptionSnapshot& o = cli.options;
  std::string preferences;
  for (const PreferenceBox& box : o.preferences)
    preferences += box.caption + (box.checked ? "=1 " : "=0 ");
  std::string out;
  Writer w(&out);
  w.Key("program").Text(std::string("trelmox-cli ") + TRELMOX_VERSION).End();
  w.Key("clock").Text(ClockText()).End();
  w.Key("inputs")
      .Text(Texts({in.NewInputDir, in.OldInputDir, in.NewInputText, in.OldInputText}))
      .End();
  w.Key("run-kind")
      .Text(Texts({std::to_string(in.CompareType), std::to_string(in.AllLikeNamedRun),
                   std::to_string(in.LikeNamedDialogOpen), std::to_string(in.PairDialogOpen),
                   std::to_string(in.UnpairedNewCount), std::to_string(in.UnpairedOldCount)}))
      .End();
  // The decoder picks these eleven values by position, o[0] to o[10], so a new one belongs at the
  // end, with the count there raised. A missing tab width is written as an empty text, which keeps
  // it distinct from a width of 0.
  w.Key("options")
      .Text(Texts({std::to_string(o.dpItemIndex), o.listType, std::string(1, o.subcChar),
                   o.xtabWidth ? std::to_string(*o.xtabWidth) : std::string(), o.ccolNew1,
                   o.ccolNew2, o.ccolOld1, o.ccolOld2, o.fmvlLive ? "1" : "0", o.udcTag,
                   o.udcEmbedded}))
      .End();
  w.Key("preferences").Text(preferences).End();
  w.Key("format")
      .Text(Texts({cli.unified ? "unified" : "listing", std::to_string(cli.unifiedContext)}))
      .End();
  w.List("new-pairs", in.NewPairNames);
  w.List("old-pairs", in.OldPairNames);
  w.List("new-dir-files", in.NewDirFiles);
  w.List("old-dir-files", in.OldDirFiles);
  // The entries left out: name, reason and whether its listing failed, three items each.
  for (const auto& [key, entries] : {std::pair{"new-left-out", &in.NewLeftOut},
                                     std::pair{"old-left-out", &in.OldLeftOut}}) {
    // Each entry is flattened to three items, so two entries make a list of six. The decoder
    // refuses a count that is not a multiple of three.
    std::vector<std::string> items;
    for (const LeftOutEntry& entry : *entries) {
      items.push_back(entry.name);
      items.push_back(entry.reason);
      items.push_back(entry.listingFailed ? "1" : "0");
    }
    w.List(key, items);
  }
  w.Key("end").Text("").End();
  return out;
}

// The pair and directory lists go straight into *in while reading, so they may already be replaced
// when this returns false. *cli is changed only after the checks have passed. The left-out entries
// are appended, so those two lists should be empty on entry.
bool DecodeShardConfiguration(std::string_view bytes, CliOptions* cli, RunInputs* in,
                              std::string* error) {
  Reader r(bytes);
  std::string program, clock, inputs, kind, options, preferences, format, end;
  r.Key("program").Text(&program).End();
  r.Key("clock").Text(&clock).End();
  r.Key("inputs").Text(&inputs).End();
  r.Key("run-kind").Text(&kind).End();
  r.Key("options").Text(&options).End();
  r.Key("preferences").Text(&preferences).End();
  r.Key("format").Text(&format).End();
  r.List("new-pairs", &in->NewPairNames);
  r.List("old-pairs", &in->OldPairNames);
  r.List("new-dir-files", &in->NewDirFiles);
  r.List("old-dir-files", &in->OldDirFiles);
  std::vector<std::string> newLeftOut, oldLeftOut;
  r.List("new-left-out", &newLeftOut);
  r.List("old-left-out", &oldLeftOut);
  r.Key("end").Text(&end).End();
  std::vector<std::string> i, k, o, f;
  // The lines are read without a test in between, and one check here covers them. AtEnd refuses
  // bytes after the "end" line, and the names of new and old pairs must match in number because
  // they belong together by index.
  if (!r.ok() || !r.AtEnd() || !SplitTexts(inputs, 4, &i) || !SplitTexts(kind, 6, &k) ||
      !SplitTexts(options, 11, &o) || !SplitTexts(format, 2, &f) ||
      in->NewPairNames.size() != in->OldPairNames.size() || newLeftOut.size() % 3 != 0 ||
      oldLeftOut.size() % 3 != 0) {
    *error = "holds a configuration this program cannot read";
    return false;
  }
  // atoi gives 0 for a text that does not start with a number, so such a value is taken as 0 and
  // not refused.
  const auto number = [](const std::string& text) { return std::atoi(text.c_str()); };
  in->NewInputDir = i[0];
  in->OldInputDir = i[1];
  in->NewInputText = i[2];
  in->OldInputText = i[3];
  in->CompareType = number(k[0]);
  in->AllLikeNamedRun = static_cast<Switch>(number(k[1]));
  in->LikeNamedDialogOpen = static_cast<Switch>(number(k[2]));
  in->PairDialogOpen = static_cast<Switch>(number(k[3]));
  in->UnpairedNewCount = number(k[4]);
  in->UnpairedOldCount = number(k[5]);
  for (const auto& [items, entries] :
       {std::pair{&newLeftOut, &in->NewLeftOut}, std::pair{&oldLeftOut, &in->OldLeftOut}})
    for (std::size_t e = 0; e < items->size(); e += 3)
      entries->push_back({(*items)[e], (*items)[e + 1], (*items)[e + 2] == "1"});
  OptionSnapshot& snapshot = cli->options;
  snapshot.dpItemIndex = number(o[0]);
  snapshot.listType = o[1];
  if (o[2].size() == 1) snapshot.subcChar = o[2][0];
  snapshot.xtabWidth = IntegerOf(o[3]);
  snapshot.ccolNew1 = o[4];
  snapshot.ccolNew2 = o[5];
  snapshot.ccolOld1 = o[6];
  snapshot.ccolOld2 = o[7];
  snapshot.fmvlLive = o[8] == "1";
  snapshot.udcTag = o[9];
  snapshot.udcEmbedded = o[10];
  snapshot.preferences.clear();
  // Splits at blanks and then at the first equals sign. For "A=1 B=0 " the words are "A=1" at 0
  // and "B=0" at 4, then at becomes 8, the size, and the loop ends. A word without an equals sign
  // is passed over.
  for (std::size_t at = 0; at < preferences.size();) {
    std::size_t blank = preferences.find(' ', at);
    if (blank == std::string::npos) blank = preferences.size();
    const std::string word = preferences.substr(at, blank - at);
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos)
      snapshot.preferences.push_back({word.substr(0, equals), word.substr(equals + 1) == "1"});
    at = blank + 1;
  }
  cli->unified = f[0] == "unified";
  cli->unifiedContext = number(f[1]);
  return true;
}

// Names the first difference in the order of kConfigurationKeys, even if several exist. The result
// is a text for equal input as well, so it cannot serve as the test for equality.
std::string ConfigurationDifference(std::string_view a, std::string_view b) {
  Reader ra(a), rb(b);
  for (const ConfigurationKey& key : kConfigurationKeys) {
    const std::string_view fa = ra.RawField(key.key), fb = rb.RawField(key.key);
    if (!ra.ok() || !rb.ok() || fa != fb) return std::string(key.what);
  }
  return "the configuration";
}

std::string EncodeShardFile(const ShardFileContents& shard) {
  std::string out;
  Writer w(&out);
  w.Key(kMagic).Number(kShardFileForm).End();
  w.Key("program").Text(shard.program).End();
  // The file counts parts from 1 as the command line does, and memory counts from 0: part 1 of 8
  // is written as "shard 2 8".
  w.Key("shard").Number(shard.part + 1).Number(shard.parts).End();
  w.Key("pairs").Number(shard.pairCount).End();
  w.Key("range").Number(shard.range.first).Number(shard.range.count).End();
  w.Key("configuration").Text(shard.configuration).End();
  w.Key("outcomes").Number(static_cast<std::int64_t>(shard.outcomes.size())).End();
  for (const ShardPairOutcome& o : shard.outcomes) {
    w.Key("pair").Number(o.index);
    w.Number(o.assumed.mainLines).Number(o.assumed.oldLines).Number(o.assumed.binarySeen);
    w.Number(o.binary).Number(o.equalStamps).Number(o.differs).Number(o.finished).End();
    w.Key("totals");
    // The member-pointer tables drive this loop and the one in DecodeShardFile, so both sides keep
    // the same order without repeating the names.
    for (auto field : kTotalsLineCounts) w.Number(o.run.totals.*field);
    for (auto field : kTotalsLineRun) w.Number(o.run.*field);
    for (auto field : kSwitchesLine) w.Number(o.run.*field);
    w.End();
    w.Key("summary");
    for (auto field : kSummarySwitches) w.Number(o.summary.*field);
    for (auto field : kSummaryCounts) w.Number(o.summary.counts.*field);
    w.End();
    w.List("main", o.mainLines);
    w.List("old", o.oldLines);
    w.Key("other-totals").Number(o.otherTotals.mainKeep).Number(o.otherTotals.oldKeep).End();
    w.List("other-main", o.otherTotals.mainLines);
    w.List("other-old", o.otherTotals.oldLines);
    w.Key("json").Text(o.json).End();
    w.Key("patch").Number(o.patchDifferences).Number(o.patchFailed).End();
    w.List("patch-lines", o.patchLines);
  }
  char checksum[32];
  // The checksum covers all the bytes before its own line. The width of eight with leading zeros
  // keeps that line at 18 bytes, which lets the decoder find it by counting back from the end.
  std::snprintf(checksum, sizeof checksum, "checksum %08x\n", Crc32(out));
  return out + checksum;
}

bool DecodeShardFile(std::string_view bytes, bool headerOnly, ShardFileContents* shard,
                     std::string* error) {
  // The checksum line closes the file: "checksum" and eight hexadecimal digits.
  constexpr std::size_t kChecksumLine = 18;
  // The blank belongs to the test, so a longer first word that merely begins the same is not
  // accepted.
  const std::string magic = std::string(kMagic) + " ";
  if (!bytes.starts_with(magic)) {
    *error = bytes.empty() ? "is empty" : "is not a shard file";
    return false;
  }
  const std::size_t tail = bytes.size() >= kChecksumLine ? bytes.size() - kChecksumLine : 0;
  const std::string_view closing = bytes.substr(tail);
  std::uint32_t stored = 0;
  // The length is tested first, as the later tests need 18 bytes: 9 for "checksum ", 8 digits and
  // the line feed. Requiring from_chars to stop exactly at byte 17 refuses fewer than eight
  // digits.
  const bool closed = bytes.size() >= kChecksumLine && closing.starts_with("checksum ") &&
                      closing.back() == '\n' &&
                      std::from_chars(closing.data() + 9, closing.data() + 17, stored, 16).ptr ==
                          closing.data() + 17;
  if (!closed) {
    *error = "is truncated (it does not end with its checksum)";
    return false;
  }
  const std::string_view body = bytes.substr(0, tail);
  if (Crc32(body) != stored) {
    *error = "is damaged (its checksum does not match its contents)";
    return false;
  }
  Reader r(body);
  std::int64_t form = 0;
  r.Key(kMagic).Number(&form).End();
  // Tested before anything else is parsed, because another form may arrange its lines differently.
  // The user then learns the form number instead of hearing that the contents are wrong.
  if (r.ok() && form != kShardFileForm) {
    *error = "is of shard file form " + std::to_string(form) + "; this program reads form " +
             std::to_string(kShardFileForm);
    return false;
  }
  r.Key("program").Text(&shard->program).End();
  std::int32_t part = 0;
  r.Key("shard").Field(&part).Field(&shard->parts).End();
  shard->part = part - 1;
  r.Key("pairs").Field(&shard->pairCount).End();
  r.Key("range").Field(&shard->range.first).Field(&shard->range.count).End();
  r.Key("configuration").Text(&shard->configuration).End();
  std::int64_t count = 0;
  r.Key("outcomes").Number(&count).End();
  shard->outcomes.clear();
  // An outcome takes far more than one byte, so a count above the size of the body cannot be true.
  // This bound also holds with headerOnly, where the loop below does not run.
  if (count < 0 || static_cast<std::uint64_t>(count) > body.size()) r.Fail();
  for (std::int64_t k = 0; k < count && r.ok() && !headerOnly; ++k) {
    // A fresh outcome for each round, since the last one was moved into the list.
    ShardPairOutcome o;
    r.Key("pair").Field(&o.index);
    r.Field(&o.assumed.mainLines).Field(&o.assumed.oldLines).Field(&o.assumed.binarySeen);
    r.Field(&o.binary).Field(&o.equalStamps).Field(&o.differs).Field(&o.finished).End();
    r.Key("totals");
    for (auto field : kTotalsLineCounts) r.Field(&(o.run.totals.*field));
    for (auto field : kTotalsLineRun) r.Field(&(o.run.*field));
    for (auto field : kSwitchesLine) r.Field(&(o.run.*field));
    r.End();
    r.Key("summary");
    for (auto field : kSummarySwitches) r.Field(&(o.summary.*field));
    for (auto field : kSummaryCounts) r.Field(&(o.summary.counts.*field));
    r.End();
    r.List("main", &o.mainLines);
    r.List("old", &o.oldLines);
    ShardPairOutcome::OtherTotals& other = o.otherTotals;
    r.Key("other-totals").Field(&other.mainKeep).Field(&other.oldKeep).End();
    r.List("other-main", &other.mainLines);
    r.List("other-old", &other.oldLines);
    r.Key("json").Text(&o.json).End();
    r.Key("patch").Field(&o.patchDifferences).Field(&o.patchFailed).End();
    r.List("patch-lines", &o.patchLines);
    // Consistency between fields, which reading them one by one cannot show. A keep count may not
    // exceed the lines it refers to, so a mainKeep of 3 with two main lines fails, and the two
    // keep counts must be both negative or both not.
    if (o.assumed.mainLines < 0 || o.assumed.oldLines < 0 ||
        other.mainKeep > static_cast<std::int64_t>(o.mainLines.size()) ||
        other.oldKeep > static_cast<std::int64_t>(o.oldLines.size()) ||
        (other.mainKeep < 0) != (other.oldKeep < 0))
      r.Fail();
    shard->outcomes.push_back(std::move(o));
  }
  // With headerOnly the outcomes are left unread, so bytes remaining are expected then. Otherwise
  // the body must be used up. On false *shard may hold part of what was read and should not be
  // used.
  if (!r.ok() || (!headerOnly && !r.AtEnd())) {
    *error = "is not a shard file this program wrote (its checksum matches, its contents do not)";
    return false;
  }
  return true;
}

}  // namespace trelmox
