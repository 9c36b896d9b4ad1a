#include "platform/path_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"

namespace {

// "\" stands for the platform's delimiter in the cases below.
std::string P(std::string text) {
  for (char& c : text)
    if (c == '\\') c = platform::kPathDelimiter;
  return text;
}

TEST(PathNameTest, SplitsAtTheLastDelimiter) {
  struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"dir\\sub\\name.ext", "dir\\sub\\", "name.ext"},
      {"name.ext", "", "name.ext"},
      {"dir\\", "dir\\", ""},
      {"", "", ""},
      {"\\name", "\\", "name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ExtractFilePath(P(c.path)), P(c.folder)) << c.path;
    EXPECT_EQ(platform::ExtractFileName(P(c.path)), P(c.name)) << c.path;
  }
}

// A drive colon ends the folder part only where '\' is the delimiter; on
// POSIX a colon is part of the name.
TEST(PathNameTest, DriveColonOnlyOnWindows) {
  bool windows = platform::kPathDelimiter == '\\';
  EXPECT_EQ(platform::ExtractFileName("C:name.txt"), windows ? "name.txt" : "C:name.txt");
  EXPECT_EQ(platform::ExtractFilePath("C:name.txt"), windows ? "C:" : "");
}

TEST(PathNameTest, ChangeFileExt) {
  struct {
    const char* path;
    const char* extension;
    const char* changed;
  } cases[] = {
      {"dir\\app.exe", ".log", "dir\\app.log"},
      {"dir\\app", ".bak", "dir\\app.bak"},
      {"dir.d\\app", ".bak", "dir.d\\app.bak"},  // a dot in a folder is no extension
      {"a.b.c", ".BAK", "a.b.BAK"},
      {"app.log", "", "app"},
      {"dir\\.hidden", ".bak", "dir\\.bak"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::ChangeFileExt(P(c.path), c.extension), P(c.changed)) << c.path;
}

TEST(PathNameTest, IncludeTrailingPathDelimiter) {
  EXPECT_EQ(platform::IncludeTrailingPathDelimiter(P("dir")), P("dir\\"));
  EXPECT_EQ(platform::IncludeTrailingPathDelimiter(P("dir\\")), P("dir\\"));
  EXPECT_EQ(platform::IncludeTrailingPathDelimiter(""), P("\\"));
}

}  // namespace
