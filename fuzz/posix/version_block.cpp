// The version tree walk of the POSIX reader, on bytes as they come: the
// first byte gives the length of the query path that follows, the rest is
// the version data. Windows answers with VerQueryValueW, which only takes
// data GetFileVersionInfoW made, so this target is the POSIX backend's.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t path_size = std::min<size_t>(data[0], size - 1);
  std::string asked(reinterpret_cast<const char*>(data + 1), path_size);
  std::vector<uint8_t> version(data + 1 + path_size, data + size);

  for (const std::string& path :
       {asked, std::string("\\"), std::string("\\VarFileInfo\\Translation")}) {
    platform::VersionBlock block;
    if (!platform::QueryVersionBlock(version, path, &block)) continue;
    // The value and as many bytes as its length says lie inside the data.
    FUZZ_CHECK(block.data >= version.data() && block.data <= version.data() + version.size());
    FUZZ_CHECK(block.length <= static_cast<size_t>(version.data() + version.size() - block.data));
  }
  return 0;
}
