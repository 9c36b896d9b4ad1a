#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The ANSI code page of the process. Windows: GetACP(). POSIX: 1252.
int AnsiCodePage();

// UTF-8 text to 8-bit text in the ANSI code page; a character the code page
// cannot hold becomes '?'. Windows: WideCharToMultiByte(CP_ACP). POSIX:
// iconv to WINDOWS-1252.
std::string Utf8ToAnsi(const std::string& text);

// 8-bit text in the ANSI code page to UTF-8. Windows:
// MultiByteToWideChar(CP_ACP). POSIX: iconv from WINDOWS-1252.
std::string AnsiToUtf8(const std::string& text);

// UTF-16LE code units to UTF-8; conversion stops at the first NUL.
// Windows: WideCharToMultiByte(CP_UTF8). POSIX: iconv from UTF-16LE.
std::string Utf16ToUtf8(const char16_t* text, size_t length);

}  // namespace platform
