#include "platform/posix/errno_status.h"

#include <cstring>

namespace platform {

Status StatusFromErrno(int error, const std::string& what) {
  return Status::Error(error == 0 ? -1 : error, what + ": " + std::strerror(error));
}

}  // namespace platform
