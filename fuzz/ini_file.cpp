// The INI reader: text decoded by its byte order mark, its sections, keys and
// values against a front-to-back reading of the lines by the rules, the text
// read back from its own encoding, and a written value read back.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "env/IniFile.h"
#include "fuzz_input.h"

namespace {

using base::EqualNoCase;
using base::Trim;

struct Entry {
  std::string section, key, value;
  bool has_value;
};

// "[name]" opens a section; empty lines, ";" lines and lines before the
// first section are skipped; the text before the first "=" is the key.
std::vector<Entry> Entries(const std::vector<std::string>& lines, IniFile::ValueSpacing spacing) {
  std::vector<Entry> entries;
  bool in_section = false;
  std::string section;
  for (const std::string& raw : lines) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      in_section = true;
      continue;
    }
    if (!in_section) continue;
    size_t equals = raw.find('=');
    if (equals == std::string::npos) {
      entries.push_back({section, "", "", false});
      continue;
    }
    std::string value = raw.substr(equals + 1);
    entries.push_back({section, Trim(raw.substr(0, equals)),
                       spacing == IniFile::kTrimValues ? Trim(value) : value, true});
  }
  return entries;
}

const Entry* FindValue(const std::vector<Entry>& entries, const std::string& section,
                       const std::string& key) {
  for (const Entry& e : entries)
    if (e.has_value && EqualNoCase(e.section, section) && EqualNoCase(e.key, Trim(key))) return &e;
  return nullptr;
}

using Query = std::pair<std::string, std::string>;

void CheckAgainst(const IniFile& ini, const std::vector<Entry>& entries,
                  const std::vector<Query>& queries) {
  for (const auto& [section, key] : queries) {
    const Entry* expected = FindValue(entries, section, key);
    FUZZ_CHECK(ini.ValueExists(section, key) == (expected != nullptr));
    FUZZ_CHECK(ini.ReadString(section, key, "\x01") == (expected ? expected->value : "\x01"));

    bool exists = false;
    std::vector<std::string> keys;
    for (const Entry& e : entries) {
      if (!EqualNoCase(e.section, section)) continue;
      exists = true;
      if (!e.has_value) continue;
      bool seen = false;
      for (const std::string& k : keys) seen = seen || EqualNoCase(k, e.key);
      if (!seen) keys.push_back(e.key);
    }
    FUZZ_CHECK(ini.SectionExists(section) == exists);
    FUZZ_CHECK(ini.SectionKeys(section) == keys);
  }
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

// Whether key=value under "[section]" reads back as written: one line, a
// key without "=", and a line that is neither a comment nor a header.
bool Writable(const std::string& section, const std::string& key, const std::string& value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (Trim(section) != section || key.find('=') != std::string::npos) return false;
  std::string line = Trim(Trim(key) + "=" + value);
  return line[0] != ';' && !(line.front() == '[' && line.back() == ']');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 4);
  const std::string &bytes = parts[0], &section = parts[1], &key = parts[2], &value = parts[3];
  IniFile::ValueSpacing spacing =
      size > 0 && (data[size - 1] & 1) ? IniFile::kKeepValues : IniFile::kTrimValues;

  TextLines text = DecodeText(bytes);
  TextLines again = DecodeText(EncodeText(text));
  FUZZ_CHECK(again.encoding == text.encoding);
  FUZZ_CHECK(again.lines == text.lines);

  IniFile ini(text, spacing);
  std::vector<Entry> entries = Entries(text.lines, spacing);
  std::vector<Query> queries = {{section, key}, {"", ""}};
  for (const Entry& e : entries) {
    queries.emplace_back(e.section, e.key);
    queries.emplace_back(base::FoldCase(e.section), " " + e.key + "\t");
  }
  CheckAgainst(ini, entries, queries);

  if (!Writable(section, key, value)) return 0;
  ini.WriteString(section, key, value);
  FUZZ_CHECK(ini.ReadString(section, key, "\x01") ==
             (spacing == IniFile::kTrimValues ? Trim(value) : value));
  for (const auto& [s, k] : queries) {
    if (EqualNoCase(s, section) && EqualNoCase(Trim(k), Trim(key))) continue;
    const Entry* before = FindValue(entries, s, k);
    FUZZ_CHECK(ini.ReadString(s, k, "\x01") == (before ? before->value : "\x01"));
  }
  return 0;
}
