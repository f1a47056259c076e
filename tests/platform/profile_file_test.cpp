// The profile file: the reading rules the settings file relies on, and a save that keeps
// everything outside the rewritten section.
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace trelmox {
namespace {

class ProfileFileTest : public ::testing::Test {
 protected:
  // The process id and the test name in the directory name keep tests that run at the same time
  // from sharing a file. Only the directory is made here, so path_ names no existing file until
  // Write or Save creates it.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("profile_file_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "Trelmox.ini").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Binary mode keeps "\r" and "\n" exactly as given. The temporary stream closes at the end of
  // the statement, so a Load that follows sees the whole text.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  ProfileFile Loaded(const std::string& text) {
    Write(text);
    ProfileFile profile;
    EXPECT_TRUE(profile.Load(path_));
    return profile;
  }

  std::filesystem::path dir_;
  std::string path_;
};

// One pair of quotes comes off only when the same mark stands at both ends: "a"b" gives a"b, while
// "half and "mixed' stay as they are.
TEST_F(ProfileFileTest, ValuesAreCleanedAsTheyAreRead) {
  struct Case {
    const char* line;
    std::optional<std::string> expected;
  } cases[] = {
      {"SubC=\"+\"", "+"},
      {"SubC=+", "+"},
      {"SubC=  '+'  ", "+"},
      {"SubC=\"\"", std::nullopt},  // quotes around nothing: an empty value, read as absent
      {"SubC=", std::nullopt},
      {"SubC=   ", std::nullopt},
      {"subc = a b ", "a b"},
      {"SUBC=\"a\"b\"", "a\"b"},
      {"SubC=\"half", "\"half"},
      {"SubC=\"mixed'", "\"mixed'"},
      {"SubC=x\r", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProfileFile profile = Loaded(std::string("[Trelmox]\n") + c.line + "\n");
    EXPECT_EQ(profile.Get("trelmox", "SubC"), c.expected);
  }
}

TEST_F(ProfileFileTest, MissingFileLoadsNothing) {
  ProfileFile profile;
  EXPECT_FALSE(profile.Load(path_));
  EXPECT_EQ(profile.Get("Trelmox", "Top"), std::nullopt);
  EXPECT_TRUE(profile.Entries("Trelmox").empty());
}

TEST_F(ProfileFileTest, EntriesKeepFileOrderAndSkipEmptyValuesAndOtherSections) {
  ProfileFile profile = Loaded(
      "[Other]\nTop=1\n[TRELMOX]\nTop=5\n; comment\nnoequals\nEmpty=\nNFCombo0=/a\n[Next]\nX=y\n");
  std::vector<std::pair<std::string, std::string>> expected = {{"Top", "5"}, {"NFCombo0", "/a"}};
  EXPECT_EQ(profile.Entries("Trelmox"), expected);
}

// The erased section comes back at the end of the file, after [Last], because Set has to add it
// anew; the blank line above it stays with [Other]. An empty value is still written, as "Left=",
// though reading takes it as absent.
TEST_F(ProfileFileTest, ErasedAndRewrittenSectionLeavesOtherSectionsAlone) {
  ProfileFile profile =
      Loaded("; top comment\n[Other]\nKeep=1\n\n[Trelmox]\nTop=5\nSvULList=a : b;\n[Last]\nZ=2\n");
  profile.EraseSection("trelmox");
  profile.Set("Trelmox", "Top", "7");
  profile.Set("Trelmox", "Left", "");
  ASSERT_TRUE(profile.Save(path_));
  EXPECT_EQ(Read(), "; top comment\n[Other]\nKeep=1\n\n[Last]\nZ=2\n[Trelmox]\nTop=7\nLeft=\n");
}

// "TOP=5" is replaced where it stands and takes the spelling given to Set. A new key goes after
// the section's last key, ahead of the blank line that parts it from [Other].
TEST_F(ProfileFileTest, SetReplacesAKeyWhateverItsCase) {
  ProfileFile profile = Loaded("[Trelmox]\nTOP=5\nLeft=3\n\n[Other]\nA=1\n");
  profile.Set("Trelmox", "Top", "9");
  profile.Set("Trelmox", "New", "x");
  ASSERT_TRUE(profile.Save(path_));
  EXPECT_EQ(Read(), "[Trelmox]\nTop=9\nLeft=3\nNew=x\n\n[Other]\nA=1\n");
}

// A failed save must leave the entries intact: the same object then writes its section into a
// directory that exists.
TEST_F(ProfileFileTest, SaveIntoAMissingDirectoryFails) {
  ProfileFile profile;
  profile.Set("Trelmox", "Top", "1");
  EXPECT_FALSE(profile.Save((dir_ / "no" / "such" / "Trelmox.ini").string()));
  EXPECT_TRUE(profile.Save(path_));
  EXPECT_EQ(Read(), "[Trelmox]\nTop=1\n");
}

// Line ends of a hand-edited file (CR LF, a stray CR before it) must not change what a second
// save writes: saving what was loaded is stable.
TEST_F(ProfileFileTest, StrayCarriageReturnsDoNotChangeASecondSave) {
  ProfileFile first = Loaded("[Trelmox]\r\nNewDir = \"/home/x\"\r\r\n[Other]\r\nKey=1\r\n");
  ASSERT_TRUE(first.Save(path_));
  const std::string once = Read();
  ProfileFile second;
  ASSERT_TRUE(second.Load(path_));
  ASSERT_TRUE(second.Save(path_));
  EXPECT_EQ(Read(), once);
  EXPECT_EQ(second.Get("trelmox", "newdir"), "/home/x");
}

}  // namespace
}  // namespace trelmox
