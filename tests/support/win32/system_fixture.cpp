/*
 * Test fixtures that change process environment variables and registry values and put them back
 * when destroyed. ScopedEnvVar saves a variable's UTF-8 value before setting or removing it, and
 * its destructor restores that value or removes the variable. RegistryFixture records the value
 * read through platform::ReadRegistryString the first time each (root, key, name) is set or
 * removed. Its destructor writes every recorded original back, deleting the value where none was
 * read.
 */
#include <windows.h>

#include <vector>

#include "system_fixture.h"

namespace testing_support {

namespace {

std::wstring Wide(const std::string& text) { return FsPath(text).wstring(); }

std::string Utf8(const std::wstring& text) {
  std::u8string u8 = std::filesystem::path(text).u8string();
  return std::string(u8.begin(), u8.end());
}

std::optional<std::wstring> GetEnv(const std::wstring& name) {
  // A first call with a zero-size buffer returns the needed length including the terminator; zero
  // is taken as an unset variable. The second call returns the length without the terminator, so
  // the string excludes it.
  DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::vector<wchar_t> buffer(n);
  n = GetEnvironmentVariableW(name.c_str(), buffer.data(), n);
  return std::wstring(buffer.data(), n);
}

HKEY Hive(platform::RegistryRoot root) {
  // Any root other than kLocalMachine opens the current user's hive.
  return root == platform::RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring KeyPath(const std::string& key) {
  // One leading backslash is dropped, so "\Software\X" opens "Software\X" under the hive.
  return Wide(key.starts_with('\\') ? key.substr(1) : key);
}

std::optional<std::string> ReadValue(platform::RegistryRoot root, const std::string& key,
                                     const std::string& name) {
  std::string value;
  // Any read failure is recorded as absence, so restoring it deletes the value.
  if (!platform::ReadRegistryString(root, key, name, &value).ok()) return std::nullopt;
  return value;
}

}  // namespace

ScopedEnvVar::ScopedEnvVar(const std::string& name, const std::optional<std::string>& value)
    : name_(name) {
  auto old = GetEnv(Wide(name));
  if (old) previous_ = Utf8(*old);
  SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
}

ScopedEnvVar::~ScopedEnvVar() {
  SetEnvironmentVariableW(Wide(name_).c_str(), previous_ ? Wide(*previous_).c_str() : nullptr);
}

RegistryFixture::RegistryFixture() = default;

RegistryFixture::~RegistryFixture() {
  for (const auto& [id, value] : original_) Write(id, value);
}

void RegistryFixture::Write(const Id& id, const std::optional<std::string>& value) {
  const auto& [root, key, name] = id;
  HKEY opened = nullptr;
  // The key is created when missing; if it cannot be opened or created, the write is skipped
  // without a report.
  if (RegCreateKeyExW(Hive(root), KeyPath(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &opened, nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (value) {
    std::wstring data = Wide(*value);
    // Every value is stored as REG_EXPAND_SZ, and the size counts the terminator: "ab" gives (2 +
    // 1) * 2 = 6 bytes.
    RegSetValueExW(opened, Wide(name).c_str(), 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  } else {
    RegDeleteValueW(opened, Wide(name).c_str());
  }
  RegCloseKey(opened);
}

void RegistryFixture::Set(platform::RegistryRoot root, const std::string& key,
                          const std::string& name, const std::string& value) {
  Id id{root, key, name};
  // Only the first change records an original, so a second Set cannot overwrite the value the
  // destructor restores.
  if (!original_.contains(id)) original_[id] = ReadValue(root, key, name);
  values_[id] = value;
  Write(id, value);
}

void RegistryFixture::Remove(platform::RegistryRoot root, const std::string& key,
                             const std::string& name) {
  Id id{root, key, name};
  if (!original_.contains(id)) original_[id] = ReadValue(root, key, name);
  values_[id] = std::nullopt;
  Write(id, std::nullopt);
}

ServiceStateFixture::ServiceStateFixture() = default;

ServiceStateFixture::~ServiceStateFixture() = default;

}  // namespace testing_support
