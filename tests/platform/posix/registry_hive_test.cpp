// The text hive exists only in the POSIX build; Windows reads the real registry.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "system_fixture.h"

namespace {

using platform::RegistryRoot;

TEST(PosixRegistryHive, ReadsWineFormat) {
  testing_support::TempDir dir;
  // The hive text has CR LF line ends, comment lines starting with ';;' and '#', key headers
  // followed by a number, and backslashes and quotes escaped inside key names and values.
  testing_support::WriteFile(dir.File("hive.reg"),
                             "WINE REGISTRY Version 2\r\n"
                             ";; a comment\r\n"
                             "#arch=win64\r\n"
                             "\r\n"
                             "[HKEY_LOCAL_MACHINE\\\\Software\\\\Velmo] 1700000000\r\n"
                             "#time=1d9a\r\n"
                             "\"Plain\"=\"C:\\\\Datos \\\"citado\\\"\"\r\n"
                             "\"Expand\"=str(2):\"%HOME%\\\\x\"\r\n"
                             "\"Number\"=dword:00000001\r\n"
                             "\"Wide\"=\"A\\x00f1o\"\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\\\Software\\\\Velmo]\r\n"
                             "\"Plain\"=\"user\"\r\n");
  // The hive path is read from this environment variable while the scope lasts.
  testing_support::ScopedEnvVar hive("VELMO_REGISTRY", dir.File("hive.reg"));
  struct Case {
    RegistryRoot root;
    const char* key;
    const char* name;
    bool found;
    const char* value;
  } cases[] = {
      {RegistryRoot::kLocalMachine, "\\SOFTWARE\\velmo", "Plain", true, "C:\\Datos \"citado\""},
      {RegistryRoot::kLocalMachine, "Software\\Velmo", "Expand", true, "%HOME%\\x"},
      {RegistryRoot::kLocalMachine, "Software\\Velmo", "Wide", true, "A\xC3\xB1o"},
      {RegistryRoot::kLocalMachine, "Software\\Velmo", "Number", false, ""},
      {RegistryRoot::kCurrentUser, "Software\\Velmo", "Plain", true, "user"},
      {RegistryRoot::kCurrentUser, "Software\\Velmo", "Expand", false, ""},
      {RegistryRoot::kLocalMachine, "Software", "Plain", false, ""},
  };
  for (const Case& c : cases) {
    std::string value;
    EXPECT_EQ(platform::ReadRegistryString(c.root, c.key, c.name, &value).ok(), c.found)
        << c.key << " " << c.name;
    if (c.found) {
      // Compared only for found values; the output is not checked after a failed read.
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(PosixRegistryHive, MissingHiveReadsAsNoKey) {
  testing_support::TempDir dir;
  testing_support::ScopedEnvVar hive("VELMO_REGISTRY", dir.File("absent.reg"));
  std::string value;
  // The read fails just as it would for a missing key.
  EXPECT_FALSE(
      platform::ReadRegistryString(RegistryRoot::kLocalMachine, "Software", "x", &value).ok());
}

}  // namespace
