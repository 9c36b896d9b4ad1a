/*
 * Exercises the platform file helpers on real files, using a fresh TempDir per test: renames and
 * links that never replace a name, whole-file copies, read-only attributes, removal, folder
 * creation, size and write time. Results are checked by reading the files back and by counting
 * folder entries, which catches temporary files left beside a target. The link fallback is reached
 * by injecting a failure into the link step with a chosen error code.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "file_alias.h"
#include "platform/fault_injection.h"
#include "temp_dir.h"

namespace {

using testing_support::Alias;
using testing_support::FsPath;
using testing_support::IsReadOnly;
using testing_support::MakeReadOnly;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Counts every entry of the folder, files and subfolders alike, without recursing.
size_t EntriesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(FsPath(folder)))
    ++n;
  return n;
}

TEST(PlatformFiles, RenameNeverReplacesAnExistingName) {
  TempDir dir;
  WriteFile(dir.File("a.sql"), "old");
  WriteFile(dir.File("b.sql"), "other");
  // A refused rename must leave both names with their own contents.
  EXPECT_FALSE(platform::RenameNoReplace(dir.File("a.sql"), dir.File("b.sql")).ok());
  EXPECT_EQ(ReadFile(dir.File("a.sql")), "old");
  EXPECT_EQ(ReadFile(dir.File("b.sql")), "other");

  ASSERT_TRUE(platform::RenameNoReplace(dir.File("a.sql"), dir.File("c.sql")).ok());
  EXPECT_FALSE(platform::FileExists(dir.File("a.sql")));
  EXPECT_EQ(ReadFile(dir.File("c.sql")), "old");
}

TEST(PlatformFiles, LinkKeepsTheOldNameAndNeverReplaces) {
  TempDir dir;
  WriteFile(dir.File("a.sql"), "old");
  WriteFile(dir.File("b.bak"), "earlier backup");
  EXPECT_FALSE(platform::LinkNoReplace(dir.File("a.sql"), dir.File("b.bak")).ok());
  EXPECT_EQ(ReadFile(dir.File("a.sql")), "old");
  EXPECT_EQ(ReadFile(dir.File("b.bak")), "earlier backup");

  ASSERT_TRUE(platform::LinkNoReplace(dir.File("a.sql"), dir.File("c.bak")).ok());
  EXPECT_EQ(ReadFile(dir.File("a.sql")), "old");
  EXPECT_EQ(ReadFile(dir.File("c.bak")), "old");
  // Replacing the first name leaves the second one with the old contents.
  WriteFile(dir.File("new.sql"), "new");
  ASSERT_TRUE(platform::CopyWholeFile(dir.File("new.sql"), dir.File("a.sql"), true).ok());
  EXPECT_EQ(ReadFile(dir.File("a.sql")), "new");
  EXPECT_EQ(ReadFile(dir.File("c.bak")), "old");

  // A missing source fails and must not create the new name.
  EXPECT_FALSE(platform::LinkNoReplace(dir.File("missing.sql"), dir.File("d.bak")).ok());
  EXPECT_FALSE(platform::FileExists(dir.File("d.bak")));
}

// Where the file system cannot link (its link call fails with the "not
// supported" code) the second name is a copy of the file, made only under a
// name that is free; any other failure of the link makes nothing.
TEST(PlatformFiles, LinkFallsBackToACopyWhereLinksAreNotSupported) {
  struct Case {
    const char* name;
    platform::FaultError error;
    bool target_exists, succeeds;
  } cases[] = {
      {"free name", platform::FaultError::kNotSupported, false, true},
      {"existing name", platform::FaultError::kNotSupported, true, false},
      {"other failure, free name", platform::FaultError::kIo, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The CR LF ending checks that a fallback copy is exact byte for byte, with no line-ending
    // change.
    WriteFile(dir.File("a.sql"), "installed\r\n");
    if (c.target_exists) WriteFile(dir.File("a.bak"), "earlier backup");
    platform::Status linked;
    {
      // The link call is the first step.
      platform::ScopedFaultInjection no_links(platform::FaultMode::kFailOnce, 1, c.error);
      linked = platform::LinkNoReplace(dir.File("a.sql"), dir.File("a.bak"));
      // kFailOnce at step 1 fails only the link, so any fallback copy runs its own steps
      // unfaulted.
      EXPECT_EQ(platform::FaultedStep(), "link");
    }
    // With an existing name, the not-supported path must still refuse rather than copy over it.
    EXPECT_EQ(linked.ok(), c.succeeds) << linked.message();
    EXPECT_EQ(ReadFile(dir.File("a.sql")), "installed\r\n");
    if (c.target_exists) {
      EXPECT_EQ(ReadFile(dir.File("a.bak")), "earlier backup");
    } else if (c.succeeds) {
      EXPECT_EQ(ReadFile(dir.File("a.bak")), "installed\r\n");
      // A copy, not a second name: rewriting the first leaves it alone.
      WriteFile(dir.File("a.sql"), "rewritten in place");
      EXPECT_EQ(ReadFile(dir.File("a.bak")), "installed\r\n");
    } else {
      EXPECT_FALSE(platform::FileExists(dir.File("a.bak")));
    }
    // Two entries when a.bak exists afterwards, one otherwise; any extra entry would be a leftover
    // temporary file.
    EXPECT_EQ(EntriesIn(dir.path()), c.target_exists || c.succeeds ? 2u : 1u)
        << "no temporary file may stay behind";
  }
}

TEST(PlatformFiles, CopyRespectsExistingAndReadOnlyTargets) {
  struct Case {
    const char* name;
    bool target_exists, target_read_only, overwrite, succeeds;
  } cases[] = {
      {"new target", false, false, false, true},
      {"existing target, no overwrite", true, false, false, false},
      {"existing target, overwrite", true, false, true, true},
      {"read-only target, overwrite", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir.File("from.sql"), "new\r\ncontent");
    if (c.target_exists) WriteFile(dir.File("to.sql"), "old");
    // Every read-only case also sets target_exists, so the file is there to mark.
    if (c.target_read_only) MakeReadOnly(dir.File("to.sql"));
    EXPECT_EQ(platform::CopyWholeFile(dir.File("from.sql"), dir.File("to.sql"), c.overwrite).ok(),
              c.succeeds);
    // Each failing case has an existing target, so a failure must leave "old".
    EXPECT_EQ(ReadFile(dir.File("to.sql")), c.succeeds ? "new\r\ncontent" : "old");
    EXPECT_EQ(ReadFile(dir.File("from.sql")), "new\r\ncontent");
    // Two entries in every case: a new target is the second entry once the copy succeeds.
    EXPECT_EQ(EntriesIn(dir.path()), 2u) << "no temporary file may stay behind";
  }
}

TEST(PlatformFiles, CopyOntoTheSameFileIsRefused) {
  struct Case {
    const char* name;
    Alias alias;
    // Same path and the dot-folder path both name only.sql, so one entry remains; a link adds its
    // own entry.
    size_t entries;
  } cases[] = {
      {"same path", Alias::kSamePath, 1},
      {"path through the folder's own entry", Alias::kDotFolder, 1},
      {"hard link", Alias::kHardLink, 2},
      {"symbolic link", Alias::kSymbolicLink, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each alias is tried both as target and as source, so the refusal must not depend on which
    // side names the file directly.
    for (bool link_is_source : {false, true}) {
      TempDir dir;
      WriteFile(dir.File("only.sql"), "the only copy");
      std::string other = testing_support::MakeAlias(dir, "only.sql", c.alias);
      // MakeAlias gives an empty string where the system cannot make that alias, and the case is
      // skipped with a note.
      if (other.empty()) {
        std::cout << "no " << c.name << " on this system\n";
        continue;
      }
      const std::string& from = link_is_source ? other : dir.File("only.sql");
      const std::string& to = link_is_source ? dir.File("only.sql") : other;
      platform::Status status = platform::CopyWholeFile(from, to, true);
      EXPECT_FALSE(status.ok());
      // A refusal that lasts: waiting for the file to be free would not help.
      EXPECT_FALSE(status.IsBusy()) << status.message();
      EXPECT_FALSE(status.IsNotFound()) << status.message();
      EXPECT_EQ(ReadFile(dir.File("only.sql")), "the only copy");
      EXPECT_EQ(ReadFile(other), "the only copy");
      EXPECT_EQ(EntriesIn(dir.path()), c.entries) << "no temporary file may stay behind";
    }
  }
}

TEST(PlatformFiles, CopyOfMissingSourceLeavesNothing) {
  TempDir dir;
  EXPECT_FALSE(platform::CopyWholeFile(dir.File("missing"), dir.File("to"), true).ok());
  // Zero entries: a failed source must not leave a target or temporary file.
  EXPECT_EQ(EntriesIn(dir.path()), 0u);
}

TEST(PlatformFiles, CopyKeepsTheReadOnlyAttribute) {
  TempDir dir;
  WriteFile(dir.File("from"), "x");
  MakeReadOnly(dir.File("from"));
  // No overwrite is needed because the target is new. The copy must carry the read-only attribute
  // across.
  ASSERT_TRUE(platform::CopyWholeFile(dir.File("from"), dir.File("to"), false).ok());
  EXPECT_TRUE(IsReadOnly(dir.File("to")));
}

TEST(PlatformFiles, SetReadOnlyIsSeenAndCleared) {
  TempDir dir;
  WriteFile(dir.File("a.sql"), "x");
  ASSERT_TRUE(platform::SetReadOnly(dir.File("a.sql")).ok());
  EXPECT_TRUE(IsReadOnly(dir.File("a.sql")));
  // Removal fails while the attribute is set.
  EXPECT_FALSE(platform::RemoveFile(dir.File("a.sql")).ok());
  ASSERT_TRUE(platform::ClearReadOnly(dir.File("a.sql")).ok());
  EXPECT_FALSE(IsReadOnly(dir.File("a.sql")));
  // Setting the attribute on a missing file is a failure.
  EXPECT_FALSE(platform::SetReadOnly(dir.File("missing.sql")).ok());
}

TEST(PlatformFiles, ReadOnlyFilesResistDeletionUntilCleared) {
  TempDir dir;
  // Both functions share one signature, and each must clear the attribute so that removal works
  // again.
  for (auto clear : {platform::ClearReadOnly, platform::SetArchiveOnly}) {
    // The same name is rewritten on each pass, after the previous pass removed it.
    WriteFile(dir.File("f"), "x");
    MakeReadOnly(dir.File("f"));
    EXPECT_FALSE(platform::RemoveFile(dir.File("f")).ok());
    EXPECT_TRUE(platform::FileExists(dir.File("f")));
    ASSERT_TRUE(clear(dir.File("f")).ok());
    EXPECT_FALSE(IsReadOnly(dir.File("f")));
    EXPECT_TRUE(platform::RemoveFile(dir.File("f")).ok());
    EXPECT_FALSE(platform::FileExists(dir.File("f")));
  }
  EXPECT_FALSE(platform::RemoveFile(dir.File("f")).ok()) << "a missing file is a failure";
}

TEST(PlatformFiles, CreateFoldersMakesEveryLevelAndAcceptsExisting) {
  TempDir dir;
  const char d = platform::kPathDelimiter;
  // The path ends with the delimiter, and three levels are missing at once.
  std::string deep = dir.path() + "a" + d + "b" + d + "c" + d;
  ASSERT_TRUE(platform::CreateFolders(deep).ok());
  EXPECT_TRUE(std::filesystem::is_directory(FsPath(deep)));
  EXPECT_TRUE(platform::CreateFolders(deep).ok());
  WriteFile(dir.File("plain"), "");
  // A plain file in the path's place is a failure, not an existing folder.
  EXPECT_FALSE(platform::CreateFolders(dir.File("plain")).ok());
}

TEST(PlatformFiles, FindFileSize) {
  TempDir dir;
  WriteFile(dir.File("empty"), "");
  WriteFile(dir.File("five"), "12345");
  EXPECT_EQ(platform::FindFileSize(dir.File("empty")), 0);
  EXPECT_EQ(platform::FindFileSize(dir.File("five")), 5);
  // -1 marks a missing file, distinct from the 0 of an empty one.
  EXPECT_EQ(platform::FindFileSize(dir.File("missing")), -1);
}

TEST(PlatformFiles, LastWriteTimeIsLocalAndMissingForMissingFiles) {
  TempDir dir;
  WriteFile(dir.File("f"), "x");
  // Taken just after the write. Only year and month are compared, since finer fields can differ
  // between the two readings.
  platform::DateTime before = platform::LocalNow();
  auto written = platform::LastWriteTime(dir.File("f"));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->year, before.year);
  EXPECT_EQ(written->month, before.month);
  EXPECT_FALSE(platform::LastWriteTime(dir.File("missing")).has_value());
}

}  // namespace
