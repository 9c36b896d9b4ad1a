// TManagedLogFile and LogFile: the per-thread facade every caller logs through.
#include "log/uNvWriteToLog.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/exception.h"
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

namespace {

// Holds this thread's Name=Value lines joined by line breaks. InitThreadData writes Initialized,
// TextWriter and ThreadID; Path, FileName, IDProceso and CurrentUserName are read from here as
// well.
thread_local std::string ThreadLogData;

}  // namespace

std::string TManagedLogFile::GetThreadValue(const std::string& aName) {
  return std::string(FirstValue(ThreadLogData, aName).value_or(""));
}

// Keys match without regard to case, and only the first matching line changes. An empty value
// removes that line; the loop breaks right after the erase, so the invalidated iterator is never
// advanced. For example, setting "threadid" to "42" over "ThreadID=7" gives "threadid=42".
void TManagedLogFile::SetThreadValue(const std::string& aName, const std::string& aValue) {
  std::vector<std::string> lines = SplitLines(ThreadLogData);
  bool found = false;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    size_t equals = it->find('=');
    if (equals == std::string::npos || !base::EqualNoCase(it->substr(0, equals), aName)) continue;
    if (aValue.empty()) {
      lines.erase(it);
    } else {
      *it = aName + "=" + aValue;
    }
    found = true;
    break;
  }
  if (!found && !aValue.empty()) lines.push_back(aName + "=" + aValue);
  ThreadLogData = JoinLines(lines);
}

void TManagedLogFile::ClearThreadData() { ThreadLogData.clear(); }

// "Initialized=S" is set only after a successful read, so a thread keeps rereading Log.Ini until
// one read succeeds.
void TManagedLogFile::InitThreadData() {
  if (GetThreadValue("Initialized") == "S") return;
  TLogFile defaults;
  TLogIni ini(GetThreadValue("FileName"), GetThreadValue("IDProceso"));
  ini.SetOnGetDefaultConfiguration([&defaults] { return defaults.GetDefConf(); });
  std::string text;
  bool read = true;
  try {
    text = ini.ReadIni();
  } catch (const Exception&) {
    // A log call never fails for its configuration: this call goes on with
    // the defaults, and the thread's next call reads the file again.
    text = ini.DefaultText();
    read = false;
  }
  // CR LF becomes ";" so the whole writer configuration fits on one Name=Value line.
  // NewThreadLogFile turns it back.
  SetThreadValue("TextWriter", ReplaceAll(text, kCrLf, ";"));
  // A successful read always takes a fresh id. After a failed read the old id is kept if there is
  // one, so the retried lines keep their identifier.
  if (read || GetThreadValue("ThreadID").empty()) SetThreadValue("ThreadID", NewThreadID());
  if (read) SetThreadValue("Initialized", "S");
}

// Every call builds a fresh log file from the thread data. Nothing held only by the writer, such
// as the indentation count, survives from one call to the next.
std::unique_ptr<TParametrizedLogFile> TManagedLogFile::NewThreadLogFile() {
  InitThreadData();
  RParamLogFile param;
  param.Path = GetThreadValue("Path");
  param.FileName = GetThreadValue("FileName");
  param.IDProceso = GetThreadValue("IDProceso");
  param.CurrentUserName = GetThreadValue("CurrentUserName");
  param.TextWriter = ReplaceAll(GetThreadValue("TextWriter"), ";", kCrLf);
  param.ThreadID = GetThreadValue("ThreadID");
  param.Inicializado = true;
  return std::make_unique<TParametrizedLogFile>(param);
}

bool TManagedLogFile::Write(TLogType aLogType, const std::string& aMessage) {
  return NewThreadLogFile()->Write(aLogType, aMessage);
}

bool TManagedLogFile::Write(TLogType aLogType, const std::string& aMessage,
                            const std::exception& aExcep) {
  return NewThreadLogFile()->Write(aLogType, aMessage, aExcep);
}

bool TManagedLogFile::Write(const std::string& aMessage) { return Write(ltAudit, aMessage); }

bool TManagedLogFile::WriteForced(const std::string& aMessage) { return Write(ltForced, aMessage); }

bool TManagedLogFile::WriteResult(TLogType aLogType, const std::string& aMessage, bool aResult) {
  return NewThreadLogFile()->WriteResult(aLogType, aMessage, aResult);
}

bool TManagedLogFile::WriteInOtherFile(const std::string& aFileName, const std::string& aMessage) {
  return NewThreadLogFile()->WriteInOtherFile(aFileName, aMessage);
}

// The local static is initialized once, even when first reached from several threads. Every
// operation is static, so the instance only supplies the call syntax.
TManagedLogFile& LogFile() {
  static TManagedLogFile instance;
  return instance;
}
