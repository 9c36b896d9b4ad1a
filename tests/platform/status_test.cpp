/*
 * Checks that failing file operations carry the category callers branch on: not found, busy, or
 * neither. Each case gets a fresh temporary folder holding a plain file, a read-only file and a
 * file kept open by an exclusive hold. It runs one call and requires a failure whose IsNotFound
 * and IsBusy answers both match the expected kind, so a kOther case must report neither. A
 * default-constructed status is checked separately as success with no category.
 */
#include "platform/status.h"

#include <gtest/gtest.h>

#include <functional>

#include "file_hold.h"
#include "platform/files.h"
#include "platform/locked_append.h"
#include "platform/text_file.h"
#include "temp_dir.h"

namespace {

using testing_support::ExclusiveFileHold;
using testing_support::MakeReadOnly;
using testing_support::TempDir;
using testing_support::WriteFile;

enum class Kind { kNotFound, kBusy, kOther };

TEST(PlatformStatus, FailuresCarryTheCategoryCallersAskFor) {
  const char d = platform::kPathDelimiter;
  struct Case {
    const char* name;
    Kind kind;
    // Receives the prepared folder so each case can name the fixed files plain, held and
    // read-only.
    std::function<platform::Status(const TempDir&)> call;
  } cases[] = {
      {"read of a missing file", Kind::kNotFound,
       [](const TempDir& dir) {
         std::string bytes;
         return platform::ReadWholeFile(dir.File("missing"), &bytes);
       }},
      {"read below a missing folder", Kind::kNotFound,
       [d](const TempDir& dir) {
         std::string bytes;
         return platform::ReadWholeFile(dir.File("none") + d + "f", &bytes);
       }},
      {"read below a plain file", Kind::kNotFound,
       [d](const TempDir& dir) {
         std::string bytes;
         // A path below an existing regular file must count as not found, the same as a path below
         // a missing folder.
         return platform::ReadWholeFile(dir.File("plain") + d + "f", &bytes);
       }},
      {"delete of a missing file", Kind::kNotFound,
       [](const TempDir& dir) { return platform::RemoveFile(dir.File("missing")); }},
      {"rename of a missing file", Kind::kNotFound,
       [](const TempDir& dir) {
         return platform::RenameNoReplace(dir.File("missing"), dir.File("new"));
       }},
      {"attributes of a missing file", Kind::kNotFound,
       [](const TempDir& dir) {
         uint32_t attributes = 0;
         return platform::ReadAttributes(dir.File("missing"), &attributes);
       }},
      {"read of a held file", Kind::kBusy,
       [](const TempDir& dir) {
         std::string bytes;
         return platform::ReadWholeFile(dir.File("held"), &bytes);
       }},
      {"write of a held file", Kind::kBusy,
       [](const TempDir& dir) { return platform::WriteWholeFile(dir.File("held"), "x"); }},
      {"append to a held file", Kind::kBusy,
       [](const TempDir& dir) { return platform::AppendExclusive(dir.File("held"), "x"); }},
      {"rollover of a held file", Kind::kBusy,
       [](const TempDir& dir) {
         return platform::RollOverLarger(dir.File("held"), dir.File("held.bak"), 0);
       }},
      {"delete of a read-only file", Kind::kOther,
       [](const TempDir& dir) { return platform::RemoveFile(dir.File("read-only")); }},
      {"rename onto an existing name", Kind::kOther,
       [](const TempDir& dir) {
         // The target name already exists, so a no-replace rename must fail, and that failure must
         // be neither not found nor busy.
         return platform::RenameNoReplace(dir.File("plain"), dir.File("read-only"));
       }},
      {"folder over a plain file", Kind::kOther,
       [](const TempDir& dir) { return platform::CreateFolders(dir.File("plain")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per case keeps one case's effects, such as a removed or renamed file, out of
    // the next case.
    TempDir dir;
    WriteFile(dir.File("plain"), "plain");
    WriteFile(dir.File("held"), "held");
    WriteFile(dir.File("read-only"), "read-only");
    MakeReadOnly(dir.File("read-only"));
    // The hold is taken after the files are written and lasts through the call, so only the held
    // file is busy during it.
    ExclusiveFileHold hold(dir.File("held"));
    platform::Status status = c.call(dir);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.IsNotFound(), c.kind == Kind::kNotFound) << status.message();
    EXPECT_EQ(status.IsBusy(), c.kind == Kind::kBusy) << status.message();
  }
}

TEST(PlatformStatus, SuccessIsNoCategory) {
  platform::Status status;
  EXPECT_TRUE(status.ok());
  EXPECT_FALSE(status.IsNotFound());
  EXPECT_FALSE(status.IsBusy());
}

}  // namespace
