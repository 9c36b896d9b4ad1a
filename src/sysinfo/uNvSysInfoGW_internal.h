// Helpers shared by the source files of the records unit.
#pragma once

#include <string>

#include "sysinfo/client/uNvSysInfoText.h"
#include "sysinfo/uNvSysInfoList.h"

namespace sysinfo_internal {

inline constexpr const char* kCrLf = "\r\n";

// The looser failure test of the record lists: any line that mentions the
// marker, also inside a value.
inline bool MentionsException(const TSysInfoList& lines) {
  for (const auto& line : lines)
    if (line.Line().find(SysInfoExceptionKey) != std::string::npos) return true;
  return false;
}

}  // namespace sysinfo_internal
