/*
 * Turns an errno value into an error Status that carries a category and the message "what: "
 * followed by the system's text for the error.
 */
#include "platform/posix/errno_status.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

Status::Category CategoryOf(int error) {
  if (error == ENOENT || error == ENOTDIR) return Status::Category::kNotFound;
  if (error == EWOULDBLOCK || error == EAGAIN || error == EBUSY) return Status::Category::kBusy;
  return Status::Category::kOther;
}

}  // namespace

Status StatusFromErrno(int error, const std::string& what) {
  // An errno of zero still gives a nonzero code, -1, with the category kOther.
  return Status::Error(error == 0 ? -1 : error, CategoryOf(error),
                       what + ": " + std::strerror(error));
}

}  // namespace platform
