// Temporary files beside a target, POSIX backend: platform::TempFile.
#include "platform/posix/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/fault_step.h"

namespace platform {

namespace {

// Eight characters from 62 letters and digits; sizeof kLetters is 63 with the NUL, so the top
// index is 61.
std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // One generator per thread, seeded once.
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix += kLetters[pick(random)];
  return suffix;
}

}  // namespace

TempFile::TempFile(const std::string& target, mode_t mode) {
  // open() applies the umask, which mkstemp() would not let through.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Example: the target "data.txt" gives "data.txt.velmo-" plus eight random characters.
    path_ = target + ".velmo-" + RandomSuffix();
    int fd =
        StepFails("create") ? -1 : open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    file_ = Descriptor(fd, target);
    // Only a name clash (EEXIST) leads to another name, up to 100 tries; any other error stops the
    // loop.
    if (file_.valid() || errno != EEXIST) break;
  }
  // An empty path marks failure, and the destructor then unlinks nothing.
  if (!file_.valid()) path_.clear();
}

TempFile::~TempFile() {
  file_.Close().IgnoreError("the file is removed");
  if (!path_.empty() && !StepFails("remove")) unlink(path_.c_str());
}

}  // namespace platform
