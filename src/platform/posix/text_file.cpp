#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptor.h"
#include "platform/posix/errno_status.h"

namespace platform {

namespace {

Status Fail(const std::string& what, const std::string& path) {
  return StatusFromErrno(errno, what + " '" + path + "'");
}

}  // namespace

Status ReadWholeFile(const std::string& path, std::string* bytes) {
  Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC), path);
  if (!file.valid()) return Fail("open", path);
  if (flock(file.get(), LOCK_SH | LOCK_NB) != 0) return Fail("lock", path);
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(file.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("read", path);
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  *bytes = std::move(text);
  return Status();
}

Status WriteWholeFile(const std::string& path, const std::string& bytes) {
  Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666), path);
  if (!file.valid()) return Fail("create", path);
  // Lock before truncating, so a file another writer holds keeps its bytes.
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) return Fail("lock", path);
  if (ftruncate(file.get(), 0) != 0) return Fail("truncate", path);
  Status written = file.WriteAll(bytes);
  if (!written.ok()) return written;
  return file.Close();
}

}  // namespace platform
