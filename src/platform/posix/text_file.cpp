#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_step.h"
#include "platform/files.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/errno_status.h"
#include "platform/posix/temp_file.h"

namespace platform {

namespace {

Status Fail(const std::string& what, const std::string& path) {
  return StatusFromErrno(errno, what + " '" + path + "'");
}

// Opens that found the file replaced before a write gives up as busy; each
// one means another writer replaced the file meanwhile.
constexpr int kWriteOpens = 100;

// Writes `bytes` into a new file beside `path` with the given mode and owner
// and renames it to `path`: over the file there (`replace`), or only when
// no file has the name. The rename is the moment a reader sees the new
// contents, whole.
Status Replace(const std::string& path, const std::string& bytes, const struct stat* old) {
  TempFile temp(path, old != nullptr ? old->st_mode & 07777 : 0666);
  if (!temp.file().valid()) return Fail("create", path);
  Descriptor& file = temp.file();
  if (StepFails("write")) return Fail("write", path);
  Status written = file.WriteAll(bytes);
  if (!written.ok()) return written;
  if (old != nullptr) {
    if (StepFails("chmod") || fchmod(file.get(), old->st_mode & 07777) != 0) {
      return Fail("chmod", path);
    }
    if (!StepFails("chown") && fchown(file.get(), old->st_uid, old->st_gid) != 0) {
      // Only root gives a file away; anyone else keeps writing files of their own.
    }
  }
  if (StepFails("sync") || fsync(file.get()) != 0) return Fail("write", path);
  if (StepFails("close")) return Fail("close", path);
  Status closed = file.Close();
  if (!closed.ok()) return closed;
  if (old != nullptr) {
    if (StepFails("rename") || rename(temp.path().c_str(), path.c_str()) != 0) {
      return Fail("rename", path);
    }
  } else {
    Status renamed = RenameNoReplace(temp.path(), path);
    if (!renamed.ok()) return renamed;
  }
  temp.Keep();
  return Status();
}

}  // namespace

Status ReadWholeFile(const std::string& path, std::string* bytes) {
  Descriptor file(StepFails("open") ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC), path);
  if (!file.valid()) return Fail("open", path);
  if (StepFails("lock") || flock(file.get(), LOCK_SH | LOCK_NB) != 0) return Fail("lock", path);
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = StepFails("read") ? -1 : read(file.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("read", path);
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  *bytes = std::move(text);
  return Status();
}

Status WriteWholeFile(const std::string& path, const std::string& bytes) {
  for (int opens = 0; opens < kWriteOpens; ++opens) {
    Descriptor current(StepFails("open") ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC), path);
    if (!current.valid()) {
      if (errno != ENOENT) return Fail("open", path);
      // A new file appears whole, or not at all when another writer made
      // one first; that one is then replaced under its lock.
      Status created = Replace(path, bytes, nullptr);
      if (created.code() == EEXIST) continue;
      return created;
    }
    // The lock of the file being replaced keeps writers from interleaving
    // and refuses a file that a reader holds, as Windows does.
    if (StepFails("lock") || flock(current.get(), LOCK_EX | LOCK_NB) != 0) {
      return Fail("lock", path);
    }
    if (StepFails("stat") || !current.IsAt(path)) continue;  // replaced by another writer meanwhile
    struct stat old {};
    if (StepFails("stat") || fstat(current.get(), &old) != 0) return Fail("stat", path);
    if (S_ISDIR(old.st_mode)) return StatusFromErrno(EISDIR, "write '" + path + "'");
    if ((old.st_mode & S_IWUSR) == 0) return StatusFromErrno(EACCES, "write '" + path + "'");
    Status replaced = Replace(path, bytes, &old);
    if (!replaced.ok()) return replaced;
    if (StepFails("close")) return Fail("close", path);
    return current.Close();
  }
  return StatusFromErrno(EBUSY, "write '" + path + "'");
}

}  // namespace platform
