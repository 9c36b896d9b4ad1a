/*
 * Helpers that isolate the log tests. LogSandbox points the registry's common application data
 * folder into a temporary directory. It clears per-thread log data and the cached folder on
 * construction and destruction, so each test sees a fresh configuration. Path helpers name the
 * ini, the logs folder and the default log under that folder. Messages reads a log file, masks
 * time stamps with MaskTimeStamps, checks and strips the header fixture expanded by Expand, and
 * returns what follows each stamp.
 */
#include "log_sandbox.h"

#include <gtest/gtest.h>

#include "env/uJCLCopied.h"
#include "env/uNvPaths.h"
#include "env/uVerInfo.h"
#include "log/uNvWriteToLog.h"
#include "platform/files.h"
#include "platform/locale_info.h"
#include "platform/process_env.h"
#include "platform/registry.h"
#include "platform/text_encoding.h"

namespace log_testing {

namespace {

const char* const kShellFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::string ExeFile() {
  std::string exe = platform::ExecutablePath();
  // When the path has no delimiter, find_last_of gives npos and npos + 1 wraps to 0, so the whole
  // path is returned.
  return exe.substr(exe.find_last_of(platform::kPathDelimiter) + 1);
}

}  // namespace

LogSandbox::LogSandbox() {
  SetCommonAppData(dir_.path() + "common");
  TManagedLogFile::ClearThreadData();
}

void LogSandbox::SetCommonAppData(const std::string& folder) {
  registry_.Set(platform::RegistryRoot::kLocalMachine, kShellFolders, "Common AppData", folder);
  // The cached folder is cleared after the registry change so the next lookup reads the new value.
  TNvPaths::ClearCommonAppDataCache();
}

LogSandbox::~LogSandbox() {
  // Clearing again on exit keeps one test's thread data and cached folder from reaching the next
  // test.
  TManagedLogFile::ClearThreadData();
  TNvPaths::ClearCommonAppDataCache();
}

std::string LogSandbox::LogIni() const {
  return dir_.path() + "common" + platform::kPathDelimiter + "Velmo" + platform::kPathDelimiter +
         "Log.Ini";
}

std::string LogSandbox::LogsFolder() const {
  const char d = platform::kPathDelimiter;
  return dir_.path() + "common" + d + "Velmo" + d + "Logs" + d;
}

std::string LogSandbox::DefaultLog() const { return LogsFolder() + ProcessName() + ".log"; }

void LogSandbox::WriteLogIni(const std::string& text) const {
  platform::CreateFolders(dir_.path() + "common" + platform::kPathDelimiter + "Velmo")
      .IgnoreError("the write below fails without it");
  testing_support::WriteFile(LogIni(), text);
}

std::string Fixture(const std::string& name) {
  std::string exe = platform::ExecutablePath();
  std::string folder = exe.substr(0, exe.find_last_of(platform::kPathDelimiter) + 1);
  return testing_support::ReadFile(folder + "fixtures" + platform::kPathDelimiter + name);
}

std::string MaskTimeStamps(const std::string& bytes) {
  const std::string date = platform::Utf8ToAnsi(platform::LocaleDateSeparator());
  const std::string time = platform::Utf8ToAnsi(platform::LocaleTimeSeparator());
  // "yyyy/mm/dd hh:mm:ss:zzz", digits as 'd'.
  const std::string pattern =
      "dddd" + date + "dd" + date + "dd dd" + time + "dd" + time + "dd" + time + "ddd";
  std::string masked;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line without CR LF: " << bytes.substr(start);
      // Text after the last CR LF is reported as a failure and returned unmasked.
      return masked + bytes.substr(start);
    }
    std::string line = bytes.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    bool stamped = line.size() >= pattern.size();
    for (size_t i = 0; stamped && i < pattern.size(); ++i) {
      stamped = pattern[i] == 'd' ? line[i] >= '0' && line[i] <= '9' : line[i] == pattern[i];
    }
    EXPECT_TRUE(stamped) << "no time stamp: " << line;
    // Stamped lines get "{TS}" in place of the stamp, and lines without a stamp are kept whole.
    masked += (stamped ? "{TS}" + line.substr(pattern.size()) : line) + "\r\n";
    start = end + 2;
  }
  return masked;
}

std::string Expand(std::string text, const std::map<std::string, std::string>& values) {
  std::map<std::string, std::string> all = {
      {"EXE", platform::ExecutablePath()},
      {"EXEFILE", ExeFile()},
      {"VERSION", TVersionInfo(platform::ExecutablePath()).FileVersion()},
      {"OS", WindowsVersionName(DetectWindowsVersion()).substr(2)}};
  // Values the caller passes replace the built-in ones of the same name.
  for (const auto& [name, value] : values) all[name] = value;
  for (const auto& [name, value] : all) {
    const std::string mark = "{" + name + "}";
    const std::string ansi = platform::Utf8ToAnsi(value);
    // The search resumes after the inserted text, so a value that contains its own marker is not
    // expanded again.
    for (size_t pos = 0; (pos = text.find(mark, pos)) != std::string::npos; pos += ansi.size()) {
      text.replace(pos, mark.size(), ansi);
    }
  }
  return text;
}

std::vector<std::string> Messages(const std::string& file) {
  std::vector<std::string> lines;
  if (!platform::FileExists(file)) return lines;
  std::string masked = MaskTimeStamps(testing_support::ReadFile(file));
  // The id is taken from the first line's second field, just after "{TS} | ", so the expanded
  // header carries the same id.
  const size_t id_start = std::string("{TS} | ").size();
  const size_t id_end = masked.find(" | ", id_start);
  const std::string id =
      id_end == std::string::npos ? "" : masked.substr(id_start, id_end - id_start);
  const std::string header = Expand(Fixture("header.txt"), {{"ID", id}});
  EXPECT_TRUE(masked.starts_with(header)) << masked;
  // The header is only removed when it matches; a mismatch has already been reported above.
  if (masked.starts_with(header)) masked.erase(0, header.size());
  masked = platform::AnsiToUtf8(masked);
  for (size_t start = 0, end; (end = masked.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    // The offset of 4 skips the "{TS}" mask at the start of each line.
    lines.push_back(masked.substr(start + 4, end - start - 4));  // without "{TS}"
  }
  return lines;
}

std::string ProcessName() {
  std::string name = ExeFile();
  size_t dot = name.rfind('.');
  // Only the part after the last dot is dropped, and a name without a dot is returned whole.
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace log_testing
