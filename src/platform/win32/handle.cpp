// The Windows backend's kernel handle owner, platform::Handle.
#include "platform/win32/handle.h"

#include <utility>

#include "platform/win32/last_error_status.h"

namespace platform {

// INVALID_HANDLE_VALUE is kept as nullptr, so valid() and Close() need test only one empty value.
Handle::Handle(HANDLE handle, std::string name)
    : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle), name_(std::move(name)) {}

Handle::~Handle() { Close().IgnoreError("a path that needs the result calls Close()"); }

Handle::Handle(Handle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)) {}

Handle& Handle::operator=(Handle&& other) noexcept {
  // Without this check a self-move would close the handle it is about to keep.
  if (this != &other) {
    Close().IgnoreError("replaced by another handle");
    handle_ = std::exchange(other.handle_, nullptr);
    name_ = std::move(other.name_);
  }
  return *this;
}

Status Handle::Close() {
  if (handle_ == nullptr) return Status();
  // handle_ is cleared before CloseHandle runs, so a failed close is never tried again by the
  // destructor.
  if (!CloseHandle(std::exchange(handle_, nullptr))) {
    return StatusFromLastError(GetLastError(), "close '" + name_ + "'");
  }
  return Status();
}

Status Handle::WriteAll(std::string_view bytes) const {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // Pieces of at most 2^30 bytes fit WriteFile's DWORD count, so 3 GiB goes as three writes; a
    // short write just moves data on by what was written.
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(handle_, data, chunk, &written, nullptr)) {
      return StatusFromLastError(GetLastError(), "write '" + name_ + "'");
    }
    data += written;
    left -= written;
  }
  return Status();
}

}  // namespace platform
