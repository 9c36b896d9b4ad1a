// Fault injection's state, shared by both backends: the step counter and
// what happens at the chosen step.
#include "platform/fault_injection.h"

#include "platform/fault_step.h"

namespace platform {

namespace fault {

// Kept outside the unnamed namespace because fault_step.h declares it extern and its inline
// NextStep reads it.
std::atomic<bool> started{false};

namespace {

// With `at`, decides what CountStep returns once the count reaches `at`; `at` 0 means no step is
// chosen.
std::atomic<FaultMode> mode{FaultMode::kCountOnly};
std::atomic<FaultError> error{FaultError::kIo};
std::atomic<uint64_t> at{0};
std::atomic<uint64_t> count{0};
// Holds the pointer, not the text, so a name given to CountStep must stay valid until FaultedStep
// copies it.
std::atomic<const char*> faulted{nullptr};

// Any error other than kNotSupported reports as an I/O failure.
StepOutcome Failure() {
  return error.load(std::memory_order_relaxed) == FaultError::kNotSupported
             ? StepOutcome::kFailNotSupported
             : StepOutcome::kFailIo;
}

}  // namespace

StepOutcome CountStep(const char* name) {
  // Pairs with the release in StartFaultInjection: the settings are seen.
  if (!started.load(std::memory_order_acquire)) return StepOutcome::kRun;
  // Steps are numbered from 1. With `at` 3, steps 1 and 2 run; kFailOnce fails only step 3,
  // kFailFromThen fails 3, 4 and on.
  const uint64_t n = count.fetch_add(1, std::memory_order_relaxed) + 1;
  const uint64_t chosen = at.load(std::memory_order_relaxed);
  if (chosen == 0 || n < chosen) return StepOutcome::kRun;
  StepOutcome outcome = StepOutcome::kRun;
  switch (mode.load(std::memory_order_relaxed)) {
    case FaultMode::kCountOnly:
      return StepOutcome::kRun;
    case FaultMode::kFailOnce:
      if (n != chosen) return StepOutcome::kRun;
      outcome = Failure();
      break;
    case FaultMode::kFailFromThen:
      outcome = Failure();
      break;
    case FaultMode::kEndProcess:
      if (n != chosen) return StepOutcome::kRun;
      outcome = StepOutcome::kEndProcess;
      break;
  }
  const char* none = nullptr;
  // The exchange succeeds only while nothing is recorded, so the name of the first faulted step is
  // kept.
  faulted.compare_exchange_strong(none, name, std::memory_order_relaxed);
  return outcome;
}

}  // namespace fault

void StartFaultInjection(FaultMode mode, uint64_t at, FaultError error) {
  // `started` is cleared first and set with release last, so a CountStep that acquires true sees
  // these settings.
  fault::started.store(false, std::memory_order_relaxed);
  fault::mode.store(mode, std::memory_order_relaxed);
  fault::error.store(error, std::memory_order_relaxed);
  fault::at.store(at, std::memory_order_relaxed);
  fault::count.store(0, std::memory_order_relaxed);
  fault::faulted.store(nullptr, std::memory_order_relaxed);
  fault::started.store(true, std::memory_order_release);
}

void StopFaultInjection() { fault::started.store(false, std::memory_order_release); }

uint64_t FaultStepCount() { return fault::count.load(std::memory_order_relaxed); }

std::string FaultedStep() {
  const char* name = fault::faulted.load(std::memory_order_relaxed);
  return name != nullptr ? name : "";
}

}  // namespace platform
