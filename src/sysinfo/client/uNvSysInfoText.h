#pragma once

#include <string>

// What the service stub and the records both need of record text: the
// failure marker and the hexadecimal form of 8-bit values.

// The entry the service stub returns in place of a record when a call fails;
// its value is the failure's message.
inline constexpr const char* SysInfoExceptionKey = "SysInfoException";

// 8-bit text to two upper-case hexadecimal digits per byte, high half first.
std::string StrToHex(const std::string& value);
// The reverse: byte i from the digits at 2i and 2i+1 (either case); a pair
// that is not hexadecimal gives 0; a last odd digit is ignored.
std::string HexToStr(const std::string& value);
