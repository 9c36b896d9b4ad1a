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

std::atomic<TTextWriter::TRetryWait> RetryWait{&Sleep};

}  // namespace

void TTextWriter::SetRetryWait(TRetryWait aWait) { RetryWait = aWait ? aWait : &Sleep; }

bool logtext::RetryWhileHeld(const std::function<bool()>& attempt) {
  constexpr std::chrono::microseconds kFirstWait{100}, kLongestWait{100000};
  std::chrono::microseconds waited{0}, next = kFirstWait;
  while (!attempt()) {
    if (waited >= kHeldFileBudget) return false;
    std::chrono::microseconds wait = std::min(next, kHeldFileBudget - waited);
    RetryWait.load()(wait);
    waited += wait;
    next = std::min(next * 2, kLongestWait);
  }
  return true;
}

std::string TPropertyWriter::GetProps() const {
  return std::string("Archivo_Texto_Nivel=") + std::to_string(FLevel) + kCrLf +
         "Archivo_Texto_Mostrar_Usuario=" + (FOSCurrentUser ? "-1" : "0");
}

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

void TPropertyTextWriter::SetPath(const std::string& value) {
  FPath = base::IsBlankText(value) ? TNvPaths::ApplicationData_Velmo("Logs") : value;
}

void TPropertyTextWriter::SetFileName(const std::string& value) {
  FFileName =
      base::IsBlankText(value)
          ? platform::ChangeFileExt(platform::ExtractFileName(platform::ExecutablePath()), ".log")
          : value;
}

std::string TPropertyTextWriter::GetProps() const {
  std::vector<std::string> lines = SplitLines(TPropertyWriter::GetProps());
  lines.push_back("Archivo_Texto_Tamaño_Maximo=" + std::to_string(FMaxSize));
  if (!FPath.empty()) lines.push_back("Archivo_Texto_Directorio=" + FPath);
  if (!FFileName.empty()) lines.push_back("Archivo_Texto_Nombre=" + FFileName);
  lines.push_back("Archivo_Texto_Identacion=\"" + FTabs + "\"");
  return JoinLines(lines);
}

void TPropertyTextWriter::SetProps(const std::string& aValue) {
  NameValues values(aValue);
  FMaxSize = IntOr(values.Get("Archivo_Texto_Tamaño_Maximo"), 1024);
  std::string folder = values.Get("Archivo_Texto_Directorio");
  if (!folder.empty()) {
    SetPath(platform::IncludeTrailingPathDelimiter(folder));
  } else if (FPath.empty()) {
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
    std::string file = FPropText->Path() + FPropText->FileName();
    CheckFileSize(file);
    if (!platform::FileExists(file)) WriteHeader();
    if (base::IsBlankText(aMessage)) return false;
    return WriteLine(aLogType, aMessage);
  } catch (...) {
    return false;
  }
}

void TTextWriter::CheckFileSize(const std::string& aFile) {
  if (FPropText->MaxSize() <= 0 || !platform::FileExists(aFile)) return;
  // A busy file or a failed rename leaves the file growing; the next write
  // tries again.
  platform::RollOverLarger(aFile, platform::ChangeFileExt(aFile, ".bak"),
                           int64_t{FPropText->MaxSize()} * 1024)
      .IgnoreError("the next write tries again");
}

void TTextWriter::WriteHeader() {
  // Neither changes while the process runs; the version alone reads the
  // whole executable.
  static const std::string version = TVersionInfo(platform::ExecutablePath()).FileVersion();
  static const std::string os = WindowsVersionName(DetectWindowsVersion()).substr(2);
  const std::string stars(50, '*');
  WriteLine(ltAudit, stars);
  WriteLine(ltAudit, PadRight("File:", 15) + " " + platform::ExecutablePath());
  WriteLine(ltAudit, PadRight("File Version:", 15) + " " + version);
  WriteLine(ltAudit, PadRight("OS Version:", 15) + " " + os);
  WriteLine(ltAudit, stars);
}

bool TTextWriter::WriteLine(TLogType aLogType, const std::string& aMessage) {
  std::string prefix;
  if (FPropText->ShowProcessName())
    prefix += platform::ExtractFileName(platform::ExecutablePath()) + " | ";
  if (FPropText->OSCurrentUser() && !CurrentUserName().empty()) {
    prefix += CurrentUserName() + " | ";
  }
  std::string stamp = FormatLogTimeStamp(platform::LocalNow(), platform::LocaleDateSeparator(),
                                         platform::LocaleTimeSeparator());
  std::string line = stamp + " | " + prefix + FPropText->ThreadID() + " | " +
                     GetLogTypeText(aLogType) + " | " + GetIndentation(aLogType) + aMessage;
  return AppendToFile(line);
}

std::string TTextWriter::GetLogTypeText(TLogType aLogType) {
  static const char* const kTags[] = {"FORZADO", "#FALLA", "#EXCEP", "INICIO", "SALIDA",
                                      "T_AUDI",  "T_MNSJ", "TCP/IP", "T_TECH", "T_TIME",
                                      "E_TERM",  "E_APLC", "E_USUA", "E_EMPR", "S_EMPR",
                                      "S_USUA",  "S_APLC", "S_TERM", ""};
  return aLogType <= ltEventViewer ? kTags[aLogType] : "";
}

std::string TTextWriter::GetIndentation(TLogType aLogType) {
  if (aLogType == ltStart) ++FPropText->FTabCount;
  std::string indentation;
  for (int32_t i = 0; i < FPropText->FTabCount; ++i) indentation += FPropText->Tabs();
  if (aLogType == ltDown) --FPropText->FTabCount;
  return indentation;
}

bool TTextWriter::AppendToFile(const std::string& aLine) {
  if (base::IsBlankText(aLine)) return false;
  const std::string& folder = FPropText->Path();
  if (folder.empty() || !platform::CreateFolders(folder).ok()) return false;
  const std::string target = folder + FPropText->FileName();
  const std::string bytes = platform::Utf8ToAnsi(aLine + kCrLf);
  return RetryWhileHeld([&] { return platform::AppendExclusive(target, bytes).ok(); });
}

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
  FPropText->SetShowProcessName(Global && !base::IsBlankText(values.Get("Archivo_Texto_Nombre")));
  if (take("Archivo_Texto_Identacion", &value)) FPropText->SetTabs(ReplaceAll(value, "\"", ""));
}
