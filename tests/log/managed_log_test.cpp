/*
 * Drives the per-thread managed log through LogFile() inside a LogSandbox, so each test starts
 * with no Log.Ini and no thread data. A thread's first call creates the configuration if it is
 * absent and reads the [GLOBAL] level. Later calls on that thread reuse the level until
 * TManagedLogFile::ClearThreadData. Tests read the default log back through Messages and split
 * each line with ThreadIdOf and Tag. Held-file tests replace the retry wait through
 * TTextWriter::SetRetryWait, which is set on the class rather than on one writer, and reset it to
 * nullptr before the test ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "base/exception.h"
#include "file_hold.h"
#include "log/uNvWriteToLog.h"
#include "log_sandbox.h"
#include "platform/files.h"
#include "platform/process_env.h"
#include "platform/text_encoding.h"
#include "system_fixture.h"
#include "temp_dir.h"

namespace {

using log_testing::LogSandbox;
using log_testing::MaskTimeStamps;
using testing_support::ReadFile;

// Message lines of the default log: " | <id> | <tag> | <message>".
std::vector<std::string> Lines(const LogSandbox& box) {
  // Messages already drops the header and each time stamp, so each line starts with " | ".
  return log_testing::Messages(box.DefaultLog());
}

// The identifier runs from index 3 to the next separator, so " | 500000 | T_MNSJ | x" gives
// "500000".
std::string ThreadIdOf(const std::string& line) { return line.substr(3, line.find(" | ", 3) - 3); }

// Skips the identifier field by finding the separator after index 3, then takes the text up to the
// following separator.
std::string Tag(const std::string& line) {
  size_t first = line.find(" | ", 3) + 3;
  return line.substr(first, line.find(" | ", first) - first);
}

// Writes a minimal Log.Ini: the help section with its "**" line, then a [GLOBAL] section that
// holds only the level, with CR LF line endings.
void WriteLevel(const LogSandbox& box, const std::string& level) {
  box.WriteLogIni("[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=" + level + "\r\n");
}

TEST(ManagedLog, FirstCallCreatesTheConfigurationAndWritesWithItsDefaults) {
  LogSandbox box;
  EXPECT_FALSE(platform::FileExists(box.LogIni()));
  // With no Log.Ini the defaults apply (level 1), so ltStart is filtered and the call returns
  // false, yet the configuration file gets created.
  EXPECT_FALSE(LogFile().Write(ltStart, "start"));
  EXPECT_TRUE(platform::FileExists(box.LogIni()));
  // Nothing passed the level, so the log file is not created either.
  EXPECT_FALSE(platform::FileExists(box.DefaultLog()));
  EXPECT_FALSE(LogFile().Write(ltDown, "down"));
  EXPECT_FALSE(LogFile().Write("audit"));
  EXPECT_FALSE(platform::FileExists(box.DefaultLog()));
  // Both pass level 1: ltFail comes out tagged "#EXCEP" and ltError "#FALLA", in the order
  // written.
  EXPECT_TRUE(LogFile().Write(ltFail, "fail"));
  EXPECT_TRUE(LogFile().Write(ltError, "error"));
  EXPECT_TRUE(LogFile().WriteForced("forced"));
  std::vector<std::string> lines = Lines(box);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Tag(lines[0]), "#EXCEP");
  EXPECT_EQ(Tag(lines[1]), "#FALLA");
  EXPECT_EQ(Tag(lines[2]), "FORZADO");
  // Lines written by one thread share one identifier.
  EXPECT_EQ(ThreadIdOf(lines[0]), ThreadIdOf(lines[2]));
}

TEST(ManagedLog, LevelOfTheGeneralSection) {
  struct Case {
    const char* level;
    std::vector<std::string> tags;
  };
  // Level 0 admits only the two forced writes, 12 admits audit and message lines but not failures
  // or tech lines, and -1 admits every type.
  const Case cases[] = {{"0", {"FORZADO", "FORZADO"}},
                        {"1", {"#EXCEP", "FORZADO", "FORZADO"}},
                        {"12", {"T_AUDI", "T_MNSJ", "FORZADO", "FORZADO"}},
                        {"-1", {"#EXCEP", "T_AUDI", "T_MNSJ", "T_TECH", "FORZADO", "FORZADO"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    LogSandbox box;
    WriteLevel(box, c.level);
    LogFile().Write(ltFail, "fail");
    LogFile().Write(ltAudit, "audit");
    LogFile().Write(ltMsg, "msg");
    LogFile().Write(ltTech, "tech");
    LogFile().Write(ltForced, "forced");
    EXPECT_TRUE(LogFile().WriteForced("forced"));
    std::vector<std::string> tags;
    for (const std::string& line : Lines(box)) tags.push_back(Tag(line));
    EXPECT_EQ(tags, c.tags);
  }
}

TEST(ManagedLog, BlankMessageWritesNoLine) {
  LogSandbox box;
  WriteLevel(box, "-1");
  // Even at level -1, messages that are empty or only spaces are refused.
  EXPECT_FALSE(LogFile().Write(ltFail, "   "));
  EXPECT_FALSE(LogFile().Write(ltFail, ""));
  EXPECT_TRUE(Lines(box).empty());
}

TEST(ManagedLog, ConfigurationIsReadOncePerThread) {
  LogSandbox box;
  WriteLevel(box, "4");
  // The thread's first write reads level 4, which admits a plain Write.
  EXPECT_TRUE(LogFile().Write("before"));
  WriteLevel(box, "1");
  // Level 1 on disk is not seen, because this thread keeps the level it already read.
  EXPECT_TRUE(LogFile().Write("still level 4"));

  // Another thread reads the file anew.
  bool other = true;
  // A new thread has no cached data, so it reads level 1 and its plain Write is filtered.
  std::thread([&] { other = LogFile().Write("other thread"); }).join();
  EXPECT_FALSE(other);

  // A new identifier needs another millionth of a day (86.4 ms).
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Clearing drops the cached configuration and identifier, so this call reads level 1 anew and is
  // filtered.
  TManagedLogFile::ClearThreadData();
  EXPECT_FALSE(LogFile().Write("after clearing"));
  WriteLevel(box, "4");
  // Cleared again so the restored level 4 is read; because over 86.4 ms have passed, this line
  // gets a new identifier.
  TManagedLogFile::ClearThreadData();
  EXPECT_TRUE(LogFile().Write("again"));
  std::vector<std::string> lines = Lines(box);
  ASSERT_EQ(lines.size(), 3u);
  // The three lines are "before", "still level 4" and "again": the first two share an identifier
  // and the third has its own.
  EXPECT_EQ(ThreadIdOf(lines[0]), ThreadIdOf(lines[1]));
  EXPECT_NE(ThreadIdOf(lines[1]), ThreadIdOf(lines[2]));
}

TEST(ManagedLog, ProcessSectionsDoNotApply) {
  LogSandbox box;
  // A section named after the process asks for -1, but only [GLOBAL] is read, so audit stays
  // filtered at level 1.
  box.WriteLogIni("[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=1\r\n[" +
                  log_testing::ProcessName() + "]\r\nArchivo_Texto_Nivel=-1\r\n");
  EXPECT_FALSE(LogFile().Write(ltAudit, "audit"));
  EXPECT_TRUE(LogFile().Write(ltError, "error"));
}

TEST(ManagedLog, OtherFileAndResult) {
  LogSandbox box;
  WriteLevel(box, "12");
  // WriteInOtherFile writes into the logs folder under the given name, so its line does not show
  // up among the default log's lines.
  EXPECT_TRUE(LogFile().WriteInOtherFile("aparte.log", "aparte"));
  EXPECT_TRUE(LogFile().WriteResult(ltMsg, "copia", true));
  EXPECT_TRUE(LogFile().Write(ltMsg, "fallo", Exception("disco lleno")));
  EXPECT_TRUE(platform::FileExists(box.LogsFolder() + "aparte.log"));
  std::vector<std::string> lines = Lines(box);
  ASSERT_EQ(lines.size(), 2u);
  // WriteResult adds " --> Result = True" after the message, with the padding shown here.
  EXPECT_TRUE(lines[0].ends_with("T_MNSJ | copia     --> Result = True")) << lines[0];
  // The exception overload adds the exception's class and message in parentheses, and the accented
  // text comes back as UTF-8.
  EXPECT_TRUE(lines[1].ends_with("T_MNSJ | fallo(Excepción: Exception - disco lleno)")) << lines[1];
}

// A configuration held past the retries never makes a log call fail: the
// call writes with the defaults (level 1) and the next call reads the file.
TEST(ManagedLog, HeldConfigurationFallsBackToTheDefaultsForThatCall) {
  LogSandbox box;
  WriteLevel(box, "-1");
  {
    // The exclusive hold keeps the log from reading Log.Ini, and the empty wait lets the retries
    // run without sleeping.
    testing_support::ExclusiveFileHold hold(box.LogIni());
    TTextWriter::SetRetryWait([](std::chrono::microseconds) {});
    // Level 1 still admits a failure, so the call writes even though the file could not be read.
    EXPECT_NO_THROW(EXPECT_TRUE(LogFile().Write(ltFail, "held")));
    EXPECT_NO_THROW(EXPECT_FALSE(LogFile().Write(ltAudit, "filtered by the defaults")));
    TTextWriter::SetRetryWait(nullptr);
  }
  // The fallback was not kept for the thread: once the hold is gone, this call reads level -1 and
  // audit passes.
  EXPECT_TRUE(LogFile().Write(ltAudit, "read now"));
  std::vector<std::string> lines = Lines(box);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Tag(lines[0]), "#EXCEP");
  EXPECT_EQ(Tag(lines[1]), "T_AUDI");
}

// Released while the call waits: it reads the file after all.
TEST(ManagedLog, ConfigurationHeldForAWhileIsWaitedFor) {
  LogSandbox box;
  WriteLevel(box, "-1");
  testing_support::ExclusiveFileHold hold(box.LogIni());
  int waits = 0;
  // The hook passed to SetRetryWait captures nothing, so it reaches the counter and the hold
  // through these statics.
  static int* counter = nullptr;
  static testing_support::ExclusiveFileHold* held = nullptr;
  counter = &waits;
  held = &hold;
  TTextWriter::SetRetryWait([](std::chrono::microseconds) {
    // The hold is released during the second wait, so the next attempt can read level -1.
    if (++*counter == 2) held->Release();
  });
  EXPECT_TRUE(LogFile().Write(ltAudit, "written at level -1"));
  TTextWriter::SetRetryWait(nullptr);
  // Exactly two waits took place: the read succeeded right after the release.
  EXPECT_EQ(waits, 2);
  ASSERT_EQ(Lines(box).size(), 1u);
}

// Programs that make their first log call together, with no Log.Ini yet:
// none fails, and the file gets one help header and one general section.
TEST(ManagedLog, ProgramsStartingTogetherCreateOneConfiguration) {
  // Children are this same test binary run again with the variable set; each makes one log call
  // and returns, so the parent judges them by their exit codes.
  constexpr const char* kChild = "VELMO_LOG_CHILD";
  if (platform::EnvVar(kChild).value_or("").size() > 0) {
    EXPECT_NO_THROW(EXPECT_TRUE(LogFile().Write(ltFail, "first call of a program")));
    return;
  }
  constexpr int kTrials = 3, kPrograms = 6;
  // GTEST_OUTPUT is unset while the children run so they do not write test reports of their own.
  testing_support::ScopedEnvVar no_xml("GTEST_OUTPUT", std::nullopt);
  for (int trial = 0; trial < kTrials; ++trial) {
    LogSandbox box;
    testing_support::ScopedEnvVar child(kChild, "1");
    std::vector<std::thread> programs;
    std::vector<int> results(kPrograms, -1);
    for (int p = 0; p < kPrograms; ++p) {
      // Each program is started from its own thread so that the six first calls overlap.
      programs.emplace_back([&, p] {
        results[p] = std::system(("\"" + platform::ExecutablePath() +
                                  "\" --gtest_filter=ManagedLog.ProgramsStartingTogether*")
                                     .c_str());
      });
    }
    for (std::thread& program : programs) program.join();
    // std::system gives 0 only when a child exits with success, that is, when its write returned
    // true without throwing.
    for (int p = 0; p < kPrograms; ++p) EXPECT_EQ(results[p], 0) << "trial " << trial;
    const std::string ini = ReadFile(box.LogIni());
    auto count = [&](const std::string& text) {
      size_t n = 0;
      for (size_t at = ini.find(text); at != std::string::npos; at = ini.find(text, at + 1)) ++n;
      return n;
    };
    // The help header must open the file exactly once.
    EXPECT_TRUE(ini.starts_with(log_testing::Fixture("log_ini_help.txt")));
    // A match needs a line break before the section name, so a header at the very start of the
    // file is not counted; any match means a second copy.
    EXPECT_EQ(count("\n[LogFileHelp]\r"), 0u) << ini;
    EXPECT_EQ(count("\n[GLOBAL]\r"), 1u) << ini;
    // Their headers may interleave; each program's line is there once.
    const std::string log = ReadFile(box.DefaultLog());
    size_t lines = 0;
    const std::string line = " | #EXCEP | first call of a program\r\n";
    // The pattern includes the separator and CR LF, so it counts only whole lines, even when
    // headers from several programs interleave.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(kPrograms)) << "trial " << trial;
  }
}

}  // namespace
