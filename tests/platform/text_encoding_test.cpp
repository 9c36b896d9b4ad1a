#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace {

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

TEST(TextEncoding, Utf16StopsAtNul) {
  const char16_t text[] = {u'A', 0x00F1, u'o', 0, u'x'};
  EXPECT_EQ(platform::Utf16ToUtf8(text, 5), "A\xC3\xB1o");
  EXPECT_EQ(platform::Utf16ToUtf8(text, 2), "A\xC3\xB1");
}

}  // namespace
