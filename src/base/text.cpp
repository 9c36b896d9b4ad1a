// Trimming, hexadecimal digits and the case folding of Windows-1252 letters.
#include "base/text.h"

#include <cstdint>

namespace base {

namespace {

// Decodes the UTF-8 character at `*at` and moves past it. A byte that does
// not start a valid two- or three-byte sequence stands for itself (as a code
// point above U+10FFFF, so it never folds or equals a real character).
char32_t NextCode(std::string_view text, size_t* at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(*at);
  auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  if (lead < 0x80) {
    ++*at;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0 && lead >= 0xC2 && continuation(*at + 1)) {
    char32_t code = (char32_t{lead & 0x1Fu} << 6) | (byte(*at + 1) & 0x3Fu);
    *at += 2;
    return code;
  }
  ++*at;
  return 0x110000 + lead;
}

void AppendCode(std::string* out, char32_t code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

bool IsBlankText(std::string_view text) {
  for (char c : text)
    if (!IsBlank(c)) return false;
  return true;
}

std::string Trim(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

bool ParseInt32(std::string_view text, int32_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t number = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
    if (number > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) number = -number;
  if (number > INT32_MAX || number < INT32_MIN) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

char32_t FoldLetter(char32_t code) {
  if (code >= U'A' && code <= U'Z') return code + 0x20;
  if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 0x20;
  switch (code) {
    case 0x0160:  // Š
    case 0x0152:  // Œ
    case 0x017D:  // Ž
      return code + 1;
    case 0x0178:  // Ÿ
      return 0xFF;
    default:
      return code;
  }
}

std::string FoldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t start = at;
    char32_t code = NextCode(text, &at);
    char32_t lower = FoldLetter(code);
    if (lower == code)
      folded.append(text.substr(start, at - start));
    else
      AppendCode(&folded, lower);
  }
  return folded;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Every folded pair has the same UTF-8 length, so texts of other lengths
  // differ; ASCII, the common case, compares byte by byte.
  if (a.size() != b.size()) return false;
  size_t i = 0;
  for (; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x | y) & 0x80) break;
    if (x != y && FoldLetter(x) != FoldLetter(y)) return false;
  }
  // From the first non-ASCII byte on, character by character. A sequence
  // never starts before `i`, since every byte before it is ASCII.
  size_t j = i;
  while (i < a.size() && j < b.size()) {
    if (FoldLetter(NextCode(a, &i)) != FoldLetter(NextCode(b, &j))) return false;
  }
  return i == a.size() && j == b.size();
}

size_t HashNoCase(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the folded code points
  for (size_t at = 0; at < text.size();) {
    hash ^= FoldLetter(NextCode(text, &at));
    hash *= 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace base
