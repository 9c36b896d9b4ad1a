// Symbolic links for tests, Windows: testing_support::MakeSymbolicLink.
#include <windows.h>

#include "file_alias.h"

namespace testing_support {

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  std::wstring from = FsPath(link).wstring(), to = FsPath(target).wstring();
  // Without the privilege, developer mode still lets the second form through.
  if (!CreateSymbolicLinkW(from.c_str(), to.c_str(), 0) &&
      !CreateSymbolicLinkW(from.c_str(), to.c_str(),
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    return false;
  }
  // Some Wine versions report success and make no link.
  return GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace testing_support
