#include "file_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

ExclusiveFileHold::ExclusiveFileHold(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot hold " + path);
  }
  handle_ = fd;
}

ExclusiveFileHold::~ExclusiveFileHold() { Release(); }

void ExclusiveFileHold::Release() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace testing_support
