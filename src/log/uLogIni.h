#pragma once

#include <functional>
#include <string>

class IniFile;

// Supplies the writer settings of a default general section, as
// Name=Value lines separated by CR LF.
using TOnGetDefaultConfigurationEvent = std::function<std::string()>;

// Finds, reads and, when missing, creates the log configuration file
// Log.Ini shared by every program of the maker on the machine, and returns
// the lines that apply to one process: the general section, then the
// process's section, then the section of the process and its identifier.
class TLogIni {
 public:
  TLogIni(const std::string& aProcessName, const std::string& aProcessID);

  // Name=Value lines separated by CR LF; empty when there is no file and
  // none could be made. A file held by a writer is waited for like a held
  // log file; one that still cannot be read raises Exception.
  std::string ReadIni();

  // What ReadIni gives for a file it has just created: the lines of the
  // default general section. Callers that must not fail use it when the
  // file cannot be read.
  std::string DefaultText() const;

  const TOnGetDefaultConfigurationEvent& OnGetDefaultConfiguration() const { return FOnGetDefConf; }
  void SetOnGetDefaultConfiguration(TOnGetDefaultConfigurationEvent value) {
    FOnGetDefConf = std::move(value);
  }

  // Full path of Log.Ini; empty when the maker's folder cannot be had.
  const std::string& ConfigFile() const { return FConfigFile; }

  // The help header of a new file, each line followed by CR LF.
  static std::string GetHelpText();

 private:
  bool CreateIniFile();
  IniFile Load() const;
  // True when something was added to the file.
  bool CheckSections(const IniFile& ini);
  bool AddSectionValues(const IniFile& ini, const std::string& section, std::string& text) const;
  std::string GetDefaultConfiguration() const;
  bool AddTextToFile(const std::string& text, bool atStart);
  static std::string ReadSectionText(const IniFile& ini, const std::string& section);

  std::string FProcessName;
  std::string FProcessID;
  std::string FConfigFile;
  TOnGetDefaultConfigurationEvent FOnGetDefConf;
};
