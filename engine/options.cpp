// The option table's look-ups and the option snapshot's defaults: what the option pages hold
// before the user touches them.
#include "engine/options.h"

#include <charconv>

namespace trelmox {

const char* KeywordOf(Preference preference) {
  for (const PreferenceKeyword& entry : kPreferenceKeywords)
    if (entry.preference == preference) return entry.keyword;
  // Reached only by a value outside the named enumerators, since the table has an entry for each
  // of them.
  return "";
}

std::optional<Preference> PreferenceNamed(std::string_view keyword) {
  // The comparison is by content and case-sensitive, so "icas" finds nothing.
  for (const PreferenceKeyword& entry : kPreferenceKeywords)
    if (keyword == entry.keyword) return entry.preference;
  return std::nullopt;
}

bool OptionSnapshot::Checked(Preference preference) const {
  const std::string_view keyword = KeywordOf(preference);
  // Boxes are found by caption, not position, so an empty or reordered list is fine.
  for (const PreferenceBox& box : preferences)
    if (box.caption == keyword) return box.checked;
  return false;
}

void OptionSnapshot::Check(Preference preference) {
  const std::string_view keyword = KeywordOf(preference);
  for (PreferenceBox& box : preferences)
    if (box.caption == keyword) box.checked = true;
}

std::vector<PreferenceBox> DefaultPreferenceBoxes() {
  std::vector<PreferenceBox> boxes;
  boxes.reserve(kPreferenceKeywords.size());
  for (const PreferenceKeyword& entry : kPreferenceKeywords)
    boxes.push_back({entry.keyword, false});
  return boxes;
}

std::string OptionsUsedText(const OptionSnapshot& options) {
  std::string text;
  // Both -1 and 0 add no code; the upper bound keeps the index within the array.
  if (options.dpItemIndex > 0 && options.dpItemIndex < static_cast<int>(kDpCodes.size())) {
    text += kDpCodes[static_cast<std::size_t>(options.dpItemIndex)];
    text += ' ';
  }
  for (const PreferenceBox& box : options.preferences) {
    if (!box.checked) continue;
    text += box.caption;
    text += ' ';
  }
  // Must come before pop_back, which is undefined on an empty string.
  if (text.empty()) return "None";
  // Every part was added with a blank after it: item 1 with Icas checked gives "Dsem Icas " and
  // loses the last one.
  text.pop_back();
  return text;
}

std::optional<int> IntegerOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars accepts a minus sign but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses overflow, and also "4x", where parsing stops before the end.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

char SubcCharOfEditText(std::string_view text) { return text.size() >= 2 ? text[1] : '.'; }

}  // namespace trelmox
