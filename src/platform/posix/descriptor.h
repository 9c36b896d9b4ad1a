#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// Owns an open file descriptor (negative: none) and closes it once: at
// Close(), which reports a failed close (written bytes may be lost then), or
// silently at destruction, for paths that fail anyway. Movable; the moved-from
// owner holds nothing. `name` (the file's path) goes into failure messages.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1, std::string name = {});
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }

  // Whether `path` names the open file (the same device and inode); after a
  // rename or a deletion it names another file or none.
  bool IsAt(const std::string& path) const;
  // Closes the descriptor now; closing none succeeds.
  Status Close();
  // Writes all of `bytes` at the descriptor's position, going on after a
  // short write or an interrupted call.
  Status WriteAll(std::string_view bytes) const;

 private:
  int fd_;
  std::string name_;
};

}  // namespace platform
