#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// Owns a kernel handle and closes it once: at Close(), which reports a failed
// close, or silently at destruction, for paths that fail anyway. Both failure
// values Windows uses (nullptr and INVALID_HANDLE_VALUE) read as not valid.
// Movable; the moved-from owner holds nothing. `name` (a file's path, or what
// the handle stands for) goes into failure messages.
class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr, std::string name = {});
  ~Handle();
  Handle(Handle&& other) noexcept;
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return handle_ != nullptr; }
  HANDLE get() const { return handle_; }

  // Closes the handle now; closing none succeeds.
  Status Close();
  // Writes all of `bytes` at the handle's position, in pieces WriteFile
  // takes.
  Status WriteAll(std::string_view bytes) const;

 private:
  HANDLE handle_;
  std::string name_;
};

}  // namespace platform
