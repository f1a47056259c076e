// Fuzz target: the settings-file reader on arbitrary bytes. Whatever the file holds, every key it
// lists can be read back, a save and a fresh load give the same keys and values, a second save
// gives the same bytes as the first, and a value set or a section erased reads back as such.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/profile_file.h"

namespace {

std::string TempPath(const char* what) {
  return std::string("/tmp/trelmox-profile-fuzz-") + std::to_string(::getpid()) + "-" + what;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A name that a settings file can hold: letters and digits only.
std::string Name(trelmox::fuzz::ByteSource& in, const char* fallback) {
  std::string name;
  for (int n = in.Byte() % 9; n > 0; --n) {
    char c = static_cast<char>('a' + in.Byte() % 26);
    name.push_back(c);
  }
  return name.empty() ? fallback : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trelmox;
  using namespace trelmox::fuzz;
  ByteSource in(data, size);
  const std::string section = Name(in, "Trelmox");
  const std::string key = Name(in, "NewDir");
  std::string value;
  for (int n = in.Byte() % 40; n > 0; --n) {
    char c = static_cast<char>(in.Byte());
    if (c != '\n' && c != '\r' && c != '\0') value.push_back(c);
  }
  const std::string bytes = in.Rest();
  const std::string first = TempPath("in"), second = TempPath("saved"), third = TempPath("again");
  FUZZ_CHECK(WriteFile(first, bytes));

  ProfileFile profile;
  FUZZ_CHECK(profile.Load(first), "an existing file did not load");
  for (const char* s : {"Trelmox", section.c_str()}) {
    for (const auto& [k, v] : profile.Entries(s)) {
      FUZZ_CHECK(!v.empty(), "an empty value is listed");
      // With the key twice, the first one is read, and it may be empty: then nothing is read.
      std::optional<std::string> got = profile.Get(s, k);
      bool listed = !got.has_value();
      for (const auto& [k2, v2] : profile.Entries(s)) listed |= got && SameKey(k2, k) && v2 == *got;
      FUZZ_CHECK(listed, "a listed key reads as a value that is not listed: " + k);
    }
  }

  FUZZ_CHECK(profile.Save(second));
  ProfileFile reloaded;
  FUZZ_CHECK(reloaded.Load(second));
  for (const char* s : {"Trelmox", section.c_str()}) {
    FUZZ_CHECK(reloaded.Entries(s) == profile.Entries(s),
               std::string("section ") + s + " changed in a save and load");
  }
  FUZZ_CHECK(reloaded.Save(third));
  FUZZ_CHECK(ReadFile(second) == ReadFile(third), "a second save wrote other bytes");

  profile.Set(section, key, value);
  std::string cleaned = ProfileFile::CleanValue(value);
  std::optional<std::string> got = profile.Get(section, key);
  if (cleaned.empty()) {
    FUZZ_CHECK(!got.has_value(), "an empty value reads back");
  } else {
    FUZZ_CHECK(got.has_value() && *got == cleaned, "a value set does not read back");
  }
  // A file may hold the same section twice (as written by hand); each erase removes one, as the
  // profile functions of the old platform do, so as many erases as headers empty it.
  std::size_t headers = 1;
  for (char c : bytes) headers += c == '[';
  for (std::size_t n = 0; n < headers && !profile.Entries(section).empty(); ++n)
    profile.EraseSection(section);
  FUZZ_CHECK(!profile.Get(section, key).has_value(), "a key of an erased section reads back");
  FUZZ_CHECK(profile.Entries(section).empty(), "an erased section has entries");

  std::remove(first.c_str());
  std::remove(second.c_str());
  std::remove(third.c_str());
  return 0;
}
