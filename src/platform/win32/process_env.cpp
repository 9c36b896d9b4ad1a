/*
 * Thin wrappers over the Windows process environment: an environment variable's value and the
 * running executable's path, both read as UTF-16 from the API and returned as UTF-8 through Widen
 * and Narrow.
 */
#include "platform/process_env.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide.h"

namespace platform {

std::optional<std::string> EnvVar(const std::string& name) {
  std::wstring wide_name = Widen(name);
  // The error code is cleared first, so a zero result below is judged by this call's own error and
  // not by an older one.
  SetLastError(ERROR_SUCCESS);
  // With no buffer, the call returns the size needed including the terminating null.
  DWORD n = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  // A zero size means either the variable is absent, which gives nullopt, or any other failure,
  // which gives an empty string.
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::vector<wchar_t> buffer(n);
  // On success the second call returns the length without the terminator, so Narrow gets only the
  // characters.
  n = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), n);
  return Narrow(buffer.data(), n);
}

const std::string& ExecutablePath() {
  // Computed once on first use and then cached for the process, including an empty result when the
  // first attempt fails.
  static const std::string path = [] {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
      DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return std::string();
      // A result equal to the buffer size means the path was cut short, so the buffer doubles
      // (260, 520, 1040, …) until the path fits.
      if (n < buffer.size()) return Narrow(buffer.data(), n);
      buffer.resize(buffer.size() * 2);
    }
  }();
  return path;
}

}  // namespace platform
