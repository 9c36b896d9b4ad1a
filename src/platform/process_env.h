#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of an environment variable of the process, or nothing when it is
// not set. Windows: GetEnvironmentVariableW. POSIX: getenv().
std::optional<std::string> EnvVar(const std::string& name);

// Full path of the running executable, read once per process (it does not
// change while the process runs; every log line asks for it).
// Windows: GetModuleFileNameW(nullptr). POSIX: the /proc/self/exe link.
const std::string& ExecutablePath();

}  // namespace platform
