#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The number of leading characters of `path` that name its root, which
// exists by itself and is never created: "C:\" or "C:", "\", the share
// "\\server\share\", and in the long-path and device forms "\\?\C:\",
// "\\?\UNC\server\share\" or "\\?\Volume{...}\" ("\\.\" alike). A trailing
// delimiter of the root is counted; a relative path has none (0).
size_t PathRootLength(const std::wstring& path);

}  // namespace platform
