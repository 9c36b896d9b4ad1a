#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of an environment variable of the process, or nothing when it is
// not set. Windows: GetEnvironmentVariableW. POSIX: getenv().
std::optional<std::string> EnvVar(const std::string& name);

// Full path of the running executable. Windows: GetModuleFileNameW(nullptr).
// POSIX: the /proc/self/exe link.
std::string ExecutablePath();

}  // namespace platform
