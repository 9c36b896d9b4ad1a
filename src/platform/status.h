#pragma once

#include <string>
#include <utility>

namespace platform {

// The outcome of a platform call. Each backend builds a failed Status from
// its own error source (GetLastError on Windows, errno on POSIX), so callers
// above this layer never see an operating-system error code type.
class Status {
 public:
  Status() = default;
  static Status Error(int code, std::string message) { return Status(code, std::move(message)); }

  bool ok() const { return code_ == 0; }
  int code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(int code, std::string message) : code_(code), message_(std::move(message)) {}
  int code_ = 0;
  std::string message_;
};

}  // namespace platform
