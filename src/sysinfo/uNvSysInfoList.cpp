// TSysInfoEntry and TSysInfoList: the ordered entries of a record with their case-insensitive
// index.
#include "sysinfo/uNvSysInfoList.h"

#include <cstdint>

#include "base/text.h"

namespace {

template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
  // Anything after the first NUL is dropped before the text is split.
  text = text.substr(0, text.find('\0'));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    visit(text.substr(start, end - start));
    // CR LF counts as one break, and a lone CR or LF counts as one. For example, "a\r\n\r\nb"
    // gives "a", "", "b", and "a\n" gives only "a", because start then equals the size and the
    // loop ends.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

}  // namespace

TSysInfoEntry::TSysInfoEntry(std::string line)
    : FLine(std::move(line)), FNameEnd(FLine.find('=')) {}

std::string_view TSysInfoEntry::Name() const {
  return HasName() ? std::string_view(FLine).substr(0, FNameEnd) : std::string_view();
}

std::string_view TSysInfoEntry::Value() const {
  return HasName() ? std::string_view(FLine).substr(FNameEnd + 1) : std::string_view();
}

// This must agree with FoldedEqual: names that are equal without regard to case must hash the
// same, or a lookup could miss its slot.
size_t TSysInfoList::FoldedHash::operator()(std::string_view name) const {
  return base::HashNoCase(name);
}

bool TSysInfoList::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return base::EqualNoCase(a, b);
}

TSysInfoList::TSysInfoList(std::string_view text) { SetText(text); }

void TSysInfoList::Clear() {
  FIndex.clear();
  FEntries.clear();
}

void TSysInfoList::SetText(std::string_view text) {
  Clear();
  AddText(text);
}

void TSysInfoList::AddText(std::string_view text) {
  ForEachLine(text, [this](std::string_view line) { Add(std::string(line)); });
}

std::string TSysInfoList::Text() const {
  std::string text;
  for (const auto& entry : FEntries) {
    text += entry.Line();
    text += "\r\n";
  }
  return text;
}

const TSysInfoEntry* TSysInfoList::Find(std::string_view name) const {
  auto found = FIndex.find(name);
  // front() is the earliest entry of that name that is still present.
  return found == FIndex.end() ? nullptr : &*found->second.front();
}

std::string TSysInfoList::Value(std::string_view name) const {
  const TSysInfoEntry* entry = Find(name);
  return entry ? std::string(entry->Value()) : std::string();
}

void TSysInfoList::Add(std::string line) {
  // std::list iterators stay valid when other entries are added or erased, which is what lets the
  // index hold them.
  auto added = FEntries.emplace(FEntries.end(), std::move(line));
  if (!added->HasName()) return;
  auto slot = FIndex.find(added->Name());
  if (slot == FIndex.end())
    slot = FIndex.emplace(base::FoldCase(added->Name()), Index::mapped_type()).first;
  // Entries are appended at the end, so each vector stays in list order and its front is the first
  // entry.
  slot->second.push_back(added);
}

void TSysInfoList::SetValue(std::string_view name, std::string_view value) {
  auto slot = FIndex.find(name);
  if (slot == FIndex.end()) {
    // An absent name with an empty value changes nothing.
    if (!value.empty()) Add(std::string(name) + "=" + std::string(value));
    return;
  }
  auto& same_name = slot->second;
  if (value.empty()) {
    // Only the first entry is removed. The next entry of that name, if there is one, becomes the
    // one that is found.
    FEntries.erase(same_name.front());
    same_name.erase(same_name.begin());
    if (same_name.empty()) FIndex.erase(slot);
    return;
  }
  // Same name but for case, so the index stays as it is.
  *same_name.front() = TSysInfoEntry(std::string(name) + "=" + std::string(value));
}

void TSysInfoList::Merge(const TSysInfoList& other) {
  if (&other == this) {
    // The lines to take over must not change under the loop: removing or
    // adding an entry here would remove or add one of them.
    TSysInfoList copy;
    for (const auto& entry : FEntries) copy.Add(entry.Line());
    Merge(copy);
    return;
  }
  for (const auto& entry : other) {
    // Each line of other is looked up in this list as it grows. If other holds two lines of one
    // name, the second updates the entry the first one added.
    if (Find(entry.Name()))
      SetValue(entry.Name(), entry.Value());
    else
      Add(std::string(entry.Name()) + "=" + std::string(entry.Value()));
  }
}
