#pragma once

#include <memory>
#include <string>

#include "platform/status.h"

namespace platform {

// An exclusive lock on a lock file, held until the object is destroyed;
// every process and thread that takes the same file waits for the holder.
// The lock file is created when missing and never deleted (deleting it
// would let a late waiter lock a file the next taker no longer sees).
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// Waits for and takes the exclusive lock on `path`.
// Windows: CreateFileW(OPEN_ALWAYS, read and write sharing) and LockFileEx
// (LOCKFILE_EXCLUSIVE_LOCK) on its first byte; UnlockFileEx and CloseHandle.
// POSIX: open(O_CREAT) and flock(LOCK_EX), which also excludes another
// descriptor of the same process; the descriptor's close releases it.
Status LockFileExclusive(const std::string& path, std::unique_ptr<FileLock>* lock);

}  // namespace platform
