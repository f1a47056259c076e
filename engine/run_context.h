// The records of one compare run and the single context through which every stage of the
// engine, the report generator and the run driver reaches them.
#ifndef TRELMOX_ENGINE_RUN_CONTEXT_H_
#define TRELMOX_ENGINE_RUN_CONTEXT_H_

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/dp_state.h"
#include "engine/listing_state.h"
#include "engine/match_state.h"
#include "engine/options.h"
#include "engine/pair_observer.h"
#include "engine/reader_state.h"
#include "engine/report_list.h"
#include "engine/text_arena.h"
#include "platform/file.h"
#include "platform/heap.h"

namespace trelmox {

class Host;
class LineFeed;
struct LineFeedRelease {
  void operator()(LineFeed* feed) const;
};

// The steps of a pair whose effect depends on the run's progress before it: the busy pictures
// (toggled from their state at the time) and the listing line count (a progress text every 60
// lines of the whole run). A pair computed ahead of its turn notes them here, so that they can
// be carried out in pair order with the run's own pictures and count.
class PairTap {
 public:
  enum class Busy { kToggle, kShowFirst, kHide };
  virtual ~PairTap() = default;
  virtual void BusyStep(Busy step) = 0;
  virtual void ListingLineCounted() = 0;
};

// A window is closed when the next line would be the 8000th, so it holds at most 7999 lines.
inline constexpr int kWindowLineLimit = 8000;
// Slots 1..8001; slot WinCount+1 is the end sentinel, slot 0 is the "no line" entry.
inline constexpr int kLineTableSlots = 8002;
inline constexpr int kReadBufSize = 1048576;
// Bytes from the start of a buffer to its first page boundary. Reads go there: the system
// copies into page-aligned memory several times faster.
inline int PagePad(const char* buffer) {
  constexpr std::uintptr_t kPage = 4096;
  return static_cast<int>((kPage - reinterpret_cast<std::uintptr_t>(buffer) % kPage) % kPage);
}
inline constexpr int kLineLimit = 2048;
inline constexpr int kBinarySample = 2048;
inline constexpr int kBinaryThreshold = 9;
inline constexpr int kProgressStep = 500;
inline constexpr int kEndMessageLimit = 70;
// The longest path the system opens (PATH_MAX less its terminating zero); a store of 255
// characters would refuse paths that Linux opens.
inline constexpr int kPathLimit = PATH_MAX - 1;
inline constexpr int kReportLineLimit = 132;
inline constexpr int kListTypeLimit = 5;

using Switch = std::uint8_t;  // 1 on, 0 off; never any other value

inline constexpr const char* kMsgFault =
    "ERROR: Trelmox files/options/code fault failure. Notify Developer.";
inline constexpr const char* kMsgHalt = "INFORM: The User requested a premature program stop. ";
inline constexpr const char* kMsgCcolError = "ERROR: User error. Invalid CCol limits specified.";
inline constexpr const char* kMsgDifferences = "INFORM: The processed files have differences.";
inline constexpr const char* kMsgNothingCompared =
    "INFORM: Nothing compared possibly due to filtering. ";
inline constexpr const char* kMsgFilteredEquivalent =
    "INFORM: The processed files compare as filtered equivalent files. ";
inline constexpr const char* kMsgEquivalent =
    "INFORM: The processed files compare as equivalent files. ";

// The counters of a pair, and of the run as the sum of its pairs.
struct PairCounts {
  std::int32_t NewLines = 0, OldLines = 0;
  std::int32_t Matches = 0, Reformats = 0, Inserts = 0, Deletes = 0;
  std::int32_t NewDp = 0, NewPartDp = 0, OldDp = 0, OldPartDp = 0;
  std::int32_t TotalChanges = 0;
  std::int32_t PairedChanges = 0;
  std::int32_t NewBinSize = 0, OldBinSize = 0;  // of a binary pair, in bytes
  std::int32_t MovedLines = 0;

  // Adds each counter; a sum stops at the largest int32 rather than wrap.
  PairCounts& operator+=(const PairCounts& other);
  bool operator==(const PairCounts&) const = default;
};

// One input's compare columns under Ccol: ranges 1-based and inclusive, a stop of 0 meaning the
// end of the line.
struct ColumnRanges {
  Switch Range1Valid = 0, Range2Valid = 0;
  std::int32_t ColStart1 = 0, ColStop1 = 0, ColStart2 = 0, ColStop2 = 0;
};

// What the option decoding settles at a run's first pair: from then on nothing changes it
// until the run ends.
struct RunConfig {
  Switch ListOvsum, ListDelta, ListChng, ListLong;
  Switch Icas, Rovr, Fmvl, Xdpl, Lorl, Noss, Ieof, Subc, Xtab, Inpn, Sbsl, Txal, Aeqf, Fscl, Chgo,
      Txfo;
  Switch Ccol;
  Switch DpActive;
  Switch Dsem, Drem, Dblk, Ddlc, Dcpp, Dvbc, Dcob, Ddl2, Dhtm, Dudc;
  std::int32_t XtabMod;
  char SubcChar;
  char ListType[kListTypeLimit + 1];
  ColumnRanges newColumns, oldColumns;
};

// What the run's pairs leave for the next ones and add up as they finish.
struct CompareRun {
  Switch HeaderArmed, HeaderPending;
  Switch ReportSuspended;
  std::int32_t CarriedMatches;
  std::int32_t BinaryPairs;
  std::int32_t EqualStampPairs;
  PairCounts totals;  // of the pairs finished so far
  std::int32_t BinaryOmitted;
  std::int32_t ChangedPairs;
  std::int32_t MaxReturnCode;
};

struct PairControl {
  Switch CcolError;
  Switch MovedSubOptimal;
  Switch ListingPass;
  Switch Binary;
  Switch Finished;
  Switch Differs;
  Switch ChngAfterChange, ChngSkipping;
  Switch EqualStamps;
  std::int32_t NewCount, OldCount;
  std::int32_t ChngSkipped, ChngHeld;
  PairCounts counts;
  std::int32_t ReturnCode;
  std::int32_t NewShortLines, OldShortLines;
};

struct InputFile {
  Switch Eof;
  Switch OpenError;
  Switch EofCharSeen;
  Switch ShortLineSeen;
  Switch LineSplit;
  DpCarry carry;  // the Dp filters' comment state, carried from line to line
  std::string FileName;
  std::unique_ptr<File> Handle;
  std::int32_t FileAge;
  std::unique_ptr<char[]> ReadBuf;
  std::unique_ptr<char[]> LineBuf;
  std::int32_t LineLen;
  std::int32_t LongestLine;
  std::int32_t MaxColLen;
  std::int32_t WinCount;
  std::int32_t WinLast;
  std::int32_t BufCount;
  std::int32_t BufPos;
  std::int32_t LinesDone;
  std::int32_t WinStart;
  // Lines from the file's start whose short-line test has been counted: a cut window reads its
  // tail again, and each input line counts once.
  std::int32_t ShortTestedLines;
  ReaderState reader;  // the reader's own bookkeeping (line start offsets and the like)

  // Zeroes every field and releases the buffers and the handle.
  void Reset();
};

// Trivially copyable so that a whole table clears with one fill; the texts live in the table's
// arena and are released when the table is cleared.
struct LineEntry {
  Switch Matched;
  Switch NoPartner;
  Switch DpLine;
  Switch PartDp;
  Switch Reformatted;
  Switch RunStart;
  Switch Moved;
  Switch EndMark;
  Switch ShortLine;
  // Matched to a partner whose line as read is the same bytes, as the matcher found on the way:
  // the listing need not compare the pair again.
  Switch SameAsRead;
  std::int16_t Partner;
  std::uint16_t Key;
  std::int16_t NextSame;
  std::int16_t RunLength;
  std::int16_t Len;
  std::int16_t CmpLen;
  std::int16_t ColLen;
  char* Text;      // Len + 4 bytes; after preparation the compare text
  char* OrigText;  // the line as read, kept by the listing pass for Dp and part-Dp lines
};

class LineTable {
 public:
  LineTable();
  LineEntry& operator[](int k) {
    // Entries above the highest one handed out for writing are still zero, so Clear need not
    // touch them: a window of a few lines clears a few entries, not the whole table.
    if (k >= dirtyEnd_) dirtyEnd_ = k + 1;
    return entries_[k];
  }
  const LineEntry& operator[](int k) const { return entries_[k]; }
  // Entry k, the end sentinel of a window, which Clear zeroes on its own: a counted window of
  // identical lines writes no other entry, so its Clear touches one entry, not the whole table.
  LineEntry& Sentinel(int k) {
    sentinel_ = k;
    return entries_[k];
  }
  // Zeroes all entries and releases every text of the previous window.
  void Clear();
  // Clear, and the room of the texts goes back to the system: the line feed holds the texts of
  // later windows itself.
  void ClearAndRelease();
  // Room for n bytes that stays valid until the next Clear.
  char* AllocText(int n) { return arena_.Alloc(n); }
  // Frees the last n bytes of the room the latest AllocText gave.
  void GiveBackText(int n) { arena_.GiveBack(static_cast<std::size_t>(n)); }
  // For windows that will fill most of the table and its text blocks: entries and texts from
  // large pages (ZeroedLargePages). The entries move only while no window has used them.
  void UseLargePages();

 private:
  struct FreeEntries {
    bool large = false;
    void operator()(LineEntry* entries) const {
      if (large)
        FreeZeroedLargePages(entries, sizeof(LineEntry) * kLineTableSlots);
      else
        FreeZeroedPages(entries, sizeof(LineEntry) * kLineTableSlots);
    }
  };
  // Fresh pages of the system, zero for free: a run touches only the entries its windows use.
  std::unique_ptr<LineEntry[], FreeEntries> entries_;
  int dirtyEnd_ = 0;  // entries from here on are zero but for the sentinel
  int sentinel_ = 0;
  TextArena arena_;
};

// The read and line buffers of both sides, made at the first pair that needs them and lent to
// each pair of every later run: a directory run of small files, or a program that runs many
// compares, would otherwise spend most of its time getting and clearing fresh megabytes.
struct ReadBufferPool {
  std::unique_ptr<char[]> readBuf[2];
  std::unique_ptr<char[]> lineBuf[2];
};

// The working state of the pair in hand: its switches and counters, both inputs with their
// reading state and buffers, both line tables and the line feed. StartPair makes it the record
// every pair starts from in one call, so that nothing of a pair is carried into the next but
// the room the tables, the reader's lists and the buffers keep.
struct PairWork {
  PairControl pair{};
  InputFile newInput{};  // value-initialized: every switch and count starts at zero
  InputFile oldInput{};
  LineTable newTable;
  LineTable oldTable;
  std::unique_ptr<LineFeed, LineFeedRelease> feed;  // while the pair is read
  bool setUp = false;                     // files and buffers are the pair's until Release
  std::int64_t newSize = 0, oldSize = 0;  // the files' sizes at open
  ReadBufferPool bufferPool;              // kept from pair to pair and from run to run

  // Resets the pair's switches, counts and inputs, lends both inputs the pool's buffers (the
  // line buffers cleared) and marks the record set up. REQUIRES: released.
  void StartPair();
  // Stops the feed, then, when set up, gives the buffers back, closes both files and clears
  // the tables a text pair filled.
  void Release();
};

struct PairSummary {
  Switch Opened, Binary, EqualStamps, Changed;
  PairCounts counts;  // as the pair added them to the run's totals
};
using PairSummaryList = std::vector<PairSummary>;

// An entry of a like-named run's directories that takes part in nothing, and why: no file to
// compare (a FIFO, a socket, a device, a dangling symbolic link, a link loop), or a
// subdirectory that could not be listed.
struct LeftOutEntry {
  std::string name;    // relative to its input directory, in its real letter case
  std::string reason;  // "is a FIFO", ...; for a listing that failed the system's error text
  bool listingFailed = false;
  bool operator==(const LeftOutEntry&) const = default;
};

// What the main window owns between runs and hands to the run: the pairs, the inputs, the
// directory lists of the pairing step and the report lists.
struct RunInputs {
  std::vector<std::string> NewPairNames, OldPairNames;
  // The pair index of the lists' first names: a worker's context holds only the pair in hand.
  std::int32_t PairNamesFrom = 0;
  // The names of pair `index` of the run. REQUIRES: the lists hold that pair.
  const std::string& NewPairName(std::int32_t index) const {
    return NewPairNames.at(static_cast<std::size_t>(index - PairNamesFrom));
  }
  const std::string& OldPairName(std::int32_t index) const {
    return OldPairNames.at(static_cast<std::size_t>(index - PairNamesFrom));
  }
  // 1 where both files of the pair were listed as regular files on file systems that read
  // whole (DirEntry::readsWhole), so that they are opened by OpenListedForRead; as long as the
  // name lists or empty.
  std::vector<std::uint8_t> PairReadsWhole;
  bool PairReadsWholeAt(std::int32_t index) const {
    const auto at = static_cast<std::size_t>(index - PairNamesFrom);
    return at < PairReadsWhole.size() && PairReadsWhole[at] != 0;
  }
  std::string NewInputDir, OldInputDir;
  std::vector<std::string> NewDirFiles, OldDirFiles;
  std::int32_t UnpairedNewCount = 0, UnpairedOldCount = 0;
  // The entries of each side left out of a like-named run, in sorted order of their names.
  std::vector<LeftOutEntry> NewLeftOut, OldLeftOut;
  // The real names of the entries of each side without a partner whose names have capitals
  // (the directory lists hold them lower-cased): the list's entry -> the name as listed.
  std::map<std::string, std::string> NewRealNames, OldRealNames;
  Switch AllLikeNamedRun = 0;
  Switch LikeNamedDialogOpen = 0;
  Switch PairDialogOpen = 0;
  std::int32_t CompareType = 1;  // 1..4, the Main Panel's compare type item
  // What the main panel's input boxes held as typed; the grouped summary quotes them.
  std::string NewInputText, OldInputText;
};

// ASCII lower case; names are compared and shown folded, never opened folded.
std::string LowerName(std::string_view name);
// The path a pair's file is opened under: its input directory and its name, one "/" between.
std::string JoinPath(const std::string& dir, const std::string& name);
// The name the report shows for a pair name: lower-cased for the directory types, as typed for
// compare type 1.
std::string PairDisplayName(const RunInputs& inputs, std::string_view name);

// The one shared context through which the stages reach the run's records.
struct RunContext {
  explicit RunContext(Host& host);
  // The pair's records are named through references into work: a copy would name another's.
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Host& host;
  Env* env = &Env::Default();  // tests put a fake here
  OptionSnapshot options;
  RunInputs inputs;

  // Decoded at the run's first pair and not changed until the next run decodes its own; the
  // parallel run's workers share it.
  std::shared_ptr<const RunConfig> config = std::make_shared<const RunConfig>();
  CompareRun run{};
  PairWork work;
  // The pair's records under the names the stages reach them by.
  PairControl& pair = work.pair;
  InputFile& newInput = work.newInput;
  InputFile& oldInput = work.oldInput;
  LineTable& newTable = work.newTable;
  LineTable& oldTable = work.oldTable;
  std::unique_ptr<LineFeed, LineFeedRelease>& feed = work.feed;
  PairSummaryList summaries;
  // The pair whose summary is summaries[0]: a pair compared ahead of its turn holds only its own.
  std::int32_t FirstSummaryIndex = 0;
  std::array<char, kLineLimit> BlankLine{};
  std::array<char, kLineLimit> SaveLine{};
  std::int32_t PairIndex = 0;
  std::int32_t PairCount = 0;
  std::string EndMessage;
  Switch RunAborted = 0;
  Switch runRecordsExist = 0;  // a run has created its records; the viewers may read them

  ReportList MainReport;
  ReportList OldSideReport;
  // Outputs built beside the report lists; not owned, empty unless a front end asks for one.
  std::vector<PairObserver*> observers;
  std::int32_t OutputLineCount = 0;

  DpState dp;
  MatchState match;
  ListingState listing;

  // Workers that compare the pairs of a directory run ahead of their turn; 1 runs every pair
  // in turn on the calling thread.
  int jobs = 1;
  PairTap* tap = nullptr;  // set only on a pair computed ahead of its turn
  // With jobs above 1, a text pair whose two files hold at least this many bytes is read and
  // prepared on workers ahead of its windows (engine/line_feed.h). Below it the threads do not
  // pay: a pair of one window waits for its lines all the same, and pairs of 40,000 ordinary
  // lines a side (5 MB) take as long either way.
  std::int64_t feedMinBytes = std::int64_t{8} << 20;
  // From a pair's first cut window on, its lines are read once through a feed of the run's own
  // thread (FeedPlan::keepCutTails); off, every window reads its lines from the file again.
  bool keepCutTails = true;

  // The busy pictures lie on top of each other; toggling swaps both visible states.
  bool busyFirstVisible = false;
  bool busySecondVisible = false;
  void ToggleBusy();
  void ShowFirstBusy();
  void HideBusy();
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_RUN_CONTEXT_H_
