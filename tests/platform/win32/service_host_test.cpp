/*
 * Runs this test program as a real Windows service to check that the service host reports running
 * and then stopped to the Service Control Manager. The test registers the program with a command
 * line carrying a flag, starts the service and waits for platform::GetServiceState to read
 * running. It then sends a stop control, waits for stopped and deletes the registration. When the
 * manager launches the program, the static initializer sees the flag, runs the host with empty
 * handlers before any test runs, and exits with its result.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/process_env.h"
#include "platform/service_state.h"

namespace {

constexpr wchar_t kServiceName[] = L"VelmoTestHostService";
constexpr wchar_t kHostFlag[] = L"--velmo-service-host";

// Started by the Service Control Manager with the flag: this program runs as
// the test service instead of its tests. The manager passes no environment
// of the test's, so the flag travels on the command line.
const int kHostRun = [] {
  if (std::wstring(GetCommandLineW()).find(kHostFlag) == std::wstring::npos) return 0;
  platform::Status hosted = platform::RunServiceHost(
      "VelmoTestHostService", [] {}, [] {});
  std::exit(hosted.ok() ? 0 : 1);
}();

// Owns a Service Control Manager handle.
struct ScHandle {
  SC_HANDLE handle;
  ~ScHandle() {
    if (handle != nullptr) CloseServiceHandle(handle);
  }
};

// Polls every 50 ms for up to 30 seconds; a failed query counts as the state not reached yet.
bool AwaitState(int wanted) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int state = -1;
    if (platform::GetServiceState("", "VelmoTestHostService", &state).ok() && state == wanted) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ServiceHost, ReportsRunningThenStoppedToTheServiceControlManager) {
  ScHandle manager{OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
  if (manager.handle == nullptr) GTEST_SKIP() << "no access to the Service Control Manager";
  std::wstring exe;
  {
    // The first call, with -1 marking the input as NUL-terminated, returns the length including
    // the terminator, which is trimmed after the second call fills the buffer.
    int n = MultiByteToWideChar(CP_UTF8, 0, platform::ExecutablePath().c_str(), -1, nullptr, 0);
    exe.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, platform::ExecutablePath().c_str(), -1, exe.data(), n);
    exe.resize(static_cast<size_t>(n - 1));
  }
  // Quotes the executable path so a path with spaces stays one argument.
  std::wstring command = L"\"" + exe + L"\" " + kHostFlag;
  ScHandle service{CreateServiceW(manager.handle, kServiceName, kServiceName, SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                  SERVICE_ERROR_IGNORE, command.c_str(), nullptr, nullptr, nullptr,
                                  nullptr, nullptr)};
  // A registration that already exists under the name is opened and reused instead.
  if (service.handle == nullptr && GetLastError() == ERROR_SERVICE_EXISTS) {
    service.handle = OpenServiceW(manager.handle, kServiceName, SERVICE_ALL_ACCESS);
  }
  ASSERT_NE(service.handle, nullptr) << GetLastError();
  int state = -1;
  ASSERT_TRUE(platform::GetServiceState("", "VelmoTestHostService", &state).ok());
  EXPECT_EQ(state, platform::kServiceStopped);
  ASSERT_TRUE(StartServiceW(service.handle, 0, nullptr)) << GetLastError();
  EXPECT_TRUE(AwaitState(platform::kServiceRunning));
  SERVICE_STATUS status = {};
  EXPECT_TRUE(ControlService(service.handle, SERVICE_CONTROL_STOP, &status)) << GetLastError();
  EXPECT_TRUE(AwaitState(platform::kServiceStopped));
  EXPECT_TRUE(DeleteService(service.handle)) << GetLastError();
}

}  // namespace
