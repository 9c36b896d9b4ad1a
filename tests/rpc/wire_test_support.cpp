// Fixture helpers of the wire tests.
#include "wire_test_support.h"

#include <cctype>

namespace rpc_test {

// Digits are taken two at a time once blanks are dropped, so "0a ff" gives {0x0A, 0xFF}; a lone
// last digit never completes a pair and is dropped.
std::vector<uint8_t> Hex(const std::string& digits) {
  std::vector<uint8_t> bytes;
  std::string pair;
  for (char c : digits) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    pair += c;
    if (pair.size() == 2) {
      bytes.push_back(static_cast<uint8_t>(std::stoi(pair, nullptr, 16)));
      pair.clear();
    }
  }
  return bytes;
}

std::string AsciiHex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    // High nibble first, in lowercase: 'A' (0x41) gives "41".
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace rpc_test
