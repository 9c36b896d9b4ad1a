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

namespace {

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

}  // namespace

TEST(UpdateRun, BackupNames) {
  struct Case {
    const char* name;
    std::string file;
    platform::DateTime at;
    std::string backup;
  };
  const std::string f = std::string("C:") + d + "x" + d;
  const Case cases[] = {
      {"stamped", f + "TelvarComTBL.sql", kAt, f + "TelvarComTBL_14122026_154501.bak"},
      {"24-hour clock, two digits",
       f + "a.sql",
       {2001, 2, 3, 4, 5, 6, 7},
       f + "a_03022001_040506.bak"},
      {"afternoon", f + "a.sql", {2030, 11, 30, 23, 59, 59, 999}, f + "a_30112030_235959.bak"},
      {"no extension", f + "LEEME", kAt, f + "LEEME_14122026_154501.bak"},
      {"last extension only", f + "a.b.sql", kAt, f + "a.b_14122026_154501.bak"},
      {"no folder", "a.sql", kAt, "a_14122026_154501.bak"},
      {"date-time 0", f + "TelvarComTBL.sql", {1899, 12, 30, 0, 0, 0, 0}, f + "TelvarComTBL_.bak"},
      {"below 0", f + "TelvarComTBL.sql", {1899, 12, 29, 12, 0, 0, 0}, f + "TelvarComTBL_.bak"},
      {"no date", f + "TelvarComTBL.sql", {}, f + "TelvarComTBL_.bak"},
      {"just after 0", "a", {1899, 12, 30, 0, 0, 1, 0}, "a_30121899_000001.bak"},
  };
  TestRun run;
  for (const Case& c : cases) EXPECT_EQ(run.GetBackupFileName(c.file, c.at), c.backup) << c.name;
}

TEST(UpdateRun, ProgramFilesFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> x86;
    std::optional<std::string> plain;
    std::string folder;
  };
  const Case cases[] = {
      {"x86 first", "PF86", "PF", "PF86"},
      {"x86 kept untrimmed", " PF86 \t", "PF", " PF86 \t"},
      {"x86 blank", " \t", "PF", "PF"},
      {"x86 unset", std::nullopt, "PF", "PF"},
      {"x86 empty", "", "PF", "PF"},
      {"both unset", std::nullopt, std::nullopt, ""},
      {"x86 blank, plain unset", "  ", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    LogCapture log;
    ScopedEnvVar x86("ProgramFiles(x86)", c.x86);
    ScopedEnvVar plain("ProgramFiles", c.plain);
    TestRun run;
    std::string base = c.folder.empty() || c.folder.back() != d ? c.folder + d : c.folder;
    EXPECT_EQ(run.GetDestFolder("990000"), base + "NvQuirox" + d + "SCRIPTS" + d + "990000" + d)
        << c.name;
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"T_AUDI | ProgramFiles Folder: " + c.folder})
        << c.name;
  }
}

namespace {

std::string Copying(const Machine& m, const Row& r) {
  return "T_AUDI | Copiando: " + m.Source(r) + " a: " + m.Installed(r);
}
std::string Missing(const Machine& m, const Row& r) {
  return "T_AUDI | No existe el archivo: " + m.Installed(r);
}
std::vector<std::string> BuildLines(const Machine& m, int n) {
  return std::vector<std::string>(n, "T_AUDI | ProgramFiles Folder: " + m.ProgramFiles());
}

}  // namespace

TEST(UpdateRun, EmptySetLogsStartAndDownOnly) {
  Machine m;
  m.run().empty_set = true;
  m.run().Execute();
  EXPECT_EQ(m.log().Lines(), (std::vector<std::string>{kStart, kDown}));
}

TEST(UpdateRun, CompleteRunReplacesEveryInstalledScript) {
  Machine m;
  // No hot-fix folder 990002: its row is logged and skipped.
  m.Install({"990000", "990001", "990003", "991000", "991001"});
  m.ShipHotFixes();
  m.run().Execute();

  std::vector<std::string> expected = BuildLines(m, 10);
  expected.insert(expected.begin(), kStart);
  std::map<std::string, std::string> files;
  for (const Row& r : kRows) {
    if (std::string(r.hotfix) == "990002") {
      expected.push_back(Missing(m, r));
      files[m.Source(r)] = Machine::New(r);
      continue;
    }
    expected.push_back(Copying(m, r));
    files[m.Installed(r)] = Machine::New(r);
    files[m.Backup(r, "14122026_154501")] = Machine::Old(r);
  }
  expected.push_back(kDown);
  EXPECT_EQ(m.log().Lines(), expected);
  EXPECT_EQ(m.Files(), files);
  EXPECT_EQ(m.run().keys, std::vector<std::string>(10, "0815"));
}

TEST(UpdateRun, FailuresWhileBuildingTheSetTouchNoFile) {
  struct Case {
    const char* name;
    std::optional<std::string> key;
    int fail_lookup_at;
    int built;
    std::string message;
  };
  const Case cases[] = {
      {"no key number", std::nullopt, 0, 0, "Llave local no encontrada."},
      {"first lookup fails", "0815", 1, 0, "Servidor no encontrado"},
      {"third lookup fails", "0815", 3, 2, "Servidor no encontrado"},
      {"last lookup fails", "0815", 10, 9, "Servidor no encontrado"},
  };
  for (const Case& c : cases) {
    Machine m;
    m.Install({"990000", "990001", "990002", "990003", "991000", "991001"});
    m.ShipHotFixes();
    std::map<std::string, std::string> before = m.Files();
    std::optional<KeyNumberFile> key;
    if (!c.key) key.emplace(std::nullopt);
    m.run().fail_lookup_at = c.fail_lookup_at;
    m.run().Execute();
    std::vector<std::string> expected = BuildLines(m, c.built);
    expected.insert(expected.begin(), kStart);
    expected.push_back("#EXCEP | " + c.message);
    expected.push_back(kDown);
    EXPECT_EQ(m.log().Lines(), expected) << c.name;
    EXPECT_EQ(m.Files(), before) << c.name;
  }
}

// After any failure each installed script is its old or its new version and
// no earlier backup is touched.
TEST(UpdateRun, FailuresWhileProcessingLeaveEveryEntryWholeAndBackupsKept) {
  struct Case {
    const char* name;
    int missing_source;  // index of a row whose hot-fix file is missing; -1 none
    int earlier_backup;  // index of a row whose backup name is taken; -1 none
    int failing_row;
    bool copy_fails;
    int read_only = -1;  // index of a row whose installed copy is read-only
  };
  const Case cases[] = {
      {"first source missing", 0, -1, 0, true},
      {"fifth source missing", 4, -1, 4, true},
      {"last source missing", 9, -1, 9, true},
      {"first backup name taken", -1, 0, 0, false},
      {"seventh backup name taken", -1, 6, 6, false},
      {"third installed copy read-only", -1, -1, 2, true, 2},
  };
  for (const Case& c : cases) {
    Machine m;
    m.Install({"990000", "990001", "990002", "990003", "991000", "991001"});
    m.ShipHotFixes();
    if (c.missing_source >= 0) {
      ASSERT_TRUE(platform::RemoveFile(m.Source(kRows[c.missing_source])).ok());
    }
    if (c.earlier_backup >= 0) {
      WriteFile(m.Backup(kRows[c.earlier_backup], "14122026_154501"), "earlier backup");
    }
    if (c.read_only >= 0) testing_support::MakeReadOnly(m.Installed(kRows[c.read_only]));
    m.run().Execute();
    if (c.read_only >= 0) {
      EXPECT_TRUE(testing_support::IsReadOnly(m.Installed(kRows[c.read_only]))) << c.name;
    }

    std::vector<std::string> expected = BuildLines(m, 10);
    expected.insert(expected.begin(), kStart);
    std::map<std::string, std::string> files;
    for (int i = 0; i < 10; ++i) {
      const Row& r = kRows[i];
      if (i < c.failing_row) {
        expected.push_back(Copying(m, r));
        files[m.Installed(r)] = Machine::New(r);
        files[m.Backup(r, "14122026_154501")] = Machine::Old(r);
        continue;
      }
      files[m.Installed(r)] = Machine::Old(r);
      if (i != c.missing_source) files[m.Source(r)] = Machine::New(r);
      if (i == c.earlier_backup) files[m.Backup(r, "14122026_154501")] = "earlier backup";
    }
    const Row& f = kRows[c.failing_row];
    if (c.copy_fails) {
      expected.push_back(Copying(m, f));
      expected.push_back("#EXCEP | No se pudo copiar el archivo " + m.Source(f) + " a " +
                         m.Installed(f));
    } else {
      expected.push_back("#EXCEP | No se pudo renombrar el archivo: " + m.Installed(f) + ".");
    }
    expected.push_back(kDown);
    EXPECT_EQ(m.log().Lines(), expected) << c.name;
    EXPECT_EQ(m.Files(), files) << c.name;
  }
}

TEST(UpdateRun, SecondPassAfterACompleteOneLeavesEverythingInPlace) {
  struct Case {
    const char* name;
    platform::DateTime second_at;
    std::string message_start;
  };
  const Case cases[] = {
      {"same second", kAt, "#EXCEP | No se pudo renombrar el archivo: "},
      {"a minute later", {2026, 12, 14, 15, 46, 1, 0}, "#EXCEP | No se pudo copiar el archivo "},
  };
  for (const Case& c : cases) {
    Machine m;
    m.Install({"990000", "990001", "990002", "990003", "991000", "991001"});
    m.ShipHotFixes();
    m.run().Execute();
    std::map<std::string, std::string> after_first = m.Files();
    TestRun second;
    second.config_dir = m.run().config_dir;
    second.now = c.second_at;
    second.Execute();
    EXPECT_EQ(m.Files(), after_first) << c.name;
    std::vector<std::string> lines = m.log().Lines();
    ASSERT_GE(lines.size(), 2u) << c.name;
    EXPECT_EQ(lines[lines.size() - 2].rfind(c.message_start, 0), 0u) << lines[lines.size() - 2];
  }
}

TEST(UpdateRun, EnvironmentValuesUpTo254Characters) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    std::string result;
  };
  const Case cases[] = {
      {"unset", std::nullopt, ""},
      {"plain", "C:\\Archivos", "C:\\Archivos"},
      {"blanks kept", "  x  ", "  x  "},
      {"254 characters fit", std::string(254, 'a'), std::string(254, 'a')},
      {"255 do not", std::string(255, 'a'), ""},
  };
  for (const Case& c : cases) {
    ScopedEnvVar var("VELMO_TEST_VALUE", c.value);
    EXPECT_EQ(GetEnvironmentValue("VELMO_TEST_VALUE"), c.result) << c.name;
  }
}
