// The update program end to end: the built ModificarScriptQuiroxPorHF and
// NvSysInfoService run as processes over a machine and installations laid
// out in temporary folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "child_process.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process_env.h"
#include "platform/registry.h"
#include "platform/service_state.h"
#include "platform/text_encoding.h"
#include "rpc/rpc_tcp.h"
#include "running_service.h"
#include "system_fixture.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::FsPath;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using Env = std::map<std::string, std::optional<std::string>>;
using Seconds = std::chrono::sys_seconds;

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
const std::vector<int> kEveryRow{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

std::string Utf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A program of the build, from its path relative to this test program.
std::string BuiltProgram(const char* relative) {
  fs::path folder = FsPath(platform::ExecutablePath()).parent_path();
  return Utf8((folder / FsPath(relative)).lexically_normal().make_preferred());
}

// A loopback port nobody listens at: one a server was just given and let go.
uint16_t FreePort() {
  rpc::ChannelSettings settings;
  settings.port = 0;
  rpc::Server server(settings, [](const rpc::Request&) { return rpc::Response{}; });
  uint16_t port = server.Port();
  server.Stop();
  return port;
}

Seconds AsSeconds(const platform::DateTime& t) {
  using namespace std::chrono;
  return sys_days{year{t.year} / t.month / t.day} + hours{t.hour} + minutes{t.minute} +
         seconds{t.second};
}

// The backup stamp of a moment: ddmmyyyy_hhmmss.
std::string StampOf(Seconds at) {
  using namespace std::chrono;
  sys_days day = floor<days>(at);
  year_month_day date{day};
  hh_mm_ss time{at - day};
  char text[32];
  std::snprintf(text, sizeof text, "%02u%02u%04d_%02d%02d%02d", unsigned{date.day()},
                unsigned{date.month()}, int{date.year()}, static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return text;
}

// A backup stamp read back; nothing when the text is not ddmmyyyy_hhmmss of
// a real date and time of day.
std::optional<Seconds> ReadStamp(const std::string& stamp) {
  using namespace std::chrono;
  static const std::regex kPattern(R"((\d\d)(\d\d)(\d{4})_(\d\d)(\d\d)(\d\d))");
  std::smatch m;
  if (!std::regex_match(stamp, m, kPattern)) return std::nullopt;
  auto n = [&](int i) { return std::stoi(m[i].str()); };
  year_month_day date{year{n(3)}, month{static_cast<unsigned>(n(2))},
                      day{static_cast<unsigned>(n(1))}};
  if (!date.ok() || n(4) > 23 || n(5) > 59 || n(6) > 59) return std::nullopt;
  return sys_days{date} + hours{n(4)} + minutes{n(5)} + seconds{n(6)};
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The lines of a log file as "<time> | <id> | TAG | message": the time stamp
// masked once it reads as one, the line identifier once it is the first
// line's, and the Windows version of the host in the header as "<os>". A
// line of another shape stays as it is; text after the last CR LF is marked.
std::vector<std::string> MaskedLines(const std::string& file) {
  static const std::regex kLine(
      R"((\d{4}[^\d ]\d\d[^\d ]\d\d \d\d[^\d ]\d\d[^\d ]\d\d[^\d ]\d{3}) \| (\d+) \| (.*))");
  static const std::regex kOsVersion(R"((T_AUDI \| OS Version: {5})\S.*)");
  std::vector<std::string> lines;
  if (!platform::FileExists(file)) return lines;
  std::string text = platform::AnsiToUtf8(ReadFile(file));
  std::string id;
  size_t start = 0;
  for (size_t end; start < text.size(); start = end + 2) {
    end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + " <no CR LF>");
      break;
    }
    std::string line = text.substr(start, end - start);
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) {
      lines.push_back(line);
      continue;
    }
    if (id.empty()) id = m[2].str();
    lines.push_back("<time> | " + (m[2].str() == id ? std::string("<id>") : m[2].str()) + " | " +
                    std::regex_replace(m[3].str(), kOsVersion, "$1<os>"));
  }
  return lines;
}

std::string Line(const std::string& tag, const std::string& message) {
  return "<time> | <id> | " + tag + " | " + message;
}
const std::string kStart = Line("INICIO", "TModificarScriptsQuiroxPorHF.Execute");
const std::string kDown = Line("SALIDA", "TModificarScriptsQuiroxPorHF.Execute");
std::string Fail(const std::string& message) { return Line("#EXCEP", message); }

// The machine of a suite: the common application data folder, named in the
// registry, with Services.Ini at a free port, Log.Ini writing every type of
// line and the service's data folder; the service states; and, when asked
// for, the service running over them.
class Machine {
 public:
  explicit Machine(bool with_service) {
    registry_.Set(platform::RegistryRoot::kLocalMachine,
                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                  "Common AppData", dir_.path() + "common");
    EXPECT_TRUE(platform::CreateFolders(Velmo() + "SysInfoData" + d + "Servers").ok());
    WriteFile(Velmo() + "Services.Ini",
              "[SysInfoService]\r\nPort=" + std::to_string(FreePort()) + "\r\n");
    WriteFile(Velmo() + "Log.Ini", "[LogFileHelp]\r\n**\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=-1\r\n");
    if (with_service) service_.emplace("NvSysInfoService", BuiltProgram(VELMO_SERVICE_PROGRAM));
  }

  std::string Velmo() const { return dir_.path() + "common" + d + "Velmo" + d; }
  std::string Servers() const { return Velmo() + "SysInfoData" + d + "Servers" + d; }
  // The log file of the program at `exe`: its name with ".log".
  std::string LogOf(const std::string& exe) const {
    return Velmo() + "Logs" + d + Utf8(FsPath(exe).stem()) + ".log";
  }
  // Empty when the service runs.
  std::string ServiceFailure() const { return service_ ? service_->failure() : "no service"; }
  std::string StopService() { return service_ ? service_->Stop() : ""; }

 private:
  TempDir dir_;
  testing_support::RegistryFixture registry_;
  testing_support::ServiceStateFixture states_;
  std::optional<testing_support::RunningService> service_;
};

// One installation, in a folder of its own: the program with DESCRIP.INI
// beside it holding a key number of its own, the service's record for that
// key, the hot-fix scripts in <config>/Scripts and installed copies under
// <program files>/NvQuirox/SCRIPTS/<hot-fix>/.
class Installation {
 public:
  static constexpr const char* kKeyFile = "[GENERAL]\r\nNUMEROLLAVE={key}\r\n";

  explicit Installation(Machine& machine) : machine_(machine) {
    static int next_key = 815;
    key_ = std::to_string(next_key++);
    EXPECT_TRUE(platform::CreateFolders(Bin()).ok());
    EXPECT_TRUE(platform::CreateFolders(Sources()).ok());
    std::string built = BuiltProgram(VELMO_UPDATER_PROGRAM);
    program_ = Bin() + Utf8(FsPath(built).filename());
    // A second name where the file system has them: the program is large.
    std::error_code error;
    fs::create_hard_link(FsPath(built), FsPath(program_), error);
    if (error) fs::copy_file(FsPath(built), FsPath(program_));
    SetKeyFile(kKeyFile);
    EXPECT_TRUE(platform::CreateFolders(machine_.Servers() + key_).ok());
    WriteFile(machine_.Servers() + key_ + d + "Basic.txt", "ConfigDir=" + ConfigDir() + "\r\n");
  }

  // DESCRIP.INI with `text`, "{key}" standing for the key number; none
  // without text.
  void SetKeyFile(const char* text) {
    if (text != nullptr) {
      WriteFile(Bin() + "DESCRIP.INI", Replaced(text, "{key}", key_));
    } else {
      ASSERT_TRUE(platform::RemoveFile(Bin() + "DESCRIP.INI").ok());
    }
  }
  void RemoveServerRecord() { fs::remove_all(FsPath(machine_.Servers() + key_)); }

  // Installed copies of `rows` under the program files folder `pf`, and
  // only the hot-fix folders they need.
  void Install(const std::vector<int>& rows, const std::string& pf = "pf") {
    for (int i : rows) {
      ASSERT_TRUE(platform::CreateFolders(Folder(kRows[i].hotfix, pf)).ok());
      WriteFile(Installed(kRows[i], pf), Old(kRows[i], pf));
    }
  }
  void ShipHotFixes() {
    for (const Row& r : kRows) WriteFile(Source(r), New(r));
  }

  // The environment of a plain run: the program files folder in
  // ProgramFiles(x86).
  Env PlainEnv() const { return {{"ProgramFiles(x86)", ProgramFiles("pf")}}; }

  // Runs the program from its folder with `env` besides this process's
  // environment; its exit code. The log file is taken away first, so it
  // holds this run's lines alone.
  int Run(const Env& env) {
    platform::RemoveFile(Log()).IgnoreError("there is none before the first run");
    started_ = AsSeconds(platform::LocalNow());
    int code = ChildProcess(testing_support::Program{program_, {}, env, Bin()}).Wait();
    ended_ = AsSeconds(platform::LocalNow());
    return code;
  }

  std::vector<std::string> Lines() const { return MaskedLines(Log()); }

  // The lines of a run with `body` after the log file's header.
  std::vector<std::string> WithHeader(const std::vector<std::string>& body) const {
    std::vector<std::string> lines = {
        Line("T_AUDI", std::string(50, '*')),
        Line("T_AUDI", "File:           " + program_),
        Line("T_AUDI", "File Version:   " VELMO_VERSION),
        Line("T_AUDI", "OS Version:     <os>"),
        Line("T_AUDI", std::string(50, '*')),
    };
    lines.insert(lines.end(), body.begin(), body.end());
    return lines;
  }
  std::string ProgramFilesLine(const std::string& value) const {
    return Line("T_AUDI", "ProgramFiles Folder: " + value);
  }
  std::string Copying(const Row& r, const std::string& pf = "pf") const {
    return Line("T_AUDI", "Copiando: " + Source(r) + " a: " + Installed(r, pf));
  }
  std::string Missing(const Row& r, const std::string& pf = "pf") const {
    return Line("T_AUDI", "No existe el archivo: " + Installed(r, pf));
  }

  // Every file of the installation but the program's, with its contents.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(FsPath(dir_.path()))) {
      std::string path = Utf8(e.path());
      if (e.is_regular_file() && !path.starts_with(Bin())) files[path] = ReadFile(path);
    }
    return files;
  }

  std::string ProgramFiles(const std::string& pf) const { return dir_.path() + pf; }
  std::string ConfigDir() const { return dir_.path() + "config"; }
  std::string Sources() const { return ConfigDir() + d + "Scripts"; }
  std::string Folder(const std::string& hotfix, const std::string& pf = "pf") const {
    return ProgramFiles(pf) + d + "NvQuirox" + d + "SCRIPTS" + d + hotfix + d;
  }
  std::string Installed(const Row& r, const std::string& pf = "pf") const {
    return Folder(r.hotfix, pf) + r.dest;
  }
  // The installed name without its extension, an underscore: what every
  // backup name of the row begins with.
  std::string BackupPrefix(const Row& r, const std::string& pf = "pf") const {
    std::string name = r.dest;
    return Folder(r.hotfix, pf) + name.substr(0, name.rfind('.')) + "_";
  }
  std::string Source(const Row& r) const { return Sources() + d + r.source; }
  static std::string Old(const Row& r, const std::string& pf = "pf") {
    return "old " + pf + " " + r.hotfix + " " + r.dest;
  }
  static std::string New(const Row& r) { return std::string("new ") + r.source; }

  const std::string& key() const { return key_; }
  Seconds started() const { return started_; }
  Seconds ended() const { return ended_; }

 private:
  std::string Bin() const { return dir_.path() + "bin" + d; }
  std::string Log() const { return machine_.LogOf(program_); }

  Machine& machine_;
  TempDir dir_;
  std::string key_;
  std::string program_;
  Seconds started_{};
  Seconds ended_{};
};

// Checks the installation's files after a run: `expected` holds every file
// but the backups the run made, `backed_up` the rows whose installed copy
// got one, in table order. Each of them has exactly one file more beside its
// installed copy: named after it with the stamp of a moment of the run, and
// holding its old text. Returns the moments of the stamps.
std::vector<Seconds> ExpectFiles(const Installation& inst,
                                 std::map<std::string, std::string> expected,
                                 const std::vector<int>& backed_up, const std::string& pf = "pf") {
  std::map<std::string, std::string> files = inst.Files();
  std::vector<Seconds> moments;
  for (int i : backed_up) {
    const Row& r = kRows[i];
    const std::string prefix = inst.BackupPrefix(r, pf);
    std::vector<std::string> backups;
    for (const auto& [path, bytes] : files) {
      if (path.starts_with(prefix) && path.ends_with(".bak") && !expected.contains(path)) {
        backups.push_back(path);
      }
    }
    EXPECT_EQ(backups.size(), 1u) << "backups of " << inst.Installed(r, pf);
    if (backups.size() != 1) continue;
    std::string stamp = backups[0].substr(prefix.size(), backups[0].size() - prefix.size() - 4);
    std::optional<Seconds> moment = ReadStamp(stamp);
    EXPECT_TRUE(moment) << stamp << " is no ddmmyyyy_hhmmss";
    if (!moment) continue;
    EXPECT_LE(inst.started(), *moment) << stamp;
    EXPECT_LE(*moment, inst.ended()) << stamp;
    if (!moments.empty()) {
      EXPECT_LE(moments.back(), *moment) << "stamps in table order";
    }
    moments.push_back(*moment);
    expected[backups[0]] = Installation::Old(r, pf);
  }
  EXPECT_EQ(files, expected);
  return moments;
}

// The service of the suite runs for all its tests: each installation has a
// key number and a record of its own, and none of the cases changes what
// the service holds for another.
class UpdateProgram : public testing::Test {
 protected:
  static void SetUpTestSuite() { machine_ = new Machine(true); }
  static void TearDownTestSuite() {
    EXPECT_EQ(machine_->StopService(), "");
    delete machine_;
    machine_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(machine_->ServiceFailure(), ""); }

  static Machine* machine_;
};
Machine* UpdateProgram::machine_ = nullptr;

}  // namespace

TEST_F(UpdateProgram, FullPassReplacesEveryInstalledScriptAndLogsEveryRow) {
  struct Case {
    const char* name;
    std::vector<int> installed;
  };
  const Case cases[] = {
      {"every script installed", kEveryRow},
      {"no hot-fix folder 990002", {0, 1, 3, 4, 5, 6, 7, 8, 9}},
      {"990003 without TelvarComSP.sql", {0, 1, 2, 3, 4, 5, 6, 8, 9}},
      {"only 991000, the folder of three scripts", {4, 6, 8}},
      {"nothing installed", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst(*machine_);
    inst.Install(c.installed);
    inst.ShipHotFixes();
    EXPECT_EQ(inst.Run(inst.PlainEnv()), 0);

    std::vector<std::string> body{kStart};
    body.insert(body.end(), 10, inst.ProgramFilesLine(inst.ProgramFiles("pf")));
    std::map<std::string, std::string> files;
    for (int i : kEveryRow) {
      const Row& r = kRows[i];
      if (std::find(c.installed.begin(), c.installed.end(), i) == c.installed.end()) {
        body.push_back(inst.Missing(r));
        files[inst.Source(r)] = Installation::New(r);
      } else {
        body.push_back(inst.Copying(r));
        files[inst.Installed(r)] = Installation::New(r);
      }
    }
    body.push_back(kDown);
    EXPECT_EQ(inst.Lines(), inst.WithHeader(body));
    ExpectFiles(inst, files, c.installed);
  }
}

TEST_F(UpdateProgram, FailuresWhileBuildingTheSetTouchNoFile) {
  struct Case {
    const char* name;
    const char* key_file;  // "{key}": the installation's key number
    bool server_record;
    std::string message;
  };
  const Case cases[] = {
      {"no DESCRIP.INI", nullptr, true, "Llave local no encontrada."},
      {"no key number", "[GENERAL]\r\nVERSION=1\r\n", true, "Llave local no encontrada."},
      {"an empty key number", "[GENERAL]\r\nNUMEROLLAVE=\r\n", true, "Llave local no encontrada."},
      {"the service has no record for the key", Installation::kKeyFile, false,
       "No existe el servidor con llave {key}."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst(*machine_);
    inst.Install(kEveryRow);
    inst.ShipHotFixes();
    inst.SetKeyFile(c.key_file);
    if (!c.server_record) inst.RemoveServerRecord();
    std::map<std::string, std::string> before = inst.Files();
    EXPECT_EQ(inst.Run(inst.PlainEnv()), 0);
    EXPECT_EQ(inst.Lines(),
              inst.WithHeader({kStart, Fail(Replaced(c.message, "{key}", inst.key())), kDown}));
    EXPECT_EQ(inst.Files(), before);
  }
}

// After a failure every installed script is its old or its new version, and
// no backup is lost or left over.
TEST_F(UpdateProgram, FailuresWhileProcessingLeaveEveryInstalledScriptInPlace) {
  struct Case {
    const char* name;
    int failing_row;
    bool source_missing;  // else the backup names of the row are all taken
  };
  const Case cases[] = {
      {"first hot-fix file missing", 0, true}, {"fifth hot-fix file missing", 4, true},
      {"last hot-fix file missing", 9, true},  {"first backup name taken", 0, false},
      {"seventh backup name taken", 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst(*machine_);
    inst.Install(kEveryRow);
    inst.ShipHotFixes();
    const Row& f = kRows[c.failing_row];
    std::map<std::string, std::string> files;
    Seconds last_taken{};
    if (c.source_missing) {
      ASSERT_TRUE(platform::RemoveFile(inst.Source(f)).ok());
    } else {
      // Every name the backup can get during the run: one for each second
      // from a second ago, for far longer than a run takes.
      Seconds now = AsSeconds(platform::LocalNow());
      last_taken = now + std::chrono::minutes(5);
      for (Seconds at = now - std::chrono::seconds(1); at <= last_taken;
           at += std::chrono::seconds(1)) {
        std::string taken = inst.BackupPrefix(f) + StampOf(at) + ".bak";
        WriteFile(taken, "taken");
        files[taken] = "taken";
      }
    }
    EXPECT_EQ(inst.Run(inst.PlainEnv()), 0);
    if (!c.source_missing) {
      ASSERT_LE(inst.ended(), last_taken) << "the run outlasted the names";
    }

    std::vector<std::string> body{kStart};
    body.insert(body.end(), 10, inst.ProgramFilesLine(inst.ProgramFiles("pf")));
    std::vector<int> done;
    for (int i : kEveryRow) {
      const Row& r = kRows[i];
      if (i < c.failing_row) {
        body.push_back(inst.Copying(r));
        files[inst.Installed(r)] = Installation::New(r);
        done.push_back(i);
        continue;
      }
      files[inst.Installed(r)] = Installation::Old(r);
      if (!(i == c.failing_row && c.source_missing)) files[inst.Source(r)] = Installation::New(r);
    }
    if (c.source_missing) {
      body.push_back(inst.Copying(f));
      body.push_back(
          Fail("No se pudo copiar el archivo " + inst.Source(f) + " a " + inst.Installed(f)));
    } else {
      body.push_back(Fail("No se pudo renombrar el archivo: " + inst.Installed(f) + "."));
    }
    body.push_back(kDown);
    EXPECT_EQ(inst.Lines(), inst.WithHeader(body));
    ExpectFiles(inst, files, done);
  }
}

TEST_F(UpdateProgram, SecondPassAfterACompleteOneLeavesEverythingInPlace) {
  Installation inst(*machine_);
  inst.Install(kEveryRow);
  inst.ShipHotFixes();
  EXPECT_EQ(inst.Run(inst.PlainEnv()), 0);
  std::map<std::string, std::string> files;
  for (const Row& r : kRows) files[inst.Installed(r)] = Installation::New(r);
  std::vector<Seconds> first = ExpectFiles(inst, files, kEveryRow);
  ASSERT_FALSE(first.empty());
  std::map<std::string, std::string> after_first = inst.Files();

  EXPECT_EQ(inst.Run(inst.PlainEnv()), 0);
  EXPECT_EQ(inst.Files(), after_first);
  // The first row's hot-fix file is gone. Its backup name is free unless
  // the second pass runs in the second of the first pass's backup.
  std::vector<std::string> body{kStart};
  body.insert(body.end(), 10, inst.ProgramFilesLine(inst.ProgramFiles("pf")));
  std::vector<std::string> copy_fails = body, name_taken = body;
  copy_fails.push_back(inst.Copying(kRows[0]));
  copy_fails.push_back(Fail("No se pudo copiar el archivo " + inst.Source(kRows[0]) + " a " +
                            inst.Installed(kRows[0])));
  name_taken.push_back(Fail("No se pudo renombrar el archivo: " + inst.Installed(kRows[0]) + "."));
  copy_fails.push_back(kDown);
  name_taken.push_back(kDown);
  std::vector<std::string> lines = inst.Lines();
  if (inst.started() > first[0]) {
    EXPECT_EQ(lines, inst.WithHeader(copy_fails));
  } else {
    EXPECT_TRUE(lines == inst.WithHeader(copy_fails) || lines == inst.WithHeader(name_taken))
        << testing::PrintToString(lines);
  }
}

// ProgramFiles names the folder "pf" of the installation throughout; the
// installed copy of the first row lies under "pf" and "pf86".
TEST_F(UpdateProgram, ProgramFilesFolderFromTheEnvironment) {
  struct Case {
    const char* name;
    std::optional<std::string> x86;  // "{dir}": the installation's folder
    std::string used;                // the folder of the installation taken
  };
  const Case cases[] = {
      {"x86 first", "{dir}pf86", "pf86"},
      {"x86 unset", std::nullopt, "pf"},
      {"x86 empty", "", "pf"},
      {"x86 blank", " \t ", "pf"},
      // Trimmed, the value would name "pf86" and replace its copy.
      {"x86 with a blank after it, kept", "{dir}pf86 ", "pf86 "},
  };
  const std::vector<std::string> installed{"pf", "pf86"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst(*machine_);
    for (const std::string& pf : installed) inst.Install({0}, pf);
    inst.ShipHotFixes();
    std::optional<std::string> x86 = c.x86;
    if (x86) x86 = Replaced(*x86, "{dir}", inst.ProgramFiles(""));
    // Wine gives a 64-bit program the ProgramFiles of its ProgramW6432,
    // whatever ProgramFiles its parent passed; without ProgramW6432 the value
    // passed stays, as on Windows.
    EXPECT_EQ(inst.Run({{"ProgramFiles(x86)", x86},
                        {"ProgramFiles", inst.ProgramFiles("pf")},
                        {"ProgramW6432", std::nullopt}}),
              0);

    const bool replaced = std::find(installed.begin(), installed.end(), c.used) != installed.end();
    std::vector<std::string> body{kStart};
    body.insert(body.end(), 10, inst.ProgramFilesLine(inst.ProgramFiles(c.used)));
    std::map<std::string, std::string> files;
    for (const std::string& pf : installed) {
      files[inst.Installed(kRows[0], pf)] = Installation::Old(kRows[0], pf);
    }
    if (replaced) {
      body.push_back(inst.Copying(kRows[0], c.used));
      files[inst.Installed(kRows[0], c.used)] = Installation::New(kRows[0]);
    } else {
      body.push_back(inst.Missing(kRows[0], c.used));
      files[inst.Source(kRows[0])] = Installation::New(kRows[0]);
    }
    for (int i = 1; i < 10; ++i) {
      body.push_back(inst.Missing(kRows[i], c.used));
      files[inst.Source(kRows[i])] = Installation::New(kRows[i]);
    }
    body.push_back(kDown);
    EXPECT_EQ(inst.Lines(), inst.WithHeader(body));
    ExpectFiles(inst, files, replaced ? std::vector<int>{0} : std::vector<int>{}, c.used);
  }
}

TEST(UpdateProgramWithoutService, AServiceThatIsNotInstalledStopsTheRunBeforeAnyFile) {
  Machine machine(false);
  int state = 0;
  if (platform::GetServiceState("", "NvSysInfoService", &state).ok()) {
    GTEST_SKIP() << "a service NvSysInfoService is installed on this machine";
  }
  Installation inst(machine);
  inst.Install(kEveryRow);
  inst.ShipHotFixes();
  std::map<std::string, std::string> before = inst.Files();
  EXPECT_EQ(inst.Run(inst.PlainEnv()), 0);
  EXPECT_EQ(inst.Lines(),
            inst.WithHeader({kStart,
                             Fail("No fue posible evaluar el estado del Servicio de Información "
                                  "del Sistema. Es necesario instalar y activar el servicio para "
                                  "que esta aplicación funcione adecuadamente."),
                             kDown}));
  EXPECT_EQ(inst.Files(), before);
}
