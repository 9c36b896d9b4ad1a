#pragma once

#include <ctime>

#include "platform/clock.h"

namespace platform {

// A POSIX time (seconds and nanoseconds) as a local DateTime.
DateTime LocalDateTime(const timespec& time);

}  // namespace platform
