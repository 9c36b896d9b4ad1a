// The Windows backend's half of fault injection: the injected error codes
// and the end of the process.
#include "platform/fault_step.h"

#include <windows.h>

#include <cstdlib>

#include "platform/fault_injection.h"

namespace platform {

bool InjectFault(fault::StepOutcome outcome) {
  switch (outcome) {
    case fault::StepOutcome::kRun:
      return false;
    case fault::StepOutcome::kFailIo:
      SetLastError(ERROR_IO_DEVICE);
      return true;
    case fault::StepOutcome::kFailNotSupported:
      SetLastError(ERROR_NOT_SUPPORTED);
      return true;
    case fault::StepOutcome::kEndProcess:
      break;
  }
  // As a power cut would: no DLL detach, no exit handlers, no flush of the C
  // runtime's buffers.
  TerminateProcess(GetCurrentProcess(), kFaultExitCode);
  std::_Exit(kFaultExitCode);  // not reached: the call above ends this thread too
}

}  // namespace platform
