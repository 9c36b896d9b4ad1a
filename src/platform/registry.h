#pragma once

#include <string>

#include "platform/status.h"

namespace platform {

enum class RegistryRoot { kLocalMachine, kCurrentUser };

// Reads a string value (plain or expandable, unexpanded) of `key` under
// `root`, opening the key for reading only. A missing key or value fails
// with a Status. A leading '\' in `key` is ignored.
// Windows: RegOpenKeyExW(KEY_READ) and RegQueryValueExW. POSIX: a text hive
// in Wine's registry file format at $VELMO_REGISTRY (default
// /etc/velmo/registry.reg), whose sections name the root
// ("[HKEY_LOCAL_MACHINE\\SOFTWARE\\...]"); a missing file reads as no key.
Status ReadRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                          std::string* value);

}  // namespace platform
