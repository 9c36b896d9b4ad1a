// Binary values of a record carry every byte of the ANSI code page.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"
#include "sysinfo/uNvSysInfoGW.h"

namespace {

// A record over its own text.
class BytesRecord : private TSysInfoOwner, public TSysInfo {
 public:
  explicit BytesRecord(const std::string& text) : TSysInfoOwner(text), TSysInfo(FOwnedSysInfoR) {}
};

// The bytes 00 to FF as a binary value: stored as two upper-case hex digits
// each, in order, and read back as the text they were written from.
TEST(SysInfoBinary, EveryAnsiByteRoundTrips) {
  if (platform::AnsiCodePage() != 1252)
    GTEST_SKIP() << "the expected bytes are those of code page 1252";
  const char* const kDigits = "0123456789ABCDEF";
  std::string bytes, stored;
  for (int i = 0; i <= 0xFF; ++i) {
    bytes += static_cast<char>(i);
    stored += kDigits[i >> 4];
    stored += kDigits[i & 0xF];
  }
  const std::string text = platform::AnsiToUtf8(bytes);
  BytesRecord record("");
  EXPECT_TRUE(record.WriteBinary("Blob", text));
  EXPECT_EQ(record.ReadRaw("Blob"), stored + "<Y>");
  EXPECT_EQ(record.ReadBinary("Blob", "d"), text);
}

}  // namespace
