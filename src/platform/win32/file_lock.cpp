// The exclusive lock file: LockFileEx on a handle the lock owns.
#include "platform/file_lock.h"

#include <windows.h>

#include "platform/win32/handle.h"
#include "platform/win32/last_error_status.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

class WindowsFileLock : public FileLock {
 public:
  explicit WindowsFileLock(Handle file) : file_(std::move(file)) {}
  ~WindowsFileLock() override {
    OVERLAPPED at = {};
    // Closing the handle releases the lock too; unlocking first releases it
    // at once rather than when the system gets to it.
    UnlockFileEx(file_.get(), 0, 1, 0, &at);
  }
  WindowsFileLock(const WindowsFileLock&) = delete;
  WindowsFileLock& operator=(const WindowsFileLock&) = delete;

 private:
  Handle file_;
};

}  // namespace

Status LockFileExclusive(const std::string& path, std::unique_ptr<FileLock>* lock) {
  Handle file(CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              path);
  if (!file.valid()) {
    return StatusFromLastError(GetLastError(), "open '" + path + "'");
  }
  OVERLAPPED at = {};
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    return StatusFromLastError(GetLastError(), "lock '" + path + "'");
  }
  *lock = std::make_unique<WindowsFileLock>(std::move(file));
  return Status();
}

}  // namespace platform
