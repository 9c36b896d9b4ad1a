/*
 * Tests the POSIX service state, kept as one file per service in the folder named by an
 * environment variable; each file holds a state number and a process id. GetServiceState reads the
 * file and turns a running state whose process is gone into stopped, while SetServiceStateFile
 * writes the file for the calling process. The service host runs in a child process: the parent
 * polls the state file until it reads running, then sends SIGTERM to stop it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/service_state.h"
#include "system_fixture.h"
#include "temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::ReadFile;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;
using testing_support::WriteFile;

// The test process is alive while it reads, so its pid keeps a running state running.
const std::string kOwnPid = std::to_string(getpid());
// Above any pid_max Linux allows, so no process has it.
const std::string kGonePid = std::to_string(INT_MAX);

TEST(ServiceStateFile, StatesReadAsWritten) {
  struct Case {
    std::string contents;
    int state;
  };
  const Case cases[] = {
      {"1 " + kOwnPid + "\n", 1},
      {"2 " + kOwnPid + "\n", 2},
      {"3 " + kOwnPid + "\n", 3},
      {"4 " + kOwnPid + "\n", 4},
      {"5 " + kOwnPid + "\n", 5},
      {"6 " + kOwnPid + "\n", 6},
      {"7 " + kOwnPid + "\n", 7},
      // A running service whose process is gone has stopped.
      {"4 " + kGonePid + "\n", 1},
      // Only running is checked against the process: the others stay.
      {"2 " + kGonePid + "\n", 2},
      {"7 " + kGonePid + "\n", 7},
      // Any other number is unknown.
      {"0 " + kOwnPid + "\n", 0},
      {"8 " + kOwnPid + "\n", 0},
      {"-1 " + kOwnPid + "\n", 0},
  };
  TempDir dir;
  ScopedEnvVar folder("VELMO_SERVICES_DIR", dir.path());
  for (const Case& c : cases) {
    // Each case rewrites the same file, so only the current contents are read.
    WriteFile(dir.File("NvSysInfoService"), c.contents);
    int state = -1;
    // An empty machine name means this machine.
    platform::Status status = platform::GetServiceState("", "NvSysInfoService", &state);
    ASSERT_TRUE(status.ok()) << c.contents << status.message();
    EXPECT_EQ(state, c.state) << c.contents;
  }
}

TEST(ServiceStateFile, FailuresAreStatuses) {
  struct Case {
    const char* what;
    std::string machine;
    std::string name;
    const char* contents;  // nullptr: no file
    bool not_found;
  };
  const Case cases[] = {
      {"no file", "", "Svc", nullptr, true},
      {"no process id", "", "Svc", "4\n", false},
      {"not a number", "", "Svc", "running\n", false},
      {"a name that leaves the folder", "", "../Svc", nullptr, true},
      {"another machine", "server", "Svc", "4 1\n", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ScopedEnvVar folder("VELMO_SERVICES_DIR", dir.path());
    if (c.contents != nullptr) WriteFile(dir.File("Svc"), c.contents);
    int state = -1;
    platform::Status status = platform::GetServiceState(c.machine, c.name, &state);
    EXPECT_FALSE(status.ok()) << c.what;
    EXPECT_EQ(status.IsNotFound(), c.not_found) << c.what;
    // The output stays -1 on every failure, so it is written only on success.
    EXPECT_EQ(state, -1) << c.what;
  }
}

TEST(ServiceStateFile, TheServiceWritesItsStateAndProcess) {
  TempDir dir;
  // The nested folder does not exist yet; writing the state must create both levels.
  ScopedEnvVar folder("VELMO_SERVICES_DIR", dir.File("run/services"));
  ASSERT_TRUE(platform::SetServiceStateFile("NvSysInfoService", platform::kServiceRunning).ok());
  // 4 is running, followed by the writer's own pid.
  EXPECT_EQ(ReadFile(dir.File("run/services/NvSysInfoService")), "4 " + kOwnPid + "\n");
  int state = -1;
  ASSERT_TRUE(platform::GetServiceState("", "NvSysInfoService", &state).ok());
  EXPECT_EQ(state, platform::kServiceRunning);
}

// Runs the service host until it is told to stop; `start` and `stop` leave
// marks in the folder args[0].
int HostJob(const std::vector<std::string>& args) {
  const std::string folder = args.at(0);
  platform::Status status = platform::RunServiceHost(
      "VelmoTestService", [&] { WriteFile(folder + "started", "1"); },
      [&] { WriteFile(folder + "stopped", "1"); });
  return status.ok() ? 0 : 1;
}

// A service whose start fails: exit code 3 when the failure reached the
// caller of the host.
int FailingHostJob(const std::vector<std::string>&) {
  try {
    platform::Status status = platform::RunServiceHost(
        "VelmoTestService", [] { throw std::runtime_error("no start"); }, [] {});
    return status.ok() ? 0 : 1;
  } catch (const std::runtime_error&) {
    return 3;
  }
}

[[maybe_unused]] const int kChildJobs =
    testing_support::RunIfChild({{"host", HostJob}, {"failing-host", FailingHostJob}});

TEST(ServiceHost, RunsUntilSigtermAndReportsEachState) {
  TempDir dir;
  ScopedEnvVar folder("VELMO_SERVICES_DIR", dir.path());
  ChildProcess child("host", {dir.path()});
  const std::string file = dir.File("VelmoTestService");
  int state = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls until the file reads running. It fails if 20 seconds pass or the child exits first.
  while (!(platform::GetServiceState("", "VelmoTestService", &state).ok() &&
           state == platform::kServiceRunning)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never running";
    ASSERT_FALSE(child.Finished());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadFile(dir.File("started")), "1");
  // substr(2) skips the one-digit state and its space, leaving the host's pid.
  int pid = std::stoi(ReadFile(file).substr(2));
  // SIGTERM is the stop request; the host must run the stop callback and exit with 0.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(ReadFile(dir.File("stopped")), "1");
  ASSERT_TRUE(platform::GetServiceState("", "VelmoTestService", &state).ok());
  // After the host exits, the file must read stopped.
  EXPECT_EQ(state, platform::kServiceStopped);
}

}  // namespace

namespace {

TEST(ServiceHost, AFailedStartLeavesTheServiceStopped) {
  TempDir dir;
  ScopedEnvVar folder("VELMO_SERVICES_DIR", dir.path());
  ChildProcess child("failing-host", {});
  EXPECT_EQ(child.Wait(), 3);
  int state = -1;
  // Even though the start threw, a state file exists and reads stopped.
  ASSERT_TRUE(platform::GetServiceState("", "VelmoTestService", &state).ok());
  EXPECT_EQ(state, platform::kServiceStopped);
}

}  // namespace
