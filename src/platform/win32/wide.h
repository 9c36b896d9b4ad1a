#pragma once

#include <string>

namespace platform {

// UTF-8 <-> UTF-16 at the boundary of the Windows API.
std::wstring Widen(const std::string& text);
std::string Narrow(const wchar_t* text, size_t length);
std::string Narrow(const std::wstring& text);

}  // namespace platform
