// TSysExpOptions and TSysExpOption: the export options of a client record and their comma text.
#include "sysinfo/uNvSysInfoGW.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "base/text.h"
#include "sysinfo/uNvSysInfoGW_internal.h"

using sysinfo_internal::kCrLf;

namespace {

using base::IsBlank;

// Splits comma text: blanks (U+0001 to the space) separate as commas do, a
// quoted item keeps them and doubles its quotes, a comma at the very end adds
// an empty item, a NUL ends the text.
std::vector<std::string> SplitCommaText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> items;
  size_t at = 0;
  auto skip_blanks = [&] {
    while (at < text.size() && IsBlank(text[at])) ++at;
  };
  skip_blanks();
  while (at < text.size()) {
    std::string item;
    if (text[at] == '"') {
      ++at;
      while (at < text.size()) {
        if (text[at] == '"') {
          if (at + 1 < text.size() && text[at + 1] == '"') {
            item += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        item += text[at++];
      }
    } else {
      size_t start = at;
      while (at < text.size() && !IsBlank(text[at]) && text[at] != ',') ++at;
      item.assign(text.substr(start, at - start));
    }
    items.push_back(std::move(item));
    skip_blanks();
    if (at < text.size() && text[at] == ',') {
      if (at + 1 == text.size()) items.emplace_back();
      ++at;
      skip_blanks();
    }
  }
  return items;
}

// The reverse of SplitCommaText: items that hold blanks, quotes or commas,
// and empty ones, are quoted.
std::string JoinCommaText(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += ',';
    bool quote = item.empty();
    for (char c : item)
      if (c == '"' || c == ',' || (c >= '\0' && c <= ' ')) quote = true;
    if (!quote) {
      text += item;
      continue;
    }
    text += '"';
    for (char c : item) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

}  // namespace

std::string TSysExpOption::COM_Classname() const {
  TSysInfoList items;
  for (auto& item : SplitCommaText(ReadString(FKey))) items.Add(std::move(item));
  return items.Value("COM_Classname");
}

void TSysExpOption::SetCOM_Classname(const std::string& value) {
  std::vector<std::string> items = SplitCommaText(ReadString(FKey));
  std::string item = "COM_Classname=" + value;
  bool replaced = false;
  for (auto& existing : items) {
    if (TSysInfoEntry(existing).HasName() &&
        base::EqualNoCase(TSysInfoEntry(existing).Name(), "COM_Classname")) {
      existing = item;
      replaced = true;
      break;
    }
  }
  if (!replaced) items.insert(items.begin(), item);
  std::string stored = JoinCommaText(items) + "<S>";
  WriteRaw(FKey, stored);
  FPendingChanges += FKey + "=" + stored + kCrLf;
}

TSysExpOptions::TSysExpOptions(TSysInfoList& aSysInfo) : TSysInfo(aSysInfo) {
  for (const auto& entry : FSysInfoR)
    if (base::UpperAscii(entry.Line()).find("EXPOPTION") != std::string::npos)
      FOptionsList.push_back(
          std::make_unique<TSysExpOption>(FSysInfoR, std::string(entry.Name()), FModifiedValues));
}

TSysExpOption& TSysExpOptions::GetSysExpOption(int32_t index) const {
  if (index < 0 || index >= Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return *FOptionsList[static_cast<size_t>(index)];
}

void TSysExpOptions::Add(const std::string& COM_ClassName) {
  for (const auto& option : FOptionsList)
    if (base::UpperAscii(option->COM_Classname()) == base::UpperAscii(COM_ClassName)) return;
  // Numbered after the options; a number taken by an entry is skipped so
  // that no option is overwritten.
  int32_t number = Count();
  std::string key = "ExpOption" + std::to_string(number);
  while (FSysInfoR.Find(key)) key = "ExpOption" + std::to_string(++number);
  std::string entry = COM_ClassName.empty() ? "" : "COM_Classname=" + COM_ClassName + kCrLf;
  WriteRaw(key, entry);
  FOptionsList.push_back(std::make_unique<TSysExpOption>(FSysInfoR, key, FModifiedValues));
  // The entry carries the line end; an empty one still needs its own.
  FModifiedValues += key + "=" + (entry.empty() ? kCrLf : entry);
}
