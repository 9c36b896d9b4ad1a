// Name=Value property text and value conversions of the log.
#include "log/log_text.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "base/text.h"
#include "env/IniFile.h"

namespace logtext {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

int32_t IntOr(const std::string& text, int32_t fallback) {
  int32_t value;
  return base::ParseInt32(text, &value) ? value : fallback;
}

bool BoolOr(const std::string& text, bool fallback) {
  int32_t number;
  if (base::ParseInt32(text, &number)) return number != 0;
  if (base::EqualNoCase(text, "true")) return true;
  if (base::EqualNoCase(text, "false")) return false;
  return fallback;
}

namespace {

// Calls `visit` with each line of `text` until it returns true.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    // Two single-character searches run at memchr speed over long values.
    size_t end = std::min(std::min(text.find('\r', start), text.find('\n', start)), text.size());
    if (visit(text.substr(start, end - start))) return;
    start = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
  }
}

}  // namespace

std::optional<std::string_view> FirstValue(std::string_view text, std::string_view name) {
  std::optional<std::string_view> value;
  ForEachLine(text, [&](std::string_view line) {
    size_t equals = line.find('=');
    if (equals == std::string_view::npos || !base::EqualNoCase(line.substr(0, equals), name))
      return false;
    value = line.substr(equals + 1);
    return true;
  });
  return value;
}

NameValues::NameValues(std::string text) : text_(std::move(text)) {
  ForEachLine(text_, [&](std::string_view line) {
    size_t equals = line.find('=');
    if (equals != std::string_view::npos)
      entries_.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    return false;
  });
}

bool NameValues::Find(std::string_view name, std::string* value) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (!base::EqualNoCase(it->first, name)) continue;
    *value = std::string(it->second);
    return true;
  }
  return false;
}

std::string NameValues::Get(std::string_view name) const {
  std::string value;
  Find(name, &value);
  return value;
}

bool NameValues::Has(std::string_view name) const {
  std::string ignored;
  return Find(name, &ignored);
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : kCrLf) + lines[i];
  return text;
}

std::string SetValue(const std::string& text, const std::string& name, const std::string& value) {
  std::vector<std::string> lines = SplitLines(text);
  for (std::string& line : lines) {
    size_t equals = line.find('=');
    if (equals != std::string::npos && base::EqualNoCase(line.substr(0, equals), name)) {
      line = line.substr(0, equals + 1) + value;
      return JoinLines(lines);
    }
  }
  lines.push_back(name + "=" + value);
  return JoinLines(lines);
}

std::string ClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
  std::free(demangled);
  return name;
}

std::string PadRight(const std::string& label, size_t width) {
  return label.size() >= width ? label : label + std::string(width - label.size(), ' ');
}

}  // namespace logtext
