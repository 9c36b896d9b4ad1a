/*
 * Reads the local wall-clock time, down to milliseconds, into a DateTime.
 */
#include "platform/clock.h"

#include <windows.h>

namespace platform {

DateTime LocalNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return DateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace platform
