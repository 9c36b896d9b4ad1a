// This file declares fault injection in the file-system layer: a test makes
// the n-th file-system step of the process fail, or ends the process there.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What happens at the chosen step.
enum class FaultMode {
  kCountOnly,     // nothing: the steps are only counted
  kFailOnce,      // that step fails; the later ones run
  kFailFromThen,  // that step and every later one fail
  kEndProcess,    // the process ends instead of taking that step (kFaultExitCode)
};

// The error an injected failure reports, as the backend's own code, so the
// caller handles it as a real one.
enum class FaultError {
  kIo,            // Windows: ERROR_IO_DEVICE. POSIX: EIO.
  kNotSupported,  // Windows: ERROR_NOT_SUPPORTED. POSIX: EOPNOTSUPP.
};

// The exit code of a process ended by kEndProcess.
inline constexpr int kFaultExitCode = 86;

// Counts the file-system steps of the process (every thread) from here on,
// the first being 1, and applies `mode` at step `at` (0: at none). A step is
// one operating-system call of the functions of files.h and text_file.h,
// counted by both backends just before they make it: a copy counts its
// opens, reads, writes, flushes, renames and syncs one by one, so a fault
// can fall between any two of them. Windows' CopyFileW is one call and one
// step, so the two backends' counts differ. Appends to log files
// (locked_append.h) are not counted: the log reports a failed write by
// result and the run goes on, so its steps change no other file.
// kEndProcess ends the process at once: no destructors, no exit handlers,
// no flush of buffers kept by the process (POSIX: _exit(). Windows:
// TerminateProcess()).
// Until a test starts it, a step costs one relaxed atomic load.
void StartFaultInjection(FaultMode mode, uint64_t at, FaultError error = FaultError::kIo);

// Stops counting; every step runs again.
void StopFaultInjection();

// The steps counted since the start.
uint64_t FaultStepCount();

// The name of the step the first injected failure fell on ("link",
// "rename", ...); empty when none fell.
std::string FaultedStep();

// Fault injection for the life of the object.
class ScopedFaultInjection {
 public:
  ScopedFaultInjection(FaultMode mode, uint64_t at, FaultError error = FaultError::kIo) {
    StartFaultInjection(mode, at, error);
  }
  ~ScopedFaultInjection() { StopFaultInjection(); }
  ScopedFaultInjection(const ScopedFaultInjection&) = delete;
  ScopedFaultInjection& operator=(const ScopedFaultInjection&) = delete;
};

}  // namespace platform
