// Path-name helpers: portable code over the platform's delimiter.
#include "platform/path_name.h"

#include "platform/files.h"

namespace platform {

// Scans back from the end: "dir/name" gives 4, and on Windows "C:name" gives 2.
size_t FileNameStart(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if (c == kPathDelimiter || (kPathDelimiter == '\\' && c == ':')) return i;
  }
  return 0;
}

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(FileNameStart(path)));
}

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, FileNameStart(path)));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  size_t dot = path.rfind('.');
  std::string changed(path);
  // A dot before the name's start lies in a folder, so "a.b/c" with ".txt" gives "a.b/c.txt", not
  // "a.txt".
  if (dot != std::string_view::npos && dot >= FileNameStart(path)) changed.resize(dot);
  return changed.append(extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != kPathDelimiter) result.push_back(kPathDelimiter);
  return result;
}

}  // namespace platform
