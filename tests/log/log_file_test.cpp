/*
 * Tests for the parametrized and plain log file classes. They check how a numeric level decides
 * which message types reach the file, and how written lines look for plain, exception and result
 * messages. They also check where files land when the folder or name is blank, set in the settings
 * text or given with a write, and how the plain class takes its level from the shared ini sections
 * of its process. Each test builds a LogSandbox so the configuration folder and per-thread log
 * data start fresh. Each test reads files back through Messages, which leaves only the " | id |
 * tag | text" part of each line.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/exception.h"
#include "log/uNvWriteToLog.h"
#include "log_sandbox.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "temp_dir.h"

namespace {

using log_testing::Expand;
using log_testing::Fixture;
using log_testing::LogSandbox;
using log_testing::MaskTimeStamps;
using testing_support::ReadFile;

// Builds a log that writes "level.log" in the given folder with thread id "1", the second field of
// every line. Its level is set only through the TextWriter settings line.
std::unique_ptr<TParametrizedLogFile> AtLevel(const std::string& folder, int level) {
  RParamLogFile param;
  param.Path = folder;
  param.FileName = "level.log";
  param.TextWriter = "Archivo_Texto_Nivel=" + std::to_string(level);
  param.ThreadID = "1";
  return std::make_unique<TParametrizedLogFile>(param);
}

using log_testing::Messages;

TEST(LogFile, LevelSelectsTheTypesWritten) {
  struct Case {
    int level;
    std::set<int> written;
  };
  // Each level acts as a bit mask over the types: 12 lets through the types of 4 and 8, so audit
  // and message lines. A level of 0 leaves only the forced type, which no level filters out, and
  // -1 lets every type through.
  const Case cases[] = {
      {0, {ltForced}},
      {1, {ltForced, ltError, ltFail}},
      {12, {ltForced, ltAudit, ltMsg}},
      {128, {ltForced, ltTermLogIn, ltTermLogOff}},
      {1024 + 512, {ltForced, ltUserLogin, ltCoLogin, ltCoLogOff, ltUserLogOff}},
      {2048 + 32, {ltForced, ltTech, ltEventViewer}},
      {-1, {}},  // every type
  };
  for (const Case& c : cases) {
    LogSandbox box;
    auto log = AtLevel(box.Root(), c.level);
    for (int type = ltForced; type <= ltEventViewer; ++type) {
      // Write's return value reports whether the type passed the level, and the static CheckLevel
      // must give the same answer for every type from ltForced to ltEventViewer.
      bool expected = c.level < 0 || c.written.count(type) > 0;
      EXPECT_EQ(log->Write(static_cast<TLogType>(type), "m"), expected)
          << "level " << c.level << " type " << type;
      EXPECT_EQ(TLogFile::CheckLevel(c.level, static_cast<TLogType>(type)), expected);
    }
  }
  // A type value of 19 maps to level 0, which no mask bit selects.
  EXPECT_EQ(TLogFile::LogTypeToLevel(static_cast<TLogType>(19)), 0);
}

TEST(LogFile, FilteredWriteTouchesNoFile) {
  LogSandbox box;
  auto log = AtLevel(box.Root(), 1);
  // The one-argument Write logs with the audit tag, as the T_AUDI lines in a later test show, so
  // level 1 drops it.
  EXPECT_FALSE(log->Write("audit"));
  EXPECT_FALSE(log->Write(ltStart, "start"));
  // A filtered write must not even create the file.
  EXPECT_FALSE(platform::FileExists(box.Root() + "level.log"));
  auto silent = AtLevel(box.Root(), 0);
  // Level 0 still writes the forced type.
  EXPECT_TRUE(silent->WriteForced("forced"));
  EXPECT_EQ(Messages(box.Root() + "level.log"),
            std::vector<std::string>{" | 1 | FORZADO | forced"});
}

TEST(LogFile, ExceptionAndResultForms) {
  LogSandbox box;
  auto log = AtLevel(box.Root(), -1);
  // The exception form appends the exception class and message in parentheses, even when the
  // message is empty. In the result lines, "Copia" is followed by five spaces before the arrow.
  EXPECT_TRUE(log->Write(ltFail, "Al copiar", Exception("Acceso denegado")));
  EXPECT_TRUE(log->Write(ltFail, "Sin texto", Exception("")));
  EXPECT_TRUE(log->WriteResult(ltMsg, "Copia", true));
  EXPECT_TRUE(log->WriteResult(ltMsg, "Copia", false));
  EXPECT_EQ(
      Messages(box.Root() + "level.log"),
      (std::vector<std::string>{" | 1 | #EXCEP | Al copiar(Excepción: Exception - Acceso denegado)",
                                " | 1 | #EXCEP | Sin texto(Excepción: Exception - )",
                                " | 1 | T_MNSJ | Copia     --> Result = True",
                                " | 1 | T_MNSJ | Copia     --> Result = False"}));
}

TEST(LogFile, WriteInOtherFileUsesTheDefaultFolderForABareName) {
  LogSandbox box;
  auto log = AtLevel(box.Root(), 4);
  // A bare file name goes to the default logs folder rather than the log's own folder. A full path
  // is used as given, and neither form changes GetPath or GetFileName.
  EXPECT_TRUE(log->WriteInOtherFile("other.log", "elsewhere"));
  EXPECT_TRUE(log->Write("home"));
  EXPECT_EQ(Messages(box.LogsFolder() + "other.log"),
            std::vector<std::string>{" | 1 | T_AUDI | elsewhere"});
  EXPECT_EQ(Messages(box.Root() + "level.log"), std::vector<std::string>{" | 1 | T_AUDI | home"});

  EXPECT_TRUE(log->WriteInOtherFile(box.Root() + "full.log", "full path"));
  EXPECT_EQ(Messages(box.Root() + "full.log"),
            std::vector<std::string>{" | 1 | T_AUDI | full path"});
  EXPECT_EQ(log->GetPath(), box.Root());
  EXPECT_EQ(log->GetFileName(), "level.log");

  auto quiet = AtLevel(box.Root(), 1);
  // Level 1 filters this audit write, so the other file is never created either.
  EXPECT_FALSE(quiet->WriteInOtherFile("quiet.log", "filtered"));
  EXPECT_FALSE(platform::FileExists(box.LogsFolder() + "quiet.log"));
}

TEST(LogFile, BlankPathAndNameMeanTheDefaults) {
  LogSandbox box;
  RParamLogFile param;
  // Empty name and folder settings, with Path and FileName also left empty, fall back to the
  // default log, which is the process name plus ".log" in the logs folder.
  param.TextWriter = "Archivo_Texto_Nivel=1\r\nArchivo_Texto_Nombre=\r\nArchivo_Texto_Directorio=";
  param.ThreadID = "9";
  TParametrizedLogFile log(param);
  EXPECT_TRUE(log.Write(ltError, "default"));
  EXPECT_EQ(Messages(box.DefaultLog()), std::vector<std::string>{" | 9 | #FALLA | default"});
}

TEST(LogFile, ConfiguredFolderAndNameReplaceTheRecordsOnes) {
  LogSandbox box;
  const char d = platform::kPathDelimiter;
  RParamLogFile param;
  param.Path = box.Root() + "record";
  param.FileName = "record.log";
  // A folder without its trailing delimiter still holds the file.
  param.TextWriter =
      "Archivo_Texto_Directorio=" + box.Root() + "conf\r\nArchivo_Texto_Nombre=conf.log";
  param.ThreadID = "9";
  TParametrizedLogFile log(param);
  EXPECT_TRUE(log.Write(ltError, "configured"));
  EXPECT_EQ(Messages(box.Root() + "conf" + d + "conf.log"),
            std::vector<std::string>{" | 9 | #FALLA | configured"});
  // The settings in TextWriter override the record's Path and FileName, so the record folder is
  // never created.
  EXPECT_FALSE(platform::FileExists(box.Root() + "record"));
}

TEST(LogFile, PlainLogFileTakesItsProcessSections) {
  struct Case {
    const char* id;
    bool msg_written;    // level 12
    bool audit_written;  // level 4 or 12
  };
  // GLOBAL gives level 1, the process section 4 and the process_77 section 12. Id "77" gets 12,
  // while "5" or an empty id get 4. Error lines are refused in every case, so the more specific
  // section replaces the level rather than adding bits to it.
  const Case cases[] = {{"77", true, true}, {"5", false, true}, {"", false, true}};
  const std::string process = log_testing::ProcessName();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LogSandbox box;
    box.WriteLogIni(
        "[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=1\r\n"
        "Archivo_Texto_Directorio=" +
        box.Root() + "\r\n[" + process + "]\r\nArchivo_Texto_Nivel=4\r\n[" + process +
        "_77]\r\nArchivo_Texto_Nivel=12\r\n");
    TLogFile log;
    log.SetIDProceso(c.id);
    EXPECT_EQ(log.Write(ltMsg, "msg"), c.msg_written);
    EXPECT_EQ(log.Write(ltAudit, "audit"), c.audit_written);
    EXPECT_FALSE(log.Write(ltError, "error"));
    // The file lands in the GLOBAL folder, named after the process.
    EXPECT_TRUE(platform::FileExists(box.Root() + process + ".log"));
  }
}

TEST(LogFile, PlainLogFileCreatesTheConfigurationOnFirstUse) {
  LogSandbox box;
  TLogFile log;
  EXPECT_FALSE(platform::FileExists(box.LogIni()));
  // Asking for the user name does not read or create the configuration; only a write does.
  EXPECT_EQ(log.GetCurrentUserName(), "");  // does not configure
  EXPECT_FALSE(platform::FileExists(box.LogIni()));
  EXPECT_TRUE(log.Write(ltFail, "first"));
  EXPECT_TRUE(platform::FileExists(box.LogIni()));
  std::vector<std::string> lines = Messages(box.DefaultLog());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(" | #EXCEP | first")) << lines[0];
  // The created configuration holds level 1, which passes the fail type but not audit.
  EXPECT_FALSE(log.Write(ltAudit, "filtered by the default level 1"));
}

}  // namespace
