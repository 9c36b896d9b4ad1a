// This file holds TScriptInfo, TModificarScriptsQuiroxPorHF and
// GetEnvironmentValue.
#include "app/uModificarScriptQuiroxPorHF.h"

#include <cstdio>
#include <tuple>

#include "base/exception.h"
#include "base/text.h"
#include "env/user/uNvApplication.h"
#include "files/uFileCopierServer.h"
#include "log/uNvWriteToLog.h"
#include "platform/files.h"
#include "platform/path_name.h"
#include "platform/process_env.h"
#include "sysinfo/uNvSysInfoGW.h"

// IncludeTrailingPathDelimiter ends the folder in a delimiter before the name is appended.
std::string TScriptInfo::GetSourceFileName() const {
  return platform::IncludeTrailingPathDelimiter(FSourceFolder) + FSourceFilename;
}

std::string TScriptInfo::GetDestFileName() const {
  return platform::IncludeTrailingPathDelimiter(FDestFolder) + FDestFilename;
}

std::string GetEnvironmentValue(const std::string& name) {
  // The 255-character buffer holds 254 characters; a longer value does not
  // fit, and reads as empty rather than as a cut value.
  constexpr size_t kMaxChars = 254;
  // An unset variable and one too long to fit both come back empty, so callers cannot tell them
  // from a variable set to an empty value.
  std::optional<std::string> value = platform::EnvVar(name);
  if (!value || value->size() > kMaxChars) return {};
  return *value;
}

void TModificarScriptsQuiroxPorHF::Execute() {
  LogFile().Write(ltStart, "TModificarScriptsQuiroxPorHF.Execute");
  // Filling comes first, so the whole list is built before any file is touched. An Exception ends
  // the run with a failure line and is swallowed; any other exception still writes the closing
  // line, then propagates.
  try {
    FillScriptList(FScriptList);
    UpdateScripts();
  } catch (const Exception& e) {
    LogFile().Write(ltFail, e.Message());
  } catch (...) {
    LogFile().Write(ltDown, "TModificarScriptsQuiroxPorHF.Execute");
    throw;
  }
  LogFile().Write(ltDown, "TModificarScriptsQuiroxPorHF.Execute");
}

void TModificarScriptsQuiroxPorHF::AddScript(TScriptList& list, const std::string& sourceFileName,
                                             const std::string& hotFixNumber,
                                             const std::string& destFileName) {
  // The list owns each entry. The source folder is the same for every script but is looked up
  // again on each call; only the destination depends on the hot-fix number.
  auto info = std::make_unique<TScriptInfo>();
  info->SetSourceFolder(GetSourceFolder());
  info->SetSourceFilename(sourceFileName);
  info->SetDestFolder(GetDestFolder(hotFixNumber));
  info->SetDestFilename(destFileName);
  list.push_back(std::move(info));
}

std::string TModificarScriptsQuiroxPorHF::GetSourceFolder() {
  // The Scripts folder under the ConfigDir of the number that GetLocalHLNumber gives.
  return GetScriptsFolder(TNvApplication::GetLocalHLNumber(false));
}

std::string TModificarScriptsQuiroxPorHF::GetConfigDir(const std::string& keyNumber) {
  return TNvSysInfoGateWay::GetServerNewInstance(keyNumber)->ConfigDir();
}

std::string TModificarScriptsQuiroxPorHF::GetScriptsFolder(const std::string& keyNumber) {
  return platform::IncludeTrailingPathDelimiter(GetConfigDir(keyNumber)) + "Scripts";
}

std::string TModificarScriptsQuiroxPorHF::GetDestFolder(const std::string& hotFixNumber) {
  std::string folder = platform::IncludeTrailingPathDelimiter(GetProgramFilesFolder()) +
                       "NvQuirox" + platform::kPathDelimiter + "SCRIPTS";
  folder = platform::IncludeTrailingPathDelimiter(folder) + hotFixNumber;
  return platform::IncludeTrailingPathDelimiter(folder);
}

std::string TModificarScriptsQuiroxPorHF::GetProgramFilesFolder() {
  // ProgramFiles(x86) is preferred; only when it reads as blank is ProgramFiles read. The value is
  // returned untrimmed and logged either way.
  std::string value = GetEnvironmentValue("ProgramFiles(x86)");
  if (base::Trim(value).empty()) value = GetEnvironmentValue("ProgramFiles");
  LogFile().Write(ltAudit, "ProgramFiles Folder: " + value);
  return value;
}

platform::DateTime TModificarScriptsQuiroxPorHF::Now() { return platform::LocalNow(); }

std::string TModificarScriptsQuiroxPorHF::GetBackupFileName(const std::string& fileName,
                                                            const platform::DateTime& dateTime) {
  std::string folder = platform::ExtractFilePath(fileName);
  // An empty folder gets no delimiter, so a bare file name gives a bare backup name.
  if (!base::Trim(folder).empty()) folder = platform::IncludeTrailingPathDelimiter(folder);
  std::string name = platform::ExtractFileName(fileName);
  // Only the last extension is dropped: a.b.sql becomes a.b.
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  // Date-times count days from 1899-12-30; zero or less has no stamp.
  auto as_tuple = [](const platform::DateTime& t) {
    return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
  };
  const platform::DateTime zero{1899, 12, 30, 0, 0, 0, 0};
  std::string stamp;
  // Tuples compare field by field from the year down. The stamp is day, month, four-digit year, an
  // underscore, then hour, minute and second, each two digits; TelvarComTBL.sql in folder F
  // becomes F, then TelvarComTBL_, the stamp and .bak, or TelvarComTBL_.bak with no stamp.
  if (as_tuple(dateTime) > as_tuple(zero)) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d_%02d%02d%02d", dateTime.day, dateTime.month,
                  dateTime.year, dateTime.hour, dateTime.minute, dateTime.second);
    stamp = text;
  }
  return folder + name + "_" + stamp + ".bak";
}

std::string TModificarScriptsQuiroxPorHF::BackupFile(const std::string& path) {
  // A failed link throws before anything is copied, which ends the run in Execute and leaves the
  // remaining scripts untouched.
  std::string backup = GetBackupFileName(path, Now());
  // A second name for the same file: the installed name never disappears.
  if (!platform::LinkNoReplace(path, backup).ok()) {
    throw Exception("No se pudo renombrar el archivo: " + path + ".");
  }
  return backup;
}

void TModificarScriptsQuiroxPorHF::CopyScript(const std::string& source, const std::string& dest) {
  TFileCopierServer copier;
  LogFile().Write(ltAudit, "Copiando: " + source + " a: " + dest);
  // An Exception from the copy reaches UpdateScript, which takes the backup away again.
  copier.CopyFile(source, dest, true, false);
}

namespace {

// Takes a backup made by this run away again. A read-only backup cannot be
// deleted, and when it is a second name of the installed copy the flag is
// that copy's too: it is cleared for the removal and set again.
void RemoveBackup(const std::string& backup, const std::string& installed) {
  // A plain removal is tried first; only a read-only flag is worked around, and any other failure
  // leaves the backup in place.
  if (platform::RemoveFile(backup).ok()) return;
  uint32_t attributes = 0;
  if (!platform::ReadAttributes(backup, &attributes).ok()) return;
  if ((attributes & platform::kAttrReadOnly) == 0) return;
  if (!platform::ClearReadOnly(backup).ok()) return;
  platform::RemoveFile(backup).IgnoreError("a leftover backup loses nothing");
  platform::SetReadOnly(installed).IgnoreError("the contents are what is kept");
  // A backup that survived gets its flag back, as the installed copy did.
  if (platform::FileExists(backup)) {
    platform::SetReadOnly(backup).IgnoreError("the contents are what is kept");
  }
}

}  // namespace

void TModificarScriptsQuiroxPorHF::UpdateScript(const TScriptInfo& info) {
  std::string dest = info.GetDestFileName();
  // A hot-fix folder without the installed script is skipped with a log line and gets no backup.
  if (!platform::FileExists(dest)) {
    LogFile().Write(ltAudit, "No existe el archivo: " + dest);
    return;
  }
  std::string backup = BackupFile(dest);
  try {
    // Only an Exception takes the backup away; any other exception leaves it and propagates.
    CopyScript(info.GetSourceFileName(), dest);
  } catch (const Exception&) {
    // The installed copy is still in place: drop the new backup so the entry
    // is as before the run.
    RemoveBackup(backup, dest);
    throw;
  }
}

void TModificarScriptsQuiroxPorHF::UpdateScripts() {
  // Runs in list order; the first exception stops the loop, so the scripts after it stay
  // unchanged.
  for (const auto& info : FScriptList) UpdateScript(*info);
}
