// An in-memory Env for tests and fuzz targets: files are byte strings that a test may change,
// remove or make unreadable while a run holds them open, so the unlucky cases of the real file
// system (a file that vanishes, grows or fails to read) happen on purpose and without root
// privileges getting in the way.
#ifndef TRELMOX_TESTS_MEM_ENV_H_
#define TRELMOX_TESTS_MEM_ENV_H_

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"

namespace trelmox {

struct MemFileData {
  std::string bytes;
  std::int32_t dosStamp = 0x5A210000;  // 2025-01-01 00:00:00
  std::int64_t modifiedTime = 1735689600;
  bool denyOpen = false;    // the open fails with EACCES, as for a file without read permission
  bool failSize = false;    // the size cannot be obtained
  bool failSeek = false;    // every seek fails
  long failReadAfter = -1;  // reads fail once this many bytes have been delivered (-1: never)
};

class MemFile final : public File {
 public:
  explicit MemFile(std::shared_ptr<MemFileData> data) : data_(std::move(data)) {}

  StatusOr<std::int64_t> Read(char* buffer, std::int64_t n) override {
    if (data_->failReadAfter >= 0 && delivered_ >= data_->failReadAfter)
      return Status::FromErrno(EIO);
    const std::string& bytes = data_->bytes;
    if (pos_ >= static_cast<std::int64_t>(bytes.size())) return std::int64_t{0};
    std::int64_t count = std::min<std::int64_t>(n, static_cast<std::int64_t>(bytes.size()) - pos_);
    std::memcpy(buffer, bytes.data() + pos_, static_cast<std::size_t>(count));
    pos_ += count;
    delivered_ += count;
    return count;
  }
  Status Seek(std::int64_t offset) override {
    if (data_->failSeek || offset < 0) return Status::FromErrno(EINVAL);
    pos_ = offset;
    return Status();
  }
  StatusOr<std::int64_t> Size() override {
    if (data_->failSize) return Status::FromErrno(EIO);
    return static_cast<std::int64_t>(data_->bytes.size());
  }
  StatusOr<std::int32_t> DosStamp() override { return data_->dosStamp; }
  StatusOr<std::int64_t> ModifiedTime() override { return data_->modifiedTime; }

 private:
  std::shared_ptr<MemFileData> data_;
  std::int64_t pos_ = 0;
  std::int64_t delivered_ = 0;
};

class MemEnv final : public Env {
 public:
  // Adds or replaces a file; its directory (everything before the last "/") is created too.
  MemFileData& AddFile(const std::string& path, std::string bytes) {
    auto data = std::make_shared<MemFileData>();
    data->bytes = std::move(bytes);
    files_[path] = data;
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) dirs_.insert(path.substr(0, slash));
    return *data;
  }
  void AddDirectory(const std::string& path) { dirs_.insert(path); }
  // An entry that is neither a regular file nor a directory (a FIFO, a socket, a dangling link):
  // listed as special, never opened.
  void AddSpecial(const std::string& path) { specials_.insert(path); }
  // A symbolic link to a directory: listed as a directory reached through a link.
  void AddDirectoryLink(const std::string& path) { directoryLinks_.insert(path); }
  void RemoveFile(const std::string& path) { files_.erase(path); }
  // The live data of a file, for changing it while the run holds it open; null when absent.
  MemFileData* Data(const std::string& path) {
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : it->second.get();
  }
  // Called at every open with the path, before the file is looked up.
  void SetOpenHook(std::function<void(const std::string&)> hook) { openHook_ = std::move(hook); }
  int opens = 0;

  // Pairs compared on several threads open files at the same time.
  StatusOr<std::unique_ptr<File>> OpenForRead(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++opens;
    if (openHook_) openHook_(path);
    auto it = files_.find(path);
    if (it == files_.end()) return Status::FromErrno(dirs_.count(path) ? EISDIR : ENOENT);
    if (it->second->denyOpen) return Status::FromErrno(EACCES);
    return std::unique_ptr<File>(std::make_unique<MemFile>(it->second));
  }
  bool FileExists(const std::string& path) override { return files_.count(path) != 0; }
  bool DirectoryExists(const std::string& path) override { return dirs_.count(Trim(path)) != 0; }
  StatusOr<std::vector<DirEntry>> ListDirectory(const std::string& path) override {
    std::string dir = Trim(path);
    if (!dirs_.count(dir)) return Status::FromErrno(ENOENT);
    std::vector<DirEntry> listed;
    std::string prefix = dir + "/";
    for (const auto& [name, data] : files_) {
      if (name.compare(0, prefix.size(), prefix) == 0 &&
          name.find('/', prefix.size()) == std::string::npos) {
        listed.push_back({name.substr(prefix.size()), false});
      }
    }
    for (const std::string& d : dirs_) {
      if (d.compare(0, prefix.size(), prefix) == 0 &&
          d.find('/', prefix.size()) == std::string::npos) {
        listed.push_back({d.substr(prefix.size()), true});
      }
    }
    auto direct = [&prefix](const std::string& entry) {
      return entry.compare(0, prefix.size(), prefix) == 0 &&
             entry.find('/', prefix.size()) == std::string::npos;
    };
    for (const std::string& s : specials_)
      if (direct(s)) listed.push_back({s.substr(prefix.size()), false, "is a FIFO", false});
    for (const std::string& l : directoryLinks_)
      if (direct(l)) listed.push_back({l.substr(prefix.size()), true, "", true});
    return listed;
  }

 private:
  static std::string Trim(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
  }

  std::map<std::string, std::shared_ptr<MemFileData>> files_;
  std::set<std::string> dirs_;
  std::set<std::string> specials_, directoryLinks_;
  std::function<void(const std::string&)> openHook_;
  std::mutex mutex_;
};

}  // namespace trelmox

#endif  // TRELMOX_TESTS_MEM_ENV_H_
