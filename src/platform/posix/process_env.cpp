/*
 * Reads environment variables and finds the running executable's path, which is worked out once
 * and then kept.
 */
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

const std::string& ExecutablePath() {
  static const std::string path = [] {
    std::vector<char> buffer(4096);
    // readlink() adds no terminating NUL, so exactly n bytes are kept. A failure gives an empty
    // path for the rest of the process.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    return n <= 0 ? std::string() : std::string(buffer.data(), static_cast<size_t>(n));
  }();
  return path;
}

}  // namespace platform
