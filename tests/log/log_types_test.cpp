/*
 * Checks the thread identifier that NewThreadID derives from a time of day, and that
 * TLogFile::CheckLevel treats each in-type and its paired off-type alike at every level.
 */
#include <gtest/gtest.h>

#include "log/uNvWriteToLog.h"

namespace {

TEST(NewThreadID, TimeOfDayInMillionthsOfADay) {
  struct Case {
    platform::DateTime at;
    const char* id;
  };
  // One unit is 86.4 ms and the result is truncated: 86 ms gives 0, 87 ms gives 1, and
  // 23:59:59.999 gives 999999, never 1000000.
  const Case cases[] = {
      {{2024, 1, 1, 12, 0, 0, 0}, "500000"}, {{2024, 1, 1, 0, 0, 0, 0}, "0"},
      {{2024, 1, 1, 0, 0, 0, 86}, "0"},      {{2024, 1, 1, 0, 0, 0, 87}, "1"},
      {{2024, 1, 1, 6, 0, 0, 0}, "250000"},  {{2024, 1, 1, 23, 59, 59, 999}, "999999"}};
  for (const Case& c : cases) EXPECT_EQ(NewThreadID(c.at), c.id);
}

TEST(LogTypes, OffMembersShareTheBitOfTheirInPartner) {
  const std::pair<TLogType, TLogType> pairs[] = {
      {ltTermLogIn, ltTermLogOff}, {ltAppIn, ltAppOff}, {ltUserLogin, ltUserLogOff},
      {ltCoLogin, ltCoLogOff},     {ltError, ltFail},   {ltStart, ltDown}};
  // Starts at -1 so the all-types level is covered along with every value up to 4095.
  for (int level = -1; level < 4096; ++level) {
    for (const auto& [in, off] : pairs) {
      ASSERT_EQ(TLogFile::CheckLevel(level, in), TLogFile::CheckLevel(level, off)) << level;
    }
  }
}

}  // namespace
