// The executable NvSysInfoService: the system information service over its
// data folder, served over the network; a Windows service, a foreground
// daemon on Linux, or a console run for debugging.
#include <iostream>
#include <memory>
#include <string>

#include "base/exception.h"
#include "platform/service_state.h"
#include "rpc/rpc_settings.h"
#include "rpc/rpc_tcp.h"
#include "service/NvSysInfoService.h"

namespace {

constexpr const char* kServiceName = "NvSysInfoService";
constexpr const char* kConsoleFlag = "--console";

// The network side: the transport's server over the service's handler,
// started and stopped with the service.
class Serving {
 public:
  explicit Serving(TNvSysInfoService& service) : FService(service) {}
  void Start() {
    // The port and key of Services.Ini, as the clients read them.
    FServer = std::make_unique<rpc::Server>(rpc::LoadChannelSettings(), FService.Handler());
  }
  void Stop() {
    if (FServer) FServer->Stop();
    FServer.reset();
  }

 private:
  TNvSysInfoService& FService;
  std::unique_ptr<rpc::Server> FServer;
};

}  // namespace

int main(int argc, char** argv) {
  bool console = argc > 1 && std::string(argv[1]) == kConsoleFlag;
  try {
    TNvSysInfoService service(TNvSysInfoService::DefaultDataFolder());
    Serving serving(service);
    if (console) {
      serving.Start();
      std::cout << kServiceName << ": " << service.DataFolder() << "; Enter stops the service."
                << std::endl;
      std::string line;
      std::getline(std::cin, line);
      serving.Stop();
      return 0;
    }
    platform::Status hosted = platform::RunServiceHost(
        kServiceName, [&] { serving.Start(); }, [&] { serving.Stop(); });
    if (!hosted.ok()) {
      std::cerr << kServiceName << ": " << hosted.message() << " (" << kConsoleFlag
                << " runs it in the console)" << std::endl;
      return 1;
    }
    return 0;
  } catch (const Exception& e) {
    std::cerr << kServiceName << ": " << e.Message() << std::endl;
    return 1;
  }
}
