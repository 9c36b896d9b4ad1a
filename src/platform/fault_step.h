// This file declares the step counter of fault injection (fault_injection.h)
// and the hook both backends call before each file-system step. Backends only.
#pragma once

#include <atomic>

namespace platform::fault {

// What the backend does with the step.
enum class StepOutcome { kRun, kFailIo, kFailNotSupported, kEndProcess };

// Whether a test has started fault injection.
extern std::atomic<bool> started;

// Counts the step `name` and says what becomes of it.
StepOutcome CountStep(const char* name);

inline StepOutcome NextStep(const char* name) {
  // Off, a step costs this load alone.
  if (!started.load(std::memory_order_relaxed)) return StepOutcome::kRun;
  return CountStep(name);
}

}  // namespace platform::fault

namespace platform {

// Each backend's half (fault_point.cpp): sets the backend's error code (errno
// on POSIX, the last error on Windows) to the injected one and says true;
// ends the process when told to.
bool InjectFault(fault::StepOutcome outcome);

// Counts the file-system step `name`. True when an injected fault fails it:
// the backend's error code then holds the code, as after a failed call, and
// the step must not be taken.
inline bool StepFails(const char* name) {
  fault::StepOutcome outcome = fault::NextStep(name);
  return outcome != fault::StepOutcome::kRun && InjectFault(outcome);
}

}  // namespace platform
