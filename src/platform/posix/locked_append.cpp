#include "platform/locked_append.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/errno_status.h"

namespace platform {

namespace {

// Opens that found the file renamed before an append gives up as busy; each
// one means another writer rolled the file over meanwhile.
constexpr int kAppendOpens = 100;

// Renames the held file at `path` to `backup`, an older backup deleted
// first. A backup that stays (read-only, as Windows refuses to delete it)
// makes the rename fail, which reports it.
Status ReplaceBackup(const std::string& path, const std::string& backup) {
  RemoveFile(backup).IgnoreError("the rename reports a backup that stays");
  if (syscall(SYS_renameat2, AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) !=
      0) {
    return StatusFromErrno(errno, "rename '" + path + "'");
  }
  return Status();
}

}  // namespace

Status AppendExclusive(const std::string& path, const std::string& bytes) {
  for (int opens = 0; opens < kAppendOpens; ++opens) {
    Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666), path);
    if (!file.valid()) return StatusFromErrno(errno, "open '" + path + "'");
    if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      return StatusFromErrno(errno, "lock '" + path + "'");
    }
    // A writer that rolled the file over between the open and the lock left
    // this descriptor on the renamed generation: the bytes belong in the
    // file that now has the name.
    if (!file.IsAt(path)) continue;
    Status written = file.WriteAll(bytes);
    if (!written.ok()) return written;
    return file.Close();
  }
  return StatusFromErrno(EBUSY, "open '" + path + "'");
}

}  // namespace platform

namespace platform {

Status RollOverLarger(const std::string& path, const std::string& backup, int64_t limit) {
  Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC), path);
  if (!file.valid()) return StatusFromErrno(errno, "open '" + path + "'");
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    return StatusFromErrno(errno, "lock '" + path + "'");
  }
  if (!file.IsAt(path)) return Status();  // rolled over by another writer since it was opened
  struct stat held {};
  if (fstat(file.get(), &held) != 0) return StatusFromErrno(errno, "stat '" + path + "'");
  if (held.st_size > limit) {
    Status renamed = ReplaceBackup(path, backup);
    if (!renamed.ok()) return renamed;
  }
  return file.Close();
}

}  // namespace platform

namespace platform {

Status AppendLogLine(const LogLine& line) {
  const std::string& path = line.path;
  bool may_roll = line.limit > 0;
  for (int opens = 0; opens < kAppendOpens; ++opens) {
    bool created = false;
    Descriptor file(open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC), path);
    if (!file.valid() && errno == ENOENT) {
      file = Descriptor(
          open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666), path);
      if (!file.valid() && errno == EEXIST) continue;  // another writer made it meanwhile
      created = file.valid();
    }
    if (!file.valid()) return StatusFromErrno(errno, "open '" + path + "'");
    if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      return StatusFromErrno(errno, "lock '" + path + "'");
    }
    struct stat held {
    }, named{};
    if (fstat(file.get(), &held) != 0) return StatusFromErrno(errno, "stat '" + path + "'");
    // Rolled over or deleted between the open and the lock: the line belongs
    // in the file that has the name now.
    if (stat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev) {
      continue;
    }
    if (may_roll && held.st_size > line.limit) {
      // This descriptor then holds the backup; the line starts a new file.
      if (ReplaceBackup(path, line.backup).ok()) continue;
      may_roll = false;  // the file grows; the next line tries again
    }
    Status written =
        file.WriteAll(created && line.header ? line.header() + line.bytes : line.bytes);
    if (!written.ok()) return written;
    return file.Close();
  }
  return StatusFromErrno(EBUSY, "open '" + path + "'");
}

}  // namespace platform
