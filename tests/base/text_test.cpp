/*
 * Tests the base text helpers: case-insensitive comparison, hashing and folding of UTF-8 text over
 * the Windows-1252 letter pairs, trimming of blanks and control bytes, strict signed 32-bit
 * decimal parsing, and hex digit values.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two texts and whether they compare equal when case is ignored.
struct NoCaseCase {
  const char* a;
  const char* b;
  bool equal;
};

// Every letter pair that Windows-1252 holds folds; look-alikes that are no
// such pair do not.
TEST(TextTest, EqualNoCaseFoldsTheWindows1252Letters) {
  const NoCaseCase cases[] = {
      {"Archivo_Texto_Nivel", "ARCHIVO_TEXTO_NIVEL", true},
      {"TAMAÑO", "tamaño", true},
      {"Señal", "SEÑAL", true},
      {"ÀÉÎÕÜÇØÞ", "àéîõüçøþ", true},
      {"Š", "š", true},
      {"Œ", "œ", true},
      {"Ž", "ž", true},
      {"Ÿ", "ÿ", true},
      {"×", "÷", false},  // the multiplication and division signs are no pair
      {"ß", "SS", false},
      {"ñ", "n", false},
      {"abc", "abcd", false},
      {"", "", true},
      // Bytes that are no UTF-8 stand for themselves.
      {"\xC3", "\xC3", true},
      {"\xE3", "\xC3", false},
  };
  // Each pair is checked both ways round, since the comparison must be symmetric.
  for (const auto& c : cases) {
    EXPECT_EQ(base::EqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(base::EqualNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    // Equal texts must hash and fold alike. Folding keeps the byte length, since each letter of a
    // pair takes the same number of UTF-8 bytes, as Ÿ and ÿ take two each.
    if (c.equal) {
      EXPECT_EQ(base::HashNoCase(c.a), base::HashNoCase(c.b)) << c.a;
      EXPECT_EQ(base::FoldCase(c.a), base::FoldCase(c.b)) << c.a;
      EXPECT_EQ(base::FoldCase(c.a).size(), std::string(c.a).size()) << c.a;
    }
  }
}

TEST(TextTest, FoldCaseGivesLowerCase) {
  EXPECT_EQ(base::FoldCase("ŠŒŽŸ ÀÑ ×"), "šœžÿ àñ ×");
  EXPECT_EQ(base::FoldCase("ExpOption1=COM"), "expoption1=com");
}

TEST(TextTest, TrimAndBlanks) {
  // Control bytes such as \x01 and \x1F are trimmed like blanks.
  EXPECT_EQ(base::Trim(" \t\r\n value \x01\x1F"), "value");
  EXPECT_EQ(base::Trim("a b"), "a b");
  EXPECT_EQ(base::Trim("   "), "");
  EXPECT_TRUE(base::IsBlankText(""));
  EXPECT_TRUE(base::IsBlankText(" \t\x01"));
  EXPECT_FALSE(base::IsBlankText(" x "));
}

// Only an optional sign and decimal digits are accepted, with nothing around them; values past the
// int32 range fail, however long.
TEST(TextTest, ParseInt32AcceptsSignedDecimalsWithin32Bits) {
  struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"+17", true, 17},
      {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"0x10", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    // Set beforehand, but read only when the parse succeeds.
    int32_t value = -1;
    EXPECT_EQ(base::ParseInt32(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// '/' lies just below '0' and 'g' just after 'f', so both edges of the ranges are covered;
// anything outside them gives -1.
TEST(TextTest, HexDigit) {
  EXPECT_EQ(base::HexDigit('0'), 0);
  EXPECT_EQ(base::HexDigit('9'), 9);
  EXPECT_EQ(base::HexDigit('a'), 10);
  EXPECT_EQ(base::HexDigit('F'), 15);
  EXPECT_EQ(base::HexDigit('g'), -1);
  EXPECT_EQ(base::HexDigit('/'), -1);
}

}  // namespace
