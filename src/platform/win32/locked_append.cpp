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

namespace platform {

namespace {

// Opens that found the file created or rolled over by another writer before
// an append gives up as busy.
constexpr int kAppendOpens = 100;

}  // namespace

Status AppendLogLine(const LogLine& line) {
  const std::string& path = line.path;
  const std::wstring wide = Widen(path);
  bool may_roll = line.limit > 0;
  for (int opens = 0; opens < kAppendOpens; ++opens) {
    bool created = false;
    Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr),
                path);
    if (!file.valid() && GetLastError() == ERROR_FILE_NOT_FOUND) {
      file = Handle(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
                    path);
      if (!file.valid() && GetLastError() == ERROR_FILE_EXISTS) continue;
      created = file.valid();
    }
    if (!file.valid()) return StatusFromLastError(GetLastError(), "open '" + path + "'");
    if (may_roll) {
      LARGE_INTEGER size{};
      if (!GetFileSizeEx(file.get(), &size)) {
        return StatusFromLastError(GetLastError(), "size '" + path + "'");
      }
      if (size.QuadPart > line.limit) {
        // The rename needs the file without this handle; a writer that gets
        // in between only makes the rollover wait for the next line.
        file.Close().IgnoreError("opened for writing only; nothing was written");
        may_roll = false;
        RollOverLarger(path, line.backup, line.limit)
            .IgnoreError("a file that stays grows; the next line tries again");
        continue;
      }
    }
    if (SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
      return StatusFromLastError(GetLastError(), "seek '" + path + "'");
    }
    Status written =
        file.WriteAll(created && line.header ? line.header() + line.bytes : line.bytes);
    if (!written.ok()) return written;
    return file.Close();
  }
  return StatusFromLastError(ERROR_SHARING_VIOLATION, "open '" + path + "'");
}

}  // namespace platform
