// The exclusive lock file: flock on a descriptor the lock owns.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/posix/descriptor.h"
#include "platform/posix/errno_status.h"

namespace platform {
namespace {

class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(Descriptor file) : file_(std::move(file)) {}

 private:
  Descriptor file_;  // closing it releases the lock
};

}  // namespace

Status LockFileExclusive(const std::string& path, std::unique_ptr<FileLock>* lock) {
  Descriptor file(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666), path);
  if (!file.valid()) return StatusFromErrno(errno, "open '" + path + "'");
  while (flock(file.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return StatusFromErrno(errno, "lock '" + path + "'");
  }
  *lock = std::make_unique<PosixFileLock>(std::move(file));
  return Status();
}

}  // namespace platform
