#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/status.h"

namespace platform {

// The path delimiter of the platform: '\' on Windows, '/' on POSIX.
extern const char kPathDelimiter;

// File attribute bits, with the values Windows gives them.
enum FileAttribute : uint32_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// Whether a file or folder exists at `path`, following symbolic links.
// Windows: GetFileAttributesW. POSIX: stat().
bool FileExists(const std::string& path);

// Renames `from` to `to`; fails when `to` already exists.
// Windows: MoveFileW. POSIX: renameat2() with RENAME_NOREPLACE, because a
// plain rename() silently replaces the target.
Status RenameNoReplace(const std::string& from, const std::string& to);

// Gives the file `from` the second name `to`; fails when `to` already exists.
// Unlike a rename, `from` never stops naming the file, so a backup made this
// way cannot lose it. Where the file system has no hard links the file is
// copied instead, still refusing an existing `to`.
// Windows: CreateHardLinkW, else CopyFileW(bFailIfExists). POSIX: link(),
// else CopyWholeFile() without overwriting.
Status LinkNoReplace(const std::string& from, const std::string& to);

// Copies the whole file `from` to `to` with its contents and attributes.
// Fails when `to` exists unless `overwrite`; a read-only target also fails,
// and so does a target that is the source under another name (the same
// path, a "./" detour, a hard or symbolic link), which is never busy. A
// target that cannot be looked at, for another reason than not being there,
// fails the copy rather than skip these refusals.
// Windows: CopyFileW, after comparing the two files' identity
// (GetFileInformationByHandle: volume serial number and file index).
// POSIX: compares st_dev and st_ino, then writes a temporary file beside the
// target, keeps the mode bits and renames it into place, so a failed copy
// never leaves a half-written target; a target without the owner write bit
// is refused as Windows refuses a read-only one.
Status CopyWholeFile(const std::string& from, const std::string& to, bool overwrite);

// Reads the attribute bits of a file (FileAttribute values).
// Windows: GetFileAttributesW. POSIX: read-only is the owner write bit being
// clear; a plain file also reports archive.
Status ReadAttributes(const std::string& path, uint32_t* attributes);

// Clears the read-only attribute, leaving the others.
// Windows: SetFileAttributesW. POSIX: sets the owner write bit.
Status ClearReadOnly(const std::string& path);

// Sets the read-only attribute, leaving the others.
// Windows: SetFileAttributesW. POSIX: clears the owner write bit.
Status SetReadOnly(const std::string& path);

// Sets the attributes to archive alone (clearing read-only, hidden, system).
// Windows: SetFileAttributesW(FILE_ATTRIBUTE_ARCHIVE). POSIX: owner
// read-write bits set.
Status SetArchiveOnly(const std::string& path);

// Deletes a file. A read-only file cannot be deleted.
// Windows: DeleteFileW. POSIX: unlink(), refused with EACCES when the owner
// write bit is clear, as Windows refuses a read-only file.
Status RemoveFile(const std::string& path);

// Creates a folder and any missing parents; an existing folder is success.
// Windows: CreateDirectoryW level by level below the path's root (a drive,
// a share "\\server\share", or their "\\?\" and "\\.\" forms), which is
// never created. POSIX: mkdir() level by level.
Status CreateFolders(const std::string& path);

// The size of the file found at `path` by a directory search, or -1 when
// none is found. Windows: FindFirstFileW with the critical-error dialog off.
// POSIX: stat().
int64_t FindFileSize(const std::string& path);

// The last-write time of a file as local time, or nothing when it is missing.
// Windows: GetFileAttributesExW and FileTimeToLocalFileTime. POSIX: stat()
// and localtime_r().
std::optional<DateTime> LastWriteTime(const std::string& path);

}  // namespace platform
