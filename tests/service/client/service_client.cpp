// A client of the real NvSysInfoService, for runs across the two builds
// (scripts/interop.sh):
//   service_client SERVICES_INI FIXTURES
// calls the service at the port and channel key of SERVICES_INI through the
// proxies over a TcpChannel, and checks every answer against the texts in
// FIXTURES (tests/fixtures/service, whose SysInfoData folder the service
// serves from a fresh copy). One line per check; exit code 0 when all held.
//
// The proxies, not TNvSysInfoStub: the stub first asks the local service
// manager for the service's state, and the service of this run is the other
// build's (a Linux daemon for the Windows client, a service in Wine's
// manager for the Linux client), which that manager does not know.
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "base/exception.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "rpc/rpc_settings.h"
#include "rpc/rpc_tcp.h"
#include "sysinfo/client/Lib_SysInfo_Intf.h"
#include "sysinfo/client/uNvSysConstants.h"

namespace {

constexpr const char* kKey = "0815";
constexpr const char* kUnknownKey = "4711";

class Fixtures {
 public:
  explicit Fixtures(std::string folder) : FFolder(std::move(folder)) {}
  // The bytes of the fixture at `relative` (components separated by '/').
  std::string Text(const std::string& relative) const {
    std::string path = FFolder;
    if (path.empty() || path.back() != platform::kPathDelimiter) path += platform::kPathDelimiter;
    for (char c : relative) path += c == '/' ? platform::kPathDelimiter : c;
    std::string bytes;
    platform::Status read = platform::ReadWholeFile(path, &bytes);
    if (!read.ok()) throw Exception("fixture " + path + ": " + read.message());
    return bytes;
  }

 private:
  std::string FFolder;
};

// The message of the Exception that `call` raises.
std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "<no failure>";
}

// The escaped form of `bytes`, so that a difference in a CR, LF or 8-bit
// byte shows in the report.
std::string Shown(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string shown = "\"";
  for (unsigned char c : bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\\' || c == '"') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      shown += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown + "\"";
}

struct Check {
  const char* name;
  // What the service answered and what the rules say it must answer.
  std::function<std::string()> actual;
  std::function<std::string()> expected;
};

int Run(const std::string& services_ini, const std::string& fixture_folder) {
  rpc::ChannelSettings settings = rpc::LoadChannelSettings(services_ini);
  auto channel = std::make_shared<rpc::TcpChannel>(settings);
  std::shared_ptr<ISvr_SysInfo> svr =
      CoSvr_SysInfo::Create(std::make_shared<rpc::Message>(), channel);
  std::shared_ptr<ISvc_SysAdmin> adm =
      CoSvc_SysAdmin::Create(std::make_shared<rpc::Message>(), channel);
  const Fixtures fixtures(fixture_folder);
  auto fixture = [&](const char* relative) {
    return [&fixtures, relative] { return fixtures.Text(relative); };
  };
  auto text = [](std::string value) { return [value] { return value; }; };
  auto flag = [](bool value) { return std::string(value ? "true" : "false"); };

  // In order: the write changes what the later reads see, and the services
  // are interrupted and released again in the middle.
  const std::vector<Check> checks = {
      {"GetServer basic record", [&] { return svr->GetServer(kKey, sdoBasic); },
       fixture("SysInfoData/Servers/0815/Basic.txt")},
      {"GetServer services location", [&] { return svr->GetServer(kKey, sdoServicesLocation); },
       fixture("SysInfoData/Servers/0815/ServicesLocation.txt")},
      {"GetServer group without a file reads empty",
       [&] { return svr->GetServer(kKey, sdoDictionaryConnection); }, text("")},
      {"GetServer of an unknown key",
       [&] { return FailureOf([&] { svr->GetServer(kUnknownKey, sdoBasic); }); },
       text("No existe el servidor con llave 4711.")},
      {"GetServer with an unknown data option",
       [&] { return FailureOf([&] { svr->GetServer(kKey, 7); }); },
       text("Opci\xc3\xb3n de datos del servidor desconocida 7.")},
      {"SetServer merges the changes",
       [&] {
         return flag(svr->SetServer(kKey, "interop", fixtures.Text("SetServer.changes.txt")));
       },
       text("true")},
      {"GetServer reads the merged record", [&] { return svr->GetServer(kKey, sdoBasic); },
       fixture("SetServer.merged.txt")},
      {"Execute Eco returns its wide input twice",
       [&] {
         std::string output;
         std::string result = svr->Execute("Eco", "A\xc3\xb1o \xe2\x82\xac", output);
         return result + "|" + output;
       },
       text("A\xc3\xb1o \xe2\x82\xac|A\xc3\xb1o \xe2\x82\xac")},
      {"GetServices lists both services",
       [&] {
         ServiceList list;
         std::string answer = flag(adm->GetServices(list));
         for (int i = 0; i < list.Count(); ++i) {
           answer += " " + list[i]->Name + "=" + flag(list[i]->Start);
         }
         return answer;
       },
       text("true Svr_SysInfo=true Svc_SysAdmin=true")},
      {"ServicesInterrupted before", [&] { return flag(adm->ServicesInterrupted()); },
       text("false")},
      {"ServicesInterrupted after InterruptServices",
       [&] {
         adm->InterruptServices();
         return flag(adm->ServicesInterrupted());
       },
       text("true")},
      {"GetServer while interrupted",
       [&] { return FailureOf([&] { svr->GetServer(kKey, sdoBasic); }); },
       text("Los servicios de informaci\xc3\xb3n del sistema est\xc3\xa1n interrumpidos.")},
      {"ServicesInterrupted after ReleaseServices",
       [&] {
         adm->ReleaseServices();
         return flag(adm->ServicesInterrupted());
       },
       text("false")},
      {"GetServer after ReleaseServices", [&] { return svr->GetServer(kKey, sdoBasic); },
       fixture("SetServer.merged.txt")},
  };

  int failed = 0;
  for (const Check& check : checks) {
    std::string actual;
    std::string expected;
    try {
      expected = check.expected();
      actual = check.actual();
    } catch (const Exception& error) {
      actual = "<failure: " + error.Message() + ">";
    }
    if (actual == expected) {
      std::cout << "ok: " << check.name << "\n";
    } else {
      ++failed;
      std::cout << "FAILED: " << check.name << "\n  answered " << Shown(actual) << "\n  expected "
                << Shown(expected) << "\n";
    }
  }
  std::cout << checks.size() - static_cast<size_t>(failed) << " of " << checks.size()
            << " checks held" << std::endl;
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: service_client SERVICES_INI FIXTURES\n";
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "service_client: " << error.what() << "\n";
    return 1;
  }
}
