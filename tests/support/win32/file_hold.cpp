/*
 * Implements the Windows side of the file holds through the share mode of CreateFileW: an open
 * handle keeps out any opener asking for access it does not share. ExclusiveFileHold shares
 * nothing. RollOverSealed shares only deletion, so that its own MoveFileW can still rename the
 * open file. PinnedFile shares only reading, so deletion and renaming fail while reads succeed.
 */
#include "file_hold.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "temp_dir.h"

namespace testing_support {

ExclusiveFileHold::ExclusiveFileHold(const std::string& path) {
  HANDLE file = CreateFileW(FsPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
  handle_ = reinterpret_cast<long long>(file);
}

ExclusiveFileHold::~ExclusiveFileHold() { Release(); }

void ExclusiveFileHold::Release() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

bool RollOverSealed(const std::string& path, const std::string& backup, int64_t limit,
                    const std::string& seal) {
  // Sharing only deletion: no writer gets in, and the rename may run.
  HANDLE file = CreateFileW(FsPath(path).c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool rolled = GetFileSizeEx(file, &size) && size.QuadPart > limit &&
                MoveFileW(FsPath(path).c_str(), FsPath(backup).c_str());
  DWORD written = 0;
  if (rolled &&
      (SetFilePointer(file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER ||
       !::WriteFile(file, seal.data(), static_cast<DWORD>(seal.size()), &written, nullptr) ||
       written != seal.size())) {
    CloseHandle(file);
    throw std::runtime_error("cannot seal " + backup);
  }
  CloseHandle(file);
  return rolled;
}

PinnedFile::PinnedFile(const std::string& path) : path_(path) {
  // No FILE_SHARE_DELETE: neither DeleteFileW nor MoveFileW gets the file.
  HANDLE file = CreateFileW(FsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<long long>(file);
  pinned_ = handle_ != -1;
}

PinnedFile::~PinnedFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace testing_support
