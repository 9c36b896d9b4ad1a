#pragma once

#include <string>
#include <utility>

namespace platform {

// The outcome of a platform call. Each backend builds a failed Status from
// its own error source (GetLastError on Windows, errno on POSIX), so callers
// above this layer never see an operating-system error code type. The
// categories a caller acts on are named, so that it asks the failed call
// itself instead of testing the file beforehand (which another process may
// change in between). A result cannot be dropped unseen: a deliberate drop
// is written as IgnoreError() with its reason.
class [[nodiscard]] Status {
 public:
  // What a failure means to a caller, whatever code the system gave.
  enum class Category { kOther, kNotFound, kBusy };

  Status() = default;
  static Status Error(int code, Category category, std::string message) {
    return Status(code, category, std::move(message));
  }

  bool ok() const { return code_ == 0; }
  // The file, or a folder on its path, does not exist.
  bool IsNotFound() const { return category_ == Category::kNotFound; }
  // Another opener holds the file; the same call may succeed later.
  bool IsBusy() const { return category_ == Category::kBusy; }
  int code() const { return code_; }
  const std::string& message() const { return message_; }

  // Drops this result on purpose; `reason` says why a failure does not
  // matter at the call site.
  void IgnoreError(const char* reason) const { static_cast<void>(reason); }

 private:
  Status(int code, Category category, std::string message)
      : code_(code), category_(category), message_(std::move(message)) {}
  int code_ = 0;
  Category category_ = Category::kOther;
  std::string message_;
};

}  // namespace platform
