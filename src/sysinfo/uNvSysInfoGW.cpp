// TSysInfo and TSysInfoSrv: typed values over a record's entries and on-demand loading.
#include "sysinfo/uNvSysInfoGW.h"

#include <string_view>

#include "base/exception.h"
#include "base/text.h"
#include "platform/text_encoding.h"
#include "sysinfo/uNvSysInfoGW_internal.h"

using sysinfo_internal::kCrLf;

namespace {

// Searching resumes at the erase point, so back-to-back tags such as "<S><S>" are both removed.
std::string RemoveAll(std::string text, std::string_view tag) {
  for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at))
    text.erase(at, tag.size());
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign and at least one decimal digit, nothing else.
bool IsDecimal(std::string_view text) {
  // A lone sign leaves the text empty, so "+" and "-" are not decimal.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

}  // namespace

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
  // An absent key and an empty value both give the default; only a non-empty value has to parse.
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
  // Decimal text is tested before the words and is true exactly when some digit is non-zero, so
  // "007" is true while "-0" and "000" are false.
  if (IsDecimal(text)) return text.find_first_of("123456789") != std::string::npos;
  if (base::EqualNoCase(text, "TRUE")) return true;
  if (base::EqualNoCase(text, "FALSE")) return false;
  throw Exception("'" + text + "' is not a valid boolean value");
}

std::string TSysInfo::ReadBinary(const std::string& aProperty, const std::string& aDefault) const {
  std::string raw = ReadRaw(aProperty);
  // These steps undo WriteBinary in reverse order: strip the tag, go to 8-bit text, turn digit
  // pairs into bytes, then convert back to UTF-8.
  if (raw.empty()) return aDefault;
  // Hex digits are ASCII; any other character counts as one byte, as in the
  // code page the value was written for.
  return platform::AnsiToUtf8(HexToStr(platform::Utf8ToAnsi(RemoveAll(std::move(raw), "<Y>"))));
}

bool TSysInfo::WriteTyped(const std::string& aProperty, const std::string& stored) {
  WriteRaw(aProperty, stored);
  // Each write appends a line, so writing one key twice leaves two lines in the pending changes,
  // with the later one last.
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
  // A value whose 8-bit form is two bytes is stored as four hex digits followed by "<Y>".
  return WriteTyped(aProperty, StrToHex(platform::Utf8ToAnsi(aValue)) + "<Y>");
}

bool TSysInfo::HasException() const { return !GetExceptionMessage().empty(); }

std::string TSysInfo::GetExceptionMessage() const { return ReadRaw(SysInfoExceptionKey); }

std::string TSysInfo::MergeSysInfo(const std::string& current, const std::string& newText) {
  TSysInfoList merged(current);
  merged.Merge(TSysInfoList(newText));
  return merged.Text();
}

// TSysInfoOwner is listed first among the bases, so it is built first and FOwnedSysInfoR exists
// when TSysInfo binds its reference.
TSysInfoSrv::TSysInfoSrv(const std::string& SysInfoR)
    : TSysInfoOwner(SysInfoR), TSysInfo(FOwnedSysInfoR) {}

void TSysInfoSrv::DoOnDemandData(const std::string& HLNumber, int DataOption,
                                 std::string& aSysInfo) const {
  // Clearing first means a record without a callback hands back an empty group, not the caller's
  // old text.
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
    // The group is merged before the sub-record is made, and only on the first call; later calls
    // return the same object.
    LoadOnDemand(FHLNumber, 1);
    FSysServiceLocation = std::make_unique<TSysServiceLocation>(FSysInfoR);
  }
  return *FSysServiceLocation;
}

std::string TSysInfoSrv::FetchDictionaryCnxnStr(const std::string& HLNumber) {
  static constexpr const char* kKey = "DictionaryCnxnStr";
  std::string value = ReadString(kKey);
  // Only an empty value triggers the fetch, so while it stays empty every call asks the service
  // again.
  if (!value.empty()) return value;
  std::string group;
  DoOnDemandData(HLNumber, 2, group);
  // When the key is absent the whole group is appended, including any exception entry; when it is
  // present only the key and a failure entry are copied, and an empty fetched value removes the
  // key.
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
  // Reading back through ReadString strips the "<S>" tag from the fetched value.
  return ReadString(kKey);
}
