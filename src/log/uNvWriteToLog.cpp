/*
 * Writes the program's log lines to a text file, configured from Log.Ini. TLogFile reads the
 * configuration on its first call through CheckFirstWrite and passes it, with a thread identifier,
 * to TPropertyTextWriter::SetProps. Each Write keeps the message only when its log type's bit is
 * set in the configured level. TTextWriter then rolls an oversize file over, writes a header when
 * the file is new, formats the line and appends it with retries. TManagedLogFile keeps each
 * thread's settings as Name=Value lines in a thread_local string and builds a fresh
 * TParametrizedLogFile for every call. LogFile() returns the single shared TManagedLogFile.
 */
#include "log/uNvWriteToLog.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <typeinfo>
#include <vector>

#include "env/IniFile.h"
#include "env/uJCLCopied.h"
#include "env/uNvPaths.h"
#include "env/uVerInfo.h"
#include "log/uLogIni.h"
#include "platform/files.h"
#include "platform/locale_info.h"
#include "platform/locked_append.h"
#include "platform/process_env.h"
#include "platform/text_encoding.h"

namespace {

const char* const kCrLf = "\r\n";
// AppendToFile makes at most four attempts and waits 100 ms after each failed one, so a held file
// costs up to 400 ms.
constexpr int kAppendAttempts = 4;
constexpr auto kAppendWait = std::chrono::milliseconds(100);

// Empty text and text made only of spaces or control bytes count as blank. The unsigned cast keeps
// bytes of UTF-8 characters (0x80 and up) from counting as blank.
bool IsBlank(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

// ASCII letters only; other bytes compare exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

// With '\\' as delimiter, "C:App.log" has its name starting after the colon.
bool IsDelimiter(char c) {
  // A drive colon ends a folder part only where '\' is the delimiter.
  return c == platform::kPathDelimiter || (platform::kPathDelimiter == '\\' && c == ':');
}

// Index just past the last delimiter, 0 when there is none. For "C:\Logs\App.exe" it is 8, giving
// the name "App.exe" and the path "C:\Logs\" with its trailing delimiter.
size_t NameStart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsDelimiter(path[i - 1])) return i;
  }
  return 0;
}

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtractFilePath(const std::string& path) { return path.substr(0, NameStart(path)); }

// A dot inside a folder part is not an extension: "a.b\app" becomes "a.b\app.log". The extension
// passed includes its dot, and "" removes the old one.
std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < NameStart(path)) return path + extension;
  return path.substr(0, dot) + extension;
}

// An empty path becomes the delimiter alone.
std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == platform::kPathDelimiter) return path;
  return path + platform::kPathDelimiter;
}

// Takes an optional sign and at least one digit, with nothing else, not even spaces. The loop
// stops once the magnitude passes 2147483648, so int64 never overflows. "-2147483648" is accepted,
// "2147483648" is rejected, and "" and "+" fail.
bool ParseInt32(const std::string& text, int32_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t number = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
    if (number > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) number = -number;
  if (number > INT32_MAX || number < INT32_MIN) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

int32_t IntOr(const std::string& text, int32_t fallback) {
  int32_t value;
  return ParseInt32(text, &value) ? value : fallback;
}

// Any non-zero number is true, so the "-1" that GetProps writes reads back as true.
bool BoolOr(const std::string& text, bool fallback) {
  int32_t number;
  if (ParseInt32(text, &number)) return number != 0;
  if (EqualNoCase(text, "true")) return true;
  if (EqualNoCase(text, "false")) return false;
  return fallback;
}

// Name=Value lines; a repeated name takes the value of its last line.
class NameValues {
 public:
  // Keeps copies of the lines. Find scans them all and keeps overwriting, so the last matching
  // line wins; a name with no '=' line is not found.
  explicit NameValues(const std::string& text) : lines_(SplitLines(text)) {}

  bool Find(const std::string& name, std::string* value) const {
    bool found = false;
    for (const std::string& line : lines_) {
      size_t equals = line.find('=');
      if (equals == std::string::npos || !EqualNoCase(line.substr(0, equals), name)) continue;
      *value = line.substr(equals + 1);
      found = true;
    }
    return found;
  }
  std::string Get(const std::string& name) const {
    std::string value;
    Find(name, &value);
    return value;
  }
  bool Has(const std::string& name) const {
    std::string ignored;
    return Find(name, &ignored);
  }

 private:
  std::vector<std::string> lines_;
};

// No line end after the last line; an empty list gives "".
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : kCrLf) + lines[i];
  return text;
}

// Sets the value of the first line of `name`, or adds a line for it.
std::string SetValue(const std::string& text, const std::string& name, const std::string& value) {
  std::vector<std::string> lines = SplitLines(text);
  for (std::string& line : lines) {
    size_t equals = line.find('=');
    if (equals != std::string::npos && EqualNoCase(line.substr(0, equals), name)) {
      line = line.substr(0, equals + 1) + value;
      return JoinLines(lines);
    }
  }
  lines.push_back(name + "=" + value);
  return JoinLines(lines);
}

// __cxa_demangle returns a malloc'd buffer, or null on failure; free accepts both. On failure the
// raw typeid name is returned.
std::string ClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
  std::free(demangled);
  return name;
}

std::string PadRight(const std::string& label, size_t width) {
  return label.size() >= width ? label : label + std::string(width - label.size(), ' ');
}

}  // namespace

// Millisecond of the day scaled to millionths of a day: 12:00:00.000 gives 43200000 ms, and
// 43200000 * 10 / 864 = 500000. The last millisecond of the day gives 999999.
std::string NewThreadID(const platform::DateTime& aNow) {
  int64_t ms =
      ((int64_t{aNow.hour} * 60 + aNow.minute) * 60 + aNow.second) * 1000 + aNow.millisecond;
  // Millionths of a day: ms * 1000000 / 86400000.
  return std::to_string(ms * 10 / 864);
}

std::string NewThreadID() { return NewThreadID(platform::LocalNow()); }

std::string FormatLogTimeStamp(const platform::DateTime& aNow, const std::string& aDateSeparator,
                               const std::string& aTimeSeparator) {
  // Year, month and day with the date separator between them, then a space, then hours, minutes,
  // seconds and three-digit milliseconds, all joined by the time separator.
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%04d%s%02d%s%02d", aNow.year, aDateSeparator.c_str(),
                aNow.month, aDateSeparator.c_str(), aNow.day);
  std::snprintf(time, sizeof time, "%02d%s%02d%s%02d%s%03d", aNow.hour, aTimeSeparator.c_str(),
                aNow.minute, aTimeSeparator.c_str(), aNow.second, aTimeSeparator.c_str(),
                aNow.millisecond);
  return std::string(date) + " " + time;
}

// ---- TPropertyWriter

std::string TPropertyWriter::GetProps() const {
  // The user flag is written as "-1"; SetProps reads it back through BoolOr, where any non-zero
  // number is true.
  return std::string("Archivo_Texto_Nivel=") + std::to_string(FLevel) + kCrLf +
         "Archivo_Texto_Mostrar_Usuario=" + (FOSCurrentUser ? "-1" : "0");
}

void TPropertyWriter::SetProps(const std::string& aValue) {
  NameValues values(aValue);
  // Missing or non-numeric values fall back to level 1 and no user name; a missing ThreadID leaves
  // the thread identifier empty.
  FLevel = IntOr(values.Get("Archivo_Texto_Nivel"), 1);
  FOSCurrentUser = BoolOr(values.Get("Archivo_Texto_Mostrar_Usuario"), false);
  FThreadID = values.Get("ThreadID");
}

// ---- TPropertyTextWriter

TPropertyTextWriter::TPropertyTextWriter() {
  // Blank values make the setters pick their defaults: the Logs folder and the executable's name
  // with ".log".
  SetPath("");
  SetFileName("");
}

void TPropertyTextWriter::SetPath(const std::string& value) {
  FPath = IsBlank(value) ? TNvPaths::ApplicationData_Velmo("Logs") : value;
}

void TPropertyTextWriter::SetFileName(const std::string& value) {
  FFileName =
      IsBlank(value) ? ChangeFileExt(ExtractFileName(platform::ExecutablePath()), ".log") : value;
}

std::string TPropertyTextWriter::GetProps() const {
  std::vector<std::string> lines = SplitLines(TPropertyWriter::GetProps());
  lines.push_back("Archivo_Texto_Tamaño_Maximo=" + std::to_string(FMaxSize));
  if (!FPath.empty()) lines.push_back("Archivo_Texto_Directorio=" + FPath);
  if (!FFileName.empty()) lines.push_back("Archivo_Texto_Nombre=" + FFileName);
  // The indentation is wrapped in double quotes; SetProps removes every double quote when reading
  // it back.
  lines.push_back("Archivo_Texto_Identacion=\"" + FTabs + "\"");
  return JoinLines(lines);
}

void TPropertyTextWriter::SetProps(const std::string& aValue) {
  NameValues values(aValue);
  // A given folder replaces the path, with a trailing delimiter. An absent one keeps the current
  // path and only falls back to the default when the path is empty; the file name follows the same
  // rule.
  FMaxSize = IntOr(values.Get("Archivo_Texto_Tamaño_Maximo"), 1024);
  std::string folder = values.Get("Archivo_Texto_Directorio");
  if (!folder.empty()) {
    SetPath(IncludeTrailingPathDelimiter(folder));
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
  // The base class reads level, user flag and ThreadID from the same text.
  TPropertyWriter::SetProps(aValue);
}

// ---- TTextWriter

TTextWriter::TTextWriter() : FPropText(std::make_unique<TPropertyTextWriter>()) {}

bool TTextWriter::Write(TLogType aLogType, const std::string& aMessage) {
  try {
    // Without a folder the name alone would point into the working folder.
    if (FPropText->Path().empty()) return false;
    std::string file = FPropText->Path() + FPropText->FileName();
    // CheckFileSize runs before the existence test, so when it has moved a full file aside, the
    // new file starts with a header.
    CheckFileSize(file);
    if (!platform::FileExists(file)) WriteHeader();
    // A blank message still gets the header of a new file but writes no line.
    if (IsBlank(aMessage)) return false;
    return WriteLine(aLogType, aMessage);
  } catch (...) {
    return false;
  }
}

void TTextWriter::CheckFileSize(const std::string& aFile) {
  // A size of 0 or less turns the rollover off. The size is in KB: the default 1024 rolls over
  // past 1048576 bytes, with the old content going to the same name ending in ".bak". Widening to
  // int64 keeps large KB values from overflowing.
  if (FPropText->MaxSize() <= 0 || !platform::FileExists(aFile)) return;
  // A busy file or a failed rename leaves the file growing; the next write
  // tries again.
  platform::RollOverLarger(aFile, ChangeFileExt(aFile, ".bak"),
                           int64_t{FPropText->MaxSize()} * 1024)
      .IgnoreError("the next write tries again");
}

// The header goes straight to WriteLine, so it is written whatever the configured level.
void TTextWriter::WriteHeader() {
  const std::string stars(50, '*');
  const std::string exe = platform::ExecutablePath();
  WriteLine(ltAudit, stars);
  WriteLine(ltAudit, PadRight("File:", 15) + " " + exe);
  WriteLine(ltAudit, PadRight("File Version:", 15) + " " + TVersionInfo(exe).FileVersion());
  WriteLine(ltAudit, PadRight("OS Version:", 15) + " " +
                         WindowsVersionName(DetectWindowsVersion()).substr(2));
  WriteLine(ltAudit, stars);
}

bool TTextWriter::WriteLine(TLogType aLogType, const std::string& aMessage) {
  std::string prefix;
  if (FPropText->ShowProcessName()) prefix += ExtractFileName(platform::ExecutablePath()) + " | ";
  if (FPropText->OSCurrentUser() && !CurrentUserName().empty()) {
    prefix += CurrentUserName() + " | ";
  }
  std::string stamp = FormatLogTimeStamp(platform::LocalNow(), platform::LocaleDateSeparator(),
                                         platform::LocaleTimeSeparator());
  // Field order is time stamp, then the optional process name and user, then ThreadID, the type
  // tag, and the indentation with the message, each separated by " | ".
  std::string line = stamp + " | " + prefix + FPropText->ThreadID() + " | " +
                     GetLogTypeText(aLogType) + " | " + GetIndentation(aLogType) + aMessage;
  return AppendToFile(line);
}

std::string TTextWriter::GetLogTypeText(TLogType aLogType) {
  static const char* const kTags[] = {"FORZADO", "#FALLA", "#EXCEP", "INICIO", "SALIDA",
                                      "T_AUDI",  "T_MNSJ", "TCP/IP", "T_TECH", "T_TIME",
                                      "E_TERM",  "E_APLC", "E_USUA", "E_EMPR", "S_EMPR",
                                      "S_USUA",  "S_APLC", "S_TERM", ""};
  // The table holds one tag per log type up to ltEventViewer, whose tag is empty; any later value
  // also gets "".
  return aLogType <= ltEventViewer ? kTags[aLogType] : "";
}

std::string TTextWriter::GetIndentation(TLogType aLogType) {
  // The depth goes up before an ltStart line and down after an ltDown line, so a start and its
  // matching down line share one indentation. From depth 0 both get one Tabs string, and the depth
  // is 0 again afterwards.
  if (aLogType == ltStart) ++FPropText->FTabCount;
  std::string indentation;
  for (int32_t i = 0; i < FPropText->FTabCount; ++i) indentation += FPropText->Tabs();
  if (aLogType == ltDown) --FPropText->FTabCount;
  return indentation;
}

bool TTextWriter::AppendToFile(const std::string& aLine) {
  if (IsBlank(aLine)) return false;
  const std::string& folder = FPropText->Path();
  // The folder is created, if needed, on every append, so a deleted log folder is made again.
  if (folder.empty() || !platform::CreateFolders(folder).ok()) return false;
  const std::string target = folder + FPropText->FileName();
  // The line is converted from UTF-8 to the system's ANSI code page before the append.
  const std::string bytes = platform::Utf8ToAnsi(aLine + kCrLf);
  for (int attempt = 1;; ++attempt) {
    if (platform::AppendExclusive(target, bytes).ok()) return true;
    std::this_thread::sleep_for(kAppendWait);
    if (attempt >= kAppendAttempts) return false;
  }
}

// With Global set, every key applies and a missing one falls back to its default value. Otherwise
// only keys present in the text change anything. Blank folder and file names are ignored in both
// cases.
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
  // Here only the exact text "1" turns the user name on; "-1" or "True" do not.
  if (take("Archivo_Texto_Mostrar_Usuario", &value)) FPropText->SetOSCurrentUser(value == "1");
  if (take("Archivo_Texto_Tamaño_Maximo", &value)) FPropText->SetMaxSize(IntOr(value, 1024));
  if (take("Archivo_Texto_Directorio", &value) && !IsBlank(value)) {
    FPropText->SetPath(IncludeTrailingPathDelimiter(value));
  }
  if (take("Archivo_Texto_Nombre", &value) && !IsBlank(value)) FPropText->SetFileName(value);
  // The process name is shown only when the global settings give a shared file name, since several
  // programs then write to one file.
  FPropText->SetShowProcessName(Global && !IsBlank(values.Get("Archivo_Texto_Nombre")));
  if (take("Archivo_Texto_Identacion", &value)) FPropText->SetTabs(ReplaceAll(value, "\"", ""));
}

// ---- TLogFile

TLogFile::TLogFile() : FTextWriter(std::make_unique<TTextWriter>()) {}

int32_t TLogFile::LogTypeToLevel(TLogType aLogType) {
  // One bit per log type, in enum order. Start and down types share bit 2, and each login and
  // logoff pair shares a bit. The first type has no bit at all.
  static const int32_t kBits[] = {0,   1,   1,   2,    2,    4,   8,   16,  32,  64,
                                  128, 256, 512, 1024, 1024, 512, 256, 128, 2048};
  return aLogType <= ltEventViewer ? kBits[aLogType] : 0;
}

bool TLogFile::CheckLevel(int32_t aLevel, TLogType aLogType) {
  int32_t bit = LogTypeToLevel(aLogType);
  // Level 12 lets through types with bit 4 or bit 8 and drops those with bit 1. A type whose bit
  // is 0 passes at every level.
  return (aLevel & bit) == bit;
}

bool TLogFile::Write(TLogType aLogType, const std::string& aMessage) {
  CheckFirstWrite();
  if (FActive && CheckLevel(FTextWriter->PropText().Level(), aLogType)) {
    return FTextWriter->Write(aLogType, aMessage);
  }
  return false;
}

bool TLogFile::Write(const std::string& aMessage) { return Write(ltAudit, aMessage); }

bool TLogFile::Write(TLogType aLogType, const std::string& aMessage, const std::exception& aExcep) {
  // Appends the exception's class name and what() text in parentheses to the message.
  return Write(aLogType,
               aMessage + "(Excepción: " + ClassName(aExcep) + " - " + aExcep.what() + ")");
}

bool TLogFile::WriteForced(const std::string& aMessage) { return Write(ltForced, aMessage); }

bool TLogFile::WriteResult(TLogType aLogType, const std::string& aMessage, bool aResult) {
  return Write(aLogType, aMessage + "     --> Result = " + (aResult ? "True" : "False"));
}

bool TLogFile::WriteInOtherFile(const std::string& aFileName, const std::string& aMessage) {
  // The configuration is read before the current folder and name are saved. Otherwise Write would
  // apply it in the middle of the swap, and the restore would then undo it.
  CheckFirstWrite();
  TPropertyTextWriter& props = FTextWriter->PropText();
  const std::string name = props.FileName();
  const std::string folder = props.Path();
  // A bare file name gives an empty folder, and SetPath then falls back to the default Logs
  // folder.
  props.SetPath(ExtractFilePath(aFileName));
  props.SetFileName(ExtractFileName(aFileName));
  bool written = Write(aMessage);
  props.SetFileName(name);
  props.SetPath(folder);
  return written;
}

std::string TLogFile::GetFileName() { return FTextWriter->PropText().FileName(); }

void TLogFile::SetFileName(const std::string& Value) {
  // Runs the first-write setup before the change, so a file name from Log.Ini cannot overwrite the
  // one set here later. That setup also takes the process name from the name in use before this
  // call.
  CheckFirstWrite();
  FTextWriter->PropText().SetFileName(ExtractFileName(Value));
}

std::string TLogFile::GetPath() { return FTextWriter->PropText().Path(); }

void TLogFile::SetPath(const std::string& Value) {
  // Blank values reset the folder to the default without reading the configuration.
  if (IsBlank(Value)) {
    FTextWriter->PropText().SetPath("");
    return;
  }
  CheckFirstWrite();
  FTextWriter->PropText().SetPath(IncludeTrailingPathDelimiter(Value));
}

std::string TLogFile::GetCurrentUserName() const { return FTextWriter->CurrentUserName(); }

void TLogFile::SetCurrentUserName(const std::string& Value) {
  FTextWriter->SetCurrentUserName(Value);
}

std::string TLogFile::GetDefConf() const {
  // The file name is set to a single space so that a new Log.Ini has a blank name in GLOBAL, which
  // makes each program log to its own file.
  return SetValue(FTextWriter->PropText().GetProps(), "Archivo_Texto_Nombre", " ");
}

void TLogFile::CheckFirstWrite() {
  if (!FFirstWrite) return;
  // Cleared first, so a failing configuration is not tried again.
  FFirstWrite = false;
  // "App.log" gives "App", which is the section name TLogIni looks up for this process.
  std::string processName = ChangeFileExt(FTextWriter->PropText().FileName(), "");
  FThreadID = NewThreadID();
  TLogIni ini(processName, FIDProceso);
  ini.SetOnGetDefaultConfiguration([this] { return GetDefConf(); });
  std::string text = ini.ReadIni();
  // ThreadID is appended last so it wins over any ThreadID line in the file, since NameValues
  // takes the last line of a repeated name.
  FTextWriter->PropText().SetProps(text + (text.empty() ? "" : kCrLf) + "ThreadID=" + FThreadID);
}

// ---- TParametrizedLogFile

TParametrizedLogFile::TParametrizedLogFile(const RParamLogFile& aParam) {
  // Marking the first write done keeps Log.Ini from being read; every setting comes from the
  // parameters.
  FFirstWrite = false;
  SetPath(aParam.Path);
  SetFileName(aParam.FileName);
  FIDProceso = aParam.IDProceso;
  SetCurrentUserName(aParam.CurrentUserName);
  FThreadID = aParam.ThreadID;
  // SetProps keeps the folder and name set above unless the TextWriter text names its own.
  FTextWriter->PropText().SetProps(aParam.TextWriter + kCrLf + "ThreadID=" + FThreadID);
}

// ---- TManagedLogFile

namespace {

// Each thread keeps its own Name=Value lines, so threads can log to different files or with
// different identifiers without locking.
thread_local std::string ThreadLogData;

}  // namespace

// Returns the first matching line's value, or "" when there is none.
std::string TManagedLogFile::GetThreadValue(const std::string& aName) {
  for (const std::string& line : SplitLines(ThreadLogData)) {
    size_t equals = line.find('=');
    if (equals != std::string::npos && EqualNoCase(line.substr(0, equals), aName)) {
      return line.substr(equals + 1);
    }
  }
  return "";
}

// An empty value deletes the first matching line; only that line is replaced or removed.
void TManagedLogFile::SetThreadValue(const std::string& aName, const std::string& aValue) {
  std::vector<std::string> lines = SplitLines(ThreadLogData);
  bool found = false;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    size_t equals = it->find('=');
    if (equals == std::string::npos || !EqualNoCase(it->substr(0, equals), aName)) continue;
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

void TManagedLogFile::InitThreadData() {
  // The configuration is read once per thread, until ClearThreadData empties the data.
  if (GetThreadValue("Initialized") == "S") return;
  TLogFile defaults;
  TLogIni ini(GetThreadValue("FileName"), GetThreadValue("IDProceso"));
  // The default TLogFile only supplies the default settings written into a new Log.Ini.
  ini.SetOnGetDefaultConfiguration([&defaults] { return defaults.GetDefConf(); });
  std::string text = ini.ReadIni();
  // CR LF pairs become ';' so the whole configuration fits on one line of the thread data;
  // NewThreadLogFile turns them back into CR LF.
  SetThreadValue("TextWriter", ReplaceAll(text, kCrLf, ";"));
  SetThreadValue("ThreadID", NewThreadID());
  SetThreadValue("Initialized", "S");
}

// Each call builds a new log file from the thread data, so changes made through SetThreadValue
// apply to the next write.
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

TManagedLogFile& LogFile() {
  // A function-local static is initialised once, on first use, even when several threads call at
  // the same time.
  static TManagedLogFile instance;
  return instance;
}
