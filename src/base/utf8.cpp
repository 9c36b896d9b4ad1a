// The UTF-8 decoder and validity check.
#include "base/utf8.h"

namespace base {

std::optional<char32_t> NextUtf8(std::string_view text, size_t* at) {
  const unsigned char lead = static_cast<unsigned char>(text[(*at)++]);
  if (lead < 0x80) return lead;
  int more = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return std::nullopt;
  }
  char32_t c = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i, low = 0x80, high = 0xBF) {
    if (*at >= text.size()) return std::nullopt;
    const unsigned char next = static_cast<unsigned char>(text[*at]);
    if (next < low || next > high) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
    ++*at;
  }
  return c;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (!NextUtf8(text, &at)) return false;
  }
  return true;
}

}  // namespace base
