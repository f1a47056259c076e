// A profile ("INI") file: sections of key=value lines, read and written as the settings file
// needs it. Keys and section names are compared without regard to case; lines of other sections,
// comments and blank lines survive a load and save untouched.
#ifndef TRELMOX_PLATFORM_PROFILE_FILE_H_
#define TRELMOX_PLATFORM_PROFILE_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trelmox {

class ProfileFile {
 public:
  // Reads the file. False when it cannot be opened; the profile is then empty.
  bool Load(const std::string& path);
  // Writes the whole profile, replacing the file. False when it cannot be written.
  bool Save(const std::string& path) const;

  // The cleaned value of the key (see CleanValue), or nothing when the key is absent or its
  // value is empty.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Every key of the section in file order with its cleaned value; keys with an empty value and
  // lines without "=" are left out.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
  // Replaces the key's value, or adds the line at the end of the section (the section is added
  // at the end of the file when it does not exist).
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes the section header and all its lines.
  void EraseSection(std::string_view section);

  // A value as read: blanks around it removed, then one enclosing pair of double or single
  // quotes removed.
  static std::string CleanValue(std::string_view raw);

 private:
  struct Section {
    std::string name;                // empty for the lines before the first header
    std::vector<std::string> lines;  // as in the file, without line ends
  };
  Section* Find(std::string_view name);
  const Section* Find(std::string_view name) const;

  std::vector<Section> sections_;
};

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_PROFILE_FILE_H_
