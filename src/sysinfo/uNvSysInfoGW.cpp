#include "sysinfo/uNvSysInfoGW.h"

#include <string_view>

#include "base/exception.h"
#include "base/text.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kCrLf = "\r\n";

std::string RemoveAll(std::string text, std::string_view tag) {
  for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at))
    text.erase(at, tag.size());
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign and at least one decimal digit, nothing else.
bool IsDecimal(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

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

bool MentionsException(const TSysInfoList& lines) {
  for (const auto& line : lines)
    if (line.Line().find(SysInfoExceptionKey) != std::string::npos) return true;
  return false;
}

}  // namespace

// --- TSysInfo

std::string TSysInfo::ReadRaw(const std::string& key) const { return FSysInfoR.Value(key); }

bool TSysInfo::WriteRaw(const std::string& key, const std::string& value) {
  FSysInfoR.SetValue(key, value);
  return true;
}

std::string TSysInfo::ReadString(const std::string& aProperty) const {
  return RemoveAll(ReadRaw(aProperty), "<S>");
}

int32_t TSysInfo::ReadInteger(const std::string& aProperty, int32_t aDefault) const {
  std::string raw = ReadRaw(aProperty);
  if (raw.empty()) return aDefault;
  std::string text = RemoveAll(std::move(raw), "<N>");
  int32_t value = 0;
  if (!base::ParseInt32(text, &value))
    throw Exception("'" + text + "' is not a valid integer value");
  return value;
}

bool TSysInfo::ReadBool(const std::string& aProperty, bool aDefault) const {
  std::string raw = ReadRaw(aProperty);
  if (raw.empty()) return aDefault;
  std::string text = RemoveAll(std::move(raw), "<B>");
  if (IsDecimal(text)) return text.find_first_of("123456789") != std::string::npos;
  if (base::EqualNoCase(text, "TRUE")) return true;
  if (base::EqualNoCase(text, "FALSE")) return false;
  throw Exception("'" + text + "' is not a valid boolean value");
}

std::string TSysInfo::ReadBinary(const std::string& aProperty, const std::string& aDefault) const {
  std::string raw = ReadRaw(aProperty);
  if (raw.empty()) return aDefault;
  // Hex digits are ASCII; any other character counts as one byte, as in the
  // code page the value was written for.
  return platform::AnsiToUtf8(HexToStr(platform::Utf8ToAnsi(RemoveAll(std::move(raw), "<Y>"))));
}

bool TSysInfo::WriteTyped(const std::string& aProperty, const std::string& stored) {
  WriteRaw(aProperty, stored);
  FModifiedValues += aProperty + "=" + stored + kCrLf;
  return true;
}

bool TSysInfo::WriteString(const std::string& aProperty, const std::string& aValue) {
  return WriteTyped(aProperty, aValue + "<S>");
}

bool TSysInfo::WriteInteger(const std::string& aProperty, int32_t aValue) {
  return WriteTyped(aProperty, std::to_string(aValue) + "<N>");
}

bool TSysInfo::WriteBool(const std::string& aProperty, bool aValue) {
  return WriteTyped(aProperty, aValue ? "True<B>" : "False<B>");
}

bool TSysInfo::WriteBinary(const std::string& aProperty, const std::string& aValue) {
  return WriteTyped(aProperty, StrToHex(platform::Utf8ToAnsi(aValue)) + "<Y>");
}

bool TSysInfo::HasException() const { return !GetExceptionMessage().empty(); }

std::string TSysInfo::GetExceptionMessage() const { return ReadRaw(SysInfoExceptionKey); }

std::string TSysInfo::MergeSysInfo(const std::string& current, const std::string& newText) {
  TSysInfoList merged(current);
  merged.Merge(TSysInfoList(newText));
  return merged.Text();
}

// --- TSysInfoSrv

TSysInfoSrv::TSysInfoSrv(const std::string& SysInfoR)
    : TSysInfoOwner(SysInfoR), TSysInfo(FOwnedSysInfoR) {}

void TSysInfoSrv::DoOnDemandData(const std::string& HLNumber, int DataOption,
                                 std::string& aSysInfo) const {
  aSysInfo.clear();
  if (FOnDemandData) FOnDemandData(HLNumber, DataOption, aSysInfo);
}

void TSysInfoSrv::LoadOnDemand(const std::string& HLNumber, int DataOption) {
  if (!FOnDemandData) return;
  std::string group;
  DoOnDemandData(HLNumber, DataOption, group);
  FSysInfoR.Merge(TSysInfoList(group));
}

TSysServiceLocation& TSysInfoSrv::SysServiceLocation() {
  if (!FSysServiceLocation) {
    LoadOnDemand(FHLNumber, 1);
    FSysServiceLocation = std::make_unique<TSysServiceLocation>(FSysInfoR);
  }
  return *FSysServiceLocation;
}

std::string TSysInfoSrv::FetchDictionaryCnxnStr(const std::string& HLNumber) {
  static constexpr const char* kKey = "DictionaryCnxnStr";
  std::string value = ReadString(kKey);
  if (!value.empty()) return value;
  std::string group;
  DoOnDemandData(HLNumber, 2, group);
  if (!FSysInfoR.Find(kKey)) {
    // One entry per line of the group, so that no entry holds a line break.
    FSysInfoR.AddText(group);
  } else {
    TSysInfoList fetched(group);
    WriteRaw(kKey, fetched.Value(kKey));
    // A failed fetch must show on the record as it does when the entry is
    // absent.
    std::string failure = fetched.Value(SysInfoExceptionKey);
    if (!failure.empty()) WriteRaw(SysInfoExceptionKey, failure);
  }
  return ReadString(kKey);
}

// --- Server records

TSysServer::TSysServer(const std::string& SysInfoR, TServerDataOption DataOption)
    : TSysInfoSrv(SysInfoR), FDataOption(DataOption) {
  FHLNumber = HLNumber();
}

bool TSysServer::ReadSN(const std::string& key) const {
  std::string value = ReadString(key);
  return value == "S" || value == "True";
}

bool TSysServers::ThereIsException() const { return MentionsException(FServers); }

// --- Client records

TSysClient::TSysClient(const std::string& SysInfoR, TClientDataOption DataOption)
    : TSysInfoSrv(SysInfoR), FDataOption(DataOption) {
  FHLNumber = HLNumber();
}

TSysExpOptions& TSysClient::SysExpOptions() {
  if (!FSysExpOptions) {
    LoadOnDemand(HLNumber(), 4);
    FSysExpOptions = std::make_unique<TSysExpOptions>(FSysInfoR);
  }
  return *FSysExpOptions;
}

TConnectionInfo& TSysClient::ConnectionInfo() {
  if (!FConnectionInfo) FConnectionInfo = std::make_unique<TConnectionInfo>(FSysInfoR);
  return *FConnectionInfo;
}

TCUConfig& TSysClient::CUConfig() {
  if (!FCUConfig) {
    LoadOnDemand(HLNumber(), 3);
    FCUConfig = std::make_unique<TCUConfig>(FSysInfoR);
  }
  return *FCUConfig;
}

bool TSysClients::ThereIsException() const { return MentionsException(FClients); }

// --- Export options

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
    if (base::FoldCase(entry.Line()).find("expoption") != std::string::npos)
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
    if (base::EqualNoCase(option->COM_Classname(), COM_ClassName)) return;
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
