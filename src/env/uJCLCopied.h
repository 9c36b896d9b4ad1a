#pragma once

#include <cstdint>
#include <string>

// The Windows release the process runs on. The names are shown to people:
// the log header prints a member's name without its two-letter prefix.
enum TWindowsVersion {
  wvUnknown,
  wvWin95,
  wvWin95OSR2,
  wvWin98,
  wvWin98SE,
  wvWinME,
  wvWinNT31,
  wvWinNT35,
  wvWinNT351,
  wvWinNT4,
  wvWin2000,
  wvWinXP,
  wvWin2003,
  wvWinVista
};

// The member's name as written above, e.g. "wvWinXP".
std::string WindowsVersionName(TWindowsVersion version);

// Classifies a reported platform version (platform 1: 9x family, 2: NT).
TWindowsVersion ClassifyWindowsVersion(uint32_t platform_id, uint32_t major, uint32_t minor,
                                       const std::string& service_pack);

TWindowsVersion DetectWindowsVersion();

// Size in bytes of the file found at `path` (low 32 bits, signed), or -1.
int32_t GetFileSizeByName(const std::string& path);
