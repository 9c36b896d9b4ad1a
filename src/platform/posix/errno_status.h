#pragma once

#include <string>

#include "platform/status.h"

namespace platform {

// The one converter from errno to Status in the POSIX backend.
Status StatusFromErrno(int error, const std::string& what);

}  // namespace platform
