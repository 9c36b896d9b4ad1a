// Service state files and the foreground service host.
#include "platform/service_state.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/files.h"
#include "platform/posix/errno_status.h"
#include "platform/text_file.h"

namespace platform {
namespace {

std::string ServicesFolder() {
  const char* folder = std::getenv("VELMO_SERVICES_DIR");
  std::string path = folder != nullptr && *folder != '\0' ? folder : "/run/velmo/services";
  if (path.back() != '/') path += '/';
  return path;
}

// A name that stays one file inside the folder.
bool IsFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

bool ProcessAlive(long pid) {
  if (pid <= 0) return false;
  // EPERM: it exists but belongs to another user.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

Status GetServiceState(const std::string& machine, const std::string& name, int* state) {
  if (!machine.empty()) {
    return Status::Error(EINVAL, Status::Category::kOther,
                         "no remote service states: '" + machine + "'");
  }
  if (!IsFileName(name)) return StatusFromErrno(ENOENT, "service '" + name + "'");
  std::string text;
  Status read = ReadWholeFile(ServicesFolder() + name, &text);
  if (!read.ok()) return read;
  std::istringstream fields(text);
  long number = -1;
  long pid = 0;
  if (!(fields >> number >> pid)) {
    return Status::Error(EINVAL, Status::Category::kOther,
                         "service state file '" + name + "' unreadable");
  }
  if (number < kServiceStopped || number > kServicePaused) number = kServiceUnknown;
  if (number == kServiceRunning && !ProcessAlive(pid)) number = kServiceStopped;
  *state = static_cast<int>(number);
  return Status();
}

Status SetServiceStateFile(const std::string& name, int state) {
  if (!IsFileName(name)) return StatusFromErrno(EINVAL, "service '" + name + "'");
  std::string folder = ServicesFolder();
  Status created = CreateFolders(folder);
  if (!created.ok()) return created;
  return WriteWholeFile(folder + name,
                        std::to_string(state) + " " + std::to_string(getpid()) + "\n");
}

Status RunServiceHost(const std::string& name, const std::function<void()>& start,
                      const std::function<void()>& stop) {
  // Blocked before any thread of `start` exists, so that the threads inherit
  // the mask and sigwait here is the one taker of the signals.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigset_t previous;
  int error = pthread_sigmask(SIG_BLOCK, &signals, &previous);
  if (error != 0) return StatusFromErrno(error, "block signals");
  Status status = SetServiceStateFile(name, kServiceStartPending);
  try {
    if (status.ok()) {
      start();
      status = SetServiceStateFile(name, kServiceRunning);
      int received = 0;
      while ((error = sigwait(&signals, &received)) == EINTR) {
      }
      Status pending = SetServiceStateFile(name, kServiceStopPending);
      stop();
      Status stopped = SetServiceStateFile(name, kServiceStopped);
      if (status.ok()) status = !pending.ok() ? pending : stopped;
    }
  } catch (...) {
    // A service that failed to start or stop has stopped; its caller gets
    // the failure itself.
    SetServiceStateFile(name, kServiceStopped).IgnoreError("the failure that ended it goes on");
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  int restored = pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (status.ok() && restored != 0) return StatusFromErrno(restored, "restore signals");
  return status;
}

}  // namespace platform
