#pragma once

#include <functional>
#include <string>

#include "platform/status.h"

namespace platform {

// The state numbers of a Windows service (SERVICE_STOPPED and the rest).
enum ServiceState : int {
  kServiceUnknown = 0,
  kServiceStopped = 1,
  kServiceStartPending = 2,
  kServiceStopPending = 3,
  kServiceRunning = 4,
  kServiceContinuePending = 5,
  kServicePausePending = 6,
  kServicePaused = 7,
};

// The state of the service `name` on `machine` (empty: this machine) as
// its state number 1 to 7, 0 for any other value; a failure when it cannot
// be read (IsNotFound: no such service).
// Windows: OpenSCManagerW, OpenServiceW(SERVICE_QUERY_STATUS),
// QueryServiceStatus. POSIX: the state file `name` in the services folder
// ($VELMO_SERVICES_DIR, else /run/velmo/services; `machine` must be empty),
// holding the state number and the service's process id; a running state
// whose process is gone reads as stopped, because a killed service cannot
// write its last state.
Status GetServiceState(const std::string& machine, const std::string& name, int* state);

// Records the state of this process's service `name` for GetServiceState.
// Windows: nothing, the Service Control Manager holds the state.
// POSIX: writes the state file (state number and this process's id) into
// the services folder, which is created when missing; the file is replaced
// whole, so a reader never sees half of it.
Status SetServiceStateFile(const std::string& name, int state);

// Runs this process as the service `name`: `start` is called once the
// service is starting and must return when it serves; `stop` is called when
// the service is told to stop and must return when it has stopped. Returns
// after `stop`. An exception of `start` or `stop` stops the service and
// goes on to the caller. Windows: StartServiceCtrlDispatcherW; the service main
// registers a control handler (RegisterServiceCtrlHandlerExW) that turns
// SERVICE_CONTROL_STOP and SHUTDOWN into the stop, and SetServiceStatus
// reports start pending, running, stop pending and stopped. Fails when the
// process was not started by the Service Control Manager.
// POSIX: runs in the foreground until SIGTERM or SIGINT, writing the same
// four states into the state file (SetServiceStateFile).
Status RunServiceHost(const std::string& name, const std::function<void()>& start,
                      const std::function<void()>& stop);

}  // namespace platform
