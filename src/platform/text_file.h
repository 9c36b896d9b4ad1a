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
// missing, with no other opener allowed meanwhile. Windows:
// CreateFileW(GENERIC_WRITE, no sharing, CREATE_ALWAYS). POSIX: open() and
// an exclusive flock(LOCK_EX | LOCK_NB) before the file is truncated.
Status WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace platform
