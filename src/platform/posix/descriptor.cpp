// The POSIX backend's descriptor owner, platform::Descriptor.
#include "platform/posix/descriptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/errno_status.h"

namespace platform {

// Every negative number is stored as -1, so valid() and Close() only have to test the sign.
Descriptor::Descriptor(int fd, std::string name) : fd_(fd < 0 ? -1 : fd), name_(std::move(name)) {}

Descriptor::~Descriptor() { Close().IgnoreError("a path that needs the result calls Close()"); }

// The source is left holding -1, so its destructor and Close() do nothing.
Descriptor::Descriptor(Descriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this check, the owner would close its own descriptor and then take -1 from itself.
  if (this != &other) {
    Close().IgnoreError("replaced by another descriptor");
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
  }
  return *this;
}

bool Descriptor::IsAt(const std::string& path) const {
  struct stat held {
  }, named{};
  // On an invalid descriptor fstat fails, so an empty owner is at no path.
  return fstat(fd_, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

Status Descriptor::Close() {
  // fd_ is cleared before close() runs, so a second Close() or the destructor returns success.
  if (fd_ < 0) return Status();
  // Linux frees the number even when close() fails, so it is never retried.
  int rc = close(std::exchange(fd_, -1));
  if (rc != 0) return StatusFromErrno(errno, "close '" + name_ + "'");
  return Status();
}

Status Descriptor::WriteAll(std::string_view bytes) const {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd_, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno, "write '" + name_ + "'");
    }
    // Example: for 10 bytes where write returns 4, data moves on by 4, left becomes 6, and the
    // loop writes the rest.
    data += n;
    left -= static_cast<size_t>(n);
  }
  return Status();
}

}  // namespace platform
