/*
 * Tests TNvPaths: the cleaning of folder names, environment variable expansion in paths, and the
 * folders built under the common application data folder and the user's documents folder. The
 * NvPathsFolders fixture points the registry value under kShellFolders at a temporary folder
 * through an environment variable. It clears the cached common folder before and after each test,
 * so no test sees another's answer. Each folder function is expected to create its folder and
 * return the path with a trailing delimiter.
 */
#include "env/uNvPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "system_fixture.h"

namespace {

using platform::RegistryRoot;
using testing_support::FsPath;
using testing_support::RegistryFixture;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;

constexpr const char* kShellFolders =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
// A one-character string holding the platform path delimiter, so expected paths can be built the
// same way on either platform.
const std::string D(1, platform::kPathDelimiter);

bool IsFolder(const std::string& path) { return std::filesystem::is_directory(FsPath(path)); }

TEST(NvPaths, FormatPathFolder) {
  bool windows = platform::kPathDelimiter == '\\';
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"a*b?c\"d<e>f|g", "a-b-c-d-e-f-g" + D},
      {"ya" + D, "ya" + D},
      // '/' is a folder name character on Windows but the delimiter on POSIX.
      {windows ? "C:\\Datos/Año|a" : "/Datos/Año|a",
       windows ? "C:\\Datos-Año-a\\" : "/Datos/Año-a/"},
  };
  // Each case is taken by value because FormatPathFolder rewrites its argument in place.
  for (Case c : cases) {
    TNvPaths::FormatPathFolder(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(NvPaths, ExpandFirstVariable) {
  ScopedEnvVar one("VELMO_T1", "valor");
  ScopedEnvVar two("VELMO_T2", "otro");
  // The variable is held unset, so its reference expands to nothing, as the "ab" case expects.
  ScopedEnvVar unset("VELMO_UNSET", std::nullopt);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"%VELMO_T1%\\Documents", "valor\\Documents"},
      {"%VELMO_T1%x%velmo_t1%", "valorxvalor"},     // every occurrence, any case
      {"%VELMO_T1%%VELMO_T2%", "valor%VELMO_T2%"},  // only the first name
      {"a%VELMO_UNSET%b", "ab"},
      {"sin variables", "sin variables"},
      {"100% cierto", "100% cierto"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TNvPaths::ExpandFirstVariable(c.in), c.out) << c.in;
}

// The common application data folder pointed at a temporary folder.
class NvPathsFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // base_ matches the value base_var_ gives VELMO_BASE, so "%VELMO_BASE%" in the registry
    // resolves to this folder.
    base_ = root_.path() + "Datos";
    registry_.Set(RegistryRoot::kLocalMachine, kShellFolders, "Common AppData", "%VELMO_BASE%");
    // The cache is cleared after the registry value is set, so the first call in each test reads
    // the new value.
    TNvPaths::ClearCommonAppDataCache();
  }
  void TearDown() override { TNvPaths::ClearCommonAppDataCache(); }

  TempDir root_;
  std::string base_;
  ScopedEnvVar base_var_{"VELMO_BASE", root_.path() + "Datos"};
  RegistryFixture registry_;
};

TEST_F(NvPathsFolders, ApplicationDataFoldersAreCreatedWithTrailingDelimiter) {
  std::string common = base_ + D;
  EXPECT_EQ(TNvPaths::ApplicationData(""), common);
  EXPECT_EQ(TNvPaths::CommonAppDataCache(), common);
  EXPECT_TRUE(IsFolder(common));

  struct Case {
    std::string got, expected;
  } cases[] = {
      {TNvPaths::ApplicationData_Velmo("Logs"), common + "Velmo" + D + "Logs" + D},
      {TNvPaths::GetAppDataPathVelmo(""), common + "Velmo" + D},
      {TNvPaths::GetAppDataPath("Otra|Cosa"), common + "Otra-Cosa" + D},
      {TNvPaths::ApplicationData_CurrentUser("77", "Juan"),
       common + "Velmo" + D + "77" + D + "Usuarios" + D + "Juan" + D},
      {TNvPaths::GetCurrentUserPath("78", "Ana<1>"),
       common + "Velmo" + D + "78" + D + "Usuarios" + D + "Ana-1-" + D},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected);
    EXPECT_TRUE(IsFolder(c.expected)) << c.expected;
  }
}

TEST_F(NvPathsFolders, CommonFolderIsReadOnceAndAnEmptyReadIsRetried) {
  EXPECT_EQ(TNvPaths::ApplicationData(""), base_ + D);
  registry_.Set(RegistryRoot::kLocalMachine, kShellFolders, "Common AppData",
                root_.path() + "Otro");
  // Changing the registry after the first read has no effect, because the cached value is
  // returned.
  EXPECT_EQ(TNvPaths::ApplicationData(""), base_ + D) << "the first answer is kept";

  TNvPaths::ClearCommonAppDataCache();
  registry_.Remove(RegistryRoot::kLocalMachine, kShellFolders, "Common AppData");
  // Without the folder, the maker's folders are formed relative to the
  // current directory.
  auto previous = std::filesystem::current_path();
  // The current directory is moved into the temporary folder so the relative folders are created
  // inside it. It is restored right after the call, before the expectations run.
  std::filesystem::current_path(FsPath(root_.path()));
  std::string relative = TNvPaths::ApplicationData_Velmo("Logs");
  bool created = IsFolder(root_.path() + "Velmo" + D + "Logs");
  std::filesystem::current_path(previous);
  EXPECT_EQ(relative, "Velmo" + D + "Logs" + D);
  EXPECT_TRUE(created);
  // An empty read is not cached, so the next call reads the registry again, as the last
  // expectation shows.
  EXPECT_EQ(TNvPaths::CommonAppDataCache(), "");

  registry_.Set(RegistryRoot::kLocalMachine, kShellFolders, "Common AppData",
                root_.path() + "Otro");
  EXPECT_EQ(TNvPaths::ApplicationData(""), root_.path() + "Otro" + D) << "read again";
}

TEST_F(NvPathsFolders, MyDocumentsIsReadOnEveryCall) {
  ScopedEnvVar profile("VELMO_PROFILE", root_.path() + "perfil");
  registry_.Set(RegistryRoot::kCurrentUser, kShellFolders, "Personal",
                "%VELMO_PROFILE%" + D + "Documents");
  std::string documents = root_.path() + "perfil" + D + "Documents" + D;
  EXPECT_EQ(TNvPaths::MyDocuments("Velmo"), documents + "Velmo" + D);
  EXPECT_TRUE(IsFolder(documents + "Velmo"));

  registry_.Set(RegistryRoot::kCurrentUser, kShellFolders, "Personal", root_.path() + "fijo");
  // Unlike the common folder, the documents folder comes from the current user's registry value on
  // each call, so the new value takes effect at once.
  EXPECT_EQ(TNvPaths::GetMyDocumnetsPath(""), root_.path() + "fijo" + D);
}

TEST_F(NvPathsFolders, AFolderThatCannotBeCreatedGivesEmptyText) {
  // A plain file at the target path blocks creating the folder, so ApplicationData returns empty
  // text instead of a path.
  testing_support::WriteFile(base_ + "_archivo", "");
  registry_.Set(RegistryRoot::kLocalMachine, kShellFolders, "Common AppData", base_ + "_archivo");
  EXPECT_EQ(TNvPaths::ApplicationData("Sub"), "");
}

}  // namespace
