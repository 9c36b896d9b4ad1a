#include "platform/registry.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "platform/posix/errno_status.h"
#include "platform/process_env.h"

// The registry stand-in is a text hive in the format of Wine's registry
// files: "[Root\\Key\\Path]" section lines (an optional time stamp may follow
// the bracket), then "name"="value" or "name"=str(2):"value" lines. Backslash
// escapes \\ \" \n \r \t and \x{hex} are understood in names and values.

namespace platform {

namespace {

constexpr const char* kDefaultHive = "/etc/velmo/registry.reg";

const char* RootName(RegistryRoot root) {
  return root == RegistryRoot::kLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

void AppendUtf8(std::string* out, unsigned code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads an escaped text from `line` at `pos` up to the unescaped `end`
// character; `pos` ends past it. Returns false when `end` never comes.
bool ReadEscaped(const std::string& line, size_t* pos, char end, std::string* out) {
  size_t i = *pos;
  while (i < line.size() && line[i] != end) {
    char c = line[i++];
    if (c != '\\' || i >= line.size()) {
      out->push_back(c);
      continue;
    }
    char e = line[i++];
    switch (e) {
      case 'n':
        out->push_back('\n');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 'x': {
        size_t used = 0;
        unsigned code = 0;
        int digit;
        while (used < 4 && i < line.size() && (digit = base::HexDigit(line[i])) >= 0) {
          code = code * 16 + static_cast<unsigned>(digit);
          ++i;
          ++used;
        }
        AppendUtf8(out, code);
        break;
      }
      default:
        out->push_back(e);
        break;
    }
  }
  if (i >= line.size()) return false;
  *pos = i + 1;
  return true;
}

std::string HivePath() { return EnvVar("VELMO_REGISTRY").value_or(kDefaultHive); }

}  // namespace

Status ReadRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                          std::string* value) {
  std::ifstream hive(HivePath());
  if (!hive) return StatusFromErrno(ENOENT, "registry key '" + key + "'");
  std::string wanted =
      std::string(RootName(root)) + "\\" + (key.starts_with('\\') ? key.substr(1) : key);
  bool in_key = false, key_found = false;
  std::string line;
  while (std::getline(hive, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('[')) {
      size_t pos = 1;
      std::string section;
      in_key = ReadEscaped(line, &pos, ']', &section) && base::EqualNoCase(section, wanted);
      key_found = key_found || in_key;
      continue;
    }
    if (!in_key || !line.starts_with('"')) continue;
    size_t pos = 1;
    std::string entry;
    if (!ReadEscaped(line, &pos, '"', &entry) || !base::EqualNoCase(entry, name)) continue;
    if (line.compare(pos, 1, "=") != 0) continue;
    ++pos;
    for (std::string prefix : {"str(2):", "str(1):"}) {
      if (line.compare(pos, prefix.size(), prefix) == 0) pos += prefix.size();
    }
    if (line.compare(pos, 1, "\"") != 0) continue;  // not a string value
    ++pos;
    std::string text;
    if (!ReadEscaped(line, &pos, '"', &text)) continue;
    *value = text;
    return Status();
  }
  return StatusFromErrno(ENOENT,
                         (key_found ? "registry value '" + name : "registry key '" + key) + "'");
}

}  // namespace platform
