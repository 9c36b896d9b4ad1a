#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Reads the version resource of an executable or library into `data`.
// Returns false (and empty data) when the file is missing or has none.
// Windows: GetFileVersionInfoSizeW and GetFileVersionInfoW. POSIX: parses
// the resource directory of a PE file itself, or, for the project's own ELF
// executables, the .res image in their ".velmo_version" section, so the same
// bytes give the same answers on both platforms.
bool ReadVersionResource(const std::string& path, std::vector<uint8_t>* data);

// A view into version data returned by a sub-block query.
struct VersionBlock {
  const uint8_t* data = nullptr;
  uint32_t length = 0;  // as the platform reports it: words for text values
};

// Queries a sub-block of version data by path ("\", "\VarFileInfo\Translation",
// "\StringFileInfo\<block>\<name>"). Windows: VerQueryValueW. POSIX: walks
// the VS_VERSIONINFO tree; names are matched without regard to case.
bool QueryVersionBlock(const std::vector<uint8_t>& data, const std::string& sub_block,
                       VersionBlock* block);

// The platform version as the system reports it to the process.
struct PlatformVersion {
  uint32_t platform_id = 0;  // 1: Windows 9x, 2: Windows NT, 0: not Windows
  uint32_t major = 0;
  uint32_t minor = 0;
  std::string service_pack;
};

// Windows: GetVersionExW. POSIX: not Windows, platform 0 with uname()'s
// numbers.
PlatformVersion GetPlatformVersion();

}  // namespace platform
