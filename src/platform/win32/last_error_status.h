#pragma once

#include <string>

#include "platform/status.h"

namespace platform {

// The one converter from a Windows error code (GetLastError, or a registry
// call's result) to Status in the Windows backend; it also sets the category
// callers test (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_SERVICE_DOES_NOT_EXIST: not found;
// ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION: busy).
Status StatusFromLastError(unsigned long error, const std::string& what);

}  // namespace platform
