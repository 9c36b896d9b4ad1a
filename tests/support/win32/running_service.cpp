// A service program run for a test, Windows half: the Service Control
// Manager.
#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

#include "running_service.h"
#include "temp_dir.h"

namespace testing_support {

namespace {

SC_HANDLE Sc(long long handle) { return reinterpret_cast<SC_HANDLE>(handle); }

std::string Failed(const std::string& call) {
  return call + " failed with error " + std::to_string(GetLastError());
}

// The command line the manager starts the service with; empty when unknown.
std::wstring BinaryPath(SC_HANDLE service) {
  DWORD needed = 0;
  // This first call only asks for the buffer size the configuration needs; it fails by design.
  QueryServiceConfigW(service, nullptr, 0, &needed);
  std::vector<unsigned char> buffer(needed);
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  // A zero size means the size query itself failed, so there is no configuration to read.
  if (needed == 0 || !QueryServiceConfigW(service, config, needed, &needed) ||
      config->lpBinaryPathName == nullptr) {
    return L"";
  }
  return config->lpBinaryPathName;
}

bool IsStopped(SC_HANDLE service) {
  SERVICE_STATUS status{};
  return QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_STOPPED;
}

}  // namespace

std::string RunningService::Launch(const std::string& exe) {
  std::wstring name = FsPath(name_).wstring();
  // The path is quoted so that a folder with spaces stays one program path; BinaryPath must return
  // exactly this text for a registered service to be reused.
  std::wstring command = L"\"" + FsPath(exe).wstring() + L"\"";
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (manager == nullptr) return Failed("OpenSCManagerW");
  manager_ = reinterpret_cast<long long>(manager);
  SC_HANDLE service =
      CreateServiceW(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                     command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  // Only an existing service is opened; any other failure of CreateServiceW falls through to the
  // check below.
  if (service == nullptr && GetLastError() == ERROR_SERVICE_EXISTS) {
    service = OpenServiceW(manager, name.c_str(), SERVICE_ALL_ACCESS);
    if (service == nullptr) return Failed("OpenServiceW");
    if (BinaryPath(service) != command) {
      CloseServiceHandle(service);
      // The manager handle stays in manager_, so Remove still closes it.
      return "a service " + name_ + " of another program is registered; it is left alone";
    }
    // Left behind by an interrupted test: stopped before it starts again.
    SERVICE_STATUS status{};
    // The result is ignored, as the old service may already be stopped; the loop below then ends
    // at once, or after kPatience at most.
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!IsStopped(service) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // GetLastError still holds the error of CreateServiceW here, since the branch above ran only
  // when the create succeeded or the service existed.
  if (service == nullptr) return Failed("CreateServiceW");
  service_ = reinterpret_cast<long long>(service);
  // service_ is set before the start, so Remove deletes the registration even when the start
  // fails.
  if (!StartServiceW(service, 0, nullptr)) return Failed("StartServiceW");
  return "";
}

std::string RunningService::AskToStop() {
  SERVICE_STATUS status{};
  if (!ControlService(Sc(service_), SERVICE_CONTROL_STOP, &status) &&
      GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
    return Failed("ControlService");
  }
  return "";
}

// The program counts as ended once the manager reports the service stopped.
bool RunningService::Ended() { return IsStopped(Sc(service_)); }

std::string RunningService::Remove() {
  std::string failure;
  if (service_ != 0) {
    // DeleteService only marks the service for deletion; the registration goes away once its
    // handles are closed.
    if (!DeleteService(Sc(service_))) failure = Failed("DeleteService");
    CloseServiceHandle(Sc(service_));
    service_ = 0;
  }
  if (manager_ != 0) CloseServiceHandle(Sc(manager_));
  manager_ = 0;
  return failure;
}

}  // namespace testing_support
