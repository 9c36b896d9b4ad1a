// The POSIX backend's half of fault injection: the injected errno values and
// the end of the process.
#include "platform/fault_step.h"

#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.h"

namespace platform {

bool InjectFault(fault::StepOutcome outcome) {
  switch (outcome) {
    case fault::StepOutcome::kRun:
      return false;
    case fault::StepOutcome::kFailIo:
      errno = EIO;
      return true;
    case fault::StepOutcome::kFailNotSupported:
      errno = EOPNOTSUPP;
      return true;
    case fault::StepOutcome::kEndProcess:
      break;
  }
  // As a power cut would: no exit handlers, no flush of stdio buffers.
  _exit(kFaultExitCode);
}

}  // namespace platform
