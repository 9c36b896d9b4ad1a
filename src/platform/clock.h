#pragma once

namespace platform {

// A local calendar date and time with milliseconds. All zero stands for
// "no date".
struct DateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  bool operator==(const DateTime&) const = default;
};

// The current local date and time. Windows: GetLocalTime. POSIX:
// clock_gettime() and localtime_r().
DateTime LocalNow();

}  // namespace platform
