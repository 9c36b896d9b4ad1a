// The hexadecimal form of 8-bit values, against the rules: two upper-case
// digits per byte, high half first; either case read back, a pair that is
// not hexadecimal gives 0, a last odd digit is ignored.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "sysinfo/client/uNvSysInfoText.h"

namespace {

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  std::string hex = StrToHex(bytes);
  FUZZ_CHECK(hex.size() == 2 * bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    char high = hex[2 * i], low = hex[2 * i + 1];
    FUZZ_CHECK(!(high >= 'a' && high <= 'f') && !(low >= 'a' && low <= 'f'));
    FUZZ_CHECK(Digit(high) == byte >> 4 && Digit(low) == (byte & 0x0F));
  }
  FUZZ_CHECK(HexToStr(hex) == bytes);

  std::string decoded = HexToStr(bytes);
  FUZZ_CHECK(decoded.size() == bytes.size() / 2);
  for (size_t i = 0; i < decoded.size(); ++i) {
    int high = Digit(bytes[2 * i]), low = Digit(bytes[2 * i + 1]);
    int expected = high < 0 || low < 0 ? 0 : high * 16 + low;
    FUZZ_CHECK(static_cast<unsigned char>(decoded[i]) == expected);
  }
  return 0;
}
