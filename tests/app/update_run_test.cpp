/*
 * Drives the update run in this process through the fixture's TestRun and Machine, and checks what
 * it logs and what it leaves on disk. Each run test builds a Machine, installs hot-fix folders,
 * ships the hot-fix files and calls Execute. It then compares the captured log lines and the whole
 * file map with expectations built row by row from kRows, so an extra or missing file fails the
 * test. Other tests check GetBackupFileName, GetDestFolder and GetEnvironmentValue on their own.
 */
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
#include "update_run_fixture.h"

namespace {

using testing_support::FsPath;
using testing_support::ReadFile;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;
using testing_support::WriteFile;
using update_run_fixture::d;
using update_run_fixture::kAt;
using update_run_fixture::kDown;
using update_run_fixture::KeyNumberFile;
using update_run_fixture::kRows;
using update_run_fixture::kStart;
using update_run_fixture::LogCapture;
using update_run_fixture::Machine;
using update_run_fixture::Row;
using update_run_fixture::TestRun;

}  // namespace

// A backup name is the path with its last extension replaced by "_", the stamp ddmmyyyy_hhmmss and
// ".bak". A date-time at or before 1899-12-30 00:00:00, or a default one, gives an empty stamp, as
// in "TelvarComTBL_.bak". One second later already gives "30121899_000001".
TEST(UpdateRun, BackupNames) {
  struct Case {
    const char* name;
    std::string file;
    platform::DateTime at;
    std::string backup;
  };
  // Built with the platform delimiter d, so the same cases hold on either kind of path.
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

// ProgramFiles(x86) wins unless it is unset, empty or blank; then ProgramFiles is used, and with
// neither the folder is "". A non-blank x86 value is used untrimmed.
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
    // A capture and two environment overrides per case, so each case's lines and variables stay
    // its own.
    LogCapture log;
    ScopedEnvVar x86("ProgramFiles(x86)", c.x86);
    ScopedEnvVar plain("ProgramFiles", c.plain);
    TestRun run;
    // Adds a delimiter unless the folder already ends in one; the empty folder of "both unset"
    // gives just d, so the expected folder starts with d followed by "NvQuirox".
    std::string base = c.folder.empty() || c.folder.back() != d ? c.folder + d : c.folder;
    EXPECT_EQ(run.GetDestFolder("990000"), base + "NvQuirox" + d + "SCRIPTS" + d + "990000" + d)
        << c.name;
    // One GetDestFolder call logs exactly one line, holding the folder as chosen and not trimmed.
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
// One such line per row the run looks up; all of them come before any row's Copying or Missing
// line.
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

// The expected log is the start line, ten lookup lines, one Copying or Missing line per row in
// table order, then the end line.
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
    // Every backup carries the stamp of kAt, the moment this run is given.
    files[m.Backup(r, "14122026_154501")] = Machine::Old(r);
  }
  expected.push_back(kDown);
  EXPECT_EQ(m.log().Lines(), expected);
  // The map is compared whole, so a leftover temporary file or a second backup fails here.
  EXPECT_EQ(m.Files(), files);
  // One lookup per row, each with the key number 0815.
  EXPECT_EQ(m.run().keys, std::vector<std::string>(10, "0815"));
}

// Failures before any row is processed: the run logs the lookups that succeeded, then the
// exception and the end line, and leaves every file as it was. For example, with the third lookup
// failing, two lookup lines are logged.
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
    // Only the case without a key number keeps a key-number file holding none alive through
    // Execute.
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
  // A copy failure comes from a missing hot-fix file or a read-only installed copy; a taken backup
  // name makes the rename fail. Either way the run stops at failing_row.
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
    // The failed copy leaves the read-only flag as it found it.
    if (c.read_only >= 0) {
      EXPECT_TRUE(testing_support::IsReadOnly(m.Installed(kRows[c.read_only]))) << c.name;
    }

    std::vector<std::string> expected = BuildLines(m, 10);
    expected.insert(expected.begin(), kStart);
    std::map<std::string, std::string> files;
    // Rows before the failing one are done: new script plus old one in a backup. From the failing
    // row on, the old script stays, the hot-fix file stays unless it was removed, and an earlier
    // backup keeps its bytes.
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
    // A failed copy is logged after its Copying line, whereas a failed rename comes with no
    // Copying line. So the rename to the backup name precedes that line, and the failing row ends
    // with no backup of this run.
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

// The first pass moved every hot-fix file away. In the same second, the first row's backup name is
// taken and the rename fails; a minute later the name is free and the copy fails instead. Neither
// changes a file.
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
    // Same configuration folder and same log capture as the first pass.
    TestRun second;
    second.config_dir = m.run().config_dir;
    second.now = c.second_at;
    second.Execute();
    EXPECT_EQ(m.Files(), after_first) << c.name;
    std::vector<std::string> lines = m.log().Lines();
    ASSERT_GE(lines.size(), 2u) << c.name;
    // The last line is the end line; the one before must start with the expected exception text.
    EXPECT_EQ(lines[lines.size() - 2].rfind(c.message_start, 0), 0u) << lines[lines.size() - 2];
  }
}

// The value comes back unchanged, blanks included, up to 254 characters; an unset variable or a
// longer value gives "".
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
