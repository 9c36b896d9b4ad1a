// The hexadecimal form of 8-bit record values.
#include "sysinfo/client/uNvSysInfoText.h"

#include "base/text.h"

std::string StrToHex(const std::string& value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(value.size() * 2);
  for (char c : value) {
    // Converting to unsigned first means a byte such as 0xA5 splits into 10 and 5, giving "A5",
    // rather than shifting a negative char.
    auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::string HexToStr(const std::string& value) {
  // The size rounds down, so 5 digits give 2 bytes read from positions 0 to 3, and the loop never
  // indexes past the end.
  std::string bytes(value.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    int high = base::HexDigit(value[2 * i]);
    int low = base::HexDigit(value[2 * i + 1]);
    if (high >= 0 && low >= 0) bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}
