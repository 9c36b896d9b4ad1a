// Service states from the Service Control Manager and the service host.
#include "platform/service_state.h"

#include <windows.h>

#include <exception>
#include <utility>

#include "platform/win32/last_error_status.h"
#include "platform/win32/wide.h"

namespace platform {
namespace {

// Owns a Service Control Manager handle, which CloseHandle cannot close.
class ScHandle {
 public:
  // Takes ownership of the handle; a null handle is allowed and is never closed.
  explicit ScHandle(SC_HANDLE handle) : handle_(handle) {}
  ~ScHandle() {
    if (handle_ != nullptr) CloseServiceHandle(handle_);
  }
  ScHandle(const ScHandle&) = delete;
  ScHandle& operator=(const ScHandle&) = delete;
  SC_HANDLE get() const { return handle_; }

 private:
  SC_HANDLE handle_;
};

// What the one service of this process shares with its control handler and
// its service main, which the dispatcher calls on threads of its own.
struct HostState {
  // Wide service name, kept alive for the dispatch table and for RegisterServiceCtrlHandlerExW.
  std::wstring name;
  // Points to the caller's callbacks, which stay valid because RunServiceHost blocks until the
  // dispatcher returns.
  const std::function<void()>* start = nullptr;
  const std::function<void()>* stop = nullptr;
  SERVICE_STATUS_HANDLE status_handle = nullptr;
  // Manual-reset event that the control handler sets to release ServiceMain from its wait.
  HANDLE stop_event = nullptr;
  // Increases with each pending report so the manager can see progress.
  DWORD checkpoint = 0;
  // An exception from start or stop, held so RunServiceHost can rethrow it.
  std::exception_ptr failure;
};

// Points to RunServiceHost's local state only while the dispatcher runs; the callbacks reach it
// through this pointer because the API passes them no context.
HostState* host = nullptr;

void Report(DWORD state, DWORD wait_hint) {
  SERVICE_STATUS status = {};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  // Stop and shutdown are accepted only while the service is running.
  status.dwControlsAccepted =
      state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  status.dwWin32ExitCode = NO_ERROR;
  bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
  // Pending states number their reports 1, 2, …; other states send 0. For example, start pending
  // sends 1, running sends 0 and stop pending sends 2.
  status.dwCheckPoint = pending ? ++host->checkpoint : 0;
  status.dwWaitHint = wait_hint;
  SetServiceStatus(host->status_handle, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, LPVOID, LPVOID) {
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    // Reports stop pending with a 30-second hint before waking ServiceMain, which then runs stop
    // and reports stopped.
    Report(SERVICE_STOP_PENDING, 30000);
    SetEvent(host->stop_event);
    return NO_ERROR;
  }
  // Interrogate needs no action: returning NO_ERROR is enough.
  if (control == SERVICE_CONTROL_INTERROGATE) return NO_ERROR;
  return ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  host->status_handle = RegisterServiceCtrlHandlerExW(host->name.c_str(), Control, nullptr);
  // Without a status handle the service cannot report, so it returns without running start.
  if (host->status_handle == nullptr) return;
  Report(SERVICE_START_PENDING, 30000);
  try {
    (*host->start)();
    Report(SERVICE_RUNNING, 0);
    // Blocks until a stop or shutdown control sets the event.
    WaitForSingleObject(host->stop_event, INFINITE);
    (*host->stop)();
  } catch (...) {
    // Carried to RunServiceHost, which rethrows it once the dispatcher has
    // returned; the service has stopped meanwhile.
    host->failure = std::current_exception();
  }
  // Reached on success and after a caught exception alike, so the manager always hears that the
  // service stopped.
  Report(SERVICE_STOPPED, 0);
}

}  // namespace

Status GetServiceState(const std::string& machine, const std::string& name, int* state) {
  std::wstring machine_name = Widen(machine);
  // An empty machine name passes null, which means the local computer.
  ScHandle manager(OpenSCManagerW(machine.empty() ? nullptr : machine_name.c_str(), nullptr,
                                  SC_MANAGER_CONNECT));
  if (manager.get() == nullptr) {
    return StatusFromLastError(GetLastError(), "open service manager");
  }
  ScHandle service(OpenServiceW(manager.get(), Widen(name).c_str(), SERVICE_QUERY_STATUS));
  if (service.get() == nullptr) {
    return StatusFromLastError(GetLastError(), "open service '" + name + "'");
  }
  SERVICE_STATUS status = {};
  if (!QueryServiceStatus(service.get(), &status)) {
    return StatusFromLastError(GetLastError(), "query service '" + name + "'");
  }
  // Values from SERVICE_STOPPED through SERVICE_PAUSED pass through unchanged; any other value
  // becomes kServiceUnknown.
  DWORD current = status.dwCurrentState;
  *state = current >= SERVICE_STOPPED && current <= SERVICE_PAUSED ? static_cast<int>(current)
                                                                   : kServiceUnknown;
  return Status();
}

Status SetServiceStateFile(const std::string&, int) { return Status(); }

Status RunServiceHost(const std::string& name, const std::function<void()>& start,
                      const std::function<void()>& stop) {
  // Lives on this stack frame for the whole dispatch, which blocks until the service stops.
  HostState state;
  state.name = Widen(name);
  state.start = &start;
  state.stop = &stop;
  state.stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (state.stop_event == nullptr) return StatusFromLastError(GetLastError(), "create event");
  // Must be set before the dispatcher starts, because ServiceMain and Control read it right away.
  host = &state;
  // The null entry ends the table; this process hosts one service.
  SERVICE_TABLE_ENTRYW table[] = {{state.name.data(), ServiceMain}, {nullptr, nullptr}};
  Status result;
  if (!StartServiceCtrlDispatcherW(table)) {
    result = StatusFromLastError(GetLastError(), "start service '" + name + "'");
  }
  // Cleared before the event is closed, once no callback can run any more.
  host = nullptr;
  CloseHandle(state.stop_event);
  // An exception from the service's callbacks takes precedence over the dispatcher's status.
  if (state.failure) std::rethrow_exception(state.failure);
  return result;
}

}  // namespace platform
