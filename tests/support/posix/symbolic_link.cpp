// Symbolic links for tests, POSIX: testing_support::MakeSymbolicLink.
#include <unistd.h>

#include "file_alias.h"

namespace testing_support {

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace testing_support
