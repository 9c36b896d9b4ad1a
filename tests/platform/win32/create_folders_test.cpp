// Folder creation on the path forms only Windows has.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/win32/path_root.h"
#include "temp_dir.h"

namespace {

using testing_support::FsPath;
using testing_support::TempDir;

// The temporary folder is a drive path, "C:\...\" under Wine.
TEST(Win32CreateFolders, EveryPathFormOfALocalFolder) {
  // Each case builds the same three-level folder under a fresh temporary folder; only the prefix
  // and separator differ, and plain is the drive-path spelling used to check the result on disk.
  struct Case {
    const char* name;
    std::string prefix, delimiter;
  } cases[] = {
      {"drive path", "", "\\"},
      {"drive path with forward slashes", "", "/"},
      {"long-path form", "\\\\?\\", "\\"},
      {"device form", "\\\\.\\", "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string plain = dir.path() + "a\\b\\c";
    // The prefix goes before the whole drive path, so the long-path and device forms name the same
    // folder as plain.
    std::string path = c.prefix + dir.path() + "a" + c.delimiter + "b" + c.delimiter + "c";
    platform::Status made = platform::CreateFolders(path);
    EXPECT_TRUE(made.ok()) << made.message();
    EXPECT_TRUE(std::filesystem::is_directory(FsPath(plain)));
    made = platform::CreateFolders(path + c.delimiter);
    EXPECT_TRUE(made.ok()) << "an existing folder counts as made: " << made.message();
  }
}

TEST(Win32CreateFolders, TheRootOfEachPathFormIsNeverCreated) {
  struct Case {
    const wchar_t* path;
    size_t root;  // the characters of the path that name its root
  } cases[] = {
      {L"C:\\a\\b", 3},
      {L"C:", 2},
      {L"C:a", 2},
      {L"\\a\\b", 1},
      {L"a\\b", 0},
      {L"\\\\server\\share\\a", 15},
      {L"\\\\server\\share", 14},
      {L"//server/share/a", 15},
      {L"\\\\?\\C:\\a\\b", 7},
      {L"\\\\?\\C:", 6},
      {L"\\\\?\\UNC\\server\\share\\a", 21},
      {L"\\\\?\\unc\\server\\share", 20},
      {L"\\\\?\\Volume{d1}\\a", 15},
      {L"\\\\.\\C:\\a", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::PathRootLength(c.path), c.root) << std::filesystem::path(c.path).string();
  }
}

}  // namespace
