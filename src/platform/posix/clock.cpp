/*
 * Turns the realtime clock into local calendar fields, with whole milliseconds, for LocalNow.
 */
#include "platform/clock.h"

#include "platform/posix/local_time.h"

namespace platform {

DateTime LocalDateTime(const timespec& time) {
  tm local{};
  localtime_r(&time.tv_sec, &local);
  // tm counts years from 1900 and months from 0, so both are shifted; 123456789 ns becomes 123 ms.
  return DateTime{local.tm_year + 1900,
                  local.tm_mon + 1,
                  local.tm_mday,
                  local.tm_hour,
                  local.tm_min,
                  local.tm_sec,
                  static_cast<int>(time.tv_nsec / 1000000)};
}

DateTime LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalDateTime(now);
}

}  // namespace platform
