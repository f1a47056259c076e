// The outcome of a call to the operating system: success, or the error number with the system's
// own text of it; and a result that holds either a value or such a failure. Every call of the
// file layer gives one, so the reason of a failure travels with it, on whichever thread it
// happened.
#ifndef TRELMOX_PLATFORM_STATUS_H_
#define TRELMOX_PLATFORM_STATUS_H_

#include <cassert>
#include <cerrno>
#include <string>
#include <utility>

namespace trelmox {

// The system's text for an error number ("Permission denied"); safe on any thread.
std::string SystemErrorText(int code);

class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;
  // A failure with the error number and the system's text of it. An error number of 0 would
  // read as success, so it counts as an I/O error.
  static Status FromErrno(int code) {
    if (code == 0) code = EIO;
    return Status(code, SystemErrorText(code));
  }
  // A failure with the error number and a text of the caller's: fakes that stand for the
  // system say what it would.
  Status(int code, std::string message) : code_(code), message_(std::move(message)) {
    assert(code != 0);
  }

  bool ok() const { return code_ == 0; }
  // The error number; 0 on success.
  int code() const { return code_; }
  // The system's text of the failure; empty on success.
  const std::string& message() const { return message_; }
  // Marks a failure the caller has no use for, where a dropped status would look like an
  // oversight.
  void IgnoreError() const {}

 private:
  int code_ = 0;
  std::string message_;
};

// Either a value or the failure that kept the call from giving one.
template <typename T>
class [[nodiscard]] StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}  // NOLINT: a value is a result
  // REQUIRES: status is a failure.
  StatusOr(Status status) : status_(std::move(status)) {  // NOLINT: so is a failure
    assert(!status_.ok());
  }

  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }
  // REQUIRES: ok().
  T& value() & {
    assert(ok());
    return value_;
  }
  const T& value() const& {
    assert(ok());
    return value_;
  }
  T&& value() && {
    assert(ok());
    return std::move(value_);
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // The value, or fallback when the call failed: for readers that treat a failure as a
  // marker value of their own (a stamp of -1, "not known").
  T value_or(T fallback) const& { return ok() ? value_ : std::move(fallback); }

 private:
  Status status_;
  T value_{};
};

}  // namespace trelmox

#endif  // TRELMOX_PLATFORM_STATUS_H_
