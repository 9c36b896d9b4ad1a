#include "platform/user_session.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/process_env.h"

namespace platform {

bool ProcessUserName(std::string* name) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return false;
  }
  char host[256] = {};
  // One byte is held back and the buffer starts zeroed, so host stays NUL-terminated even if the
  // name is cut short.
  if (gethostname(host, sizeof host - 1) != 0) return false;
  *name = std::string(host) + "\\" + found->pw_name;
  return true;
}

bool IsRemoteSession() { return EnvVar("SSH_CONNECTION").has_value(); }

}  // namespace platform
