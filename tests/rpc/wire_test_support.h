#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rpc_test {

// Bytes from hexadecimal digits; blanks between them are skipped, so
// fixtures can be laid out field by field.
std::vector<uint8_t> Hex(const std::string& digits);
// The hexadecimal digits of ASCII text, for the names inside fixtures.
std::string AsciiHex(const std::string& text);

}  // namespace rpc_test
