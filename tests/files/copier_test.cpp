/*
 * Exercises TFileCopierServer's copy, move and backup-copy behaviour against real files, each case
 * in a fresh TempDir. Two subclasses reach into its protected hooks. HookedCopier replaces the
 * problem prompt with a test function and records how often it ran and whether cancelling was
 * offered. CountingCopier counts each CopyOnce attempt before running the real copy. Tests set the
 * copier's flags (overwrite, raise on fail, ask on problems, overwrite read-only), call CopyFile
 * or AutoCopyFile, then check the return value or the thrown Exception, along with LastError,
 * BAKAutoCopyFile and the files left on disk.
 */
#include "files/uFileCopierServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include "base/exception.h"
#include "file_alias.h"
#include "file_hold.h"
#include "platform/files.h"
#include "temp_dir.h"

namespace {

using testing_support::Alias;
using testing_support::FsPath;
using testing_support::IsReadOnly;
using testing_support::MakeReadOnly;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// A copier whose problem hook is a test's function, counting its calls.
class HookedCopier : public TFileCopierServer {
 public:
  using Hook = std::function<void(int call, bool& stop, bool& cancel)>;
  // The hook is stored and called from AskCopyProblem; it may set stop and cancel through its
  // reference parameters to end the copier's retry loop.
  explicit HookedCopier(Hook hook) : hook_(std::move(hook)) {}
  // Counts AskCopyProblem calls; it is incremented before the hook runs, so the hook's first call
  // receives 1.
  int calls = 0;
  // Holds the PermiteCancelar flag of the most recent problem prompt, so tests can check whether
  // cancelling was offered.
  bool last_permite_cancelar = false;

 protected:
  void AskCopyProblem(const std::string&, const std::string&, bool PermiteCancelar, bool& stop,
                      bool& cancel) override {
    last_permite_cancelar = PermiteCancelar;
    // The pre-increment hands the hook a 1-based call number, which lets a test act on a chosen
    // retry, such as creating the source on call 3.
    hook_(++calls, stop, cancel);
  }

 private:
  Hook hook_;
};

// A copier that counts its tries to copy.
class CountingCopier : public TFileCopierServer {
 public:
  int tries = 0;

 protected:
  // Counts every attempt, whether it succeeds or not, then performs the real copy, so a test can
  // tell a single try from a retry.
  bool CopyOnce(const std::string& FromName, const std::string& ToName) override {
    ++tries;
    return TFileCopierServer::CopyOnce(FromName, ToName);
  }
};

// Builds the exact failure text a failed CopyFile stores in LastError and puts in its Exception;
// tests compare against it literally.
std::string CopyMessage(const std::string& from, const std::string& to) {
  return "No se pudo copiar el archivo " + from + " a " + to;
}

// A new copier overwrites, raises on failure and asks on problems, but leaves read-only targets
// alone, and has no error or backup name yet.
TEST(FileCopier, DefaultsAreTheDocumentedOnes) {
  TFileCopierServer copier;
  EXPECT_TRUE(copier.Overwrite());
  EXPECT_TRUE(copier.RaiseExceptionOnFail());
  EXPECT_TRUE(copier.AskOnProblems());
  EXPECT_FALSE(copier.OverwriteReadOnly());
  EXPECT_EQ(copier.LastError(), "");
  EXPECT_EQ(copier.BAKAutoCopyFile(), "");
}

TEST(FileCopier, CopyAndMoveReplaceAWritableTarget) {
  // Runs once as a copy and once as a move; only the copy keeps its source, hence FileExists is
  // compared against !move.
  for (bool move : {false, true}) {
    TempDir dir;
    WriteFile(dir.File("new.sql"), "nuevo");
    WriteFile(dir.File("old.sql"), "viejo");
    TFileCopierServer copier;
    EXPECT_TRUE(copier.CopyFile(dir.File("new.sql"), dir.File("old.sql"), move, false));
    EXPECT_EQ(ReadFile(dir.File("old.sql")), "nuevo");
    EXPECT_EQ(platform::FileExists(dir.File("new.sql")), !move);
    EXPECT_EQ(copier.LastError(), "");
  }
}

TEST(FileCopier, MoveDeletesAReadOnlySource) {
  TempDir dir;
  WriteFile(dir.File("hf.sql"), "nuevo");
  MakeReadOnly(dir.File("hf.sql"));
  TFileCopierServer copier;
  // Even when it is read-only, the source of a move is gone afterwards, and its content reached
  // the new target.
  EXPECT_TRUE(copier.CopyFile(dir.File("hf.sql"), dir.File("dest.sql"), true, false));
  EXPECT_FALSE(platform::FileExists(dir.File("hf.sql")));
  EXPECT_EQ(ReadFile(dir.File("dest.sql")), "nuevo");
}

TEST(FileCopier, MoveWhoseSourceCannotBeDeletedStillSucceeds) {
  TempDir dir;
  WriteFile(dir.File("hf.sql"), "nuevo");
  // PinnedFile holds the source so it cannot be deleted; where the platform offers no such hold,
  // the test is skipped rather than passing for nothing.
  testing_support::PinnedFile pin(dir.File("hf.sql"));
  if (!pin.pinned()) GTEST_SKIP() << "this system gives no way to keep a file from deletion";
  TFileCopierServer copier;
  // The move still reports success with no error even though the source stays behind, as the last
  // check confirms.
  EXPECT_TRUE(copier.CopyFile(dir.File("hf.sql"), dir.File("dest.sql"), true, false));
  EXPECT_EQ(copier.LastError(), "");
  EXPECT_EQ(ReadFile(dir.File("dest.sql")), "nuevo");
  EXPECT_TRUE(platform::FileExists(dir.File("hf.sql"))) << "the pin did not hold";
}

TEST(FileCopier, MoveOntoTheSameFileFailsAndKeepsIt) {
  struct Case {
    const char* name;
    Alias alias;
  } cases[] = {
      {"same path", Alias::kSamePath},
      {"path through the folder's own entry", Alias::kDotFolder},
      {"hard link", Alias::kHardLink},
      {"symbolic link", Alias::kSymbolicLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir.File("hf.sql"), "the only copy");
    // MakeAlias returns a second path that reaches the same file in the chosen way, or an empty
    // string when the system cannot make that kind, and the case is then skipped with a note.
    std::string other = testing_support::MakeAlias(dir, "hf.sql", c.alias);
    if (other.empty()) {
      std::cout << "no " << c.name << " on this system\n";
      continue;
    }
    TFileCopierServer copier;
    // With raising off, the failure shows as a false return that can be checked together with
    // LastError.
    copier.SetRaiseExceptionOnFail(false);
    EXPECT_FALSE(copier.CopyFile(dir.File("hf.sql"), other, true, false));
    EXPECT_EQ(copier.LastError(), CopyMessage(dir.File("hf.sql"), other));
    // ASSERT stops this case before reading a file that a wrongly completed move would have
    // deleted.
    ASSERT_TRUE(platform::FileExists(dir.File("hf.sql"))) << "the only copy is gone";
    EXPECT_EQ(ReadFile(dir.File("hf.sql")), "the only copy");
  }
}

TEST(FileCopier, FailureRaisesOrReturnsFalseWithTheMessage) {
  for (bool raise : {true, false}) {
    TempDir dir;
    WriteFile(dir.File("a"), "a");
    WriteFile(dir.File("b"), "b");
    TFileCopierServer copier;
    // With overwriting off, copying a onto the existing b always fails, which gives the same
    // failure in both raise modes.
    copier.SetOverwrite(false);
    copier.SetRaiseExceptionOnFail(raise);
    std::string expected = CopyMessage(dir.File("a"), dir.File("b"));
    if (raise) {
      try {
        copier.CopyFile(dir.File("a"), dir.File("b"), false, false);
        // Reached only when CopyFile returned without throwing.
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), expected);
      }
    } else {
      EXPECT_FALSE(copier.CopyFile(dir.File("a"), dir.File("b"), false, false));
    }
    // LastError is set in both modes, and the target keeps its old content.
    EXPECT_EQ(copier.LastError(), expected);
    EXPECT_EQ(ReadFile(dir.File("b")), "b");

    // A later success leaves the old message in place.
    EXPECT_TRUE(copier.CopyFile(dir.File("a"), dir.File("c"), false, false));
    EXPECT_EQ(copier.LastError(), expected);
  }
}

// Each case disables the prompt, allows overwriting read-only targets and counts CopyOnce tries.
// Only a failed first try on a read-only target leads to clearing the flag and one more try. With
// a missing source and a read-only target, both tries fail and the count stops at 2; a missing or
// writable target stops after 1. In every read-only case the flag stays cleared, even when the
// second try fails.
TEST(FileCopier, ReadOnlyTargetIsClearedAndRetriedOnceWhenTheHookIsOff) {
  struct Case {
    const char* name;
    bool source_exists, target_exists, target_read_only;
    bool succeeds, target_left_read_only;
    int tries;
  } cases[] = {
      {"read-only target: second attempt succeeds", true, true, true, true, false, 2},
      {"read-only target, missing source: no third attempt", false, true, true, false, false, 2},
      {"missing target: single attempt", false, false, false, false, false, 1},
      {"writable target: single attempt", false, true, false, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.source_exists) WriteFile(dir.File("src"), "nuevo");
    if (c.target_exists) WriteFile(dir.File("dst"), "viejo");
    if (c.target_read_only) MakeReadOnly(dir.File("dst"));
    CountingCopier copier;
    copier.SetAskOnProblems(false);
    copier.SetOverwriteReadOnly(true);
    copier.SetRaiseExceptionOnFail(false);
    EXPECT_EQ(copier.CopyFile(dir.File("src"), dir.File("dst"), false, false), c.succeeds);
    EXPECT_EQ(copier.tries, c.tries);
    if (c.succeeds) {
      EXPECT_EQ(ReadFile(dir.File("dst")), "nuevo");
    }
    if (c.target_exists) {
      EXPECT_EQ(IsReadOnly(dir.File("dst")), c.target_left_read_only);
    }
  }
}

// With AskOnProblems at its default of true, the copier does not clear the read-only flag on its
// own; the copy ends in an Exception and the target is still read-only.
TEST(FileCopier, ReadOnlyTargetIsNotTouchedWhileTheHookDecides) {
  TempDir dir;
  WriteFile(dir.File("src"), "nuevo");
  WriteFile(dir.File("dst"), "viejo");
  MakeReadOnly(dir.File("dst"));
  TFileCopierServer copier;
  copier.SetOverwriteReadOnly(true);
  EXPECT_THROW(copier.CopyFile(dir.File("src"), dir.File("dst"), false, false), Exception);
  EXPECT_TRUE(IsReadOnly(dir.File("dst")));
}

TEST(FileCopier, HookThatDoesNotStopRetriesUntilTheCopyWorks) {
  TempDir dir;
  // The hook leaves stop and cancel untouched, so the copier keeps retrying; on the third prompt
  // the missing source is written and the next try succeeds.
  HookedCopier copier([&](int call, bool&, bool&) {
    if (call == 3) WriteFile(dir.File("late"), "llegó");  // the source appears
  });
  EXPECT_TRUE(copier.CopyFile(dir.File("late"), dir.File("dst"), false, true));
  EXPECT_EQ(copier.calls, 3);
  // With the last CopyFile argument true, the prompt was offered with cancelling allowed.
  EXPECT_TRUE(copier.last_permite_cancelar);
  EXPECT_EQ(ReadFile(dir.File("dst")), "llegó");
}

TEST(FileCopier, CancelFromTheHookSuppressesTheExceptionOfCopyButNotOfAutoCopy) {
  TempDir dir;
  // Setting both stop and cancel ends CopyFile after one prompt with a false return instead of an
  // Exception, while LastError still carries the message.
  auto cancel = [](int, bool& stop, bool& cancel_flag) { stop = cancel_flag = true; };
  HookedCopier copier(cancel);
  EXPECT_FALSE(copier.CopyFile(dir.File("missing"), dir.File("dst"), false, false));
  EXPECT_EQ(copier.calls, 1);
  EXPECT_EQ(copier.LastError(), CopyMessage(dir.File("missing"), dir.File("dst")));

  // AutoCopyFile's own check ignores the cancel: a source that is a folder
  // passes the existence test but cannot be copied.
  std::filesystem::create_directory(FsPath(dir.File("folder.sql")));
  WriteFile(dir.File("x.sql"), "viejo");
  HookedCopier auto_copier(cancel);
  // The cancel hook runs, and cancelling was offered, yet AutoCopyFile still throws.
  EXPECT_THROW(auto_copier.AutoCopyFile(dir.File("folder.sql"), dir.File("x.sql"), false),
               Exception);
  EXPECT_TRUE(auto_copier.last_permite_cancelar);
}

TEST(FileCopier, AutoCopyKeepsTheOldContentUnderBak) {
  TempDir dir;
  WriteFile(dir.File("hf.sql"), "nuevo");
  WriteFile(dir.File("x.sql"), "viejo");
  WriteFile(dir.File("x.BAK"), "más viejo");
  TFileCopierServer copier;
  // The target's old content replaces the earlier x.BAK, the new content lands in x.sql, and
  // BAKAutoCopyFile names the backup; with the last argument true, the source is removed.
  EXPECT_TRUE(copier.AutoCopyFile(dir.File("hf.sql"), dir.File("x.sql"), true));
  EXPECT_EQ(ReadFile(dir.File("x.sql")), "nuevo");
  EXPECT_EQ(ReadFile(dir.File("x.BAK")), "viejo");
  EXPECT_EQ(copier.BAKAutoCopyFile(), dir.File("x.BAK"));
  EXPECT_FALSE(platform::FileExists(dir.File("hf.sql")));
}

TEST(FileCopier, AutoCopyBackupNameReplacesOnlyTheLastExtension) {
  // d is the platform path separator as a one-character string, so the third case puts a dotted
  // folder name before an extensionless file. Its backup appends .BAK instead of cutting at the
  // folder's dot, just as a.b.sql becomes a.b.BAK.
  const std::string d(1, platform::kPathDelimiter);
  struct Case {
    std::string target, backup;
  } cases[] = {
      {"noext", "noext.BAK"},
      {"a.b.sql", "a.b.BAK"},
      {"carpeta.d" + d + "plano", "carpeta.d" + d + "plano.BAK"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(FsPath(dir.File("carpeta.d")));
    WriteFile(dir.File("src"), "nuevo");
    WriteFile(dir.File(c.target), "viejo");
    TFileCopierServer copier;
    EXPECT_TRUE(copier.AutoCopyFile(dir.File("src"), dir.File(c.target), false));
    EXPECT_EQ(copier.BAKAutoCopyFile(), dir.File(c.backup));
    EXPECT_EQ(ReadFile(dir.File(c.backup)), "viejo");
  }
}

// Each failure is checked in both raise modes. The expected text is the head plus the full path,
// followed by " a " and the backup path for the rename case. BAKAutoCopyFile always stays empty
// and an existing target keeps its old content. When both files are missing, the target is the one
// named.
TEST(FileCopier, AutoCopyFailures) {
  struct Case {
    const char* name;
    bool source, target, locked_backup, pinned_target;
    std::string message_head, message_path, renamed_to;
  } cases[] = {
      {"missing source", false, true, false, false, "No existe el archivo ", "src.sql", ""},
      {"missing target", true, false, false, false, "No existe el archivo ", "x.sql", ""},
      {"both missing: the target is named", false, false, false, false, "No existe el archivo ",
       "x.sql", ""},
      {"old backup cannot be deleted", true, true, true, false,
       "No es posible eliminar el archivo ", "x.BAK", ""},
      {"target cannot be renamed", true, true, false, true, "No es posible renombrar el archivo ",
       "x.sql", "x.BAK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool raise : {true, false}) {
      TempDir dir;
      if (c.source) WriteFile(dir.File("src.sql"), "nuevo");
      if (c.target) WriteFile(dir.File("x.sql"), "viejo");
      if (c.locked_backup) {
        WriteFile(dir.File("x.BAK"), "bak");
        // A read-only old backup stands in for one that cannot be deleted before the target takes
        // its name.
        MakeReadOnly(dir.File("x.BAK"));
      }
      // The optional creates the pin only for the rename case and keeps it alive for the rest of
      // the iteration.
      std::optional<testing_support::PinnedFile> pin;
      if (c.pinned_target) {
        pin.emplace(dir.File("x.sql"));
        if (!pin->pinned()) {
          std::cout << "no way to keep a file from renaming on this system\n";
          // Skips this raise mode where the rename could not be blocked and so would not fail.
          continue;
        }
      }
      TFileCopierServer copier;
      copier.SetRaiseExceptionOnFail(raise);
      std::string expected = c.message_head + dir.File(c.message_path);
      if (!c.renamed_to.empty()) expected += " a " + dir.File(c.renamed_to);
      if (raise) {
        try {
          copier.AutoCopyFile(dir.File("src.sql"), dir.File("x.sql"), false);
          ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), expected);
        }
      } else {
        EXPECT_FALSE(copier.AutoCopyFile(dir.File("src.sql"), dir.File("x.sql"), false));
      }
      EXPECT_EQ(copier.LastError(), expected);
      EXPECT_EQ(copier.BAKAutoCopyFile(), "");
      if (c.target) {
        EXPECT_EQ(ReadFile(dir.File("x.sql")), "viejo");
      }
    }
  }
}

// A folder source passes the existence check, so the target has already been renamed to x.BAK when
// the copy throws. x.sql is gone, the old content survives only in x.BAK, and no backup name is
// reported.
TEST(FileCopier, AutoCopyWhoseCopyRaisesLeavesTheOldContentOnlyInBak) {
  TempDir dir;
  std::filesystem::create_directory(FsPath(dir.File("folder")));
  WriteFile(dir.File("x.sql"), "viejo");
  TFileCopierServer copier;
  EXPECT_THROW(copier.AutoCopyFile(dir.File("folder"), dir.File("x.sql"), false), Exception);
  EXPECT_EQ(copier.BAKAutoCopyFile(), "");
  EXPECT_FALSE(platform::FileExists(dir.File("x.sql")));
  EXPECT_EQ(ReadFile(dir.File("x.BAK")), "viejo");
}

}  // namespace
