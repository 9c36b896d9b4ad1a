/*
 * Reads or replaces a whole file through the Windows file API, giving a Status that names the
 * failing step and path. Before each API call, StepFails is consulted with the step's name, and
 * when it returns true that step is treated as failed and the API call is skipped.
 */
#include "platform/text_file.h"

#include <windows.h>

#include "platform/fault_step.h"
#include "platform/win32/handle.h"
#include "platform/win32/last_error_status.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

// Builds the failure Status from the thread's last error, so it must run right after the failing
// call.
Status Fail(const std::string& what, const std::string& path) {
  return StatusFromLastError(GetLastError(), what + " '" + path + "'");
}

}  // namespace

Status ReadWholeFile(const std::string& path, std::string* bytes) {
  // FILE_SHARE_READ lets other readers open the file but blocks writers while it is read.
  Handle file(StepFails("open")
                  ? INVALID_HANDLE_VALUE
                  : CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
              path);
  if (!file.valid()) return Fail("open", path);
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    DWORD read = 0;
    // ReadFile is asked for 64 KiB at a time; on a file, success with zero bytes read marks the
    // end.
    if (StepFails("read") || !ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
      return Fail("read", path);
    }
    if (read == 0) break;
    text.append(buffer, read);
  }
  *bytes = std::move(text);
  return Status();
}

Status WriteWholeFile(const std::string& path, const std::string& bytes) {
  const std::wstring wide = Widen(path);
  // Windows refuses a read-only file; Wine running as root does not, so the
  // rule is checked here as well.
  DWORD attributes =
      StepFails("attributes") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  // A missing file gives INVALID_FILE_ATTRIBUTES and goes on to creation; only an existing
  // read-only file is refused.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    return StatusFromLastError(ERROR_ACCESS_DENIED, "create '" + path + "'");
  }
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out until it is
  // closed.
  Handle file(StepFails("create") ? INVALID_HANDLE_VALUE
                                  : CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
              path);
  if (!file.valid()) return Fail("create", path);
  if (StepFails("write")) return Fail("write", path);
  Status written = file.WriteAll(bytes);
  if (!written.ok()) return written;
  if (StepFails("close")) return Fail("close", path);
  // Closing is part of the result, so a failure at close is reported too.
  return file.Close();
}

}  // namespace platform
