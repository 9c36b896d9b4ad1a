/*
 * Fixed separators, '/' for dates and ':' for times, whatever the locale.
 */
#include "platform/locale_info.h"

namespace platform {

std::string LocaleDateSeparator() { return "/"; }

std::string LocaleTimeSeparator() { return ":"; }

}  // namespace platform
