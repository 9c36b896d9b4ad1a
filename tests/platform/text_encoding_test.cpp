#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The byte as two hex digits, for failure messages.
std::string Hex(unsigned char byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

TEST(TextEncoding, AnsiIsWindows1252) {
  // Wine and the POSIX stand-in both run with code page 1252.
  ASSERT_EQ(platform::AnsiCodePage(), 1252);
  struct Case {
    std::string utf8, ansi;
  } cases[] = {
      {"abc", "abc"},
      {"\xC3\xA1\xC3\xA9\xC3\xB3\xC3\xBA\xC3\xB1", "\xE1\xE9\xF3\xFA\xF1"},  // áéóúñ
      {"\xE2\x82\xAC", "\x80"},                                              // euro sign
      {"a\xE4\xB8\xAD"
       "b",
       "a?b"},  // a CJK character the code page cannot hold
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
    if (c.ansi.find('?') == std::string::npos) {
      EXPECT_EQ(platform::AnsiToUtf8(c.ansi), c.utf8) << c.utf8;
    }
  }
}

// UTF-8 of each byte of code page 1252 as Windows maps it: 00-7F and A0-FF
// are the characters of the same number; 80-9F follow the code page's table,
// where the five bytes it leaves undefined (81, 8D, 8F, 90, 9D) stand for
// the control characters of the same number.
std::string Windows1252(unsigned char byte) {
  static const char* const k80To9F[32] = {
      "\xE2\x82\xAC",  // 80 euro sign U+20AC
      "\xC2\x81",      // 81 U+0081
      "\xE2\x80\x9A",  // 82 single low-9 quotation mark U+201A
      "\xC6\x92",      // 83 f with hook U+0192
      "\xE2\x80\x9E",  // 84 double low-9 quotation mark U+201E
      "\xE2\x80\xA6",  // 85 horizontal ellipsis U+2026
      "\xE2\x80\xA0",  // 86 dagger U+2020
      "\xE2\x80\xA1",  // 87 double dagger U+2021
      "\xCB\x86",      // 88 modifier circumflex U+02C6
      "\xE2\x80\xB0",  // 89 per mille sign U+2030
      "\xC5\xA0",      // 8A S with caron U+0160
      "\xE2\x80\xB9",  // 8B single left-pointing angle quotation mark U+2039
      "\xC5\x92",      // 8C ligature OE U+0152
      "\xC2\x8D",      // 8D U+008D
      "\xC5\xBD",      // 8E Z with caron U+017D
      "\xC2\x8F",      // 8F U+008F
      "\xC2\x90",      // 90 U+0090
      "\xE2\x80\x98",  // 91 left single quotation mark U+2018
      "\xE2\x80\x99",  // 92 right single quotation mark U+2019
      "\xE2\x80\x9C",  // 93 left double quotation mark U+201C
      "\xE2\x80\x9D",  // 94 right double quotation mark U+201D
      "\xE2\x80\xA2",  // 95 bullet U+2022
      "\xE2\x80\x93",  // 96 en dash U+2013
      "\xE2\x80\x94",  // 97 em dash U+2014
      "\xCB\x9C",      // 98 small tilde U+02DC
      "\xE2\x84\xA2",  // 99 trade mark sign U+2122
      "\xC5\xA1",      // 9A s with caron U+0161
      "\xE2\x80\xBA",  // 9B single right-pointing angle quotation mark U+203A
      "\xC5\x93",      // 9C ligature oe U+0153
      "\xC2\x9D",      // 9D U+009D
      "\xC5\xBE",      // 9E z with caron U+017E
      "\xC5\xB8",      // 9F Y with diaeresis U+0178
  };
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  if (byte < 0xA0) return k80To9F[byte - 0x80];
  // U+00A0-U+00FF in two bytes: 110000yy 10xxxxxx.
  return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

TEST(TextEncoding, EveryAnsiByteRoundTripsThroughUtf8) {
  std::string all_bytes, all_utf8;
  for (int i = 0; i <= 0xFF; ++i) {
    const unsigned char byte = static_cast<unsigned char>(i);
    const std::string ansi(1, static_cast<char>(byte));
    EXPECT_EQ(platform::AnsiToUtf8(ansi), Windows1252(byte)) << "byte " << Hex(byte);
    EXPECT_EQ(platform::Utf8ToAnsi(Windows1252(byte)), ansi) << "byte " << Hex(byte);
    all_bytes += ansi;
    all_utf8 += Windows1252(byte);
  }
  EXPECT_EQ(platform::AnsiToUtf8(all_bytes), all_utf8);
  EXPECT_EQ(platform::Utf8ToAnsi(all_utf8), all_bytes);
}

// What Windows' WideCharToMultiByte without best fit gives: '?' for each
// UTF-16 unit the code page cannot hold (two for a character outside the
// Basic Multilingual Plane), and for each broken piece of UTF-8.
TEST(TextEncoding, CharactersTheCodePageCannotHoldBecomeQuestionMarks) {
  struct Case {
    const char* name;
    std::string utf8, ansi;
  } cases[] = {
      {"A with macron, no best fit to A", "\xC4\x80", "?"},
      {"Greek alpha", "x\xCE\xB1y", "x?y"},
      {"replacement character", "\xEF\xBF\xBD", "?"},
      {"grinning face, two UTF-16 units",
       "a\xF0\x9F\x98\x80"
       "b",
       "a??b"},
      {"musical G clef between 1252 letters", "\xC3\xB1\xF0\x9D\x84\x9E\xC3\xB1", "\xF1??\xF1"},
      {"lead byte without its continuation", "\xC3(", "?("},
      {"three-byte sequence cut short", "\xE2\x82x", "?x"},
      {"lone continuation byte",
       "a\x80"
       "b",
       "a?b"},
      {"byte never used in UTF-8", "\xFF", "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.ansi) << c.name;
  }
}

TEST(TextEncoding, Utf16StopsAtNul) {
  const char16_t text[] = {u'A', 0x00F1, u'o', 0, u'x'};
  EXPECT_EQ(platform::Utf16ToUtf8(text, 5), "A\xC3\xB1o");
  EXPECT_EQ(platform::Utf16ToUtf8(text, 2), "A\xC3\xB1");
}

TEST(TextEncoding, Utf16PairsJoinAndALoneSurrogateIsReplaced) {
  const char16_t pair[] = {u'a', 0xD83D, 0xDE00, u'b'};
  EXPECT_EQ(platform::Utf16ToUtf8(pair, 4),
            "a\xF0\x9F\x98\x80"
            "b");
  const char16_t lone[] = {u'a', 0xD83D, u'b', 0xDE00};
  EXPECT_EQ(platform::Utf16ToUtf8(lone, 4),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

}  // namespace
