/*
 * Checks that registry string reads return stored values unexpanded and match value names without
 * regard to case. They must report a missing value or a missing key as not found rather than as a
 * general failure. The fixture writes the values under both roots before any read.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "system_fixture.h"

namespace {

using platform::RegistryRoot;

// The same key is written under both roots, so only the root argument tells the two reads apart.
constexpr const char* kKey = "\\SOFTWARE\\VelmoTests\\Registry";

TEST(PlatformRegistry, ReadsStringValuesAndReportsMissingOnes) {
  testing_support::RegistryFixture registry;
  registry.Set(RegistryRoot::kCurrentUser, kKey, "Personal", "%USERPROFILE%\\Documentos Año");
  registry.Set(RegistryRoot::kLocalMachine, kKey, "Common AppData", "C:\\ProgramData");

  std::string value;
  ASSERT_TRUE(
      platform::ReadRegistryString(RegistryRoot::kCurrentUser, kKey, "Personal", &value).ok());
  EXPECT_EQ(value, "%USERPROFILE%\\Documentos Año") << "expandable values stay unexpanded";
  ASSERT_TRUE(
      platform::ReadRegistryString(RegistryRoot::kLocalMachine, kKey, "common appdata", &value)
          .ok());
  EXPECT_EQ(value, "C:\\ProgramData") << "value names match without regard to case";

  // A missing value or key reads as not found, so callers need no test first.
  EXPECT_TRUE(
      platform::ReadRegistryString(RegistryRoot::kCurrentUser, kKey, "Nope", &value).IsNotFound());
  EXPECT_TRUE(platform::ReadRegistryString(RegistryRoot::kCurrentUser,
                                           "\\SOFTWARE\\VelmoTests\\None", "Personal", &value)
                  .IsNotFound());
}

}  // namespace
