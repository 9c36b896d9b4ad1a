#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/status.h"

namespace platform {

// One attempt to append `bytes` at the end of a file taken for exclusive
// use: opens it, creating it when missing (an existing file is never
// truncated), writes all the bytes and closes it. Fails at once, without
// waiting, when another opener holds the file. The bytes always go into the
// file that has the name, never into one a rollover has renamed.
// Windows: CreateFileW(GENERIC_WRITE, no sharing, OPEN_ALWAYS) and
// WriteFile at the end; no rename can come between the open and the write.
// POSIX: open(O_CREAT | O_APPEND) and an exclusive flock(LOCK_EX | LOCK_NB)
// held while writing, which every writer of the system takes; once locked,
// a descriptor that the path no longer names (fstat against stat: device
// and inode) is closed and the file opened again.
Status AppendExclusive(const std::string& path, const std::string& bytes);

// One line of a log: appended to `path` while the file is held for
// exclusive use, the size limit applied under the same hold.
struct LogLine {
  std::string path;
  // Where a file over the limit goes; an older file there is deleted first.
  std::string backup;
  // A file holding more bytes than this is renamed to `backup` first and the
  // line starts a new file; 0 or less: no limit.
  int64_t limit = 0;
  // Appended as they are; may be empty.
  std::string bytes;
  // What a file this call creates starts with (asked for only then).
  std::function<std::string()> header;
};

// Appends a log line with one open of the file in the usual case. A file
// that is not there is created exclusively, so that of writers that meet at
// a new file one writes the header. Fails at once when another opener holds
// the file (IsBusy), and with IsNotFound when a folder of the path is
// missing. When the rename of a full file fails, the line goes into it and
// the next line tries again.
// Windows: CreateFileW(GENERIC_WRITE, no sharing, OPEN_EXISTING, else
// CREATE_NEW), GetFileSizeEx; a full file is closed and rolled over as
// RollOverLarger does before the line is appended to the new one.
// POSIX: open(O_APPEND), else open(O_CREAT | O_EXCL); an exclusive
// flock(LOCK_NB); a check that the path still names the locked file (else it
// is opened again); fstat() for the size; unlink() of the backup and
// renameat2() with RENAME_NOREPLACE while locked.
Status AppendLogLine(const LogLine& line);

// Renames `path` to `backup` when the file holds more than `limit` bytes,
// first deleting `backup`. The file is held for exclusive use from the size
// test to the rename, so that of two writers that find it too large only
// the first rolls it over (the second would otherwise move the fresh file
// over the generation just kept). A busy or missing file fails; a smaller
// one succeeds untouched.
// Windows: CreateFileW(GENERIC_READ, FILE_SHARE_DELETE only),
// GetFileSizeEx, DeleteFileW and MoveFileW while the handle is open.
// POSIX: open(), exclusive flock(LOCK_EX | LOCK_NB), a check that the path
// still names the locked file, fstat(), unlink() and renameat2() with
// RENAME_NOREPLACE while locked.
Status RollOverLarger(const std::string& path, const std::string& backup, int64_t limit);

}  // namespace platform
