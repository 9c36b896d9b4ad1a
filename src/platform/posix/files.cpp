/*
 * Implements the POSIX file operations: existence checks, renames and links that never replace,
 * whole-file copies, attribute bits derived from the owner write bit, deletion, folder creation,
 * size and modification time. Each system call is guarded by a StepFails check under a step name;
 * when it reports true, the call is skipped and the failure path runs instead. Copies fill a
 * TempFile beside the target, then set its mode, sync it and close it before renaming it onto the
 * target and syncing the folder. Failures go through Fail, which reads errno, so Fail has to
 * follow the failing call directly.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/fault_step.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/errno_status.h"
#include "platform/posix/local_time.h"
#include "platform/posix/temp_file.h"

namespace platform {

// The separator every path built on this platform uses.
const char kPathDelimiter = '/';

namespace {

// Takes its code from errno, so no call may come between the failing call and this one.
Status Fail(const std::string& what, const std::string& path) {
  return StatusFromErrno(errno, what + " '" + path + "'");
}

// Makes a rename in the folder of `path` durable before a move deletes its
// source. Some file systems refuse fsync() on a folder; the file itself is
// synced already, so that is no failure.
void SyncFolderOf(const std::string& path) {
  size_t cut = path.find_last_of('/');
  // Example: "a/b/c" gives "a/b", "/x" gives "/", and a bare "x" gives ".".
  std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  if (StepFails("open folder")) return;
  Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), folder);
  if (dir.valid() && !StepFails("sync folder")) static_cast<void>(fsync(dir.get()));
}

// Only the owner write bit counts: a mode of 0444 is read-only, 0644 is not.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// Unlike Fail, the code is given here and errno is not read, for refusals the code decides on
// itself.
Status Refuse(int error, const std::string& what, const std::string& path) {
  return StatusFromErrno(error, what + " '" + path + "'");
}

Status CopyContents(const Descriptor& in, const Descriptor& out, const std::string& from,
                    const std::string& to) {
  // 64 KiB of stack for each call, read and written one chunk at a time.
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = StepFails("read") ? -1 : read(in.get(), buffer, sizeof buffer);
    if (n == 0) return Status();
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("read", from);
    }
    if (StepFails("write")) return Fail("write", to);
    // WriteAll keeps writing after short writes, so each chunk lands whole or the copy fails.
    Status written = out.WriteAll(std::string_view(buffer, static_cast<size_t>(n)));
    if (!written.ok()) return written;
  }
}

// Called directly through syscall(), relative to the current folder; it returns -1 and sets errno
// on failure.
int RenameAt2(const char* from, const char* to, unsigned flags) {
  return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, flags));
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  // Any stat failure, a denied permission included, reads as the file being absent.
  return !StepFails("stat") && stat(path.c_str(), &st) == 0;
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
  // With RENAME_NOREPLACE an existing `to` fails with EEXIST; the message names `from`.
  if (StepFails("rename") || RenameAt2(from.c_str(), to.c_str(), RENAME_NOREPLACE) != 0) {
    return Fail("rename", from);
  }
  return Status();
}

Status LinkNoReplace(const std::string& from, const std::string& to) {
  if (!StepFails("link") && link(from.c_str(), to.c_str()) == 0) return Status();
  // File systems without hard links (FAT, some network shares) get a copy.
  if (errno == EPERM || errno == EXDEV || errno == EOPNOTSUPP || errno == EMLINK) {
    // With overwrite false, a `to` that exists is refused with EEXIST, as link() would refuse it.
    return CopyWholeFile(from, to, false);
  }
  return Fail("link", from);
}

Status CopyWholeFile(const std::string& from, const std::string& to, bool overwrite) {
  Descriptor in(StepFails("open") ? -1 : open(from.c_str(), O_RDONLY | O_CLOEXEC), from);
  if (!in.valid()) return Fail("open", from);
  struct stat src {};
  if (StepFails("stat") || fstat(in.get(), &src) != 0) return Fail("stat", from);
  if (!S_ISREG(src.st_mode)) return Refuse(EISDIR, "copy", from);
  struct stat dst {};
  if (StepFails("stat") || stat(to.c_str(), &dst) != 0) {
    // Only a target that is not there goes without the checks below.
    if (errno != ENOENT && errno != ENOTDIR) return Fail("stat", to);
  } else {
    // Another name of the source (a link, "./"): the rename below would
    // replace the source with itself and a move would then delete it.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
      return Refuse(EINVAL, "copy onto the same file", to);
    }
    if (!overwrite) return Refuse(EEXIST, "copy to", to);
    if (S_ISDIR(dst.st_mode) || IsReadOnly(dst)) return Refuse(EACCES, "copy to", to);
  }
  // Owner read and write only while the copy is filled; fchmod below sets the source's bits.
  TempFile temp(to, S_IRUSR | S_IWUSR);  // the source's mode bits follow
  if (!temp.file().valid()) return Fail("create", to);
  Status copied = CopyContents(in, temp.file(), from, to);
  if (!copied.ok()) return copied;
  int out = temp.file().get();
  if (StepFails("chmod") || fchmod(out, src.st_mode & 07777) != 0) return Fail("finish", to);
  if (StepFails("sync") || fsync(out) != 0) return Fail("finish", to);
  timespec times[2] = {src.st_atim, src.st_mtim};
  // Times are kept where the file system allows; the contents are what counts.
  if (!StepFails("times")) static_cast<void>(futimens(out, times));
  if (StepFails("close")) return Fail("close", to);
  // Reported on its own, because a failed close may mean written bytes were lost.
  Status closed = temp.file().Close();
  if (!closed.ok()) return closed;
  if (StepFails("rename")) return Fail("copy to", to);
  // The no-replace rename also fails if a file took the name after the stat above.
  int rc = overwrite ? rename(temp.path().c_str(), to.c_str())
                     : RenameAt2(temp.path().c_str(), to.c_str(), RENAME_NOREPLACE);
  if (rc != 0) return Fail("copy to", to);
  // Reached only after the rename; before it, every return leaves the temp file for TempFile's
  // destructor to unlink.
  temp.Keep();
  SyncFolderOf(to);
  return Status();
}

Status ReadAttributes(const std::string& path, uint32_t* attributes) {
  struct stat st {};
  if (StepFails("stat") || stat(path.c_str(), &st) != 0) return Fail("stat", path);
  // Example: a plain file with mode 0444 gives kAttrArchive | kAttrReadOnly.
  uint32_t bits = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if (IsReadOnly(st)) bits |= kAttrReadOnly;
  *attributes = bits;
  return Status();
}

Status SetReadOnly(const std::string& path) {
  struct stat st {};
  if (StepFails("stat") || stat(path.c_str(), &st) != 0) return Fail("stat", path);
  // Example: 0644 becomes 0444; every bit except owner write is kept.
  if (StepFails("chmod") || chmod(path.c_str(), (st.st_mode & 07777) & ~S_IWUSR) != 0) {
    return Fail("chmod", path);
  }
  return Status();
}

Status ClearReadOnly(const std::string& path) {
  struct stat st {};
  if (StepFails("stat") || stat(path.c_str(), &st) != 0) return Fail("stat", path);
  // Example: 0444 becomes 0644.
  if (StepFails("chmod") || chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
    return Fail("chmod", path);
  }
  return Status();
}

Status SetArchiveOnly(const std::string& path) {
  struct stat st {};
  if (StepFails("stat") || stat(path.c_str(), &st) != 0) return Fail("stat", path);
  // Adds owner read and write and keeps the rest: 0400 becomes 0600.
  if (StepFails("chmod") || chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0) {
    return Fail("chmod", path);
  }
  return Status();
}

Status RemoveFile(const std::string& path) {
  struct stat st {};
  // lstat judges a symbolic link itself, so a link is deleted whatever its target's mode is.
  if (StepFails("stat") || lstat(path.c_str(), &st) != 0) return Fail("stat", path);
  if (S_ISDIR(st.st_mode)) return Refuse(EISDIR, "delete", path);
  if (!S_ISLNK(st.st_mode) && IsReadOnly(st)) return Refuse(EACCES, "delete", path);
  if (StepFails("remove") || unlink(path.c_str()) != 0) return Fail("delete", path);
  return Status();
}

Status CreateFolders(const std::string& path) {
  struct stat existing {};
  // Most calls find the folder made already: one look instead of a mkdir
  // for every level.
  if (!StepFails("stat") && stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    return Status();
  }
  std::string partial;
  // Running to i == size also covers the whole path. Example: "a/b" tries "a" at i=1 and "a/b" at
  // i=3. For "/x" the empty prefix at i=0 is skipped.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    partial = path.substr(0, i);
    if (partial.empty()) continue;
    // EEXIST means the level is already there (or a file is in its way, which the check below
    // reports).
    if ((StepFails("mkdir") || mkdir(partial.c_str(), 0777) != 0) && errno != EEXIST) {
      return Fail("mkdir", partial);
    }
  }
  struct stat st {};
  if (StepFails("stat") || stat(path.c_str(), &st) != 0) return Fail("stat", path);
  // A plain file in the way exists; it is no missing path.
  if (!S_ISDIR(st.st_mode)) return Refuse(EEXIST, "mkdir", path);
  return Status();
}

int64_t FindFileSize(const std::string& path) {
  struct stat st {};
  // -1 stands for an empty path or a failure, since 0 is a real size.
  if (path.empty() || StepFails("stat") || stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::optional<DateTime> LastWriteTime(const std::string& path) {
  struct stat st {};
  if (StepFails("stat") || stat(path.c_str(), &st) != 0) return std::nullopt;
  // The nanosecond modification time, converted to local time.
  return LocalDateTime(st.st_mtim);
}

}  // namespace platform
