#pragma once

#include <string>

#include "platform/status.h"

namespace platform {

// One attempt to append `bytes` at the end of a file taken for exclusive
// use: opens it, creating it when missing (an existing file is never
// truncated), writes all the bytes and closes it. Fails at once, without
// waiting, when another opener holds the file.
// Windows: CreateFileW(GENERIC_WRITE, no sharing, OPEN_ALWAYS) and
// WriteFile at the end. POSIX: open(O_CREAT | O_APPEND) and an exclusive
// flock(LOCK_EX | LOCK_NB) held while writing; every writer of the system
// takes that lock.
Status AppendExclusive(const std::string& path, const std::string& bytes);

}  // namespace platform
