#include "platform/locked_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/errno_status.h"

namespace platform {

Status AppendExclusive(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return StatusFromErrno(errno, "open '" + path + "'");
  Status result;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    result = StatusFromErrno(errno, "lock '" + path + "'");
  } else {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      ssize_t n = write(fd, data, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        result = StatusFromErrno(errno, "write '" + path + "'");
        break;
      }
      data += n;
      left -= static_cast<size_t>(n);
    }
  }
  if (close(fd) != 0 && result.ok()) result = StatusFromErrno(errno, "close '" + path + "'");
  return result;
}

}  // namespace platform
