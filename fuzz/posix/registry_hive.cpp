// The registry stand-in's text hive, read through ReadRegistryString with
// VELMO_REGISTRY naming the input. The keys and names asked for come from
// the input's own section and value lines, so that lookups get past the
// section match. Windows reads the real registry: POSIX backend only.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "platform/registry.h"

namespace {

// The text between the first quote or bracket and the next one, with the
// doubled backslashes of the hive made single.
std::string Between(std::string_view line, char open, char close) {
  size_t begin = line.find(open);
  if (begin == std::string_view::npos) return "";
  size_t end = line.find(close, begin + 1);
  std::string_view inner =
      line.substr(begin + 1, end == std::string_view::npos ? end : end - begin - 1);
  std::string text;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '\\') ++i;
    text += inner[i];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFile file("registry.reg");
  static const bool named = setenv("VELMO_REGISTRY", file.path().c_str(), 1) == 0;
  FUZZ_CHECK(named);
  file.Write(data, size);

  // Each value line of the input asked for under its section's key, and one
  // plain query; a few, since every query reads the whole file.
  struct Query {
    platform::RegistryRoot root;
    std::string key, name;
  };
  std::vector<Query> queries = {
      {platform::RegistryRoot::kLocalMachine, "Software\\Velmo", "Plain"}};
  Query section = queries.front();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at < text.size() && queries.size() < 8;) {
    size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (line.starts_with('[')) {
      std::string key = Between(line, '[', ']');
      size_t root = key.find('\\');
      section.root = key.starts_with("HKEY_CURRENT_USER") ? platform::RegistryRoot::kCurrentUser
                                                          : platform::RegistryRoot::kLocalMachine;
      section.key = root == std::string::npos ? key : key.substr(root + 1);
    } else if (line.starts_with('"')) {
      queries.push_back({section.root, section.key, Between(line, '"', '"')});
    }
  }
  for (const Query& query : queries) {
    std::string value = "unset";
    bool found = platform::ReadRegistryString(query.root, query.key, query.name, &value).ok();
    FUZZ_CHECK(found || value == "unset");
    if (query.key.starts_with('\\')) continue;
    // A leading backslash of the key is ignored.
    std::string again = "unset";
    bool found_again =
        platform::ReadRegistryString(query.root, "\\" + query.key, query.name, &again).ok();
    FUZZ_CHECK(found == found_again && value == again);
  }
  return 0;
}
