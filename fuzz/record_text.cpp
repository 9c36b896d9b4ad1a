// Record text: TSysInfoList built from text, its first-match lookups,
// SetValue and Merge, checked against a plain list of lines searched front
// to back; TSysInfo's typed reads over the same text.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "base/text.h"
#include "fuzz_input.h"
#include "sysinfo/uNvSysInfoGW.h"
#include "sysinfo/uNvSysInfoList.h"

namespace {

// The lines of a record text: CR LF, lone LF or lone CR end a line, a break
// at the very end adds no empty line, a NUL ends the text.
std::vector<std::string> Lines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool HasName(const std::string& line) { return line.find('=') != std::string::npos; }
std::string NameOf(const std::string& line) {
  return HasName(line) ? line.substr(0, line.find('=')) : "";
}
std::string ValueOf(const std::string& line) {
  return HasName(line) ? line.substr(line.find('=') + 1) : "";
}

// The first line named `name`, searched front to back.
const std::string* FindFirst(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines)
    if (HasName(line) && base::EqualNoCase(NameOf(line), name)) return &line;
  return nullptr;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A list agrees with its lines: same entries, same text, and every lookup
// finds what the front-to-back search finds.
void CheckList(const TSysInfoList& list, const std::vector<std::string>& lines,
               const std::vector<std::string>& names) {
  FUZZ_CHECK(list.Count() == lines.size());
  size_t i = 0;
  for (const TSysInfoEntry& entry : list) {
    FUZZ_CHECK(entry.Line() == lines[i]);
    FUZZ_CHECK(entry.HasName() == HasName(lines[i]));
    FUZZ_CHECK(entry.Name() == NameOf(lines[i]));
    FUZZ_CHECK(entry.Value() == ValueOf(lines[i]));
    ++i;
  }
  FUZZ_CHECK(list.Text() == Joined(lines));
  for (const std::string& name : names) {
    const std::string* expected = FindFirst(lines, name);
    const TSysInfoEntry* found = list.Find(name);
    FUZZ_CHECK((found == nullptr) == (expected == nullptr));
    if (found == nullptr) continue;
    FUZZ_CHECK(found->Line() == *expected);
    FUZZ_CHECK(list.Value(name) == ValueOf(*expected));
  }
}

// SetValue by its rule: the first entry of the name is replaced in place, or
// removed by an empty value; a name not present is added unless the value is
// empty.
void SetLine(std::vector<std::string>* lines, const std::string& name, const std::string& value) {
  const std::string* found = FindFirst(*lines, name);
  if (found == nullptr) {
    if (!value.empty()) lines->push_back(name + "=" + value);
    return;
  }
  auto at = lines->begin() + (found - lines->data());
  if (value.empty())
    lines->erase(at);
  else
    *at = name + "=" + value;
}

// Merge by its rule: a name present is set in place (an empty value removes
// its first entry), any other line goes to the end as name=value.
void MergeLines(std::vector<std::string>* lines, const std::vector<std::string>& other) {
  for (const std::string& line : other) {
    std::string name = NameOf(line), value = ValueOf(line);
    if (FindFirst(*lines, name) != nullptr)
      SetLine(lines, name, value);
    else
      lines->push_back(name + "=" + value);
  }
}

// Reads each name through the typed accessors; a value that does not
// convert raises Exception, nothing else may go wrong.
void ReadTyped(const std::string& text, const std::vector<std::string>& names) {
  TSysPlatformServer record(text);
  // A binary read converts through the code page twice: a few names only.
  for (size_t i = 0; i < names.size() && i < 8; ++i) {
    const std::string& name = names[i];
    (void)record.ReadString(name);
    (void)record.ReadBinary(name, "");
    try {
      (void)record.ReadInteger(name, 0);
    } catch (const Exception&) {
    }
    try {
      (void)record.ReadBool(name, false);
    } catch (const Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitInput(data, size, 4);
  const std::string &current = parts[0], &update = parts[1], &name = parts[2], &value = parts[3];
  std::vector<std::string> lines = Lines(current), other = Lines(update);

  // Every name of both texts, folded and not, and some that are absent.
  std::vector<std::string> names = {"", "absent", "SysInfoException", name};
  for (const auto* source : {&lines, &other}) {
    for (const std::string& line : *source) {
      names.push_back(NameOf(line));
      names.push_back(base::FoldCase(NameOf(line)));
    }
  }

  // Each lookup is checked by a linear search: a few dozen names, each once,
  // are plenty.
  std::set<std::string> seen;
  std::erase_if(names, [&](const std::string& n) { return !seen.insert(n).second; });
  if (names.size() > 48) names.resize(48);

  TSysInfoList list(current);
  CheckList(list, lines, names);

  TSysInfoList added(current);
  added.AddText(update);
  std::vector<std::string> both = lines;
  both.insert(both.end(), other.begin(), other.end());
  CheckList(added, both, names);

  TSysInfoList merged(current);
  merged.Merge(TSysInfoList(update));
  std::vector<std::string> expected = lines;
  MergeLines(&expected, other);
  CheckList(merged, expected, names);
  FUZZ_CHECK(TSysInfo::MergeSysInfo(current, update) == Joined(expected));

  merged.SetValue(name, value);
  SetLine(&expected, name, value);
  CheckList(merged, expected, names);

  ReadTyped(current, names);
  return 0;
}
