#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "env/uNvPaths.h"
#include "env/user/uNvWinUser.h"
#include "rpc/rpc_message.h"
#include "service/NvSysInfoService.h"
#include "sysinfo/client/uNvSysInfoStub.h"
#include "system_fixture.h"
#include "temp_dir.h"

namespace gateway_testing {

// The machine's user is DOM\pepe.
class PepeSystem : public TWinUserSystem {
 public:
  bool ProcessUserName(std::string* name) override {
    *name = "DOM\\pepe";
    return true;
  }
  bool IsRemoteSession() override { return false; }
  bool ReadShellValue(std::string*) override { return false; }
  bool SnapshotProcesses(std::vector<platform::ProcessEntry>* processes) override {
    processes->clear();
    return true;
  }
  bool ProcessSessionId(uint32_t, uint32_t* session) override {
    *session = 1;
    return true;
  }
  uint32_t CurrentProcessId() override { return 100; }
  bool ProcessOwnerAccount(uint32_t, std::string*, std::string*) override { return false; }
};

// A data folder of the reference service: server 123, client 123 of pepe,
// both platform records and the lists (docs/service.md).
class DataFolder {
 public:
  DataFolder() {
    Put("Servers/123/Basic.txt", "HlNumber=123<S>\r\nConfigDir=C:\\Velmo\\<S>\r\n");
    Put("Servers/123/ServicesLocation.txt", "{987626C7-DB72-4A25-B483-69D86612A54B}=equipo1\r\n");
    Put("Clients/123/pepe/Basic.txt", "HLNumber=123<S>\r\nAuditEvents=3<N>\r\n");
    Put("Clients/123/pepe/CUConfig.txt", "Theme=Azul<S>\r\n");
    Put("Clients/123/pepe/ExportOptions.txt", "");
    Put("Platform/Server.txt", "CommonFiles=C:\\Comun<S>\r\n");
    Put("Platform/Client.txt", "CommonFilesVelmo=C:\\Velmo<S>\r\n");
    Put("Lists/Servers.Telvar.txt", "123=Servidor uno\r\n");
    Put("Lists/Servers.Sorvik.txt", "456=Servidor dos\r\n");
    Put("Lists/Clients.Telvar.txt", "123=Cliente uno\r\n");
    Put("Lists/Clients.Sorvik.txt", "789=Cliente tres\r\n");
  }
  std::string path() const { return dir_.path(); }
  std::string File(const std::string& name) const {
    return (testing_support::FsPath(dir_.path()) / std::filesystem::path(name).make_preferred())
        .string();
  }
  void Put(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
    testing_support::WriteFile(File(name), text);
  }

 private:
  testing_support::TempDir dir_;
};

// The stub's world for one test: the maker's folder in a temporary folder,
// the user pepe, a clock the test moves, waits recorded instead of slept, a
// service state the test sets, and every call served in process by
// `Handler` (the reference service unless the test puts another).
class StubFixture : public ::testing::Test {
 protected:
  StubFixture() {
    registry_.Set(platform::RegistryRoot::kLocalMachine,
                  "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                  "Common AppData", "%VELMO_STUB_BASE%");
    TNvPaths::ClearCommonAppDataCache();
    TNvWinUser::UseSystem(&user_);
    TNvSysInfoStub::ClearCaches();
    TNvSysInfoStub::TEnvironment environment;
    environment.Now = [this] { return now; };
    environment.Wait = [this](int64_t ms) { waits.push_back(ms); };
    environment.ServiceState = [this](const std::string& machine, const std::string& name,
                                      int* state) {
      checks.push_back(machine + "|" + name);
      const size_t index = checks.size() - 1;
      const std::optional<int> answer =
          index < states.size() ? states[index] : (states.empty() ? 4 : states.back());
      if (!answer) return platform::Status::Error(2, platform::Status::Category::kNotFound, "");
      *state = *answer;
      return platform::Status();
    };
    environment.Channel = [this](const rpc::ChannelSettings&) -> std::shared_ptr<rpc::Channel> {
      return std::make_shared<rpc::LocalChannel>([this](const rpc::Request& request) {
        requests.push_back(request);
        return handler(request);
      });
    };
    previous_ = TNvSysInfoStub::UseEnvironment(environment);
  }
  ~StubFixture() override {
    TNvSysInfoStub::UseEnvironment(previous_);
    TNvSysInfoStub::ClearCaches();
    TNvWinUser::UseSystem(nullptr);
    TNvPaths::ClearCommonAppDataCache();
  }

  std::string ServicesIni() const { return TNvPaths::ApplicationData_Velmo("") + "Services.Ini"; }
  // The operation names the service was asked for.
  std::vector<std::string> Operations() const {
    std::vector<std::string> names;
    for (const rpc::Request& r : requests) names.push_back(r.operation);
    return names;
  }

  testing_support::TempDir root_;
  testing_support::ScopedEnvVar base_{"VELMO_STUB_BASE", root_.path() + "Datos"};
  testing_support::RegistryFixture registry_;
  PepeSystem user_;
  DataFolder data_;
  TNvSysInfoService service_{data_.path()};

 public:
  double now = 46000.5;  // a day at noon
  std::vector<int64_t> waits;
  std::vector<std::string> checks;
  // The answer of each state check in turn (none: unreadable); the last one
  // repeats; empty: running.
  std::vector<std::optional<int>> states;
  std::vector<rpc::Request> requests;
  rpc::Handler handler = service_.Handler();

 private:
  TNvSysInfoStub::TEnvironment previous_;
};

// A handler that answers every call with `result` as its "Result".
inline rpc::Handler Answer(rpc::Value result) {
  return [result](const rpc::Request&) {
    rpc::Response response;
    response.outputs.push_back({"Result", result});
    return response;
  };
}

// A handler whose every call fails with `message`.
inline rpc::Handler Fail(const std::string& message) {
  return [message](const rpc::Request&) {
    rpc::Response response;
    response.failed = true;
    response.error_class = "Exception";
    response.error_message = message;
    return response;
  };
}

}  // namespace gateway_testing
