#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "rpc/rpc_message.h"
#include "sysinfo/client/Lib_SysInfo_Intf.h"

// The system information service: both remote interfaces over records kept
// as record text files in a data folder (layout in docs/service.md). Every
// record read and write takes the folder's lock file, so several service
// objects, in one process or in several, may share a folder. Failures are
// Exception with the service's message.
class TNvSysInfoService : public ISvr_SysInfo, public ISvc_SysAdmin {
 public:
  // A named process of Execute: input parameters in, result and output
  // parameters out (UTF-8 text).
  using TProcess = std::function<std::string(const std::string& aInput, std::string& aOutput)>;

  // `aDataFolder` ends with a path delimiter or not; it is created when
  // missing.
  explicit TNvSysInfoService(const std::string& aDataFolder);

  // The folder a service executable uses: "SysInfoData" in the maker's
  // application-data folder.
  static std::string DefaultDataFolder();

  std::string GetServers(int32_t TypeSystem) override;
  std::string GetClients(int32_t TypeSystem) override;
  std::string GetServer(const std::string& HLNumber, int32_t DataOption) override;
  std::string GetClient(const std::string& HLNumber, const std::string& UserName,
                        int32_t DataOption) override;
  bool SetClient(const std::string& HLNumber, const std::string& UserName,
                 const std::string& SysInfo) override;
  bool SetServer(const std::string& HLNumber, const std::string& UserName,
                 const std::string& SysInfo) override;
  bool SetClientCurrentUser(const std::string& HLNumber, const std::string& UserName,
                            const std::string& SysInfo) override;
  std::string Execute(const std::string& ProcessLogicalName, const std::string& InputParams,
                      std::string& OutPutParams) override;
  std::string GetPlatformServer() override;
  bool SetPlatformServer(const std::string& SysInfo) override;
  std::string GetPlatformClient() override;
  bool SetPlatformClient(const std::string& SysInfo) override;

  bool GetServices(ServiceList& aServiceList) override;
  void InterruptServices() override;
  void ReleaseServices() override;
  bool ServicesInterrupted() override;

  // Serves one request of either interface; a failure becomes a failed
  // response carrying the message.
  rpc::Response Dispatch(const rpc::Request& aRequest);
  // Dispatch as the handler a channel or a server calls.
  rpc::Handler Handler();

  const std::string& DataFolder() const { return FDataFolder; }

 private:
  // One record operation under way: counted from its check of the
  // administrative flag to its end, so that InterruptServices can wait for
  // the operations that found the services released.
  class TRecordCall {
   public:
    explicit TRecordCall(TNvSysInfoService& aService);
    ~TRecordCall();
    TRecordCall(const TRecordCall&) = delete;
    TRecordCall& operator=(const TRecordCall&) = delete;

   private:
    TNvSysInfoService& FService;
  };

  std::string ReadRecord(const std::string& aFile);
  bool MergeRecord(const std::string& aFile, const std::string& aChanges);
  std::string ServerFile(const std::string& HLNumber, int32_t DataOption) const;
  std::string ClientFile(const std::string& HLNumber, const std::string& UserName,
                         int32_t DataOption, bool aCreateUser) const;
  std::string ListText(const std::string& aKind, int32_t TypeSystem);

  std::string FDataFolder;
  // The administrative flag and the count of record operations under way.
  std::mutex FAdmin;
  std::condition_variable FIdle;
  bool FInterrupted = false;
  int FActive = 0;
  std::map<std::string, TProcess> FProcesses;
};
