/*
 * Reads a file's version resource into a byte vector, looks up blocks inside it, and gets the
 * Windows version numbers and service pack text.
 */
#include "platform/version_resource.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

bool ReadVersionResource(const std::string& path, std::vector<uint8_t>* data) {
  // Cleared first so every failure leaves the vector empty.
  data->clear();
  std::wstring wide = Widen(path);
  DWORD handle = 0;
  // A size of zero means the file has no version resource or cannot be read.
  DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &handle);
  if (size == 0) return false;
  data->resize(size);
  if (!GetFileVersionInfoW(wide.c_str(), handle, size, data->data())) {
    data->clear();
    return false;
  }
  return true;
}

// The block points into data, so it is valid only while that vector lives unchanged.
bool QueryVersionBlock(const std::vector<uint8_t>& data, const std::string& sub_block,
                       VersionBlock* block) {
  if (data.empty()) return false;
  void* pointer = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), Widen(sub_block).c_str(), &pointer, &length)) return false;
  block->data = static_cast<const uint8_t*>(pointer);
  block->length = length;
  // The lookup can succeed yet give no pointer; that counts as not found.
  return pointer != nullptr;
}

PlatformVersion GetPlatformVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  PlatformVersion version;
  // On failure the version is returned as default-constructed.
  if (!GetVersionExW(&info)) return version;
  version.platform_id = info.dwPlatformId;
  version.major = info.dwMajorVersion;
  version.minor = info.dwMinorVersion;
  // wcsnlen stops at the first null within szCSDVersion's 128 characters.
  version.service_pack = Narrow(info.szCSDVersion, wcsnlen(info.szCSDVersion, 128));
  return version;
}

}  // namespace platform
