// A service program run for a test: testing_support::RunningService, the
// waits for its states.
#include "running_service.h"

#include <chrono>
#include <thread>

#include "platform/service_state.h"

namespace testing_support {

RunningService::RunningService(const std::string& name, const std::string& exe) : name_(name) {
  failure_ = Launch(exe);
  launched_ = failure_.empty();
  if (launched_) failure_ = Await(platform::kServiceRunning);
}

RunningService::~RunningService() { Stop(); }

std::string RunningService::Stop() {
  if (stopped_) return "";
  stopped_ = true;
  std::string failure = launched_ ? AskToStop() : "";
  if (launched_ && failure.empty()) failure = Await(platform::kServiceStopped);
  std::string removed = Remove();
  return failure.empty() ? removed : failure;
}

std::string RunningService::Await(int state) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  int last = -1;
  for (;;) {
    // Looked at before the state, so that a last state written just before
    // the end is still read.
    bool ended = Ended();
    platform::Status read = platform::GetServiceState("", name_, &last);
    if (read.ok() && last == state) return "";
    if (ended) {
      return "the service program ended before its state read " + std::to_string(state);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return "the service state did not read " + std::to_string(state) + " (last " +
             (read.ok() ? std::to_string(last) : read.message()) + ")";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace testing_support
