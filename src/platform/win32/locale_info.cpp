/*
 * Reads the user locale's date and time separators, keeping only the first character of each.
 */
#include "platform/locale_info.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

namespace {

std::string FirstCharacter(LCTYPE type, const char* fallback) {
  wchar_t buffer[8] = {};
  // A result of 0 (failure) or 1 (only the terminating null) gives the fallback.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 8) <= 1) return fallback;
  return Narrow(buffer, 1);
}

}  // namespace

std::string LocaleDateSeparator() { return FirstCharacter(LOCALE_SDATE, "/"); }

std::string LocaleTimeSeparator() { return FirstCharacter(LOCALE_STIME, ":"); }

}  // namespace platform
