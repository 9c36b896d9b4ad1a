// This file declares StepFails, the Windows backend's hook for fault
// injection (fault_injection.h) before each file-system step.
#pragma once

#include "platform/fault_step.h"

namespace platform {

// Sets the last error to the injected code and says true; ends the process
// when told to.
bool InjectFault(fault::StepOutcome outcome);

// Counts the file-system step `name`. True when an injected fault fails it:
// GetLastError() then gives the code, as after a failed call, and the step
// must not be taken.
inline bool StepFails(const char* name) {
  fault::StepOutcome outcome = fault::NextStep(name);
  return outcome != fault::StepOutcome::kRun && InjectFault(outcome);
}

}  // namespace platform
