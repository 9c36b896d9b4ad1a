#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small text helpers shared by every layer. Text is UTF-8 in memory.
namespace base {

// Whether `c` is a blank in the sense of trimming: the space and every
// control character below it.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Whether `text` holds blanks only (an empty text too).
bool IsBlankText(std::string_view text);

// `text` without leading and trailing blanks.
std::string Trim(std::string_view text);

// A decimal number with an optional sign that fits 32 bits; no blanks.
bool ParseInt32(std::string_view text, int32_t* value);

// The value of a hexadecimal digit of either case, or -1.
int HexDigit(char c);

// The code point with the case of the letters Windows-1252 holds folded to
// lower case: ASCII, the Latin-1 capitals (but the multiplication sign),
// Š, Œ, Ž and Ÿ. Every other code point is returned unchanged.
char32_t FoldLetter(char32_t code);

// `text` with FoldLetter applied to every character. The folded UTF-8 form
// of each pair has the same length, so positions and sizes are kept; bytes
// that are not valid UTF-8 are kept as they are.
std::string FoldCase(std::string_view text);

// Whether two texts are equal without regard to the case of the letters
// FoldLetter folds.
bool EqualNoCase(std::string_view a, std::string_view b);

// A hash that agrees with EqualNoCase, for case-insensitive indexes.
size_t HashNoCase(std::string_view text);

// `text` with its ASCII letters alone upper-cased or lower-cased, for the
// rules that name exactly those letters.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

}  // namespace base
