#include "platform/locked_append.h"

#include <windows.h>

#include "platform/win32/handle.h"
#include "platform/win32/last_error_status.h"
#include "platform/win32/wide.h"

namespace platform {

Status AppendExclusive(const std::string& path, const std::string& bytes) {
  Handle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              path);
  if (!file.valid()) return StatusFromLastError(GetLastError(), "open '" + path + "'");
  if (SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    return StatusFromLastError(GetLastError(), "seek '" + path + "'");
  }
  Status written = file.WriteAll(bytes);
  if (!written.ok()) return written;
  return file.Close();
}

}  // namespace platform

namespace platform {

Status RollOverLarger(const std::string& path, const std::string& backup, int64_t limit) {
  const std::wstring wide = Widen(path);
  // Sharing only deletion: no writer gets in, and the rename below may run.
  Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              path);
  if (!file.valid()) return StatusFromLastError(GetLastError(), "open '" + path + "'");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) {
    return StatusFromLastError(GetLastError(), "size '" + path + "'");
  }
  if (size.QuadPart > limit) {
    const std::wstring wide_backup = Widen(backup);
    // A backup that stays (read-only) makes the rename below fail, which
    // reports it.
    DeleteFileW(wide_backup.c_str());
    if (!MoveFileW(wide.c_str(), wide_backup.c_str())) {
      return StatusFromLastError(GetLastError(), "rename '" + path + "'");
    }
  }
  return file.Close();
}

}  // namespace platform
