#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "child_process.h"

namespace testing_support {

// A service program running as the service `name` while the object lives,
// the way the machine runs it, so that GetServiceState reads it as running.
// POSIX: the program started in the foreground with this process's
// environment (it records its states in the folder of ServiceStateFixture)
// and stopped with SIGTERM. Windows: registered with the Service Control
// Manager (CreateServiceW, own process, demand start), started
// (StartServiceW), stopped (ControlService with SERVICE_CONTROL_STOP) and
// deleted (DeleteService), also when it did not start. A service of that
// name that is already registered is taken over only when it runs the same
// program, as one left behind by an interrupted test would.
class RunningService {
 public:
  RunningService(const std::string& name, const std::string& exe);
  ~RunningService();
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;

  // Empty once the service reads running; else what went wrong.
  const std::string& failure() const { return failure_; }
  // Stops the service, waits until it reads stopped and takes it away; what
  // went wrong, or empty. Calls after the first do nothing.
  std::string Stop();

 private:
  // Far beyond a start or stop under Wine; only a service that hangs meets it.
  static constexpr std::chrono::seconds kPatience{60};

  // Waits until the service reads `state`, giving up when its program has
  // ended first; what went wrong, or empty.
  std::string Await(int state);

  // The backend half. Launch starts the program, AskToStop tells it to
  // stop, Ended tells whether its program has ended, and Remove waits for
  // the program and takes the service away; each says what went wrong.
  std::string Launch(const std::string& exe);
  std::string AskToStop();
  bool Ended();
  std::string Remove();

  std::string name_;
  std::string failure_;
  bool launched_ = false;
  bool stopped_ = false;
  std::unique_ptr<ChildProcess> process_;  // POSIX
  long long manager_ = 0;                  // Windows: the SC_HANDLEs
  long long service_ = 0;
};

}  // namespace testing_support
