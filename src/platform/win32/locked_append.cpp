#include "platform/locked_append.h"

#include <windows.h>

#include "platform/win32/last_error_status.h"
#include "platform/win32/wide.h"

namespace platform {

Status AppendExclusive(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return StatusFromLastError(GetLastError(), "open '" + path + "'");
  }
  Status result;
  if (SetFilePointer(file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR) {
    result = StatusFromLastError(GetLastError(), "seek '" + path + "'");
  }
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (result.ok() && left > 0) {
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr)) {
      result = StatusFromLastError(GetLastError(), "write '" + path + "'");
      break;
    }
    data += written;
    left -= written;
  }
  if (!CloseHandle(file) && result.ok()) {
    result = StatusFromLastError(GetLastError(), "close '" + path + "'");
  }
  return result;
}

}  // namespace platform

namespace platform {

Status RollOverLarger(const std::string& path, const std::string& backup, int64_t limit) {
  const std::wstring wide = Widen(path);
  // Sharing only deletion: no writer gets in, and the rename below may run.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return StatusFromLastError(GetLastError(), "open '" + path + "'");
  }
  Status result;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    result = StatusFromLastError(GetLastError(), "size '" + path + "'");
  } else if (size.QuadPart > limit) {
    const std::wstring wide_backup = Widen(backup);
    DeleteFileW(wide_backup.c_str());
    if (!MoveFileW(wide.c_str(), wide_backup.c_str())) {
      result = StatusFromLastError(GetLastError(), "rename '" + path + "'");
    }
  }
  CloseHandle(file);
  return result;
}

}  // namespace platform
