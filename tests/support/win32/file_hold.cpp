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

}  // namespace testing_support
