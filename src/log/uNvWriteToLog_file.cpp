// TLogFile and TParametrizedLogFile: level filtering in front of the text writer.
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

// The writer starts with a blank path and a blank file name, so the folder resolves to the Logs
// folder and the file name to the executable's name with ".log".
TLogFile::TLogFile() : FTextWriter(std::make_unique<TTextWriter>()) {}

// Each type maps to one bit; the log-in and log-off partners share a bit, for example ltTermLogIn
// and ltTermLogOff both give 128. A value past ltEventViewer gives 0.
int32_t TLogFile::LogTypeToLevel(TLogType aLogType) {
  static const int32_t kBits[] = {0,   1,   1,   2,    2,    4,   8,   16,  32,  64,
                                  128, 256, 512, 1024, 1024, 512, 256, 128, 2048};
  return aLogType <= ltEventViewer ? kBits[aLogType] : 0;
}

// The type passes when its bit is set in the level. With level 5 (1 + 4), ltError (1) and ltAudit
// (4) pass but ltStart (2) does not. ltForced has bit 0, so it passes at any level, including 0.
bool TLogFile::CheckLevel(int32_t aLevel, TLogType aLogType) {
  int32_t bit = LogTypeToLevel(aLogType);
  return (aLevel & bit) == bit;
}

bool TLogFile::Write(TLogType aLogType, const std::string& aMessage) {
  CheckFirstWrite();
  // CheckFirstWrite runs before the level is read, so the first filter already uses the configured
  // level rather than the default 1.
  if (FActive && CheckLevel(FTextWriter->PropText().Level(), aLogType)) {
    return FTextWriter->Write(aLogType, aMessage);
  }
  return false;
}

bool TLogFile::Write(const std::string& aMessage) { return Write(ltAudit, aMessage); }

bool TLogFile::Write(TLogType aLogType, const std::string& aMessage, const std::exception& aExcep) {
  return Write(aLogType,
               aMessage + "(Excepción: " + ClassName(aExcep) + " - " + aExcep.what() + ")");
}

bool TLogFile::WriteForced(const std::string& aMessage) { return Write(ltForced, aMessage); }

bool TLogFile::WriteResult(TLogType aLogType, const std::string& aMessage, bool aResult) {
  return Write(aLogType, aMessage + "     --> Result = " + (aResult ? "True" : "False"));
}

// The name and folder are swapped in for one Write and restored afterwards, so the line still
// passes the ltAudit level filter. A bare file name with no folder makes the path blank, which
// points the write at the default Logs folder. The restored folder is the resolved one, not the
// blank default.
bool TLogFile::WriteInOtherFile(const std::string& aFileName, const std::string& aMessage) {
  CheckFirstWrite();
  TPropertyTextWriter& props = FTextWriter->PropText();
  const std::string name = props.FileName();
  const std::string folder = props.Path();
  props.SetPath(platform::ExtractFilePath(aFileName));
  props.SetFileName(platform::ExtractFileName(aFileName));
  bool written = Write(aMessage);
  props.SetFileName(name);
  props.SetPath(folder);
  return written;
}

std::string TLogFile::GetFileName() { return FTextWriter->PropText().FileName(); }

void TLogFile::SetFileName(const std::string& Value) {
  // The configuration is read before the name is set, so this name overrides any
  // Archivo_Texto_Nombre in Log.Ini.
  CheckFirstWrite();
  FTextWriter->PropText().SetFileName(platform::ExtractFileName(Value));
}

std::string TLogFile::GetPath() { return FTextWriter->PropText().Path(); }

void TLogFile::SetPath(const std::string& Value) {
  // A blank value skips the configuration read and only resets the path to the lazily found
  // default.
  if (base::IsBlankText(Value)) {
    FTextWriter->PropText().SetPath("");
    return;
  }
  // The same order as SetFileName applies: the configuration is read first, and then the given
  // folder replaces the configured one.
  CheckFirstWrite();
  FTextWriter->PropText().SetPath(platform::IncludeTrailingPathDelimiter(Value));
}

std::string TLogFile::GetCurrentUserName() const { return FTextWriter->CurrentUserName(); }

void TLogFile::SetCurrentUserName(const std::string& Value) {
  FTextWriter->SetCurrentUserName(Value);
}

std::string TLogFile::GetDefConf() const {
  return SetValue(FTextWriter->PropText().GetProps(), "Archivo_Texto_Nombre", " ");
}

void TLogFile::CheckFirstWrite() {
  if (!FFirstWrite) return;
  // Cleared first, so a failing configuration is not tried again.
  FFirstWrite = false;
  // For example, "app.log" gives the process name "app", which selects the Log.Ini section that
  // TLogIni reads.
  std::string processName = platform::ChangeFileExt(FTextWriter->PropText().FileName(), "");
  FThreadID = NewThreadID();
  TLogIni ini(processName, FIDProceso);
  ini.SetOnGetDefaultConfiguration([this] { return GetDefConf(); });
  std::string text;
  try {
    text = ini.ReadIni();
  } catch (const Exception&) {
    text = ini.DefaultText();  // a write never fails for its configuration
  }
  // ThreadID goes into the same text because TPropertyWriter::SetProps reads it from there. The CR
  // LF is added only when the text is not empty.
  FTextWriter->PropText().SetProps(text + (text.empty() ? "" : kCrLf) + "ThreadID=" + FThreadID);
}

// ---- TParametrizedLogFile

TParametrizedLogFile::TParametrizedLogFile(const RParamLogFile& aParam) {
  // Clearing the flag first keeps the setters below, which call CheckFirstWrite, from reading
  // Log.Ini.
  FFirstWrite = false;
  SetPath(aParam.Path);
  SetFileName(aParam.FileName);
  FIDProceso = aParam.IDProceso;
  SetCurrentUserName(aParam.CurrentUserName);
  FThreadID = aParam.ThreadID;
  // SetProps keeps the path and the file name set above whenever the TextWriter text leaves those
  // keys out.
  FTextWriter->PropText().SetProps(aParam.TextWriter + kCrLf + "ThreadID=" + FThreadID);
}
