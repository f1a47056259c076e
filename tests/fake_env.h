// An in-memory Env for tests: files are added by name with their contents and stamps, and any
// open, read, size, seek or stamp can be made to fail on purpose, so the unlucky cases of the
// file layer can be shown with tiny fixtures.
#ifndef TRELMOX_TESTS_FAKE_ENV_H_
#define TRELMOX_TESTS_FAKE_ENV_H_

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"

namespace trelmox {

class FakeEnv final : public Env {
 public:
  // What a file does wrong; all off unless a test turns it on.
  struct Faults {
    int openError = 0;             // non-zero: opening fails with this error number
    std::int64_t readFailAt = -1;  // a read that reaches this offset fails (-1: never)
    int seeksBeforeFailure = -1;   // that many seeks succeed, then every seek fails (-1: never)
    int sizeError = 0;             // non-zero: the size cannot be obtained, with this error
    bool stampFails = false;
  };

  struct FakeFile {
    std::string contents;
    std::int32_t dosStamp = 0x5A210000;  // 2025-01-01 00:00:00
    std::int64_t modifiedTime = 1735689600;
    Faults faults;
  };

  // Adds or replaces a file; its parent directories come into being with it.
  FakeFile& AddFile(const std::string& path, std::string contents,
                    std::int32_t dosStamp = 0x5A210000, std::int64_t modifiedTime = 1735689600) {
    FakeFile& file = files_[path];
    file.contents = std::move(contents);
    file.dosStamp = dosStamp;
    file.modifiedTime = modifiedTime;
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      directories_.insert(path.substr(0, slash));
    return file;
  }
  void AddDirectory(const std::string& path) { directories_.insert(path); }
  void RemoveFile(const std::string& path) { files_.erase(path); }
  // REQUIRES: the file was added.
  FakeFile& FileAt(const std::string& path) { return files_.at(path); }
  Faults& FaultsOf(const std::string& path) { return files_.at(path).faults; }

  // The most bytes one read hands back; small values put buffer edges everywhere.
  void SetReadChunk(std::int64_t bytes) { readChunk_ = bytes; }

  StatusOr<std::unique_ptr<File>> OpenForRead(const std::string& path) override {
    ++openCount;
    auto found = files_.find(path);
    if (found == files_.end()) return Status::FromErrno(directories_.count(path) ? EISDIR : ENOENT);
    if (found->second.faults.openError != 0)
      return Status::FromErrno(found->second.faults.openError);
    return std::unique_ptr<File>(std::make_unique<OpenFile>(this, &found->second));
  }
  bool FileExists(const std::string& path) override { return files_.count(path) != 0; }
  bool DirectoryExists(const std::string& path) override {
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return directories_.count(dir) != 0;
  }
  StatusOr<std::vector<DirEntry>> ListDirectory(const std::string& path) override {
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!directories_.count(dir)) return Status::FromErrno(ENOENT);
    std::vector<DirEntry> entries;
    std::string prefix = dir == "/" ? dir : dir + "/";
    auto direct = [&](const std::string& name) {
      return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
             name.find('/', prefix.size()) == std::string::npos;
    };
    for (const auto& [name, file] : files_)
      if (direct(name)) entries.push_back({name.substr(prefix.size()), false});
    for (const std::string& name : directories_)
      if (direct(name)) entries.push_back({name.substr(prefix.size()), true});
    return entries;
  }

  int openCount = 0;
  int readCount = 0;
  int seekCount = 0;
  // Files opened and not yet closed. A handle may outlive the env (a run context declared after
  // it), so the count lives apart from the env.
  int OpenFiles() const { return *openFiles_; }

 private:
  class OpenFile final : public File {
   public:
    OpenFile(FakeEnv* env, FakeFile* file) : env_(env), file_(file), openFiles_(env->openFiles_) {
      ++*openFiles_;
    }
    ~OpenFile() override { --*openFiles_; }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    StatusOr<std::int64_t> Read(char* buffer, std::int64_t n) override {
      ++env_->readCount;
      const std::int64_t size = static_cast<std::int64_t>(file_->contents.size());
      std::int64_t count = std::min({n, env_->readChunk_, std::max<std::int64_t>(0, size - pos_)});
      const std::int64_t failAt = file_->faults.readFailAt;
      if (failAt >= 0 && pos_ + count > failAt) {
        // Hand back what lies before the failing byte first, as a real short read would.
        if (pos_ >= failAt) return Status::FromErrno(EIO);
        count = failAt - pos_;
      }
      if (count > 0)
        std::memcpy(buffer, file_->contents.data() + pos_, static_cast<std::size_t>(count));
      pos_ += count;
      return count;
    }
    Status Seek(std::int64_t offset) override {
      ++env_->seekCount;
      int& left = file_->faults.seeksBeforeFailure;
      if (left == 0 || offset < 0) return Status::FromErrno(EIO);
      if (left > 0) --left;
      pos_ = offset;
      return Status();
    }
    StatusOr<std::int64_t> Size() override {
      if (file_->faults.sizeError != 0) return Status::FromErrno(file_->faults.sizeError);
      return static_cast<std::int64_t>(file_->contents.size());
    }
    StatusOr<std::int32_t> DosStamp() override {
      if (file_->faults.stampFails) return Status::FromErrno(EIO);
      return file_->dosStamp;
    }
    StatusOr<std::int64_t> ModifiedTime() override {
      if (file_->faults.stampFails) return Status::FromErrno(EIO);
      return file_->modifiedTime;
    }

   private:
    FakeEnv* env_;
    FakeFile* file_;
    std::shared_ptr<int> openFiles_;
    std::int64_t pos_ = 0;
  };

  std::map<std::string, FakeFile> files_;
  std::set<std::string> directories_;
  std::int64_t readChunk_ = std::int64_t{1} << 40;
  std::shared_ptr<int> openFiles_ = std::make_shared<int>(0);
};

}  // namespace trelmox

#endif  // TRELMOX_TESTS_FAKE_ENV_H_
