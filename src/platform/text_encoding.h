#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The ANSI code page of the process. Windows: GetACP(). POSIX: 1252.
int AnsiCodePage();

// UTF-8 text to 8-bit text in the ANSI code page. A character the code page
// cannot hold becomes '?', one for each of its UTF-16 units (two for a
// character outside the Basic Multilingual Plane), with no best fit ("Ā"
// is no "A"); each broken piece of UTF-8 becomes one '?'.
// Windows: MultiByteToWideChar(CP_UTF8), then
// WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS) with '?' as default.
// POSIX: UTF-8 decoded by hand, bytes from the Windows-1252 table of
// AnsiToUtf8().
std::string Utf8ToAnsi(const std::string& text);

// 8-bit text in the ANSI code page to UTF-8; every byte maps to a character
// and back. Windows: MultiByteToWideChar(CP_ACP). POSIX: a 256-entry table
// of Windows-1252 as Windows maps it, the five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) to the control characters of the same
// number.
std::string AnsiToUtf8(const std::string& text);

// UTF-16LE code units to UTF-8; conversion stops at the first NUL, and a
// surrogate without its other half becomes U+FFFD.
// Windows: WideCharToMultiByte(CP_UTF8). POSIX: decoded by hand, the same
// way.
std::string Utf16ToUtf8(const char16_t* text, size_t length);

}  // namespace platform
