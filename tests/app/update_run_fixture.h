// This file declares the fixtures of the update run's tests: the rows of the
// cumulative set, a captured log, the key number file, a run with its service
// lookup and clock replaced, and a demo machine to run it on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/uModificarScriptQuiroxPorHF_Acumulativo.h"
#include "base/exception.h"
#include "base/text.h"
#include "env/IniFile.h"
#include "env/uNvPaths.h"
#include "log/uNvWriteToLog.h"
#include "platform/files.h"
#include "platform/process_env.h"
#include "platform/registry.h"
#include "platform/text_encoding.h"
#include "system_fixture.h"
#include "temp_dir.h"

namespace update_run_fixture {

using testing_support::FsPath;
using testing_support::ReadFile;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;
using testing_support::WriteFile;

const char d = platform::kPathDelimiter;

// The rows of the cumulative set: source name, hot-fix number, installed name.
struct Row {
  const char* source;
  const char* hotfix;
  const char* dest;
};
const Row kRows[] = {
    {"TelvarComTBL_990000.sql", "990000", "TelvarComTBL.sql"},
    {"TelvarComTBL_990001.sql", "990001", "TelvarComTBL.sql"},
    {"TelvarComTBL_990002.sql", "990002", "TelvarComTBL.sql"},
    {"TelvarComTBL_990003.sql", "990003", "TelvarComTBL.sql"},
    {"TelvarComTBL_991000.sql", "991000", "TelvarComTBL.sql"},
    {"TelvarComTBL_991001.sql", "991001", "TelvarComTBL.sql"},
    {"TelvarComIDX_991000.sql", "991000", "TelvarComIDX.sql"},
    {"TelvarComSP_990003.sql", "990003", "TelvarComSP.sql"},
    {"SorvikComTBL_991000.sql", "991000", "SorvikComTBL.sql"},
    {"SorvikComTBL_991001.sql", "991001", "SorvikComTBL.sql"},
};

// The log of one test: the common application data folder lies in a
// temporary folder, and Log.Ini there writes every type of line.
class LogCapture {
 public:
  LogCapture() {
    registry_.Set(platform::RegistryRoot::kLocalMachine,
                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                  "Common AppData", dir_.path() + "common");
    TNvPaths::ClearCommonAppDataCache();
    TManagedLogFile::ClearThreadData();
    std::string logs = dir_.path() + "common" + d + "Velmo" + d;
    platform::CreateFolders(logs).IgnoreError("the write below fails without it");
    WriteFile(logs + "Log.Ini", "[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=-1\r\n");
  }
  ~LogCapture() {
    TManagedLogFile::ClearThreadData();
    TNvPaths::ClearCommonAppDataCache();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // "TAG | message" for each line after the file's header, the indentation
  // after the tag taken out.
  std::vector<std::string> Lines() const {
    std::string exe = platform::ExecutablePath();
    std::string name = exe.substr(exe.find_last_of(d) + 1);
    name = name.substr(0, name.rfind('.')) + ".log";
    std::string file = dir_.path() + "common" + d + "Velmo" + d + "Logs" + d + name;
    std::vector<std::string> lines;
    if (!platform::FileExists(file)) return lines;
    const size_t kHeaderLines = 5;
    size_t n = 0;
    for (const std::string& line : SplitLines(platform::AnsiToUtf8(ReadFile(file)))) {
      if (n++ < kHeaderLines) continue;
      size_t id = line.find(" | ");
      size_t tag = line.find(" | ", id + 3);
      if (tag == std::string::npos) continue;
      std::string rest = line.substr(tag + 3);
      size_t bar = rest.find(" | ");
      size_t text = rest.find_first_not_of('\t', bar + 3);
      lines.push_back(rest.substr(0, bar + 3) +
                      rest.substr(text == std::string::npos ? rest.size() : text));
    }
    return lines;
  }

 private:
  TempDir dir_;
  testing_support::RegistryFixture registry_;
};

const platform::DateTime kAt{2026, 12, 14, 15, 45, 1, 0};

// DESCRIP.INI beside the test executable, where the key number is read.
class KeyNumberFile {
 public:
  explicit KeyNumberFile(const std::optional<std::string>& number) {
    std::string exe = platform::ExecutablePath();
    path_ = exe.substr(0, exe.find_last_of(d) + 1) + "DESCRIP.INI";
    if (number) {
      WriteFile(path_, "[GENERAL]\r\nNUMEROLLAVE=" + *number + "\r\n");
    } else {
      platform::RemoveFile(path_).IgnoreError("no file is what is wanted");
    }
  }
  ~KeyNumberFile() { platform::RemoveFile(path_).IgnoreError("cleanup only"); }

 private:
  std::string path_;
};

// The cumulative run with the service lookup and the clock replaced.
class TestRun : public TModificarScriptQuiroxPorHF_Acumulativo {
 public:
  std::string config_dir;
  platform::DateTime now = kAt;
  int fail_lookup_at = 0;  // 1-based lookup that raises; 0 for none
  std::vector<std::string> keys;
  bool empty_set = false;

  using TModificarScriptsQuiroxPorHF::GetBackupFileName;
  using TModificarScriptsQuiroxPorHF::GetDestFolder;

 protected:
  void FillScriptList(TScriptList& list) override {
    if (!empty_set) TModificarScriptQuiroxPorHF_Acumulativo::FillScriptList(list);
  }
  std::string GetConfigDir(const std::string& key) override {
    keys.push_back(key);
    if (static_cast<int>(keys.size()) == fail_lookup_at) throw Exception("Servidor no encontrado");
    return config_dir;
  }
  platform::DateTime Now() override { return now; }
};

// A demo installation: the hot-fix files in <config>Scripts, installed copies
// under <pf>NvQuirox/SCRIPTS/<hotfix>/ for the hot-fix folders given.
class Machine {
 public:
  Machine() : pf_var_("ProgramFiles(x86)", dir_.path() + "pf"), key_("0815") {
    run_.config_dir = dir_.path() + "config";
    platform::CreateFolders(Sources()).IgnoreError("checked by the writes");
  }

  void Install(const std::vector<std::string>& hotfixes) {
    for (const Row& r : kRows) {
      if (std::find(hotfixes.begin(), hotfixes.end(), r.hotfix) == hotfixes.end()) continue;
      ASSERT_TRUE(platform::CreateFolders(Folder(r.hotfix)).ok());
      WriteFile(Installed(r), Old(r));
    }
  }
  void ShipHotFixes() {
    for (const Row& r : kRows) WriteFile(Source(r), New(r));
  }

  std::string Sources() const { return dir_.path() + "config" + d + "Scripts"; }
  std::string Folder(const std::string& hotfix) const {
    return dir_.path() + "pf" + d + "NvQuirox" + d + "SCRIPTS" + d + hotfix + d;
  }
  std::string Installed(const Row& r) const { return Folder(r.hotfix) + r.dest; }
  std::string Source(const Row& r) const { return Sources() + d + r.source; }
  std::string Backup(const Row& r, const std::string& stamp) const {
    std::string name = r.dest;
    return Folder(r.hotfix) + name.substr(0, name.size() - 4) + "_" + stamp + ".bak";
  }
  static std::string Old(const Row& r) { return std::string("old ") + r.hotfix + " " + r.dest; }
  static std::string New(const Row& r) { return std::string("new ") + r.source; }

  // Every file below the temporary folder with its contents.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(FsPath(dir_.path()))) {
      if (!e.is_regular_file()) continue;
      std::string path = e.path().string();
      if (path.find("common") != std::string::npos) continue;  // the log
      files[path] = ReadFile(path);
    }
    return files;
  }

  TestRun& run() { return run_; }
  const LogCapture& log() const { return log_; }
  std::string ProgramFiles() const { return dir_.path() + "pf"; }

 private:
  LogCapture log_;
  TempDir dir_;
  ScopedEnvVar pf_var_;
  KeyNumberFile key_;
  TestRun run_;
};

const std::string kStart = "INICIO | TModificarScriptsQuiroxPorHF.Execute";
const std::string kDown = "SALIDA | TModificarScriptsQuiroxPorHF.Execute";

}  // namespace update_run_fixture
