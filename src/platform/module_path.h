#pragma once

#include <string>

namespace platform {

// Full path of the executable or library that holds `address` (the
// address of a function), or empty text. Windows: GetModuleHandleExW
// (FROM_ADDRESS) and GetModuleFileNameW into a buffer of 261 characters,
// cut to the length reported; a path that does not fit gives empty text.
// POSIX: the /proc/self/maps line whose range holds the address.
std::string ModulePathOf(const void* address);

}  // namespace platform
