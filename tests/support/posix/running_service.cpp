// A service program run for a test, POSIX half: the program in the
// foreground, stopped with SIGTERM.
#include "running_service.h"

namespace testing_support {

std::string RunningService::Launch(const std::string& exe) {
  process_ = std::make_unique<ChildProcess>(Program{exe, {}, {}, ""});
  return process_->Finished() && process_->Wait() == -1 ? "cannot start " + exe : "";
}

std::string RunningService::AskToStop() {
  process_->Terminate();
  return "";
}

bool RunningService::Ended() { return process_->Finished(); }

std::string RunningService::Remove() {
  int code = process_->Wait();
  return code == 0 ? "" : "the service program ended with exit code " + std::to_string(code);
}

}  // namespace testing_support
