// This file declares the update run: TScriptInfo, TModificarScriptsQuiroxPorHF
// and GetEnvironmentValue.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

// One script to install: where the hot-fix version is and what it replaces.
class TScriptInfo {
 public:
  const std::string& SourceFolder() const { return FSourceFolder; }
  void SetSourceFolder(const std::string& value) { FSourceFolder = value; }
  const std::string& SourceFilename() const { return FSourceFilename; }
  void SetSourceFilename(const std::string& value) { FSourceFilename = value; }
  const std::string& DestFolder() const { return FDestFolder; }
  void SetDestFolder(const std::string& value) { FDestFolder = value; }
  const std::string& DestFilename() const { return FDestFilename; }
  void SetDestFilename(const std::string& value) { FDestFilename = value; }

  std::string GetSourceFileName() const;
  std::string GetDestFileName() const;

 private:
  std::string FSourceFilename;
  std::string FSourceFolder;
  std::string FDestFilename;
  std::string FDestFolder;
};

using TScriptList = std::vector<std::unique_ptr<TScriptInfo>>;

// The value of an environment variable, empty when it is not set.
std::string GetEnvironmentValue(const std::string& name);

// Replaces each installed script of the set with its hot-fix version, keeping
// the installed copy under a dated backup name.
class TModificarScriptsQuiroxPorHF {
 public:
  TModificarScriptsQuiroxPorHF() = default;
  virtual ~TModificarScriptsQuiroxPorHF() = default;
  TModificarScriptsQuiroxPorHF(const TModificarScriptsQuiroxPorHF&) = delete;
  TModificarScriptsQuiroxPorHF& operator=(const TModificarScriptsQuiroxPorHF&) = delete;

  void Execute();

 protected:
  virtual void FillScriptList(TScriptList& list) = 0;
  virtual std::string GetBackupFileName(const std::string& fileName,
                                        const platform::DateTime& dateTime);
  virtual std::string GetSourceFolder();
  virtual std::string GetDestFolder(const std::string& hotFixNumber);

  void AddScript(TScriptList& list, const std::string& sourceFileName,
                 const std::string& hotFixNumber, const std::string& destFileName);

  // Seams for tests: the service's ConfigDir for a key number and the clock.
  virtual std::string GetConfigDir(const std::string& keyNumber);
  virtual platform::DateTime Now();

  void UpdateScripts();
  void UpdateScript(const TScriptInfo& info);
  // Returns the backup name made, so a failed copy can take it back.
  std::string BackupFile(const std::string& path);
  void CopyScript(const std::string& source, const std::string& dest);
  std::string GetProgramFilesFolder();
  std::string GetScriptsFolder(const std::string& keyNumber);

 private:
  TScriptList FScriptList;
};
