#include "platform/locked_append.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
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

namespace platform {

Status RollOverLarger(const std::string& path, const std::string& backup, int64_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return StatusFromErrno(errno, "open '" + path + "'");
  Status result;
  struct stat held {
  }, named{};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    result = StatusFromErrno(errno, "lock '" + path + "'");
  } else if (fstat(fd, &held) != 0) {
    result = StatusFromErrno(errno, "stat '" + path + "'");
  } else if (stat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
             named.st_dev != held.st_dev) {
    // Rolled over by another writer since it was opened.
  } else if (held.st_size > limit) {
    // A backup that stays (read-only, as Windows refuses to delete it) makes
    // the rename below fail, which reports it.
    RemoveFile(backup).IgnoreError("the rename reports a backup that stays");
    if (syscall(SYS_renameat2, AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(),
                RENAME_NOREPLACE) != 0) {
      result = StatusFromErrno(errno, "rename '" + path + "'");
    }
  }
  close(fd);
  return result;
}

}  // namespace platform
