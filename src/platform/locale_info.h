#pragma once

#include <string>

namespace platform {

// The date and time separators of the user's locale settings, one
// character each. Windows: the first character of GetLocaleInfoW
// LOCALE_SDATE / LOCALE_STIME ("/" and ":" when none is read). POSIX: "/"
// and ":".
std::string LocaleDateSeparator();
std::string LocaleTimeSeparator();

}  // namespace platform
