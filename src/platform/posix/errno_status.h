#pragma once

#include <string>

#include "platform/status.h"

namespace platform {

// The one converter from errno to Status in the POSIX backend; it also sets
// the category callers test (ENOENT, ENOTDIR: not found; EWOULDBLOCK,
// EAGAIN, EBUSY: busy).
Status StatusFromErrno(int error, const std::string& what);

}  // namespace platform
