/*
 * Converts text between UTF-8, the system ANSI code page and UTF-16, always going through a UTF-16
 * string in between.
 */
#include "platform/text_encoding.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace platform {

int AnsiCodePage() { return static_cast<int>(GetACP()); }

// UTF-8 becomes UTF-16, then ANSI. WC_NO_BEST_FIT_CHARS turns characters the code page cannot hold
// into "?" rather than look-alikes, so "é" on a code page without it becomes "?".
std::string Utf8ToAnsi(const std::string& text) {
  std::wstring wide = Widen(text);
  if (wide.empty()) return std::string();
  int size = static_cast<int>(wide.size());
  // The first call passes no buffer and returns the byte count; the second call fills a string of
  // exactly that size.
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?",
                              nullptr);
  std::string ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), n, "?",
                      nullptr);
  return ansi;
}

std::string AnsiToUtf8(const std::string& text) {
  if (text.empty()) return std::string();
  int size = static_cast<int>(text.size());
  // The same two-pass sizing as above, in the other direction.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), n);
  return Narrow(wide);
}

// Stops at the first zero unit or at length, whichever comes first. The cast relies on wchar_t
// being 16-bit on Windows.
std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  size_t n = 0;
  while (n < length && text[n] != 0) ++n;
  return Narrow(reinterpret_cast<const wchar_t*>(text), n);
}

}  // namespace platform
