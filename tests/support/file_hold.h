#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// Renames `path` to `backup` when it holds more than `limit` bytes, as the
// log's rollover does, holding it for exclusive use from before the rename
// until `seal` is appended to it. A line that follows the seal was therefore
// written into a file that no longer had its name. False when the file is
// busy, missing or small. Windows: CreateFileW sharing deletion only,
// MoveFileW, WriteFile. POSIX: open(), flock(LOCK_EX | LOCK_NB), a check
// that the path still names the file, rename(), write().
bool RollOverSealed(const std::string& path, const std::string& backup, int64_t limit,
                    const std::string& seal);

// Holds a file open for exclusive use, as another writer of the system
// would, until destroyed or Release().
class ExclusiveFileHold {
 public:
  explicit ExclusiveFileHold(const std::string& path);
  ~ExclusiveFileHold();
  ExclusiveFileHold(const ExclusiveFileHold&) = delete;
  ExclusiveFileHold& operator=(const ExclusiveFileHold&) = delete;

  void Release();

 private:
  long long handle_;
};

// Keeps a file from being deleted or renamed, while it can still be read,
// until destroyed. Windows: the file held open for reading with read
// sharing only, as a reader that does not share deletion would. POSIX: the
// immutable flag (FS_IOC_SETFLAGS), which needs CAP_LINUX_IMMUTABLE; without
// it, a folder without write permission, which stops anyone but root.
class PinnedFile {
 public:
  explicit PinnedFile(const std::string& path);
  ~PinnedFile();
  PinnedFile(const PinnedFile&) = delete;
  PinnedFile& operator=(const PinnedFile&) = delete;

  // False when this system gave no way to pin the file.
  bool pinned() const { return pinned_; }

 private:
  std::string path_;
  long long handle_ = -1;
  unsigned folder_mode_ = 0;  // POSIX: the folder's mode bits to restore
  bool pinned_ = false;
};

}  // namespace testing_support
