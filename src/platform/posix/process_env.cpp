#include "platform/process_env.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::optional<std::string> EnvVar(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) return std::string();
  return std::string(buffer.data(), static_cast<size_t>(n));
}

}  // namespace platform
