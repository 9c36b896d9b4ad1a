#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/exception.h"
#include "file_hold.h"
#include "log/uNvWriteToLog.h"
#include "log_sandbox.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"

namespace {

using log_testing::LogSandbox;
using log_testing::MaskTimeStamps;
using testing_support::ReadFile;

// Message lines of the default log: " | <id> | <tag> | <message>".
std::vector<std::string> Lines(const LogSandbox& box) {
  std::vector<std::string> lines;
  if (!platform::FileExists(box.DefaultLog())) return lines;
  std::string masked = platform::AnsiToUtf8(MaskTimeStamps(ReadFile(box.DefaultLog())));
  for (size_t start = 0, end; (end = masked.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    std::string line = masked.substr(start + 4, end - start - 4);
    if (line.find("T_AUDI | *") == std::string::npos &&
        line.find("T_AUDI | File") == std::string::npos &&
        line.find("T_AUDI | OS Version") == std::string::npos) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string ThreadIdOf(const std::string& line) { return line.substr(3, line.find(" | ", 3) - 3); }

std::string Tag(const std::string& line) {
  size_t first = line.find(" | ", 3) + 3;
  return line.substr(first, line.find(" | ", first) - first);
}

void WriteLevel(const LogSandbox& box, const std::string& level) {
  box.WriteLogIni("[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=" + level + "\r\n");
}

TEST(ManagedLog, FirstCallCreatesTheConfigurationAndWritesWithItsDefaults) {
  LogSandbox box;
  EXPECT_FALSE(platform::FileExists(box.LogIni()));
  EXPECT_FALSE(LogFile().Write(ltStart, "start"));
  EXPECT_TRUE(platform::FileExists(box.LogIni()));
  EXPECT_FALSE(platform::FileExists(box.DefaultLog()));
  EXPECT_FALSE(LogFile().Write(ltDown, "down"));
  EXPECT_FALSE(LogFile().Write("audit"));
  EXPECT_FALSE(platform::FileExists(box.DefaultLog()));
  EXPECT_TRUE(LogFile().Write(ltFail, "fail"));
  EXPECT_TRUE(LogFile().Write(ltError, "error"));
  EXPECT_TRUE(LogFile().WriteForced("forced"));
  std::vector<std::string> lines = Lines(box);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Tag(lines[0]), "#EXCEP");
  EXPECT_EQ(Tag(lines[1]), "#FALLA");
  EXPECT_EQ(Tag(lines[2]), "FORZADO");
  EXPECT_EQ(ThreadIdOf(lines[0]), ThreadIdOf(lines[2]));
}

TEST(ManagedLog, LevelOfTheGeneralSection) {
  struct Case {
    const char* level;
    std::vector<std::string> tags;
  };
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
  EXPECT_FALSE(LogFile().Write(ltFail, "   "));
  EXPECT_FALSE(LogFile().Write(ltFail, ""));
  EXPECT_TRUE(Lines(box).empty());
}

TEST(ManagedLog, ConfigurationIsReadOncePerThread) {
  LogSandbox box;
  WriteLevel(box, "4");
  EXPECT_TRUE(LogFile().Write("before"));
  WriteLevel(box, "1");
  EXPECT_TRUE(LogFile().Write("still level 4"));

  // Another thread reads the file anew.
  bool other = true;
  std::thread([&] { other = LogFile().Write("other thread"); }).join();
  EXPECT_FALSE(other);

  // A new identifier needs another millionth of a day (86.4 ms).
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  TManagedLogFile::ClearThreadData();
  EXPECT_FALSE(LogFile().Write("after clearing"));
  WriteLevel(box, "4");
  TManagedLogFile::ClearThreadData();
  EXPECT_TRUE(LogFile().Write("again"));
  std::vector<std::string> lines = Lines(box);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(ThreadIdOf(lines[0]), ThreadIdOf(lines[1]));
  EXPECT_NE(ThreadIdOf(lines[1]), ThreadIdOf(lines[2]));
}

TEST(ManagedLog, ProcessSectionsDoNotApply) {
  LogSandbox box;
  box.WriteLogIni("[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=1\r\n[" +
                  log_testing::ProcessName() + "]\r\nArchivo_Texto_Nivel=-1\r\n");
  EXPECT_FALSE(LogFile().Write(ltAudit, "audit"));
  EXPECT_TRUE(LogFile().Write(ltError, "error"));
}

TEST(ManagedLog, OtherFileAndResult) {
  LogSandbox box;
  WriteLevel(box, "12");
  EXPECT_TRUE(LogFile().WriteInOtherFile("aparte.log", "aparte"));
  EXPECT_TRUE(LogFile().WriteResult(ltMsg, "copia", true));
  EXPECT_TRUE(LogFile().Write(ltMsg, "fallo", Exception("disco lleno")));
  EXPECT_TRUE(platform::FileExists(box.LogsFolder() + "aparte.log"));
  std::vector<std::string> lines = Lines(box);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with("T_MNSJ | copia     --> Result = True")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("T_MNSJ | fallo(Excepción: Exception - disco lleno)")) << lines[1];
}

TEST(ManagedLog, UnreadableConfigurationRaisesAndLeavesTheThreadUnset) {
  LogSandbox box;
  WriteLevel(box, "-1");
  {
    testing_support::ExclusiveFileHold hold(box.LogIni());
    EXPECT_THROW(LogFile().Write(ltFail, "held"), Exception);
  }
  EXPECT_TRUE(LogFile().Write(ltAudit, "read now"));
}

}  // namespace
