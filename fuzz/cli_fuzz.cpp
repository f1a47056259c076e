// Fuzz target: trelmox-cli's whole run on an argument vector cut from the fuzzer's bytes, in a
// scratch directory of small inputs. A command line that trelmox-cli refuses must say why in one
// line on standard error, exit with status 2 and leave every file as it was; whatever it does,
// the run must not crash, and it must not leave a temporary file behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_run.h"
#include "fuzz/fuzz_support.h"

namespace trelmox::fuzz {
namespace {

namespace fs = std::filesystem;

struct Seen {
  std::string bytes;
  std::int64_t modified = 0;
  unsigned mode = 0;
  bool operator==(const Seen&) const = default;
};
using Tree = std::map<std::string, Seen>;

// Every entry below the scratch directory, files with their bytes.
Tree Look(const fs::path& top) {
  Tree tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    Seen seen;
    seen.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    seen.mode = st.st_mode;
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      seen.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    tree[fs::relative(entry.path(), top).string()] = std::move(seen);
  }
  return tree;
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The scratch directory: two directories of like-named files (one pair equal, one changed, one
// binary, names equal but for case, a subdirectory for -r, a FIFO), two loose files and a
// settings file; each run works in it, so every bare name the fuzzer writes lands there.
struct Scratch;
Scratch& TheScratch();

struct Scratch {
  fs::path top;
  Tree pristine;
  std::string outPath, errPath;

  Scratch() {
    char pattern[] = "/tmp/trelmox-cli-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) Fail("cannot make the scratch directory");
    top = pattern;
    outPath = top.string() + ".out";
    errPath = top.string() + ".err";
    Write(top / "n/same.txt", "one\ntwo\n");
    Write(top / "o/same.txt", "one\ntwo\n");
    Write(top / "n/changed.c", "int a;\n// note\nint b;\n");
    Write(top / "o/changed.c", "int a;\nint c;\n");
    Write(top / "n/Case.TXT", "x\r\ny\r\n");
    Write(top / "o/case.txt", "x\ny\n");
    Write(top / "n/data.bin", std::string("\0\1\2binary", 9));
    Write(top / "o/data.bin", std::string("\0\1\3binary", 9));
    Write(top / "n/only_new.txt", "new\n");
    Write(top / "o/only_old.txt", "old\n");
    Write(top / "n/sub/deep.txt", "a\nb\nc\n");
    Write(top / "o/sub/deep.txt", "a\nc\n");
    ::mkfifo((top / "n/pipe").c_str(), 0644);
    Write(top / "f1.txt", "alpha\nbeta\ngamma\n");
    Write(top / "f2.txt", "alpha\ngamma\ndelta\n");
    Write(top / "settings.ini",
          "[Trelmox]\nNewDirNm=n\nOldDirNm=o\nOptsUsed=Icas Fmvl\nListType=Delta\n");
    fs::create_directories(top / "config");
    // No settings of the user's, no terminal: the run depends on the arguments alone.
    ::setenv("XDG_CONFIG_HOME", (top / "config").c_str(), 1);
    ::setenv("HOME", top.c_str(), 1);
    ::setenv("TERM", "dumb", 1);
    ::unsetenv("NO_COLOR");
    pristine = Look(top);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(TheScratch().top, ignored);
      fs::remove(TheScratch().outPath, ignored);
      fs::remove(TheScratch().errPath, ignored);
    });
  }

  // Puts the tree back as it was: what the run made goes, what it changed gets its bytes back.
  void Restore(const Tree& now) {
    for (const auto& [name, seen] : now)
      if (pristine.count(name) == 0) fs::remove_all(top / name);
    for (const auto& [name, seen] : pristine) {
      auto it = now.find(name);
      if (it != now.end() && it->second == seen) continue;
      if (S_ISREG(seen.mode)) {
        fs::remove(top / name);
        Write(top / name, seen.bytes);
        ::chmod((top / name).c_str(), seen.mode & 07777);
      }
    }
    pristine = Look(top);
  }
};

Scratch& TheScratch() {
  static Scratch* scratch = new Scratch;
  return *scratch;
}

// Runs RunCli with standard output and standard error going to files; gives the exit status.
int RunWithOutputs(std::vector<std::string>& args, const Scratch& scratch, std::string* err) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = ::dup(1), savedErr = ::dup(2);
  const int out = ::open(scratch.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errFd = ::open(scratch.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The run works in the scratch directory; the fuzzer's own paths are relative to where it
  // was started.
  const int startedIn = ::open(".", O_RDONLY | O_DIRECTORY);
  if (::chdir(scratch.top.c_str()) != 0) Fail("cannot enter the scratch directory");
  ::dup2(out, 1);
  ::dup2(errFd, 2);
  const int status = RunCli(static_cast<int>(args.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  if (::fchdir(startedIn) != 0) Fail("cannot go back to the starting directory");
  for (int fd : {out, errFd, savedOut, savedErr, startedIn}) ::close(fd);
  std::ifstream in(scratch.errPath, std::ios::binary);
  err->assign(std::istreambuf_iterator<char>(in), {});
  return status;
}

}  // namespace
}  // namespace trelmox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trelmox::fuzz;
  if (size > 256) return 0;
  // The arguments are the pieces between NUL bytes. Anything that could name a file outside the
  // scratch directory is not run: the fuzzer must never write over the machine's files.
  std::vector<std::string> args = {"trelmox-cli"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && args.size() < 16) {
    const std::size_t end = rest.find('\0');
    std::string arg(rest.substr(0, end));
    if (arg.find('/') != std::string::npos || arg.find("..") != std::string::npos ||
        arg.find('~') != std::string::npos)
      return 0;
    args.push_back(std::move(arg));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  Scratch& scratch = TheScratch();
  std::string err;
  const std::string shown = [&args] {
    std::string text;
    for (const std::string& arg : args) text += "[" + arg + "]";
    return text;
  }();
  const int status = RunWithOutputs(args, scratch, &err);
  const Tree now = Look(scratch.top);
  // An output's temporary file is ".NAME.XXXXXX" beside it; a file the arguments name is none.
  for (const auto& [name, seen] : now) {
    if (scratch.pristine.count(name) != 0) continue;
    const std::string last = fs::path(name).filename().string();
    const bool named = std::find(args.begin(), args.end(), last) != args.end();
    const bool temporary = last.size() > 8 && last[0] == '.' && last[last.size() - 7] == '.';
    FUZZ_CHECK(named || !temporary, "a temporary file was left: " + name + " after " + shown);
  }
  // A refusal says so on standard error, after the notes of directory entries left out (which
  // tell why a name found no partner); a run that ended in the CCol error (status 2 too) says
  // nothing there and has written its report.
  if (status == 2 && !err.empty()) {
    std::string_view said = err;
    for (std::string_view note : {"trelmox-cli: left out ", "trelmox-cli: cannot list the "})
      while (said.rfind(note, 0) == 0 && said.find('\n') != std::string_view::npos)
        said.remove_prefix(said.find('\n') + 1);
    // --brief names each input it cannot open on a line of its own, as diff -q does.
    const bool brief = std::find(args.begin(), args.end(), "--brief") != args.end();
    if (brief && std::count(said.begin(), said.end(), '\n') == 2)
      said.remove_prefix(said.find('\n') + 1);
    FUZZ_CHECK(!said.empty() && said.back() == '\n' && said.find('\n') == said.size() - 1,
               "a refusal takes one line: " + err + " after " + shown);
    FUZZ_CHECK(now == scratch.pristine, "a refused command line changed a file: " + shown);
  }
  if (!(now == scratch.pristine)) scratch.Restore(now);
  return 0;
}
