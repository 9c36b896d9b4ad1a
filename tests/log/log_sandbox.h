#pragma once

#include <map>
#include <string>
#include <vector>

#include "system_fixture.h"
#include "temp_dir.h"

namespace log_testing {

// A machine of its own for one test: the common application data folder
// lies in a temporary folder, and the calling thread's log data is empty.
class LogSandbox {
 public:
  LogSandbox();
  ~LogSandbox();
  LogSandbox(const LogSandbox&) = delete;
  LogSandbox& operator=(const LogSandbox&) = delete;

  const std::string& Root() const { return dir_.path(); }
  testing_support::RegistryFixture& Registry() { return registry_; }
  // Points the common application data folder somewhere else.
  void SetCommonAppData(const std::string& folder);
  std::string LogIni() const;
  // The default log folder, with its trailing delimiter.
  std::string LogsFolder() const;
  // The default log file: the executable's name with ".log".
  std::string DefaultLog() const;
  void WriteLogIni(const std::string& text) const;

 private:
  testing_support::TempDir dir_;
  testing_support::RegistryFixture registry_;
};

// The bytes of a fixture file under tests/fixtures/log.
std::string Fixture(const std::string& name);

// Checks that every line of a log file ends in CR LF and starts with a time
// stamp, and puts "{TS}" in place of each stamp.
std::string MaskTimeStamps(const std::string& bytes);

// Replaces "{NAME}" placeholders: {EXE}, {EXEFILE}, {VERSION}, {OS} and the
// ones given, each value in the ANSI code page.
std::string Expand(std::string text, const std::map<std::string, std::string>& values);

// The message lines of a log file (UTF-8, each without its time stamp:
// " | <id> | <tag> | <message>"), after the header that must start it with
// the line identifier of its first line. No file: no lines.
std::vector<std::string> Messages(const std::string& file);

// The executable's name without its extension (the process name of a plain
// log file).
std::string ProcessName();

}  // namespace log_testing
