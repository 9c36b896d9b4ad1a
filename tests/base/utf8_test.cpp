// The UTF-8 validity check and decoder, against byte sequences typed from
// the encoding's rules (RFC 3629, Unicode's table of well-formed sequences).
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A named byte sequence, kept in std::string so it can hold NUL bytes.
struct Utf8Case {
  const char* name;
  std::string bytes;
};

// Validity concerns byte form only: NUL, a byte order mark and the highest code point all pass,
// and so does each first and last sequence of every length.
TEST(Utf8Test, WellFormedSequencesAreValid) {
  const Utf8Case cases[] = {
      {"empty", ""},
      {"ASCII", "Lib_SysInfo"},
      {"NUL inside", std::string("a\0b", 3)},
      {"U+0080, the first two-byte form", "\xC2\x80"},
      {"U+07FF, the last two-byte form", "\xDF\xBF"},
      {"U+0800, the first three-byte form", "\xE0\xA0\x80"},
      {"U+D7FF, just below the surrogates", "\xED\x9F\xBF"},
      {"U+E000, just above the surrogates", "\xEE\x80\x80"},
      {"U+FEFF, a byte order mark is a character", "\xEF\xBB\xBF"},
      {"U+FFFF", "\xEF\xBF\xBF"},
      {"U+10000, the first four-byte form", "\xF0\x90\x80\x80"},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF"},
      {"mixed text", "A\xC3\xB1o \xE2\x82\xAC \xF0\x9F\x98\x80."},
  };
  // The case name in the message tells which of the table's sequences failed.
  for (const Utf8Case& c : cases) EXPECT_TRUE(base::IsValidUtf8(c.bytes)) << c.name;
}

// Overlong forms, surrogates, code points past U+10FFFF, lead bytes F5 to FF, stray continuation
// bytes and cut-short sequences all fail. So does one bad sequence after valid text.
TEST(Utf8Test, BrokenSequencesAreInvalid) {
  const Utf8Case cases[] = {
      {"overlong NUL", "\xC0\x80"},
      {"overlong U+007F", "\xC1\xBF"},
      {"overlong three-byte U+0000", "\xE0\x80\x80"},
      {"overlong three-byte U+07FF", "\xE0\x9F\xBF"},
      {"overlong four-byte U+0000", "\xF0\x80\x80\x80"},
      {"overlong four-byte U+FFFF", "\xF0\x8F\xBF\xBF"},
      {"high surrogate U+D800", "\xED\xA0\x80"},
      {"low surrogate U+DFFF", "\xED\xBF\xBF"},
      {"surrogate pair encoded as two characters", "\xED\xA0\xBD\xED\xB8\x80"},
      {"U+110000, past the last code point", "\xF4\x90\x80\x80"},
      {"lead F5", "\xF5\x80\x80\x80"},
      {"lead F7, the old four-byte top", "\xF7\xBF\xBF\xBF"},
      {"five-byte form", "\xF8\x88\x80\x80\x80"},
      {"six-byte form", "\xFC\x84\x80\x80\x80\x80"},
      {"byte FE", "\xFE"},
      {"byte FF", "\xFF"},
      {"lone continuation byte", "\x80"},
      {"continuation byte between ASCII",
       "a\xBF"
       "b"},
      {"two-byte form cut at the end", "ok\xC3"},
      {"three-byte form cut at the end", "\xE2\x82"},
      {"four-byte form cut at the end", "\xF0\x9F\x98"},
      {"three-byte form cut by ASCII",
       "\xE2\x82"
       "A"},
      {"lead followed by a lead", "\xC2\xC2\x80"},
      {"valid text, then a broken byte", "A\xC3\xB1o\xC3\x28"},
  };
  // A single broken spot anywhere makes the whole text invalid.
  for (const Utf8Case& c : cases) EXPECT_FALSE(base::IsValidUtf8(c.bytes)) << c.name;
}

// Each broken piece is passed over as one, up to the first byte that cannot
// continue it; the characters around it decode.
TEST(Utf8Test, NextUtf8DecodesAndSkipsBrokenPiecesWhole) {
  // Surrogate lead ED allows only 80..9F next, so A0 ends its piece and A0 and 80 are then lone
  // bytes: three pieces. C0 never leads, so C0 80 is two. C2 cannot be continued by C3, so C2
  // stands alone while C3 A9 decodes to U+00E9.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<char32_t> decoded;  // 0xFFFFFFFF for a broken piece
  } cases[] = {
      {"one of each length",
       "a\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80",
       {U'a', 0xF1, 0x20AC, 0x1F600}},
      {"truncated three-byte form is one piece",
       "\xE2\x82"
       "A",
       {0xFFFFFFFF, U'A'}},
      {"surrogate lead stops at its first continuation",
       "\xED\xA0\x80",
       {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
      {"overlong two-byte form is two pieces", "\xC0\x80", {0xFFFFFFFF, 0xFFFFFFFF}},
      {"lead then a full character", "\xC2\xC3\xA9", {0xFFFFFFFF, 0xE9}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> decoded;
    // The loop ends only because each call moves at past what it consumed, at least one byte,
    // whether the piece decodes or not.
    for (size_t at = 0; at < c.bytes.size();) {
      // A broken piece gives no value and is recorded as the marker.
      decoded.push_back(base::NextUtf8(c.bytes, &at).value_or(0xFFFFFFFF));
    }
    EXPECT_EQ(decoded, c.decoded) << c.name;
  }
}

}  // namespace
