#include "platform/module_path.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

std::string ModulePathOf(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module)) {
    return std::string();
  }
  wchar_t buffer[261];
  DWORD length = GetModuleFileNameW(module, buffer, 261);
  // A path cut short could name another folder: none is better.
  if (length == 0 || length >= 261) return std::string();
  return Narrow(buffer, length);
}

}  // namespace platform
