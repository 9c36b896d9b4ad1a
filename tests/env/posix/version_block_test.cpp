// The POSIX reader walks the version tree itself, so it alone must keep every
// length inside what holds it; Windows answers with VerQueryValueW.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/version_resource.h"

namespace {

TEST(PosixVersionBlock, LengthsStayInsideWhatHoldsThem) {
  // A node: length, value length, type (1: text, counted in words), key in
  // UTF-16 with its NUL, padding to 4 bytes, the value, padding, children.
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    const char* path;
    bool found;
    size_t offset;  // of the value
    uint32_t length;
  } cases[] = {
      {"root value in its node",
       {0x0C, 0, 0x04, 0, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD},
       "\\",
       true,
       8,
       4},
      {"root value past its node and the data", {0x08, 0, 0x34, 0, 0, 0, 0, 0}, "\\", false, 0, 0},
      {"root value past its node, inside the data",
       {0x08, 0, 0x04, 0, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD},
       "\\",
       false,
       0,
       0},
      {"root longer than the data", {0x10, 0, 0, 0, 0, 0, 0, 0}, "\\", false, 0, 0},
      {"root shorter than its header", {0x04, 0, 0, 0, 0, 0, 0, 0}, "\\", false, 0, 0},
      {"text child in its node",
       {0x18, 0, 0,    0, 0,    0, 0,   0,  // root, empty key
        0x10, 0, 0x02, 0, 0x01, 0, 'A', 0, 0, 0, 0, 0, 'x', 0, 0, 0},
       "\\a",
       true,
       20,
       2},
      {"text child's words past its node",
       {0x18, 0, 0,    0, 0,    0, 0,   0,  // root, empty key
        0x10, 0, 0x03, 0, 0x01, 0, 'A', 0, 0, 0, 0, 0, 'x', 0, 0, 0},
       "\\A",
       false,
       0,
       0},
      {"child past its parent",
       {0x14, 0, 0,    0, 0,    0, 0,   0,  // root of 20 bytes
        0x10, 0, 0x02, 0, 0x01, 0, 'A', 0, 0, 0, 0, 0, 'x', 0, 0, 0},
       "\\A",
       false,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::VersionBlock block;
    ASSERT_EQ(platform::QueryVersionBlock(c.data, c.path, &block), c.found);
    if (!c.found) continue;
    EXPECT_EQ(static_cast<size_t>(block.data - c.data.data()), c.offset);
    EXPECT_EQ(block.length, c.length);
  }
}

}  // namespace
