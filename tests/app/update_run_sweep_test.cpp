// The update run with a fault at each of its file-system steps in turn: a
// step that fails once, every step failing from there on, and the process
// ending there. Whatever the fault, each installed script stays its old or
// its new version, both versions survive somewhere, earlier backups keep
// their bytes, and a second pass finishes the job.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "env/uNvPaths.h"
#include "log/uNvWriteToLog.h"
#include "platform/fault_injection.h"
#include "platform/files.h"
#include "update_run_fixture.h"

namespace {

using platform::FaultMode;
using testing_support::ChildProcess;
using testing_support::WriteFile;
using update_run_fixture::kAt;
using update_run_fixture::kRows;
using update_run_fixture::Machine;
using update_run_fixture::Row;
using update_run_fixture::TestRun;

const std::string kStamp = "14122026_154501";         // kAt
const std::string kNextStamp = "14122026_154502";     // one second later
const std::string kEarlierStamp = "01122026_080000";  // a backup from before
const std::string kEarlierBytes = "backup of an earlier run";
// Hot-fix folder 991000 takes three scripts; its TelvarComIDX.sql has a
// backup already.
const Row& kEarlierRow = kRows[6];

// Every hot-fix folder installed, every hot-fix file shipped, one backup from
// an earlier run.
void Prepare(Machine& m) {
  m.Install({"990000", "990001", "990002", "990003", "991000", "991001"});
  m.ShipHotFixes();
  WriteFile(m.Backup(kEarlierRow, kEarlierStamp), kEarlierBytes);
}

// Child job: one pass with the process ending at the given step.
// Arguments: the configuration folder, the step.
int PassEndingAt(const std::vector<std::string>& args) {
  TestRun run;
  run.config_dir = args.at(0);
  platform::StartFaultInjection(FaultMode::kEndProcess, std::stoull(args.at(1)));
  run.Execute();
  platform::StopFaultInjection();
  return 0;  // the pass had fewer steps
}

[[maybe_unused]] const int kChildJobs = testing_support::RunIfChild({{"pass", PassEndingAt}});

// A machine whose files are set back before each pass to what they were
// before the first: cheaper than a new machine for every step, the same
// files at the same places.
class Sandbox {
 public:
  Sandbox() {
    Prepare(machine_);
    first_ = machine_.Files();
    // The first pass makes the log's folder, which every later pass finds.
    Pass(kAt);
  }

  void Reset() {
    std::map<std::string, std::string> files = machine_.Files();
    for (const auto& [path, bytes] : files) {
      if (testing_support::IsReadOnly(path)) {
        platform::ClearReadOnly(path).IgnoreError("the write below fails without it");
      }
      if (first_.count(path) == 0) {
        ASSERT_TRUE(platform::RemoveFile(path).ok()) << path;
      }
    }
    for (const auto& [path, bytes] : first_) {
      auto now = files.find(path);
      if (now == files.end() || now->second != bytes) WriteFile(path, bytes);
    }
    // Each pass reads the log's configuration as a new process does.
    TManagedLogFile::ClearThreadData();
    TNvPaths::ClearCommonAppDataCache();
  }

  // Runs a pass, seam off unless the caller turned it on.
  void Pass(const platform::DateTime& now) {
    TestRun run;
    run.config_dir = config_dir();
    run.now = now;
    run.Execute();
  }

  const Machine& machine() { return machine_; }
  std::string config_dir() { return machine_.run().config_dir; }

 private:
  Machine machine_;
  std::map<std::string, std::string> first_;
};

// The file-system steps of one whole pass.
uint64_t StepsOfAPass(Sandbox& sandbox) {
  sandbox.Reset();
  platform::ScopedFaultInjection count(FaultMode::kCountOnly, 0);
  sandbox.Pass(kAt);
  return platform::FaultStepCount();
}

// Whether `path` is a file a copy writes beside an installed script before
// it takes its name (left over where the process ended).
bool IsBesideAnInstalledScript(const Machine& m, const std::string& path) {
  for (const Row& r : kRows) {
    if (path.rfind(m.Installed(r) + ".", 0) == 0) return true;
  }
  return false;
}

// After a pass that a fault cut short: each installed script is whole, old
// or new; the old version is kept (installed or in this run's backup), and
// so is the new one (installed or still in the source folder); no other
// file was lost or changed.
void CheckCutShort(const Machine& m, std::map<std::string, std::string> files) {
  std::set<std::string> known;
  for (const Row& r : kRows) {
    SCOPED_TRACE(m.Installed(r));
    const std::string old_bytes = Machine::Old(r), new_bytes = Machine::New(r);
    auto installed = files.find(m.Installed(r));
    auto source = files.find(m.Source(r));
    auto backup = files.find(m.Backup(r, kStamp));
    known.insert({m.Installed(r), m.Source(r), m.Backup(r, kStamp)});
    ASSERT_TRUE(installed != files.end()) << "installed script missing";
    EXPECT_TRUE(installed->second == old_bytes || installed->second == new_bytes)
        << "installed script holds '" << installed->second << "'";
    if (source != files.end()) {
      EXPECT_EQ(source->second, new_bytes);
    }
    if (backup != files.end()) {
      EXPECT_EQ(backup->second, old_bytes);
    }
    if (installed->second != old_bytes) {
      EXPECT_TRUE(backup != files.end()) << "old version lost";
    }
    if (installed->second != new_bytes) {
      EXPECT_TRUE(source != files.end()) << "new version lost";
    }
  }
  const std::string earlier = m.Backup(kEarlierRow, kEarlierStamp);
  known.insert(earlier);
  ASSERT_EQ(files.count(earlier), 1u) << "earlier backup lost";
  EXPECT_EQ(files[earlier], kEarlierBytes);
  for (const auto& [path, bytes] : files) {
    if (known.count(path) == 0) {
      EXPECT_TRUE(IsBesideAnInstalledScript(m, path)) << "unexpected file " << path;
    }
  }
}

// A second pass, a second later, with the hot-fix files that the first one
// moved shipped again, installs every new version; every old version stays
// in a backup.
void CheckSecondPassFinishes(Sandbox& sandbox) {
  const Machine& m = sandbox.machine();
  for (const Row& r : kRows) {
    if (!platform::FileExists(m.Source(r))) WriteFile(m.Source(r), Machine::New(r));
  }
  platform::DateTime next = kAt;
  next.second += 1;
  sandbox.Pass(next);
  std::map<std::string, std::string> files = m.Files();
  for (const Row& r : kRows) {
    SCOPED_TRACE(m.Installed(r));
    EXPECT_EQ(files[m.Installed(r)], Machine::New(r));
    EXPECT_EQ(files.count(m.Source(r)), 0u);
    EXPECT_TRUE(files[m.Backup(r, kStamp)] == Machine::Old(r) ||
                files[m.Backup(r, kNextStamp)] == Machine::Old(r))
        << "old version in no backup";
  }
  EXPECT_EQ(files[m.Backup(kEarlierRow, kEarlierStamp)], kEarlierBytes);
}

// What a second pass starts from: each file's contents and read-only flag.
// What a copy left beside an installed script counts by that script, since
// its name is random.
std::map<std::string, std::string> StateOf(const Machine& m,
                                           const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> state;
  for (const auto& [path, bytes] : files) {
    std::string read_only = testing_support::IsReadOnly(path) ? " (read-only)" : "";
    if (!IsBesideAnInstalledScript(m, path)) {
      state[path] = bytes + read_only;
      continue;
    }
    for (const Row& r : kRows) {
      if (path.rfind(m.Installed(r) + ".", 0) == 0) state[m.Installed(r) + ".*"] += "+";
    }
  }
  return state;
}

class UpdateRunSweep : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sandbox_ = new Sandbox;
    steps_ = StepsOfAPass(*sandbox_);
    std::cout << "one pass takes " << steps_ << " file-system steps; " << 3 * steps_
              << " faults are swept\n";
  }
  static void TearDownTestSuite() {
    delete sandbox_;
    sandbox_ = nullptr;
  }

  // Sweeps `mode` over steps 1..steps_: the first pass in this process or,
  // to end the process, in a child; then the checks, and a second pass from
  // each state the first passes leave (the same state gives the same pass).
  static void Sweep(FaultMode mode) {
    Sandbox& sandbox = *sandbox_;
    const Machine& m = sandbox.machine();
    std::set<std::map<std::string, std::string>> states;
    for (uint64_t at = 1; at <= steps_; ++at) {
      sandbox.Reset();
      if (HasFailure()) return;
      std::string step;
      if (mode == FaultMode::kEndProcess) {
        ChildProcess child("pass", {sandbox.config_dir(), std::to_string(at)});
        ASSERT_EQ(child.Wait(), platform::kFaultExitCode) << "step " << at << " not reached";
      } else {
        platform::ScopedFaultInjection fault(mode, at);
        sandbox.Pass(kAt);
        step = platform::FaultedStep();
      }
      SCOPED_TRACE("fault at step " + std::to_string(at) + " of " + std::to_string(steps_) + " " +
                   step);
      std::map<std::string, std::string> files = m.Files();
      CheckCutShort(m, files);
      if (states.insert(StateOf(m, files)).second) CheckSecondPassFinishes(sandbox);
      if (HasFailure()) return;  // the first failing step says enough
    }
    std::cout << steps_ << " steps left " << states.size() << " different states\n";
  }

  static Sandbox* sandbox_;
  static uint64_t steps_;
};

Sandbox* UpdateRunSweep::sandbox_ = nullptr;
uint64_t UpdateRunSweep::steps_ = 0;

}  // namespace

TEST_F(UpdateRunSweep, APassCountsTheSameStepsEachTime) {
  ASSERT_GT(steps_, 0u);
  EXPECT_EQ(StepsOfAPass(*sandbox_), steps_);
}

TEST_F(UpdateRunSweep, AStepFailingOnce) { Sweep(FaultMode::kFailOnce); }

TEST_F(UpdateRunSweep, EveryStepFailingFromOneOn) { Sweep(FaultMode::kFailFromThen); }

TEST_F(UpdateRunSweep, TheProcessEndingAtAStep) {
  Sweep(FaultMode::kEndProcess);
  // A child told to end after the last step finishes its pass instead: the
  // child's pass takes the same steps as this process's.
  sandbox_->Reset();
  ChildProcess child("pass", {sandbox_->config_dir(), std::to_string(steps_ + 1)});
  EXPECT_EQ(child.Wait(), 0);
}
