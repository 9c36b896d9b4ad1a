/*
 * Maps a reported platform version to the TWindowsVersion list and its display names, and reports
 * a file's size in 32 bits.
 */
#include "env/uJCLCopied.h"

#include "base/text.h"
#include "platform/files.h"
#include "platform/version_resource.h"

std::string WindowsVersionName(TWindowsVersion version) {
  static const char* const kNames[] = {"wvUnknown",  "wvWin95",   "wvWin95OSR2", "wvWin98",
                                       "wvWin98SE",  "wvWinME",   "wvWinNT31",   "wvWinNT35",
                                       "wvWinNT351", "wvWinNT4",  "wvWin2000",   "wvWinXP",
                                       "wvWin2003",  "wvWinVista"};
  // A value outside the list gives the empty name instead of indexing past the table.
  return version >= wvUnknown && version <= wvWinVista ? kNames[version] : "";
}

TWindowsVersion ClassifyWindowsVersion(uint32_t platform_id, uint32_t major, uint32_t minor,
                                       const std::string& service_pack) {
  // Blanks and control characters go, as a service-pack text is padded.
  std::string pack = base::Trim(service_pack);
  // The 9x family goes by minor version: below 10 is 95, up to 89 is 98, 90 is ME; e.g. minor 10
  // with pack " A " trims to "A" and gives wvWin98SE.
  if (platform_id == 1) {
    if (minor < 10) return pack == "B" ? wvWin95OSR2 : wvWin95;
    if (minor <= 89) return pack == "A" ? wvWin98SE : wvWin98;
    if (minor == 90) return wvWinME;
    return wvUnknown;
  }
  if (platform_id != 2) return wvUnknown;
  if (major == 3) {
    if (minor == 1) return wvWinNT31;
    if (minor == 5) return wvWinNT35;
    if (minor == 51) return wvWinNT351;
    return wvUnknown;
  }
  if (major == 4) return wvWinNT4;
  if (major == 5) {
    if (minor == 0) return wvWin2000;
    if (minor == 1) return wvWinXP;
    if (minor == 2) return wvWin2003;
    return wvUnknown;
  }
  // Every minor of major 6 is Vista; higher majors are unknown.
  return major == 6 ? wvWinVista : wvUnknown;
}

TWindowsVersion DetectWindowsVersion() {
  platform::PlatformVersion v = platform::GetPlatformVersion();
  return ClassifyWindowsVersion(v.platform_id, v.major, v.minor, v.service_pack);
}

int32_t GetFileSizeByName(const std::string& path) {
  int64_t size = platform::FindFileSize(path);
  if (size < 0) return -1;
  // Keeps the low 32 bits read as signed: a 3 GiB file, 0xC0000000, gives -1073741824.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(size)));
}
