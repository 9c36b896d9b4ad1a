/*
 * Implements the POSIX side of the file holds with flock locks, a rename checked against the
 * locked inode, and either the immutable flag or a read-only folder. ExclusiveFileHold keeps a
 * locked descriptor until Release or destruction. RollOverSealed locks the log, renames it and
 * appends the seal through the descriptor, which still points at the renamed file. PinnedFile
 * tries the immutable flag first and falls back to removing the folder's write permission,
 * recording in handle_ which one the destructor undoes.
 */
#include "file_hold.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

ExclusiveFileHold::ExclusiveFileHold(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // LOCK_NB makes a lock held elsewhere fail at once instead of blocking the test.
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
  // The device and inode comparison checks that the locked descriptor is still the file the path
  // names; if another rollover has already renamed it, they differ and nothing is renamed.
  bool rolled = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
                stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                named.st_ino == held.st_ino && held.st_size > limit &&
                rename(path.c_str(), backup.c_str()) == 0;
  // O_APPEND places the seal at the end of the renamed file, after anything written before the
  // rename.
  if (rolled && write(fd, seal.data(), seal.size()) != static_cast<ssize_t>(seal.size())) {
    close(fd);
    throw std::runtime_error("cannot seal " + backup);
  }
  close(fd);
  return rolled;
}

namespace {

// The folder of `path`, without its last delimiter.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// Sets or clears the immutable flag; false when the system refuses.
bool SetImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

}  // namespace

// handle_: 1 when the file is immutable, 2 when its folder lost its write
// permission.
PinnedFile::PinnedFile(const std::string& path) : path_(path) {
  struct stat folder {};
  if (SetImmutable(path, true)) {
    handle_ = 1;
  } else if (geteuid() != 0 && stat(FolderOf(path).c_str(), &folder) == 0 &&
             chmod(FolderOf(path).c_str(), folder.st_mode & 0555) == 0) {
    handle_ = 2;
    folder_mode_ = folder.st_mode & 07777;
  }
  pinned_ = handle_ != -1;
}

PinnedFile::~PinnedFile() {
  if (handle_ == 1) SetImmutable(path_, false);
  if (handle_ == 2) chmod(FolderOf(path_).c_str(), folder_mode_);
}

}  // namespace testing_support
