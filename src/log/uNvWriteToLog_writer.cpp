// TPropertyWriter, TPropertyTextWriter and TTextWriter: the settings of a log file and the writer
// that appends its lines.
#include "log/uNvWriteToLog.h"

#include <algorithm>
#include <atomic>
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

namespace {

void Sleep(std::chrono::microseconds wait) { std::this_thread::sleep_for(wait); }

// The wait is atomic, so a wait installed by SetRetryWait on one thread is seen by writers on
// others.
std::atomic<TTextWriter::TRetryWait> RetryWait{&Sleep};

}  // namespace

void TTextWriter::SetRetryWait(TRetryWait aWait) { RetryWait = aWait ? aWait : &Sleep; }

// Only a busy status is retried. The waits double from 100 µs (100, 200, 400, …) up to 100 ms
// each. The last wait is trimmed so their sum never exceeds kHeldFileBudget, and one more attempt
// follows it before giving up.
bool logtext::RetryWhileHeld(const std::function<platform::Status()>& attempt) {
  constexpr std::chrono::microseconds kFirstWait{100}, kLongestWait{100000};
  std::chrono::microseconds waited{0}, next = kFirstWait;
  for (;;) {
    platform::Status status = attempt();
    if (status.ok()) return true;
    if (!status.IsBusy() || waited >= kHeldFileBudget) return false;
    std::chrono::microseconds wait = std::min(next, kHeldFileBudget - waited);
    RetryWait.load()(wait);
    waited += wait;
    next = std::min(next * 2, kLongestWait);
  }
}

// Only the level and the user flag are written; ShowProcessName and ThreadID are not. The flag is
// written as -1 or 0.
std::string TPropertyWriter::GetProps() const {
  return std::string("Archivo_Texto_Nivel=") + std::to_string(FLevel) + kCrLf +
         "Archivo_Texto_Mostrar_Usuario=" + (FOSCurrentUser ? "-1" : "0");
}

// Missing keys fall back to level 1 and user off. A missing ThreadID clears it.
void TPropertyWriter::SetProps(const std::string& aValue) {
  NameValues values(aValue);
  FLevel = IntOr(values.Get("Archivo_Texto_Nivel"), 1);
  FOSCurrentUser = BoolOr(values.Get("Archivo_Texto_Mostrar_Usuario"), false);
  FThreadID = values.Get("ThreadID");
}

// ---- TPropertyTextWriter

TPropertyTextWriter::TPropertyTextWriter() {
  SetPath("");
  SetFileName("");
}

// A blank value marks the default and defers the lookup to Path().
void TPropertyTextWriter::SetPath(const std::string& value) {
  FDefaultPath = base::IsBlankText(value);
  FPath = FDefaultPath ? "" : value;
}

// The lookup runs once. The flag is cleared even when the lookup gives an empty folder, so that
// empty result stays until SetPath is called again. The members are mutable so this const getter
// can fill them.
const std::string& TPropertyTextWriter::Path() const {
  if (FDefaultPath) {
    FPath = TNvPaths::ApplicationData_Velmo("Logs");
    FDefaultPath = false;
  }
  return FPath;
}

void TPropertyTextWriter::SetFileName(const std::string& value) {
  FFileName =
      base::IsBlankText(value)
          ? platform::ChangeFileExt(platform::ExtractFileName(platform::ExecutablePath()), ".log")
          : value;
}

// Path() may resolve the default folder here. The indentation is quoted so that leading and
// trailing spaces survive a round trip, and SetProps strips the quotes.
std::string TPropertyTextWriter::GetProps() const {
  std::vector<std::string> lines = SplitLines(TPropertyWriter::GetProps());
  lines.push_back("Archivo_Texto_Tamaño_Maximo=" + std::to_string(FMaxSize));
  if (!Path().empty()) lines.push_back("Archivo_Texto_Directorio=" + Path());
  if (!FFileName.empty()) lines.push_back("Archivo_Texto_Nombre=" + FFileName);
  lines.push_back("Archivo_Texto_Identacion=\"" + FTabs + "\"");
  return JoinLines(lines);
}

// A missing directory keeps the current folder; a resolved but empty folder is reset to the
// default so it is looked up again. A missing name keeps the current one. A missing Identacion
// leaves no indentation at all. The base settings are read last from the same text.
void TPropertyTextWriter::SetProps(const std::string& aValue) {
  NameValues values(aValue);
  FMaxSize = IntOr(values.Get("Archivo_Texto_Tamaño_Maximo"), 1024);
  std::string folder = values.Get("Archivo_Texto_Directorio");
  if (!folder.empty()) {
    SetPath(platform::IncludeTrailingPathDelimiter(folder));
  } else if (!FDefaultPath && FPath.empty()) {
    SetPath("");
  }
  std::string name = values.Get("Archivo_Texto_Nombre");
  if (!name.empty()) {
    SetFileName(name);
  } else if (FFileName.empty()) {
    SetFileName("");
  }
  FTabs = ReplaceAll(values.Get("Archivo_Texto_Identacion"), "\"", "");
  TPropertyWriter::SetProps(aValue);
}

// ---- TTextWriter

TTextWriter::TTextWriter() : FPropText(std::make_unique<TPropertyTextWriter>()) {}

bool TTextWriter::Write(TLogType aLogType, const std::string& aMessage) {
  try {
    // Without a folder the name alone would point into the working folder.
    if (FPropText->Path().empty()) return false;
    // A blank message still starts a new file with its header.
    if (base::IsBlankText(aMessage)) {
      // A blank message still starts a new file with its header, but the call reports False.
      AppendToFile("");
      return false;
    }
    return AppendToFile(FormatLine(aLogType, aMessage) + kCrLf);
  } catch (...) {
    return false;
  }
}

std::string TTextWriter::HeaderText() {
  // Neither changes while the process runs; the version alone reads the
  // whole executable.
  static const std::string version = TVersionInfo(platform::ExecutablePath()).FileVersion();
  // Both values are computed once per process, because neither changes while it runs and reading
  // the version reads the whole executable.
  static const std::string os = WindowsVersionName(DetectWindowsVersion()).substr(2);
  const std::string stars(50, '*');
  std::string text;
  for (const std::string& message :
       {stars, PadRight("File:", 15) + " " + platform::ExecutablePath(),
        PadRight("File Version:", 15) + " " + version, PadRight("OS Version:", 15) + " " + os,
        stars}) {
    text += FormatLine(ltAudit, message) + kCrLf;
  }
  return text;
}

// The line takes the form stamp | [process | ][user | ]ThreadID | TAG | indentation message. The
// user part appears only when it is enabled and the name is not empty.
std::string TTextWriter::FormatLine(TLogType aLogType, const std::string& aMessage) {
  std::string prefix;
  if (FPropText->ShowProcessName())
    prefix += platform::ExtractFileName(platform::ExecutablePath()) + " | ";
  if (FPropText->OSCurrentUser() && !CurrentUserName().empty()) {
    prefix += CurrentUserName() + " | ";
  }
  std::string stamp = FormatLogTimeStamp(platform::LocalNow(), platform::LocaleDateSeparator(),
                                         platform::LocaleTimeSeparator());
  return stamp + " | " + prefix + FPropText->ThreadID() + " | " + GetLogTypeText(aLogType) + " | " +
         GetIndentation(aLogType) + aMessage;
}

// The tags follow the enum order. ltEventViewer and any value past it get an empty tag.
std::string TTextWriter::GetLogTypeText(TLogType aLogType) {
  static const char* const kTags[] = {"FORZADO", "#FALLA", "#EXCEP", "INICIO", "SALIDA",
                                      "T_AUDI",  "T_MNSJ", "TCP/IP", "T_TECH", "T_TIME",
                                      "E_TERM",  "E_APLC", "E_USUA", "E_EMPR", "S_EMPR",
                                      "S_USUA",  "S_APLC", "S_TERM", ""};
  return aLogType <= ltEventViewer ? kTags[aLogType] : "";
}

// ltStart raises the count before indenting and ltDown lowers it after, so a block's opening and
// closing lines share one depth. From the starting -1: Start gives no indent (count 0), a nested
// Start gives one Tabs (count 1), Down gives one Tabs (back to 0).
std::string TTextWriter::GetIndentation(TLogType aLogType) {
  if (aLogType == ltStart) ++FPropText->FTabCount;
  std::string indentation;
  for (int32_t i = 0; i < FPropText->FTabCount; ++i) indentation += FPropText->Tabs();
  if (aLogType == ltDown) --FPropText->FTabCount;
  return indentation;
}

// The limit is MaxSize in KB times 1024, so 1024 gives 1048576 bytes. The header is supplied as a
// callback, so it is built only when AppendLogLine starts a new file. Both the header and the line
// are converted from UTF-8 to ANSI.
bool TTextWriter::AppendToFile(const std::string& aText) {
  const std::string& folder = FPropText->Path();
  platform::LogLine line;
  line.path = folder + FPropText->FileName();
  line.backup = platform::ChangeFileExt(line.path, ".bak");
  line.limit = int64_t{FPropText->MaxSize()} * 1024;
  line.bytes = platform::Utf8ToAnsi(aText);
  line.header = [this] { return platform::Utf8ToAnsi(HeaderText()); };
  // The folder is made when a line finds it missing, not looked for first.
  bool folder_made = false;
  return RetryWhileHeld([&] {
    platform::Status appended = platform::AppendLogLine(line);
    // The folder is created at most once per append. A failure to create it ends that attempt with
    // the creation status.
    if (appended.IsNotFound() && !folder_made) {
      folder_made = true;
      platform::Status made = platform::CreateFolders(folder);
      if (!made.ok()) return made;
      appended = platform::AppendLogLine(line);
    }
    return appended;
  });
}

// With Global, a missing key reads as empty: the level becomes 1 and the maximum size 1024, and
// the indentation becomes empty. Archivo_Texto_Mostrar_Usuario counts as on only for "1". An empty
// text changes nothing.
void TTextWriter::Initialize(const std::string& aText, bool Global) {
  if (aText.empty()) return;
  NameValues values(aText);
  auto take = [&](const char* key, std::string* value) {
    if (!Global && !values.Has(key)) return false;
    *value = values.Get(key);
    return true;
  };
  std::string value;
  if (take("Archivo_Texto_Nivel", &value)) FPropText->SetLevel(IntOr(value, 1));
  if (take("Archivo_Texto_Mostrar_Usuario", &value)) FPropText->SetOSCurrentUser(value == "1");
  if (take("Archivo_Texto_Tamaño_Maximo", &value)) FPropText->SetMaxSize(IntOr(value, 1024));
  if (take("Archivo_Texto_Directorio", &value) && !base::IsBlankText(value)) {
    FPropText->SetPath(platform::IncludeTrailingPathDelimiter(value));
  }
  if (take("Archivo_Texto_Nombre", &value) && !base::IsBlankText(value))
    FPropText->SetFileName(value);
  // This runs on every call. ShowProcessName is on only when the text is global and names a file,
  // so any non-global call turns it off.
  FPropText->SetShowProcessName(Global && !base::IsBlankText(values.Get("Archivo_Texto_Nombre")));
  if (take("Archivo_Texto_Identacion", &value)) FPropText->SetTabs(ReplaceAll(value, "\"", ""));
}
