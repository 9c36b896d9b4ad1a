// The root of a Windows path: platform::PathRootLength.
#include "platform/win32/path_root.h"

#include <cwctype>

namespace platform {

namespace {

bool IsDelimiter(wchar_t c, bool verbatim) { return c == L'\\' || (!verbatim && c == L'/'); }

// The end of `count` components starting at `from`, with the delimiter
// after the last one when there is one.
size_t SkipComponents(const std::wstring& path, size_t from, int count, bool verbatim) {
  size_t i = from;
  for (int n = 0; n < count && i < path.size(); ++n) {
    while (i < path.size() && !IsDelimiter(path[i], verbatim)) ++i;
    if (i < path.size()) ++i;
  }
  return i;
}

bool StartsWithNoCase(const std::wstring& text, size_t at, const std::wstring& prefix) {
  if (text.size() < at + prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (towupper(text[at + i]) != towupper(prefix[i])) return false;
  }
  return true;
}

}  // namespace

size_t PathRootLength(const std::wstring& path) {
  // "\\?\" takes the rest literally (no '/' delimiters); "\\.\" names a
  // device the same way.
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) {
    bool verbatim = path[2] == L'?';
    if (StartsWithNoCase(path, 4, L"UNC\\")) return SkipComponents(path, 8, 2, verbatim);
    return SkipComponents(path, 4, 1, verbatim);
  }
  if (path.size() >= 2 && IsDelimiter(path[0], false) && IsDelimiter(path[1], false)) {
    return SkipComponents(path, 2, 2, false);
  }
  if (path.size() >= 2 && path[1] == L':') {
    return path.size() >= 3 && IsDelimiter(path[2], false) ? 3 : 2;
  }
  return !path.empty() && IsDelimiter(path[0], false) ? 1 : 0;
}

}  // namespace platform
