#pragma once

#include <sys/types.h>

#include <string>

#include "platform/posix/descriptor.h"

namespace platform {

// A new file beside `target` (its name and a random suffix) that receives
// contents to be renamed over the target, so that the target is never seen
// half written. Created with `mode` less the umask; removed at destruction
// unless Keep() is called after the rename.
class TempFile {
 public:
  TempFile(const std::string& target, mode_t mode);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Not valid when the file could not be created (errno tells why).
  Descriptor& file() { return file_; }
  const std::string& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
  Descriptor file_;
};

}  // namespace platform
