/*
 * Points the common application data folder at a temporary folder through a registry fixture, and
 * writes a Log.Ini there that turns on every type of line. The constructor clears the cached
 * folder and the per-thread log state so that the next log write uses this folder. Lines then
 * reads the log file named after the executable and keeps only the tag and message of each line.
 */
#include "env_log_sandbox.h"

#include "env/IniFile.h"
#include "env/uNvPaths.h"
#include "log/uNvWriteToLog.h"
#include "platform/files.h"
#include "platform/process_env.h"
#include "platform/registry.h"
#include "platform/text_encoding.h"

namespace env_testing {

namespace {

std::string Logs(const std::string& root) {
  const char d = platform::kPathDelimiter;
  return root + "common" + d + "Velmo" + d;
}

}  // namespace

LogCapture::LogCapture() {
  registry_.Set(platform::RegistryRoot::kLocalMachine,
                "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                "Common AppData", dir_.path() + "common");
  TNvPaths::ClearCommonAppDataCache();
  TManagedLogFile::ClearThreadData();
  platform::CreateFolders(Logs(dir_.path())).IgnoreError("the write below fails without it");
  testing_support::WriteFile(Logs(dir_.path()) + "Log.Ini",
                             "[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=-1\r\n");
}

// Clears the same state again, so that a later test does not keep log state that points into this
// sandbox.
LogCapture::~LogCapture() {
  TManagedLogFile::ClearThreadData();
  TNvPaths::ClearCommonAppDataCache();
}

std::vector<std::string> LogCapture::Lines() const {
  std::string exe = platform::ExecutablePath();
  std::string name = exe.substr(exe.find_last_of(platform::kPathDelimiter) + 1);
  // The extension is swapped for ".log": "tests.exe" becomes "tests.log". A name without a dot
  // makes rfind return npos, so substr keeps the whole name and "tests" becomes "tests.log".
  name = name.substr(0, name.rfind('.')) + ".log";
  std::string file = Logs(dir_.path()) + "Logs" + platform::kPathDelimiter + name;
  std::vector<std::string> lines;
  if (!platform::FileExists(file)) return lines;
  for (const std::string& line :
       SplitLines(platform::AnsiToUtf8(testing_support::ReadFile(file)))) {
    // "stamp | id | tag | message": keep the tag and the message.
    size_t id = line.find(" | ");
    // A line needs two separators. For "stamp | 12 | T_TECH | hola", rest is "T_TECH | hola".
    size_t tag = line.find(" | ", id + 3);
    if (tag == std::string::npos) continue;
    std::string rest = line.substr(tag + 3);
    if (rest.starts_with("T_AUDI | ")) continue;  // the file's header
    lines.push_back(rest);
  }
  return lines;
}

}  // namespace env_testing
