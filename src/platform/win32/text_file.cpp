#include "platform/text_file.h"

#include <windows.h>

#include "platform/win32/handle.h"
#include "platform/win32/last_error_status.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

Status Fail(const std::string& what, const std::string& path) {
  return StatusFromLastError(GetLastError(), what + " '" + path + "'");
}

}  // namespace

Status ReadWholeFile(const std::string& path, std::string* bytes) {
  Handle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return Fail("open", path);
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return Fail("read", path);
    if (read == 0) break;
    text.append(buffer, read);
  }
  *bytes = std::move(text);
  return Status();
}

Status WriteWholeFile(const std::string& path, const std::string& bytes) {
  Handle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return Fail("create", path);
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file.get(), data, chunk, &written, nullptr)) return Fail("write", path);
    data += written;
    left -= written;
  }
  return Status();
}

}  // namespace platform
