// Fuzz target: a report file written by way of its temporary file while the system fails under
// it, as the fuzzer's bytes plan: short writes and a full disk (ENOSPC) at any byte, a failing
// flush, sync, close or rename, the directory vanishing in the middle, or a halt. Whatever
// happens, the target must hold either its old bytes or the whole new report, never a part;
// Commit must say which; and no temporary file may stay beside it.
//
// The failures are injected by the linker (--wrap of the C library's calls the report file
// makes), so the code under test is the shipped code.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/report_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// What the system is to do to the calls while a plan is armed.
struct FaultPlan {
  bool armed = false;
  long bytesLeft = -1;  // writes fail with ENOSPC once this many bytes went through (-1: never)
  bool shortWrite = false;  // the failing write still takes part of its bytes
  int failFlush = 0, failSync = 0, failClose = 0, failRename = 0;  // errno to fail with, or 0
  int firstFault = 0;  // the errno of the first call made to fail: the reason a failure must give
};
FaultPlan plan;

// Fails the call being made with code.
void Inject(int code) {
  if (plan.firstFault == 0) plan.firstFault = code;
  errno = code;
}

}  // namespace

extern "C" {
std::size_t __real_fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file);
int __real_fputc(int c, std::FILE* file);
int __real_fflush(std::FILE* file);
int __real_fsync(int fd);
int __real_fclose(std::FILE* file);
int __real_rename(const char* from, const char* to);

std::size_t __wrap_fwrite(const void* data, std::size_t size, std::size_t count,
                          std::FILE* file) {
  if (!plan.armed || plan.bytesLeft < 0 || size == 0) return __real_fwrite(data, size, count, file);
  const auto wanted = static_cast<long>(size * count);
  if (wanted <= plan.bytesLeft) {
    plan.bytesLeft -= wanted;
    return __real_fwrite(data, size, count, file);
  }
  std::size_t taken = 0;
  if (plan.shortWrite && plan.bytesLeft > 0)
    taken = __real_fwrite(data, 1, static_cast<std::size_t>(plan.bytesLeft), file) / size;
  plan.bytesLeft = 0;
  Inject(ENOSPC);
  return taken;
}
int __wrap_fputc(int c, std::FILE* file) {
  if (plan.armed && plan.bytesLeft >= 0) {
    if (plan.bytesLeft == 0) {
      Inject(ENOSPC);
      return EOF;
    }
    --plan.bytesLeft;
  }
  return __real_fputc(c, file);
}
int __wrap_fflush(std::FILE* file) {
  if (plan.armed && plan.failFlush != 0 && file != nullptr) {
    Inject(plan.failFlush);
    return EOF;
  }
  return __real_fflush(file);
}
int __wrap_fsync(int fd) {
  if (plan.armed && plan.failSync != 0) {
    Inject(plan.failSync);
    return -1;
  }
  return __real_fsync(fd);
}
int __wrap_fclose(std::FILE* file) {
  const int closed = __real_fclose(file);
  if (plan.armed && plan.failClose != 0) {
    Inject(plan.failClose);
    return EOF;
  }
  return closed;
}
int __wrap_rename(const char* from, const char* to) {
  if (plan.armed && plan.failRename != 0) {
    Inject(plan.failRename);
    return -1;
  }
  return __real_rename(from, to);
}
}

namespace trelmox::fuzz {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const fs::path& Top() {
  static const fs::path* top = [] {
    char pattern[] = "/tmp/trelmox-report-file-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) Fail("cannot make the scratch directory");
    auto* path = new fs::path(pattern);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Top(), ignored);
    });
    return path;
  }();
  return *top;
}

constexpr int kErrors[] = {ENOSPC, EIO, EDQUOT, EXDEV};

}  // namespace
}  // namespace trelmox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trelmox;
  using namespace trelmox::fuzz;
  if (size > 4096) return 0;
  ByteSource in(data, size);
  const std::uint8_t how = in.Byte();
  const std::uint16_t failAt = in.Word();
  const std::uint8_t errors = in.Byte();
  const std::uint16_t eventLine = in.Word();
  const std::string text = in.Rest();
  std::vector<std::string> lines;
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  std::string whole;
  for (const std::string& line : lines) whole += line + "\n";

  const fs::path dir = Top() / "d";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path target = dir / "report.txt";
  const bool existed = how & 1;
  const std::string old = "the old report\nof two lines\n";
  if (existed) std::ofstream(target, std::ios::binary) << old;

  FaultPlan faults;
  faults.armed = true;
  if (how & 2) faults.bytesLeft = failAt % (whole.size() + 2);
  faults.shortWrite = how & 4;
  const int failure = kErrors[errors % 4];
  switch ((how >> 3) & 7) {
    case 1: faults.failFlush = failure; break;
    case 2: faults.failSync = failure; break;
    case 3: faults.failClose = failure; break;
    case 4: faults.failRename = failure; break;
    default: break;
  }
  // At eventLine: the directory vanishes, or the run halts.
  const int event = (how >> 6) & 3;  // 0 none, 1 vanish, 2 halt
  const std::size_t at = lines.empty() ? 0 : eventLine % (lines.size() + 1);

  bool committed = false, vanished = false, halted = false;
  int firstFault = 0;
  std::string error;
  {
    ReportFile report;
    plan = faults;
    if (report.Open(target.string(), "--report", &error)) {
      for (std::size_t k = 0; k <= lines.size(); ++k) {
        if (k == at && event == 1) {
          fs::remove_all(dir);
          vanished = true;
        }
        if (k == at && event == 2) {
          report.Discard();
          halted = true;
          break;
        }
        if (k < lines.size()) report.TakeLine(lines[k]);
      }
      if (!halted) committed = report.Commit(&error);
      FUZZ_CHECK(committed || !error.empty() || halted, "a failed commit says nothing");
    }
    firstFault = plan.firstFault;
    plan = FaultPlan{};
  }

  if (vanished) {
    FUZZ_CHECK(!committed || fs::exists(target), "committed into a directory that vanished");
    return 0;
  }
  const bool present = fs::exists(target);
  const std::string now = present ? ReadFile(target) : std::string();
  if (committed) {
    FUZZ_CHECK(present && now == whole, "a commit that said yes left a part of the report");
  } else {
    FUZZ_CHECK(present == existed, "a failed report made or removed its target");
    // Later steps fail too once one has, but the message is the first failure's.
    const std::string reason = firstFault != 0 ? std::strerror(firstFault) : "";
    if (firstFault != 0 && !halted)
      FUZZ_CHECK(error.size() > reason.size() &&
                     error.compare(error.size() - reason.size(), reason.size(), reason) == 0,
                 "a failed report gives another reason than the first failure's: " + error);
    if (existed) FUZZ_CHECK(now == old, "a failed report changed the old one");
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    FUZZ_CHECK(entry.path() == target, "left beside the report: " + entry.path().string());
  return 0;
}
