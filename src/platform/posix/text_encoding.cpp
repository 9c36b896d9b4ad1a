#include "platform/text_encoding.h"

#include <array>
#include <optional>

#include "base/utf8.h"

namespace platform {

namespace {

// Code page 1252 as Windows maps it, byte to UTF-16 unit: 00-7F and A0-FF
// are the characters of the same number; the five bytes the code page leaves
// undefined in 80-9F (81, 8D, 8F, 90, 9D) are the control characters of the
// same number, so that every byte round-trips.
constexpr std::array<char16_t, 256> kAnsi = [] {
  constexpr char16_t k80To9F[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
  };
  std::array<char16_t, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char16_t>(i);
  for (size_t i = 0; i < 32; ++i) table[0x80 + i] = k80To9F[i];
  return table;
}();

// The byte of the code page for a character, if it has one. Windows'
// conversion without best fit gives none to a look-alike ("Ā" is not "A").
std::optional<char> AnsiByte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0x80; i < 0xA0; ++i) {
    if (kAnsi[i] == c) return static_cast<char>(i);
  }
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

int AnsiCodePage() { return 1252; }

std::string Utf8ToAnsi(const std::string& text) {
  std::string ansi;
  for (size_t at = 0; at < text.size();) {
    std::optional<char32_t> c = base::NextUtf8(text, &at);
    if (c && *c > 0xFFFF) {
      ansi += "??";  // one for each UTF-16 unit, as Windows gives
    } else if (std::optional<char> byte = c ? AnsiByte(*c) : std::nullopt) {
      ansi += *byte;
    } else {
      ansi += '?';
    }
  }
  return ansi;
}

std::string AnsiToUtf8(const std::string& text) {
  std::string utf8;
  for (char byte : text) AppendUtf8(utf8, kAnsi[static_cast<unsigned char>(byte)]);
  return utf8;
}

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::string utf8;
  for (size_t i = 0; i < length && text[i] != 0; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a surrogate without its other half
    }
    AppendUtf8(utf8, c);
  }
  return utf8;
}

}  // namespace platform
