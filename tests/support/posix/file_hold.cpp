#include "file_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

bool RollOverSealed(const std::string& path, const std::string& backup, int64_t limit,
                    const std::string& seal) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held {
  }, named{};
  bool rolled = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
                stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                named.st_ino == held.st_ino && held.st_size > limit &&
                rename(path.c_str(), backup.c_str()) == 0;
  if (rolled && write(fd, seal.data(), seal.size()) != static_cast<ssize_t>(seal.size())) {
    close(fd);
    throw std::runtime_error("cannot seal " + backup);
  }
  close(fd);
  return rolled;
}

}  // namespace testing_support
