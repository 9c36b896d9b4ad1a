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

}  // namespace testing_support
