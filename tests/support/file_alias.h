#pragma once

#include <string>

#include "temp_dir.h"

namespace testing_support {

// The ways a second name can reach a file.
enum class Alias { kSamePath, kDotFolder, kHardLink, kSymbolicLink };

// Another name for the file `name` of `dir`, made the `alias` way (a link
// is made beside the file), or empty text when the system cannot make that
// kind of name.
std::string MakeAlias(const TempDir& dir, const std::string& name, Alias alias);

// Makes `link` a symbolic link to the file `target`; false when the system
// refuses. Windows: CreateSymbolicLinkW. POSIX: symlink().
bool MakeSymbolicLink(const std::string& target, const std::string& link);

}  // namespace testing_support
