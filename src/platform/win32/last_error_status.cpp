/*
 * Turns a Windows error code into a Status: the system's text for the code follows the caller's
 * `what`, and CategoryOf picks not found, busy or other for callers to test.
 */
#include "platform/win32/last_error_status.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

namespace {

Status::Category CategoryOf(unsigned long error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
      error == ERROR_SERVICE_DOES_NOT_EXIST) {
    return Status::Category::kNotFound;
  }
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
    return Status::Category::kBusy;
  }
  return Status::Category::kOther;
}

}  // namespace

Status StatusFromLastError(unsigned long error, const std::string& what) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = what;
  if (n > 0 && text != nullptr) {
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n')) --n;
    message += ": " + Narrow(text, n);
  }
  if (text != nullptr) LocalFree(text);
  // An error of 0 is stored as -1, so the Status never carries code 0.
  return Status::Error(error == 0 ? -1 : static_cast<int>(error), CategoryOf(error), message);
}

}  // namespace platform
