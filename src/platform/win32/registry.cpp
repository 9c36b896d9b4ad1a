/*
 * Reads one string value from the registry under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER and
 * reports any failure as a Status carrying the Windows error code and the key or value name.
 */
#include "platform/registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/last_error_status.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

// Closes the opened registry key when it goes out of scope, on every return path of
// ReadRegistryString; it cannot be copied, so the key is closed only once.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Gives RegOpenKeyExW a place to store the opened key.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

Status ReadRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                          std::string* value) {
  HKEY hive = root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  // One leading backslash is dropped, so "\Software\X" opens "Software\X".
  std::wstring path = Widen(key.starts_with('\\') ? key.substr(1) : key);
  Key opened;
  LONG rc = RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, opened.out());
  if (rc != ERROR_SUCCESS) return StatusFromLastError(rc, "registry key '" + key + "'");
  std::wstring wide_name = Widen(name);
  DWORD type = 0, size = 0;
  rc = RegQueryValueExW(opened.get(), wide_name.c_str(), nullptr, &type, nullptr, &size);
  // A value that exists but is not REG_SZ or REG_EXPAND_SZ is reported as ERROR_INVALID_DATA.
  // REG_EXPAND_SZ text is returned as stored, without expanding it.
  if (rc == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) rc = ERROR_INVALID_DATA;
  if (rc != ERROR_SUCCESS) return StatusFromLastError(rc, "registry value '" + name + "'");
  // One extra zeroed wchar_t ensures a terminator even if the stored data has none; for example,
  // 10 bytes give 6 wchar_t.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  rc = RegQueryValueExW(opened.get(), wide_name.c_str(), nullptr, &type,
                        reinterpret_cast<BYTE*>(buffer.data()), &size);
  if (rc != ERROR_SUCCESS) return StatusFromLastError(rc, "registry value '" + name + "'");
  // The text ends at the first null, so a stored terminator and anything after it are left out.
  size_t length = 0;
  while (length < buffer.size() && buffer[length] != L'\0') ++length;
  *value = Narrow(buffer.data(), length);
  return Status();
}

}  // namespace platform
