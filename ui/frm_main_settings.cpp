// The settings file of the main window: read once while the window is made, written once when
// it is closed from the Main Panel.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <charconv>

#include "platform/profile_file.h"
#include "ui/frm_main.h"
#include "ui/history_box.h"
#include "ui/report_text.h"
#include "ui/settings_location.h"

namespace trelmox {

namespace {

// The one section this program part reads and replaces; WriteSettings leaves the others in the
// file alone.
constexpr const char* kSection = "Trelmox";
// The history value starts right after "NFCombo", one digit and "=", so only the entries
// numbered 0 to 9 come back.
constexpr std::size_t kHistoryValueStart = 9;
// These limits count bytes of the stored text, which Head cuts off beyond them.
constexpr std::size_t kSizeLimit = 2;
constexpr std::size_t kMeasureLimit = 4;
constexpr std::size_t kOutputNameLimit = 149;
// "OptsUsed" is read at fixed positions: tokens of four characters with one separator between
// them, hence a step of five.
constexpr std::size_t kTokenLength = 4;
constexpr std::size_t kTokenStep = 5;

// A new setting needs a value here, a row in kPrefixes with its array size raised, a case in
// ReadSettings, which has no default branch, and a set call in WriteSettings.
enum class Key {
  kTop,
  kLeft,
  kNewDirNm,
  kOldDirNm,
  kNFCombo,
  kOFCombo,
  kCompareType,
  kListType,
  kSubC,
  kXTab,
  kViewResults,
  kTurnOffHint,
  kPFontSz,
  kVLFontSz,
  kVLTop1,
  kVLTop2,
  kSpSplit,
  kVLHt1,
  kVLHt2,
  kVLWide1,
  kVLWide2,
  kVLLeft1,
  kVLLeft2,
  kDpEdUdc,
  kUdcYN,
  kCmpSt1Col,
  kCmpSt2Col,
  kCmpOSt1Col,
  kCmpOSt2Col,
  kOutFn,
  kSvLList,
  kSvULList,
  kOptsUsed
};

// In the order in which a line is tested against them.
constexpr std::array<std::pair<const char*, Key>, 33> kPrefixes = {{
    {"Top=", Key::kTop},
    {"Left=", Key::kLeft},
    {"NewDirNm=", Key::kNewDirNm},
    {"OldDirNm=", Key::kOldDirNm},
    {"NFCombo", Key::kNFCombo},
    {"OFCombo", Key::kOFCombo},
    {"CompareType=", Key::kCompareType},
    {"ListType=", Key::kListType},
    {"SubC=", Key::kSubC},
    {"XTab=", Key::kXTab},
    {"ViewResults=", Key::kViewResults},
    {"TurnOffHint=", Key::kTurnOffHint},
    {"PFontSz=", Key::kPFontSz},
    {"VLFontSz=", Key::kVLFontSz},
    {"VLTop1=", Key::kVLTop1},
    {"VLTop2=", Key::kVLTop2},
    {"SpSplit=", Key::kSpSplit},
    {"VLHt1=", Key::kVLHt1},
    {"VLHt2=", Key::kVLHt2},
    {"VLWide1=", Key::kVLWide1},
    {"VLWide2=", Key::kVLWide2},
    {"VLLeft1=", Key::kVLLeft1},
    {"VLLeft2=", Key::kVLLeft2},
    {"DpEdUdc=", Key::kDpEdUdc},
    {"UdcYN=", Key::kUdcYN},
    {"CmpSt1Col=", Key::kCmpSt1Col},
    {"CmpSt2Col=", Key::kCmpSt2Col},
    {"CmpOSt1Col=", Key::kCmpOSt1Col},
    {"CmpOSt2Col=", Key::kCmpOSt2Col},
    {"OutFn=", Key::kOutFn},
    {"SvLList=", Key::kSvLList},
    {"SvULList=", Key::kSvULList},
    {"OptsUsed=", Key::kOptsUsed},
}};

// Changes the letters A to Z and leaves other bytes as they are, so the result does not depend on
// the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  // Needed before the loop, which would otherwise read past the end of a shorter text.
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

// The whole text must be a number that fits an int: "-8" gives -8, while "12x", "+5", " 7", an
// empty text and an overflowing number give nothing.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

QString FromFile(std::string_view bytes) { return DecodeReportBytes(bytes); }

// Gives UTF-8, whatever encoding the text was read from.
std::string ToFile(const QString& text) { return text.toStdString(); }

std::string Head(const std::string& text, std::size_t limit) { return text.substr(0, limit); }

// A column range needs a colon: "1:5" is kept, while "15" becomes empty and so clears the field it
// is meant for.
std::string ColumnRange(const std::string& value) {
  return value.find(':') == std::string::npos ? std::string() : value;
}

}  // namespace

// Values keep their letter case: names are opened on a case-sensitive file system, and are
// compared without regard to case wherever they are compared.
void TFrmMain::ReadSettings() {
  ProfileFile profile;
  // Without a readable file the method ends here and the controls keep the state they were made
  // with.
  if (!profile.Load(settingsPath_)) return;
  bool optsUsedSeen = false;
  // Starting from the present position means that a missing or unreadable "Top" or "Left" leaves
  // that coordinate as it is.
  int top = y();
  int left = x();
  for (const auto& [key, rawValue] : profile.Entries(kSection)) {
    // Key and value are joined again because the prefixes in kPrefixes contain the "=", which
    // makes "Top=" match the whole key and not just its beginning.
    std::string line = key + "=" + rawValue;
    const std::pair<const char*, Key>* match = nullptr;
    for (const auto& prefix : kPrefixes) {
      if (StartsWithIgnoringCase(line, prefix.first)) {
        match = &prefix;
        break;
      }
    }
    // Unknown keys are skipped, and as WriteSettings erases the section they are gone after the
    // next save.
    if (match == nullptr) continue;
    // What follows the matched prefix. For the history entries this still holds the digit and "=",
    // so that case cuts the line itself.
    std::string value = line.substr(std::string_view(match->first).size());
    switch (match->second) {
      case Key::kTop:
      case Key::kLeft: {
        std::optional<int> number = WholeNumber(value);
        // Inside the switch, continue goes on with the next entry of the file.
        if (!number) continue;
        (match->second == Key::kTop ? top : left) = *number;
        break;
      }
      case Key::kNewDirNm:
        MnCbNewDirNm->setEditText(FromFile(value));
        break;
      case Key::kOldDirNm:
        MnCbOldDirNm->setEditText(FromFile(value));
        break;
      case Key::kNFCombo:
      case Key::kOFCombo: {
        // "NFCombo3=/a/x.txt" gives "/a/x.txt". The length test matters because substr throws when
        // its start lies beyond the end, as it would for "NFCombo=" with 8 characters.
        std::string entry =
            line.size() > kHistoryValueStart ? line.substr(kHistoryValueStart) : std::string();
        QString name = FromFile(entry);
        // Names for which IsFile fails are dropped; the others are appended, so the list keeps the
        // order of the file.
        if (IsFile(name))
          AppendHistory(match->second == Key::kNFCombo ? MnCbNewDirNm : MnCbOldDirNm, name);
        break;
      }
      case Key::kCompareType:
        MnCbCompareType->setEditText(FromFile(value));
        break;
      case Key::kListType:
        MnCbListType->setEditText(FromFile(value));
        break;
      case Key::kSubC:
        // One character is kept, counted after decoding, so a multi-byte character is not split.
        PrEdSubC->setText(FromFile(value).left(1));
        break;
      case Key::kXTab:
        PrCbXTab->setEditText(FromFile(value).left(1));
        break;
      case Key::kViewResults:
        MnCkViewResults->setChecked(value.front() == '1');
        break;
      case Key::kTurnOffHint:
        MnCkTurnOffHint->setChecked(value.front() == '1');
        break;
      case Key::kPFontSz:
        // The Kept values are held as text and not checked as numbers here; WriteSettings puts
        // them back into the file.
        Kept.PrintFontSize = Head(value, kSizeLimit);
        break;
      case Key::kVLFontSz:
        Kept.ListFontSize = Head(value, kSizeLimit);
        break;
      case Key::kVLTop1:
        Kept.VLTop1 = Head(value, kMeasureLimit);
        break;
      case Key::kVLTop2:
        Kept.VLTop2 = Head(value, kMeasureLimit);
        break;
      case Key::kSpSplit:
        Kept.SpSplit = Head(value, kMeasureLimit);
        break;
      case Key::kVLHt1:
        Kept.VLHt1 = Head(value, kMeasureLimit);
        break;
      case Key::kVLHt2:
        Kept.VLHt2 = Head(value, kMeasureLimit);
        break;
      case Key::kVLWide1:
        Kept.VLWide1 = Head(value, kMeasureLimit);
        break;
      case Key::kVLWide2:
        Kept.VLWide2 = Head(value, kMeasureLimit);
        break;
      case Key::kVLLeft1:
        Kept.VLLeft1 = Head(value, kMeasureLimit);
        break;
      case Key::kVLLeft2:
        Kept.VLLeft2 = Head(value, kMeasureLimit);
        break;
      case Key::kDpEdUdc:
        DpEdUdc->setText(FromFile(value));
        break;
      case Key::kUdcYN:
        DpCbUdcYN->setEditText(FromFile(value));
        break;
      case Key::kCmpSt1Col:
        PrEdCcolNw1->setText(FromFile(ColumnRange(value)));
        break;
      case Key::kCmpSt2Col:
        PrEdCcolNw2->setText(FromFile(ColumnRange(value)));
        break;
      case Key::kCmpOSt1Col:
        PrEdCcolOd1->setText(FromFile(ColumnRange(value)));
        break;
      case Key::kCmpOSt2Col:
        PrEdCcolOd2->setText(FromFile(ColumnRange(value)));
        break;
      case Key::kOutFn:
        Kept.OutputFileName = Head(value, kOutputNameLimit);
        break;
      case Key::kSvLList:
        // Held as raw text until ShowLikeNamedSelection hands it to the dialog; if that does not
        // happen, it is saved again unchanged.
        SavedLikeNamedSelection = value;
        break;
      case Key::kSvULList:
        SavedPairSelection = value;
        break;
      case Key::kOptsUsed:
        optsUsedSeen = true;
        RestoreOptionsUsed(value);
        break;
    }
  }
  // Moved once after the loop, because both coordinates are needed and their entries may come in
  // either order.
  move(left, top);
  if (!optsUsedSeen) MnlblOptsUsed->setText(QStringLiteral("None"));
  // Runs last, when the entries that fill the controls have been read.
  NormaliseSubc();
}

void TFrmMain::RestoreOptionsUsed(const std::string& value) {
  // Index 0 is the state without a choice, so "None" or a text without a matching code leaves it
  // there.
  SetDpItemIndex(0);
  if (StartsWithIgnoringCase(value, "None")) {
    MnlblOptsUsed->setText(QStringLiteral("None"));
    return;
  }
  std::string restored;
  // With 9 characters the tokens start at 0 and 5, and 10 ends the loop. The "+ 1" skips a lone
  // last character: in a text of 6, position 5 is not read.
  for (std::size_t pos = 0; pos + 1 < value.size(); pos += kTokenStep) {
    std::string token = value.substr(pos, kTokenLength);
    bool matched = false;
    // The first letter decides where a token is looked up: "d" in the code table, anything else
    // among the captions of the preference boxes.
    if (Lower(token.front()) == 'd') {
      // Starts at 1 because index 0 has no code to find. A token cut short by the end of the text
      // does not match.
      for (int i = 1; i < kDpItemCount && !matched; ++i) {
        if (token.size() == kTokenLength && StartsWithIgnoringCase(token, kDpCodes[i])) {
          SetDpItemIndex(i);
          matched = true;
        }
      }
    } else {
      for (QCheckBox* box : PreferenceBoxes) {
        if (box->text().compare(QString::fromStdString(token), Qt::CaseInsensitive) == 0) {
          box->setChecked(true);
          matched = true;
          break;
        }
      }
    }
    // A token without a match is left out of the label as well, and so out of the next saved file.
    if (!matched) continue;
    restored +=
        static_cast<char>(token[0] >= 'a' && token[0] <= 'z' ? token[0] - 'a' + 'A' : token[0]);
    // The label is rebuilt as one capital and then small letters, so "dAbC" becomes "Dabc".
    // WriteSettings stores this label, so the width of four plus a blank must stay for the next
    // reading.
    for (std::size_t i = 1; i < token.size(); ++i) restored += Lower(token[i]);
    restored += ' ';
  }
  while (!restored.empty() && restored.back() == ' ') restored.pop_back();
  MnlblOptsUsed->setText(QString::fromStdString(restored.empty() ? "None" : restored));
}

bool TFrmMain::WriteSettings() {
  ProfileFile profile;
  // Brings in what the file already holds, so that Save writes its other sections back.
  profile.Load(settingsPath_);
  // The section is built from nothing: otherwise higher history numbers from a longer list, or a
  // selection that is now empty, would survive from the last save.
  profile.EraseSection(kSection);
  auto set = [&](const std::string& key, const std::string& value) {
    profile.Set(kSection, key, value);
  };
  // Numbers the entries from 0 in list order: three entries give "NFCombo0" to "NFCombo2".
  auto history = [&](const char* prefix, const QComboBox* box) {
    for (int i = 0; i < box->count(); ++i)
      set(prefix + std::to_string(i), ToFile(box->itemText(i)));
  };
  set("Top", std::to_string(y()));
  set("Left", std::to_string(x()));
  set("NewDirNm", ToFile(MnCbNewDirNm->currentText()));
  history("NFCombo", MnCbNewDirNm);
  set("OldDirNm", ToFile(MnCbOldDirNm->currentText()));
  history("OFCombo", MnCbOldDirNm);
  set("CompareType", ToFile(MnCbCompareType->currentText()));
  set("ListType", ToFile(MnCbListType->currentText()));
  set("ViewResults", MnCkViewResults->isChecked() ? "1" : "0");
  set("SubC", ToFile(PrEdSubC->text()));
  set("XTab", ToFile(PrCbXTab->currentText()));
  set("TurnOffHint", MnCkTurnOffHint->isChecked() ? "1" : "0");
  set("OptsUsed", ToFile(MnlblOptsUsed->text()));
  set("PFontSz", Kept.PrintFontSize);
  set("VLFontSz", Kept.ListFontSize);
  set("VLTop1", Kept.VLTop1);
  set("VLHt1", Kept.VLHt1);
  set("VLWide1", Kept.VLWide1);
  set("VLWide2", Kept.VLWide2);
  set("VLTop2", Kept.VLTop2);
  set("VLLeft1", Kept.VLLeft1);
  set("VLLeft2", Kept.VLLeft2);
  set("SpSplit", Kept.SpSplit);
  set("VLHt2", Kept.VLHt2);
  set("DpEdUdc", ToFile(DpEdUdc->text()));
  set("UdcYN", ToFile(DpCbUdcYN->currentText()));
  set("CmpSt1Col", ToFile(PrEdCcolNw1->text()));
  set("CmpSt2Col", ToFile(PrEdCcolNw2->text()));
  set("CmpOSt1Col", ToFile(PrEdCcolOd1->text()));
  set("CmpOSt2Col", ToFile(PrEdCcolOd2->text()));
  const std::string pairs = PairSelectionText();
  // An empty selection gets no key at all, and ReadSettings then leaves the saved text empty.
  if (!pairs.empty()) set("SvULList", pairs);
  const std::string likeNamed = LikeNamedSelectionText();
  if (!likeNamed.empty()) set("SvLList", likeNamed);
  set("OutFn", Kept.OutputFileName);
  // The directory has to exist before the file can be written. False goes back to the caller if
  // either step fails.
  if (!MakeSettingsDirectory(settingsPath_)) return false;
  return profile.Save(settingsPath_);
}

}  // namespace trelmox
