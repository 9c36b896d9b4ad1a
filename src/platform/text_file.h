#pragma once

#include <string>

#include "platform/status.h"

namespace platform {

// Reads a whole file into `bytes`. Another opener may read at the same time
// but not write. Windows: CreateFileW(GENERIC_READ, FILE_SHARE_READ).
// POSIX: open() with a shared flock(LOCK_SH | LOCK_NB), which fails while a
// writer of this system holds the file.
Status ReadWholeFile(const std::string& path, std::string* bytes);

// Replaces the whole contents of a file with `bytes`, creating it when
// missing, with no other opener allowed meanwhile; a reader sees no file or
// a whole one, never a file being written. A read-only or held file fails.
// Windows: CreateFileW(GENERIC_WRITE, no sharing, CREATE_ALWAYS), which no
// one else can open before it is closed. POSIX: the new bytes go into a
// temporary file beside it (with the old file's mode and owner), which is
// synced and renamed over the file while an exclusive flock(LOCK_EX |
// LOCK_NB) of the old file is held; a new file is renamed into place with
// RENAME_NOREPLACE, so that of two writers creating it the second replaces
// the first's file under its lock.
Status WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace platform
