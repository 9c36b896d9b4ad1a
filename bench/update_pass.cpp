// One whole pass of the update run over the cumulative set of ten scripts,
// every installed copy present, against the reference service on loopback
// and with the durable replacement, beside the sum of its floors measured
// in the same iterations: ten raw TCP round trips on new connections, of
// the sizes of the pass's lookups, without handshake or encryption; and ten
// bare durable replacements (link() for the backup, a temporary file written
// and fsync()ed, rename() over the installed copy, the folder fsync()ed).
// The benchmark's time is the pass's; its counters are medians in
// milliseconds: pass_ms and floor_ms and their ratio; lookups_ms (the
// pass's ten service lookups) and other_ms (the rest of the pass);
// floor_net_ms and floor_files_ms; source_unlink_ms, ten unlink()s of
// sources after the floor's replacements, which the pass does as a move
// and the floor leaves out, and ratio_to_move, the pass against the floor
// with them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/uModificarScriptQuiroxPorHF_Acumulativo.h"
#include "env/uNvPaths.h"
#include "log/uNvWriteToLog.h"
#include "platform/files.h"
#include "platform/process_env.h"
#include "platform/registry.h"
#include "platform/service_state.h"
#include "rpc/rpc_body.h"
#include "rpc/rpc_tcp.h"
#include "service/NvSysInfoService.h"
#include "sysinfo/client/uNvSysInfoStub.h"
#include "system_fixture.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;

constexpr const char* kKeyNumber = "0815";
// Hot-fix scripts are tens of kilobytes of SQL.
constexpr size_t kScriptSize = 16 * 1024;

// The cumulative set: source name, hot-fix number, installed name.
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
constexpr int kScripts = static_cast<int>(std::size(kRows));
// The hot-fix folders of the set, each once.
const char* const kHotFixes[] = {"990000", "990001", "990002", "990003", "991000", "991001"};

double Millis(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

void Mkdirs(const std::string& folder) {
  Require(platform::CreateFolders(folder).ok(), "mkdir " + folder);
}

// Written and synced, so the set-up's writes do not land in a timed step.
void WriteSynced(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Require(fd >= 0, "create " + path);
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  Require(ok, "write " + path);
}

void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Require(fd >= 0 && fsync(fd) == 0, "fsync " + folder);
  close(fd);
}

// Removes the backups in `folder` and syncs it; returns how many there were.
int RemoveBackups(const std::string& folder) {
  int removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".bak") continue;
    Require(unlink(entry.path().c_str()) == 0, "unlink " + entry.path().string());
    ++removed;
  }
  SyncFolder(folder);
  return removed;
}

// What a new process starts without: the log's per-thread configuration,
// the common folder and the stub's caches.
void ForgetProcessState() {
  TManagedLogFile::ClearThreadData();
  TNvPaths::ClearCommonAppDataCache();
  TNvSysInfoStub::ClearCaches();
}

// The machine of one pass: the registry stand-in with the common folder,
// Services.Ini at the service's port, the service's data folder with the
// installation's server record, the service's state file, DESCRIP.INI
// beside this program, the hot-fix sources and the installed copies. The
// service serves in this process, and counts the body sizes of its first
// exchange for the raw floor.
class Machine {
 public:
  Machine()
      : pf_var_("ProgramFiles(x86)", dir_.path() + "pf"),
        services_var_("VELMO_SERVICES_DIR", dir_.path() + "services") {
    registry_.Set(platform::RegistryRoot::kLocalMachine,
                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                  "Common AppData", dir_.path() + "common");
    ForgetProcessState();
    const std::string velmo = dir_.path() + "common/Velmo/";
    const std::string server = velmo + "SysInfoData/Servers/" + kKeyNumber + "/";
    Mkdirs(server);
    WriteSynced(server + "Basic.txt", "ConfigDir=" + dir_.path() + "config\r\n");
    service_ = std::make_unique<TNvSysInfoService>(velmo + "SysInfoData/");
    rpc::ChannelSettings settings;
    settings.port = 0;
    rpc::Handler handler = service_->Handler();
    server_ = std::make_unique<rpc::Server>(settings, [this, handler](const rpc::Request& request) {
      rpc::Response response = handler(request);
      if (request_size_ == 0) {
        response_size_ = rpc::EncodeResponseBody(response).size();
        request_size_ = rpc::EncodeRequestBody(request).size();
      }
      return response;
    });
    WriteSynced(velmo + "Services.Ini",
                "[SysInfoService]\r\nPort=" + std::to_string(server_->Port()) +
                    "\r\nReattemptsSleep=2\r\n");
    Require(platform::SetServiceStateFile("NvSysInfoService", platform::kServiceRunning).ok(),
            "service state file");
    const std::string exe = platform::ExecutablePath();
    key_file_ = exe.substr(0, exe.rfind('/') + 1) + "DESCRIP.INI";
    WriteSynced(key_file_, std::string("[GENERAL]\r\nNUMEROLLAVE=") + kKeyNumber + "\r\n");
    Mkdirs(Sources());
    for (const Row& row : kRows) {
      Mkdirs(Folder(row.hotfix));
      WriteSynced(Folder(row.hotfix) + row.dest, std::string(kScriptSize, 'o'));
    }
  }
  ~Machine() {
    server_->Stop();
    unlink(key_file_.c_str());
    ForgetProcessState();
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  std::string Sources() const { return dir_.path() + "config/Scripts/"; }
  std::string Folder(const std::string& hotfix) const {
    return dir_.path() + "pf/NvQuirox/SCRIPTS/" + hotfix + "/";
  }
  // The backups a pass made, then a new hot-fix version of every script;
  // returns the number of backups removed.
  int Reset() {
    int removed = 0;
    for (const char* hotfix : kHotFixes) removed += RemoveBackups(Folder(hotfix));
    for (const Row& row : kRows) WriteSynced(Sources() + row.source, std::string(kScriptSize, 'n'));
    SyncFolder(Sources());
    return removed;
  }
  bool SourcesMoved() const {
    for (const Row& row : kRows) {
      if (platform::FileExists(Sources() + row.source)) return false;
    }
    return true;
  }
  size_t RequestSize() const { return request_size_; }
  size_t ResponseSize() const { return response_size_; }

 private:
  TempDir dir_;
  testing_support::RegistryFixture registry_;
  ScopedEnvVar pf_var_;
  ScopedEnvVar services_var_;
  std::unique_ptr<TNvSysInfoService> service_;
  std::unique_ptr<rpc::Server> server_;
  std::atomic<size_t> request_size_{0};
  std::atomic<size_t> response_size_{0};
  std::string key_file_;
};

// The product's pass; the lookup seam is timed, the rest is left as it is.
class TimedRun : public TModificarScriptQuiroxPorHF_Acumulativo {
 public:
  Clock::duration lookups{};

 protected:
  std::string GetConfigDir(const std::string& keyNumber) override {
    const auto start = Clock::now();
    std::string folder = TModificarScriptsQuiroxPorHF::GetConfigDir(keyNumber);
    lookups += Clock::now() - start;
    return folder;
  }
};

// The raw floor of one lookup: a new connection, the request's bytes with a
// 4-byte length one way, the response's back, served by a running thread.
class RawPeer {
 public:
  RawPeer(size_t request_size, size_t response_size)
      : acceptor_(server_io_, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)),
        request_(4 + request_size, 'Q'),
        response_(4 + response_size) {
    endpoint_ = acceptor_.local_endpoint();
    thread_ = std::thread([this, request_size, response_size] {
      std::vector<uint8_t> request(4 + request_size);
      const std::vector<uint8_t> response(4 + response_size, 'R');
      for (;;) {
        asio::ip::tcp::socket socket(server_io_);
        asio::error_code error;
        acceptor_.accept(socket, error);
        if (error || stopping_) return;
        asio::error_code ignored;
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        asio::read(socket, asio::buffer(request), ignored);
        asio::write(socket, asio::buffer(response), ignored);
      }
    });
  }
  ~RawPeer() {
    // The acceptor is the thread's until it ends: a connection wakes its
    // blocked accept, and the flag ends it.
    stopping_ = true;
    try {
      asio::ip::tcp::socket wake(client_io_);
      wake.connect(endpoint_);
    } catch (const std::exception&) {
    }
    thread_.join();
  }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  void RoundTrip() {
    asio::ip::tcp::socket socket(client_io_);
    socket.connect(endpoint_);
    socket.set_option(asio::ip::tcp::no_delay(true));
    asio::write(socket, asio::buffer(request_));
    asio::read(socket, asio::buffer(response_));
  }

 private:
  asio::io_context server_io_;
  asio::io_context client_io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::endpoint endpoint_;
  std::vector<uint8_t> request_;
  std::vector<uint8_t> response_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The raw floor of the replacements, in folders laid out as the installed
// scripts are. The move's removal of its source is timed apart: it is no
// part of the floor, but shows what the pass pays for being a move.
class RawFiles {
 public:
  RawFiles() : contents_(kScriptSize, 'n') {
    Mkdirs(Sources());
    for (const Row& row : kRows) {
      Mkdirs(Folder(row.hotfix));
      WriteSynced(Folder(row.hotfix) + row.dest, std::string(kScriptSize, 'o'));
    }
  }
  std::string Sources() const { return dir_.path() + "sources/"; }
  std::string Folder(const std::string& hotfix) const { return dir_.path() + hotfix + "/"; }
  void Reset() {
    for (const char* hotfix : kHotFixes) RemoveBackups(Folder(hotfix));
    for (const Row& row : kRows) WriteSynced(Sources() + row.source, contents_);
    SyncFolder(Sources());
  }
  // link(), the temporary file written and synced, rename(), the folder
  // synced; returns the time taken.
  Clock::duration Replace(const Row& row) {
    const auto start = Clock::now();
    const std::string folder = Folder(row.hotfix);
    const std::string installed = folder + row.dest;
    const std::string temp = installed + ".tmp";
    Require(link(installed.c_str(), (installed + ".bak").c_str()) == 0, "link " + installed);
    WriteSynced(temp, contents_);
    Require(rename(temp.c_str(), installed.c_str()) == 0, "rename " + temp);
    SyncFolder(folder);
    return Clock::now() - start;
  }
  Clock::duration RemoveSource(const Row& row) {
    const auto start = Clock::now();
    const std::string source = Sources() + row.source;
    Require(unlink(source.c_str()) == 0, "unlink " + source);
    return Clock::now() - start;
  }

 private:
  TempDir dir_;
  std::string contents_;
};

void BM_UpdatePass(benchmark::State& state) {
  Machine machine;
  // One pass before the timing: it creates Log.Ini, as the first run on a
  // machine does, and gives the sizes of a lookup's bodies.
  machine.Reset();
  TModificarScriptQuiroxPorHF_Acumulativo().Execute();
  if (!machine.SourcesMoved() || machine.RequestSize() == 0) {
    state.SkipWithError("the first pass did not replace the scripts");
    return;
  }
  RawPeer peer(machine.RequestSize(), machine.ResponseSize());
  RawFiles files;
  std::vector<double> pass, lookups, floor, floor_net, floor_files, source_removal;
  for (auto _ : state) {
    if (machine.Reset() != kScripts) {
      state.SkipWithError("a pass left other than ten backups");
      break;
    }
    files.Reset();
    ForgetProcessState();

    TimedRun run;
    Clock::duration pass_time{}, net{}, replace{}, remove{};
    bool moved = false;
    auto run_pass = [&] {
      const auto start = Clock::now();
      run.Execute();
      pass_time = Clock::now() - start;
      moved = machine.SourcesMoved();
    };
    auto run_floor = [&] {
      const auto start = Clock::now();
      for (int i = 0; i < kScripts; ++i) peer.RoundTrip();
      net = Clock::now() - start;
      for (const Row& row : kRows) {
        replace += files.Replace(row);
        remove += files.RemoveSource(row);
      }
    };
    // Turn about, so neither always runs behind the other's writes.
    if (pass.size() % 2 == 0) {
      run_pass();
      run_floor();
    } else {
      run_floor();
      run_pass();
    }
    if (!moved) {
      state.SkipWithError("the pass did not move every script");
      break;
    }

    state.SetIterationTime(std::chrono::duration<double>(pass_time).count());
    pass.push_back(Millis(pass_time));
    lookups.push_back(Millis(run.lookups));
    floor.push_back(Millis(net + replace));
    floor_net.push_back(Millis(net));
    floor_files.push_back(Millis(replace));
    source_removal.push_back(Millis(remove));
  }
  std::vector<double> other(pass.size());
  for (size_t i = 0; i < pass.size(); ++i) other[i] = pass[i] - lookups[i];
  state.counters["pass_ms"] = Median(pass);
  state.counters["floor_ms"] = Median(floor);
  state.counters["ratio"] = Median(floor) > 0 ? Median(pass) / Median(floor) : 0;
  state.counters["lookups_ms"] = Median(lookups);
  state.counters["other_ms"] = Median(other);
  state.counters["floor_net_ms"] = Median(floor_net);
  state.counters["floor_files_ms"] = Median(floor_files);
  state.counters["source_unlink_ms"] = Median(source_removal);
  std::vector<double> move_floor(floor.size());
  for (size_t i = 0; i < floor.size(); ++i) move_floor[i] = floor[i] + source_removal[i];
  state.counters["ratio_to_move"] = Median(move_floor) > 0 ? Median(pass) / Median(move_floor) : 0;
}
BENCHMARK(BM_UpdatePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
