/*
 * Checks the fault injector that platform file calls pass through: each counted call is a step,
 * and a ScopedFaultInjection sets a mode and a step number for its scope, after which steps run
 * uncounted while FaultStepCount and FaultedStep stay readable. The tests run platform calls under
 * each mode and compare the results and the files on disk. The copy test first counts the steps of
 * a whole copy with kCountOnly, then replays it with a failure at every step from one to that
 * count. The end-process mode runs in a child job registered through RunIfChild, so the parent can
 * check its exit code and the files it left.
 */
#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/files.h"
#include "temp_dir.h"

namespace {

using platform::FaultError;
using platform::FaultMode;
using platform::ScopedFaultInjection;
using testing_support::ChildProcess;
using testing_support::FsPath;
using testing_support::MakeReadOnly;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Child job: leaves bytes in a buffer of its own, renames a file twice and
// would then flush the buffer; the process is told to end at the second
// rename. Arguments: the folder.
int EndAtTheSecondRename(const std::vector<std::string>& args) {
  // Names are joined to the folder by plain concatenation, so it must end with the delimiter, as
  // the parent's dir.path() does.
  const std::string folder = args.at(0);
  std::FILE* buffered = std::fopen((folder + "buffered").c_str(), "wb");
  if (buffered == nullptr) return 1;
  // A short string written to a file stream stays in stdio's buffer; only the fclose below would
  // put it on disk.
  std::fputs("kept in the process's buffer", buffered);
  // The fopen and fputs above are not platform calls. Step 2 lands on the second rename as long as
  // each rename is one step, which the parent checks by finding b but no c.
  platform::StartFaultInjection(FaultMode::kEndProcess, 2);
  // Returns 2 and 3 tell which rename failed. Any ordinary return differs from kFaultExitCode, so
  // the parent can see that the injected end never came.
  if (!platform::RenameNoReplace(folder + "a", folder + "b").ok()) return 2;
  if (!platform::RenameNoReplace(folder + "b", folder + "c").ok()) return 3;
  // This line runs only if the process did not end. The buffer is then written and 0 returned,
  // both of which the parent treats as failures.
  std::fclose(buffered);
  return 0;
}

// Registers the child jobs during static initialisation; the value is kept only so that the call
// is made.
[[maybe_unused]] const int kChildJobs =
    testing_support::RunIfChild({{"end-at-second-rename", EndAtTheSecondRename}});

// Lists the entry names of one folder in directory order, each taken through u8string so a name
// comes back as its UTF-8 bytes.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
    std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

}  // namespace

TEST(FaultInjection, EachModeActsOnItsStep) {
  // FileExists is one step on both backends.
  struct Case {
    const char* name;
    FaultMode mode;
    // The 1-based step to act on. With four calls, 0 and 5 name no step, so nothing fails in those
    // cases.
    uint64_t at;
    std::vector<bool> found;
  } cases[] = {
      {"count only", FaultMode::kCountOnly, 2, {true, true, true, true}},
      {"fail once", FaultMode::kFailOnce, 2, {true, false, true, true}},
      {"fail from then", FaultMode::kFailFromThen, 2, {true, false, false, false}},
      {"fail once at no step", FaultMode::kFailOnce, 0, {true, true, true, true}},
      {"fail once after the last step", FaultMode::kFailOnce, 5, {true, true, true, true}},
  };
  TempDir dir;
  WriteFile(dir.File("f"), "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> found;
    {
      ScopedFaultInjection faults(c.mode, c.at);
      for (int i = 0; i < 4; ++i) found.push_back(platform::FileExists(dir.File("f")));
      // Every call counts, failed ones included, so the count is 4 in each mode.
      EXPECT_EQ(platform::FaultStepCount(), 4u);
    }
    EXPECT_EQ(found, c.found);
    // FaultedStep is non-empty exactly when some call was failed, and it is still readable after
    // the scope ends.
    EXPECT_EQ(platform::FaultedStep().empty(), c.found == std::vector<bool>(4, true));
    // Stopped: steps run and are no longer counted.
    EXPECT_TRUE(platform::FileExists(dir.File("f")));
    EXPECT_EQ(platform::FaultStepCount(), 4u);
  }
}

TEST(FaultInjection, AnInjectedFailureIsAnOrdinaryError) {
  // Each error code is tried, and neither kind may surface as not-found or busy.
  for (FaultError error : {FaultError::kIo, FaultError::kNotSupported}) {
    TempDir dir;
    WriteFile(dir.File("a"), "x");
    platform::Status renamed;
    {
      // Step 1 is the rename itself, so the failure comes before anything changes on disk.
      ScopedFaultInjection faults(FaultMode::kFailOnce, 1, error);
      renamed = platform::RenameNoReplace(dir.File("a"), dir.File("b"));
    }
    EXPECT_FALSE(renamed.ok());
    EXPECT_NE(renamed.code(), 0);
    EXPECT_FALSE(renamed.IsNotFound()) << renamed.message();
    EXPECT_FALSE(renamed.IsBusy()) << renamed.message();
    EXPECT_EQ(platform::FaultedStep(), "rename");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a"}) << "the rename was not made";
    // Outside the scope the same rename succeeds, so the injected failure left no state behind.
    EXPECT_TRUE(platform::RenameNoReplace(dir.File("a"), dir.File("b")).ok());
  }
}

TEST(FaultInjection, EveryThreadsStepsAreCounted) {
  constexpr int kThreads = 4, kSteps = 250;
  TempDir dir;
  // kCountOnly with step 0 only counts. The count is shared by all threads, so 4 threads of 250
  // calls must give exactly 1000.
  ScopedFaultInjection faults(FaultMode::kCountOnly, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&dir] {
      for (int i = 0; i < kSteps; ++i) {
        // A lookup of a missing file still counts as a step; its result is discarded.
        static_cast<void>(platform::FileExists(dir.File("none")));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(platform::FaultStepCount(), uint64_t{kThreads * kSteps});
}

TEST(FaultInjection, TheProcessEndsAtItsStepWithoutFlushingItsBuffers) {
  TempDir dir;
  WriteFile(dir.File("a"), "x");
  ChildProcess child("end-at-second-rename", {dir.path()});
  // kFaultExitCode lets the parent tell the injected end apart from the child's own returns of 0
  // to 3.
  EXPECT_EQ(child.Wait(), platform::kFaultExitCode);
  EXPECT_FALSE(platform::FileExists(dir.File("a")));
  EXPECT_TRUE(platform::FileExists(dir.File("b"))) << "the first rename was made";
  EXPECT_FALSE(platform::FileExists(dir.File("c"))) << "the second was not";
  EXPECT_EQ(ReadFile(dir.File("buffered")), "") << "buffers are not flushed";
}

// A copy with a fault at each of its steps: it reports success exactly when
// the target holds the new bytes, and otherwise leaves the target as it was;
// a target the copy must refuse is refused whichever step fails; the source
// is never touched. Nothing stays beside the target unless the clean-up
// failed too.
TEST(FaultInjection, ACopyIsWholeOrNotMadeWhicheverStepFails) {
  enum class Target { kNew, kExisting, kReadOnly, kSource };
  struct Case {
    const char* name;
    Target target;
  } cases[] = {
      {"new target", Target::kNew},
      {"existing target", Target::kExisting},
      {"read-only target", Target::kReadOnly},
      {"the source itself", Target::kSource},
  };
  for (const Case& c : cases) {
    // Read-only and self targets must be refused. The unfaulted counting run asserts this before
    // any faults are tried.
    const bool refused = c.target == Target::kReadOnly || c.target == Target::kSource;
    // For kSource the target path is the source itself, so the copy is onto itself.
    const std::string to = c.target == Target::kSource ? "from.sql" : "to.sql";
    // Rebuilds the same starting files in each fresh folder, so every faulted run starts from the
    // state the counting run saw.
    auto prepare = [&c](const TempDir& dir) {
      WriteFile(dir.File("from.sql"), "new");
      if (c.target == Target::kExisting || c.target == Target::kReadOnly) {
        WriteFile(dir.File("to.sql"), "old");
      }
      if (c.target == Target::kReadOnly) MakeReadOnly(dir.File("to.sql"));
    };
    uint64_t steps = 0;
    {
      TempDir dir;
      prepare(dir);
      ScopedFaultInjection count(FaultMode::kCountOnly, 0);
      ASSERT_NE(platform::CopyWholeFile(dir.File("from.sql"), dir.File(to), true).ok(), refused)
          << c.name;
      // The count is read inside the scope. A refused copy may still take steps before refusing,
      // and this number sets how many faulted runs follow.
      steps = platform::FaultStepCount();
    }
    for (FaultMode mode : {FaultMode::kFailOnce, FaultMode::kFailFromThen}) {
      // Each run fails at one step, from the first to the last counted one; with kFailFromThen
      // every later step fails too.
      for (uint64_t at = 1; at <= steps; ++at) {
        TempDir dir;
        prepare(dir);
        platform::Status copied;
        {
          ScopedFaultInjection fault(mode, at);
          copied = platform::CopyWholeFile(dir.File("from.sql"), dir.File(to), true);
        }
        // Built after the scope, so FaultedStep names the step that was failed in this run.
        SCOPED_TRACE(std::string(c.name) + ", " +
                     (mode == FaultMode::kFailOnce ? "once" : "from then") + ", step " +
                     std::to_string(at) + " of " + std::to_string(steps) + " " +
                     platform::FaultedStep());
        EXPECT_EQ(ReadFile(dir.File("from.sql")), "new");
        if (refused) {
          EXPECT_FALSE(copied.ok()) << "a refused copy was made";
        }
        if (copied.ok()) {
          EXPECT_EQ(ReadFile(dir.File(to)), "new");
        } else if (c.target == Target::kNew) {
          EXPECT_FALSE(platform::FileExists(dir.File("to.sql")));
        } else if (c.target != Target::kSource) {
          EXPECT_EQ(ReadFile(dir.File("to.sql")), "old");
        }
        std::vector<std::string> names = Names(dir.path());
        // Only with a single failure can a clean-up succeed. Then exactly the source remains, plus
        // the target where it holds bytes afterwards: 2 entries after a success or with an old
        // target, otherwise 1.
        if (mode == FaultMode::kFailOnce) {
          EXPECT_EQ(names.size(),
                    copied.ok() || c.target == Target::kExisting || c.target == Target::kReadOnly
                        ? 2u
                        : 1u);
        }
        for (const std::string& name : names) {
          // rfind at position 0 is a prefix test. Leftovers beside the target, possible under
          // kFailFromThen, must at least start with to.sql.
          EXPECT_TRUE(name == "from.sql" || name.rfind("to.sql", 0) == 0) << name;
        }
      }
    }
  }
}
