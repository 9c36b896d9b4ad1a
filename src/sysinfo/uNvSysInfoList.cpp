#include "sysinfo/uNvSysInfoList.h"

#include <cstdint>

namespace {

// The byte at `i` with its letter case folded: ASCII letters, and the
// Latin-1 capitals (U+00C0 to U+00DE but U+00D7) whose UTF-8 form is C3 80
// to C3 9E. Folding keeps the length, so names compare byte by byte.
unsigned char FoldedAt(std::string_view text, size_t i) {
  auto c = static_cast<unsigned char>(text[i]);
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + ('a' - 'A'));
  if (c >= 0x80 && c <= 0x9E && c != 0x97 && i > 0 &&
      static_cast<unsigned char>(text[i - 1]) == 0xC3)
    return static_cast<unsigned char>(c + 0x20);
  return c;
}

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (size_t i = 0; i < text.size(); ++i) folded[i] = static_cast<char>(FoldedAt(text, i));
  return folded;
}

template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
  text = text.substr(0, text.find('\0'));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      visit(text.substr(start));
      return;
    }
    visit(text.substr(start, end - start));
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

size_t TSysInfoList::FoldedHash::operator()(std::string_view name) const {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (size_t i = 0; i < name.size(); ++i) {
    hash ^= FoldedAt(name, i);
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

bool TSysInfoList::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldedAt(a, i) != FoldedAt(b, i)) return false;
  return true;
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
  return found == FIndex.end() ? nullptr : &*found->second.front();
}

std::string TSysInfoList::Value(std::string_view name) const {
  const TSysInfoEntry* entry = Find(name);
  return entry ? std::string(entry->Value()) : std::string();
}

void TSysInfoList::Add(std::string line) {
  auto added = FEntries.emplace(FEntries.end(), std::move(line));
  if (!added->HasName()) return;
  auto slot = FIndex.find(added->Name());
  if (slot == FIndex.end())
    slot = FIndex.emplace(Folded(added->Name()), Index::mapped_type()).first;
  slot->second.push_back(added);
}

void TSysInfoList::SetValue(std::string_view name, std::string_view value) {
  auto slot = FIndex.find(name);
  if (slot == FIndex.end()) {
    if (!value.empty()) Add(std::string(name) + "=" + std::string(value));
    return;
  }
  auto& same_name = slot->second;
  if (value.empty()) {
    FEntries.erase(same_name.front());
    same_name.erase(same_name.begin());
    if (same_name.empty()) FIndex.erase(slot);
    return;
  }
  // Same name but for case, so the index stays as it is.
  *same_name.front() = TSysInfoEntry(std::string(name) + "=" + std::string(value));
}

void TSysInfoList::Merge(const TSysInfoList& other) {
  for (const auto& entry : other) {
    if (Find(entry.Name()))
      SetValue(entry.Name(), entry.Value());
    else
      Add(std::string(entry.Name()) + "=" + std::string(entry.Value()));
  }
}
