// This file declares the step counter of fault injection (fault_injection.h),
// which both backends call before each file-system step. Backends only.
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
