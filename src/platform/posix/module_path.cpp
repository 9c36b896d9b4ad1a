/*
 * Finds the file mapped at an address by reading /proc/self/maps one line at a time and comparing
 * the address with each range's hexadecimal bounds, start included and end excluded. The result is
 * the mapping's path, or empty when no range holds the address.
 */
#include "platform/module_path.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace platform {

std::string ModulePathOf(const void* address) {
  std::ifstream maps("/proc/self/maps");
  const auto wanted = reinterpret_cast<uintptr_t>(address);
  std::string line;
  while (std::getline(maps, line)) {
    // "start-end perms offset dev inode path"
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode;
    fields >> range >> perms >> offset >> device >> inode;
    size_t dash = range.find('-');
    if (dash == std::string::npos) continue;
    uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
    uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (wanted < start || wanted >= end) continue;
    std::string path;
    // Takes the rest of the line, so a path that contains spaces is kept whole.
    std::getline(fields >> std::ws, path);
    // Anonymous mappings and names such as "[stack]" do not start with '/', so they give an empty
    // string.
    return path.starts_with('/') ? path : std::string();
  }
  return std::string();
}

}  // namespace platform
