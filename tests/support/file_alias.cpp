// Second names of a test file: testing_support::MakeAlias.
#include "file_alias.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace testing_support {

// The first two kinds only change the text of the path to the same file. The link kinds make a new
// entry beside it under a fixed name, so a folder holds at most one link of each kind.
std::string MakeAlias(const TempDir& dir, const std::string& name, Alias alias) {
  switch (alias) {
    case Alias::kSamePath:
      return dir.File(name);
    case Alias::kDotFolder:
      return dir.File(std::string(".") + platform::kPathDelimiter + name);
    case Alias::kHardLink: {
      std::error_code error;
      // The error-code overload reports failure without throwing, so a system or filesystem
      // without hard links yields empty text instead of ending the test.
      std::filesystem::create_hard_link(FsPath(dir.File(name)), FsPath(dir.File("hard-link")),
                                        error);
      return error ? std::string() : dir.File("hard-link");
    }
    case Alias::kSymbolicLink:
      return MakeSymbolicLink(dir.File(name), dir.File("symbolic-link")) ? dir.File("symbolic-link")
                                                                         : std::string();
  }
  // Reached only with a value outside the enumerators.
  return std::string();
}

}  // namespace testing_support
