// The channel settings read from "Services.Ini".
#include "rpc/rpc_settings.h"

#include <gtest/gtest.h>

#include "env/uNvPaths.h"
#include "system_fixture.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;
using testing_support::WriteFile;

// The key a default-constructed ChannelSettings must hold; Defaults compares it byte for byte, so
// it has to change together with the built-in default.
constexpr rpc::ChannelKey kInstalledKey = {0x7E, 0x5B, 0x1C, 0x0A, 0x94, 0xF3, 0x6D, 0x28,
                                           0xB7, 0xC1, 0xE0, 0xF4, 0xA2, 0xD9, 0x6B, 0x53};

// Pins every default field. The file tests below compare against a default-constructed object, so
// these values are also what each malformed entry falls back to.
TEST(RpcSettings, Defaults) {
  const rpc::ChannelSettings settings;
  EXPECT_EQ(settings.port, 9097);
  EXPECT_EQ(settings.key, kInstalledKey);
  EXPECT_EQ(settings.connect_timeout, 5s);
  EXPECT_EQ(settings.read_timeout, 5s);
  EXPECT_EQ(settings.write_timeout, 5s);
  EXPECT_EQ(settings.max_frame_size, 4u << 20);
}

// Each case is the section's lines and the settings they give; every value
// not named keeps its default.
TEST(RpcSettings, ValuesFromTheFile) {
  const rpc::ChannelSettings defaults;
  struct Case {
    const char* lines;
    rpc::ChannelSettings expected;
  };
  // Applies a generic lambda to a copy of the defaults, so each case writes only the fields its
  // lines change. A case that changes nothing uses defaults itself.
  auto with = [&](auto change) {
    rpc::ChannelSettings settings = defaults;
    change(settings);
    return settings;
  };
  // The cases mark the accepted ranges. Port runs from 1 to 65535. Timeouts are positive up to
  // 600000 ms. MaxFrameSize runs from 1024 to 64 MiB. A key is exactly 32 hex digits in either
  // case, with no 0x prefix. Values must be plain decimal digits, so "90 97", "1e3" and "4MiB" are
  // refused. "port = 1" shows the name matches in any case, with spaces around '='. An unknown
  // name is ignored.
  const Case cases[] = {
      {"", defaults},
      {"ReattemptsSleep=3", defaults},
      {"Port=9100", with([](auto& s) { s.port = 9100; })},
      {"port = 1", with([](auto& s) { s.port = 1; })},
      {"Port=65535", with([](auto& s) { s.port = 65535; })},
      {"ChannelKey=00112233445566778899aabbccddeeff", with([](auto& s) {
         s.key = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
       })},
      {"ConnectTimeoutMs=250\nReadTimeoutMs=1000\nWriteTimeoutMs=600000", with([](auto& s) {
         s.connect_timeout = 250ms;
         s.read_timeout = 1s;
         s.write_timeout = 600s;
       })},
      {"MaxFrameSize=1024", with([](auto& s) { s.max_frame_size = 1024; })},
      {"MaxFrameSize=67108864", with([](auto& s) { s.max_frame_size = 64u << 20; })},
      // Malformed values: each takes its default.
      {"Port=0\nConnectTimeoutMs=0\nReadTimeoutMs=-5\nMaxFrameSize=1023", defaults},
      {"Port=65536\nWriteTimeoutMs=600001\nMaxFrameSize=67108865", defaults},
      {"Port=90 97\nReadTimeoutMs=1e3\nMaxFrameSize=4MiB", defaults},
      {"Port=\nChannelKey=", defaults},
      {"ChannelKey=7E5B1C0A94F36D28B7C1E0F4A2D96B5", defaults},    // 31 digits
      {"ChannelKey=7E5B1C0A94F36D28B7C1E0F4A2D96B533", defaults},  // 33 digits
      {"ChannelKey=7E5B1C0A94F36D28B7C1E0F4A2D96BZ3", defaults},   // not a digit
      {"ChannelKey=0x5B1C0A94F36D28B7C1E0F4A2D96B5300", defaults},
  };
  // One directory serves every case. Each pass rewrites Services.Ini whole under a
  // [SysInfoService] header, so no case's lines carry into the next.
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.File("Services.Ini"), std::string("[SysInfoService]\n") + c.lines + "\n");
    const rpc::ChannelSettings read = rpc::LoadChannelSettings(dir.File("Services.Ini"));
    // Streaming the case's lines into each failure message shows which case produced a mismatch.
    EXPECT_EQ(read.port, c.expected.port) << c.lines;
    EXPECT_EQ(read.key, c.expected.key) << c.lines;
    EXPECT_EQ(read.connect_timeout, c.expected.connect_timeout) << c.lines;
    EXPECT_EQ(read.read_timeout, c.expected.read_timeout) << c.lines;
    EXPECT_EQ(read.write_timeout, c.expected.write_timeout) << c.lines;
    EXPECT_EQ(read.max_frame_size, c.expected.max_frame_size) << c.lines;
  }
}

// The first read runs before the file exists. The second file sets Port only under another
// section. Both must give 9097.
TEST(RpcSettings, OtherSectionsAndAMissingFileGiveTheDefaults) {
  TempDir dir;
  EXPECT_EQ(rpc::LoadChannelSettings(dir.File("Services.Ini")).port, 9097);
  WriteFile(dir.File("Services.Ini"), "[Otro]\nPort=9100\n");
  EXPECT_EQ(rpc::LoadChannelSettings(dir.File("Services.Ini")).port, 9097);
}

// Without a path, the file is the one in the maker's folder under the
// common application data folder.
TEST(RpcSettings, ReadFromTheMakersFolder) {
  TempDir root;
  // The registry value below names this variable, and the variable names a folder under the
  // temporary root. The common application data lookup therefore lands in a directory the test
  // owns.
  testing_support::ScopedEnvVar base("VELMO_RPC_BASE", root.path() + "Datos");
  testing_support::RegistryFixture registry;
  registry.Set(platform::RegistryRoot::kLocalMachine,
               "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
               "Common AppData", "%VELMO_RPC_BASE%");
  // The common folder is cached. Clearing the cache before the lookup makes the registry override
  // count, and clearing it again at the end keeps the override from reaching later tests.
  TNvPaths::ClearCommonAppDataCache();
  const std::string folder = TNvPaths::ApplicationData_Velmo("");
  ASSERT_FALSE(folder.empty());
  // rfind from position 0 returns 0 only when folder starts with the temporary root path.
  EXPECT_EQ(folder.rfind(root.path(), 0), 0u) << folder;
  // CRLF line ends here, where the other tests use plain newlines, so the reader must accept both.
  WriteFile(folder + "Services.Ini", "[SysInfoService]\r\nPort=9123\r\n");
  EXPECT_EQ(rpc::LoadChannelSettings().port, 9123);
  TNvPaths::ClearCommonAppDataCache();
}

}  // namespace
