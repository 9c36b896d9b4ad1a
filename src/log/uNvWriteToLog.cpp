// Line identifiers and time stamps of the log types.
#include "log/uNvWriteToLog.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/text.h"
#include "env/IniFile.h"
#include "env/uJCLCopied.h"
#include "env/uNvPaths.h"
#include "env/uVerInfo.h"
#include "log/log_text.h"
#include "log/uLogIni.h"
#include "platform/files.h"
#include "platform/locale_info.h"
#include "platform/locked_append.h"
#include "platform/path_name.h"
#include "platform/process_env.h"
#include "platform/text_encoding.h"

using namespace logtext;

std::string NewThreadID(const platform::DateTime& aNow) {
  int64_t ms =
      ((int64_t{aNow.hour} * 60 + aNow.minute) * 60 + aNow.second) * 1000 + aNow.millisecond;
  // Millionths of a day: ms * 1000000 / 86400000.
  return std::to_string(ms * 10 / 864);
}

std::string NewThreadID() { return NewThreadID(platform::LocalNow()); }

std::string FormatLogTimeStamp(const platform::DateTime& aNow, const std::string& aDateSeparator,
                               const std::string& aTimeSeparator) {
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%04d%s%02d%s%02d", aNow.year, aDateSeparator.c_str(),
                aNow.month, aDateSeparator.c_str(), aNow.day);
  std::snprintf(time, sizeof time, "%02d%s%02d%s%02d%s%03d", aNow.hour, aTimeSeparator.c_str(),
                aNow.minute, aTimeSeparator.c_str(), aNow.second, aTimeSeparator.c_str(),
                aNow.millisecond);
  return std::string(date) + " " + time;
}
