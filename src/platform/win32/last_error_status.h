#pragma once

#include <string>

#include "platform/status.h"

namespace platform {

// The one converter from a Windows error code (GetLastError, or a registry
// call's result) to Status in the Windows backend.
Status StatusFromLastError(unsigned long error, const std::string& what);

}  // namespace platform
