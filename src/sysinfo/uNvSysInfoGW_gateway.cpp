// This file holds TNvSysInfoGateWay and its six process-wide records.
#include <utility>

#include "base/exception.h"
#include "base/text.h"
#include "log/uNvWriteToLog.h"
#include "platform/path_name.h"
#include "platform/process_env.h"
#include "sysinfo/client/uNvSysInfoStub.h"
#include "sysinfo/uNvSysInfoGW.h"

namespace {

// The current records; freed at process end in the order the members are
// reset, whatever order they were declared in.
struct TCurrentRecords {
  // Each slot owns the record last returned by the matching Get function. The next call to that
  // function frees it, so a pointer kept from an earlier call must not be used after that.
  std::unique_ptr<TSysClient> Client;
  std::unique_ptr<TSysClients> Clients;
  std::unique_ptr<TSysServer> Server;
  std::unique_ptr<TSysServers> Servers;
  std::unique_ptr<TSysPlatformServer> PlatformServer;
  std::unique_ptr<TSysPlatformClient> PlatformClient;

  TCurrentRecords() = default;
  TCurrentRecords(const TCurrentRecords&) = delete;
  TCurrentRecords& operator=(const TCurrentRecords&) = delete;
  ~TCurrentRecords() {
    Clients.reset();
    Client.reset();
    Servers.reset();
    Server.reset();
    PlatformServer.reset();
    PlatformClient.reset();
  }
};

// This single set is shared by every caller of the Get functions. The NewInstance functions leave
// it untouched and give ownership to the caller instead.
TCurrentRecords gCurrent;

// This is a function-local static, built from DefaultEnvironment on first use and changed only
// through UseEnvironment.
TNvSysInfoGateWay::TEnvironment& Environment() {
  static TNvSysInfoGateWay::TEnvironment environment = TNvSysInfoGateWay::DefaultEnvironment();
  return environment;
}

// Frees the old record before the new one is built, as a caller still
// holding it must see.
template <class Record, class Make>
Record* Replace(std::unique_ptr<Record>& aCurrent, Make&& aMake) {
  aCurrent.reset();
  // If aMake throws, the slot stays empty, because the old record has already been freed.
  aCurrent = aMake();
  return aCurrent.get();
}

void RaiseOnException(const TSysInfo& aRecord) {
  if (aRecord.HasException()) throw Exception(aRecord.GetExceptionMessage());
}

// Lists use their own ThereIsException. For clients and servers, that is the looser test that
// looks at every line.
template <class List>
void RaiseOnListException(const List& aList) {
  if (aList.ThereIsException()) throw Exception(aList.GetExceptionMessage());
}

// Every server record made here starts with sdoBasic, whatever option the caller needs later.
std::unique_ptr<TSysServer> MakeServer(const std::string& aText) {
  return std::make_unique<TSysServer>(aText, sdoBasic);
}

std::unique_ptr<TSysClient> MakeClient(const std::string& aText) {
  return std::make_unique<TSysClient>(aText, cdoBasic);
}

// Takes the pending changes and clears them.
std::string TakeChanges(TSysInfo& aRecord) {
  // The changes are cleared before the stub is called, so the record's pending changes are empty
  // whatever the stub returns. A second Set call with no edits in between sends an empty text.
  std::string changes = aRecord.ModifiedValues();
  aRecord.SetModifiedValues("");
  return changes;
}

}  // namespace

TNvSysInfoGateWay::TEnvironment TNvSysInfoGateWay::DefaultEnvironment() {
  TEnvironment environment;
  // This gives only the executable's file name, without its folder. CheckNotInComPlus compares it
  // in lower case.
  environment.ProgramFileName = [] {
    return platform::ExtractFileName(platform::ExecutablePath());
  };
  // The result of the log write is dropped on purpose, so a failed audit never changes what
  // SetClient returns.
  environment.Audit = [](const std::string& aMessage) {
    // The log reports a failed write by its result; an audit line that did
    // not reach the file does not stop the write.
    static_cast<void>(TManagedLogFile::Write(ltAudit, aMessage));
  };
  return environment;
}

// The new environment replaces the old one, which is returned so a caller can put it back.
// CheckNotInComPlus and the audit lines of SetClient and SetClientCurrentUser use whichever
// environment is current.
TNvSysInfoGateWay::TEnvironment TNvSysInfoGateWay::UseEnvironment(TEnvironment aEnvironment) {
  return std::exchange(Environment(), std::move(aEnvironment));
}

TEnumTypeSystem TNvSysInfoGateWay::ToEnumTypeSystem(TTypeSystem TypeSystem) {
  switch (TypeSystem) {
    case tsTelvar:
      return etsTelvar;
    case tsSorvik:
      return etsSorvik;
    // Any value other than tsTelvar and tsSorvik maps to etsBoth.
    default:
      return etsBoth;
  }
}

void TNvSysInfoGateWay::CheckNotInComPlus() {
  // The name is lower-cased first, so DLLHOST.EXE is rejected too. Any other host passes. The
  // NewInstance functions, which the message points to, skip this check.
  if (base::LowerAscii(Environment().ProgramFileName()) == "dllhost.exe") {
    throw Exception(
        "No debería utilizar éste método dentro de un componente COM+, cree una nueva instancia "
        "usando SysClientNewInstance, SysServerNewInstance, SysClientsNewInstance, "
        "SysServersNewInstance.");
  }
}

// This callback is handed to server records. The int option goes through IntToServerDataOption,
// and the stub's reply overwrites aSysInfo.
void TNvSysInfoGateWay::ServerOnDemandData(const std::string& HLNumber, int DataOption,
                                           std::string& aSysInfo) {
  aSysInfo = TNvSysInfoStub::GetServer(HLNumber, IntToServerDataOption(DataOption));
}

// This is the client counterpart of ServerOnDemandData, set on records from GetClient and
// GetClientNewInstance.
void TNvSysInfoGateWay::ClientOnDemandData(const std::string& HLNumber, int DataOption,
                                           std::string& aSysInfo) {
  aSysInfo = TNvSysInfoStub::GetClient(HLNumber, IntToClientDataOption(DataOption));
}

TSysServer* TNvSysInfoGateWay::GetServer(const std::string& HLNumber) {
  CheckNotInComPlus();
  // The text is fetched before Replace runs. If the stub throws, the previous record stays in its
  // slot.
  const std::string text = TNvSysInfoStub::GetServer(HLNumber, sdoBasic);
  TSysServer* record = Replace(gCurrent.Server, [&] { return MakeServer(text); });
  // If this throws, the record stays in gCurrent.Server. The callback is set only when no
  // exception marker is found.
  RaiseOnException(*record);
  record->SetOnDemandData(&TNvSysInfoGateWay::ServerOnDemandData);
  return record;
}

// Lists get no on-demand callback. Only the list's own failure test decides whether to throw.
TSysServers* TNvSysInfoGateWay::GetServers(TTypeSystem TypeSystem) {
  CheckNotInComPlus();
  const std::string text = TNvSysInfoStub::GetServers(ToEnumTypeSystem(TypeSystem));
  TSysServers* list =
      Replace(gCurrent.Servers, [&] { return std::make_unique<TSysServers>(text); });
  RaiseOnListException(*list);
  return list;
}

TSysClient* TNvSysInfoGateWay::GetClient(const std::string& HLNumber) {
  CheckNotInComPlus();
  const std::string text = TNvSysInfoStub::GetClient(HLNumber, cdoBasic);
  // The steps are the same as in GetServer: host check, fetch, replace the slot, check, then set
  // the callback.
  TSysClient* record = Replace(gCurrent.Client, [&] { return MakeClient(text); });
  RaiseOnException(*record);
  record->SetOnDemandData(&TNvSysInfoGateWay::ClientOnDemandData);
  return record;
}

TSysClients* TNvSysInfoGateWay::GetClients(TTypeSystem TypeSystem) {
  CheckNotInComPlus();
  const std::string text = TNvSysInfoStub::GetClients(ToEnumTypeSystem(TypeSystem));
  TSysClients* list =
      Replace(gCurrent.Clients, [&] { return std::make_unique<TSysClients>(text); });
  RaiseOnListException(*list);
  return list;
}

// Platform records are fetched without an HL number and get no on-demand callback.
TSysPlatformServer* TNvSysInfoGateWay::GetPlatformServer() {
  CheckNotInComPlus();
  const std::string text = TNvSysInfoStub::GetPlatformServer();
  TSysPlatformServer* record =
      Replace(gCurrent.PlatformServer, [&] { return std::make_unique<TSysPlatformServer>(text); });
  RaiseOnException(*record);
  return record;
}

TSysPlatformClient* TNvSysInfoGateWay::GetPlatformClient() {
  CheckNotInComPlus();
  const std::string text = TNvSysInfoStub::GetPlatformClient();
  TSysPlatformClient* record =
      Replace(gCurrent.PlatformClient, [&] { return std::make_unique<TSysPlatformClient>(text); });
  RaiseOnException(*record);
  return record;
}

// Nothing here touches the shared slots or checks the host. On failure, the unique_ptr frees the
// record before the exception leaves.
std::unique_ptr<TSysServer> TNvSysInfoGateWay::GetServerNewInstance(const std::string& HLNumber) {
  std::unique_ptr<TSysServer> record = MakeServer(TNvSysInfoStub::GetServer(HLNumber, sdoBasic));
  RaiseOnException(*record);
  record->SetOnDemandData(&TNvSysInfoGateWay::ServerOnDemandData);
  return record;
}

std::unique_ptr<TSysServers> TNvSysInfoGateWay::GetServersNewInstance(TTypeSystem TypeSystem) {
  auto list =
      std::make_unique<TSysServers>(TNvSysInfoStub::GetServers(ToEnumTypeSystem(TypeSystem)));
  RaiseOnListException(*list);
  return list;
}

std::unique_ptr<TSysClient> TNvSysInfoGateWay::GetClientNewInstance(const std::string& HLNumber) {
  std::unique_ptr<TSysClient> record = MakeClient(TNvSysInfoStub::GetClient(HLNumber, cdoBasic));
  RaiseOnException(*record);
  record->SetOnDemandData(&TNvSysInfoGateWay::ClientOnDemandData);
  return record;
}

std::unique_ptr<TSysClients> TNvSysInfoGateWay::GetClientsNewInstance(TTypeSystem TypeSystem) {
  auto list =
      std::make_unique<TSysClients>(TNvSysInfoStub::GetClients(ToEnumTypeSystem(TypeSystem)));
  RaiseOnListException(*list);
  return list;
}

std::unique_ptr<TSysPlatformServer> TNvSysInfoGateWay::GetPlatformServerNewInstance() {
  auto record = std::make_unique<TSysPlatformServer>(TNvSysInfoStub::GetPlatformServer());
  RaiseOnException(*record);
  return record;
}

std::unique_ptr<TSysPlatformClient> TNvSysInfoGateWay::GetPlatformClientNewInstance() {
  auto record = std::make_unique<TSysPlatformClient>(TNvSysInfoStub::GetPlatformClient());
  RaiseOnException(*record);
  return record;
}

bool TNvSysInfoGateWay::SetServer(TSysServerW& aSysServer) {
  // This sends only the server's own pending changes, in one stub call, and clears them.
  return TNvSysInfoStub::SetServer(aSysServer.HLNumber(), TakeChanges(aSysServer));
}

// This makes three separate stub calls, in this order: the client's own values, its connection
// info, then its export options. Each call runs even if an earlier one failed.
bool TNvSysInfoGateWay::SetClient(TSysClientW& aSysClient) {
  // The label and the program name are joined with no separator.
  Environment().Audit("TNvSysInfoGateWay.SetClient Invocador" + Environment().ProgramFileName());
  const std::string key = aSysClient.HLNumber();
  const bool own = TNvSysInfoStub::SetClient(key, aSysClient.ModifiedValues());
  const bool connection =
      TNvSysInfoStub::SetClient(key, aSysClient.ConnectionInfo().ModifiedValues());
  const bool options = TNvSysInfoStub::SetClient(key, aSysClient.SysExpOptions().ModifiedValues());
  // All three change texts are cleared after the calls, whatever their results.
  aSysClient.SetModifiedValues("");
  aSysClient.ConnectionInfo().SetModifiedValues("");
  aSysClient.SysExpOptions().SetModifiedValues("");
  // This returns true only when all three stub calls succeeded.
  return own && connection && options;
}

bool TNvSysInfoGateWay::SetClientCurrentUser(TSysClientW& aSysClient) {
  Environment().Audit("TNvSysInfoGateWay.SetClientCurrentUser Invocador" +
                      Environment().ProgramFileName());
  // Only the current-user config's changes are sent and cleared. The client's own pending changes
  // stay as they are.
  return TNvSysInfoStub::SetClientCurrentUser(aSysClient.HLNumber(),
                                              TakeChanges(aSysClient.CUConfig()));
}

bool TNvSysInfoGateWay::SetPlatformServer(TSysPlatformServer& aSysPlatformServer) {
  return TNvSysInfoStub::SetPlatformServer(TakeChanges(aSysPlatformServer));
}

bool TNvSysInfoGateWay::SetPlatformClient(TSysPlatformClient& aSysPlatformClient) {
  return TNvSysInfoStub::SetPlatformClient(TakeChanges(aSysPlatformClient));
}

void TNvSysInfoGateWay::Execute(const std::string& ProcessLogicalName,
                                const std::string& InputParams, std::string& OutPutParams) {
  // The output is cleared first, so the stub starts from an empty string.
  OutPutParams.clear();
  // The returned text is parsed as a record only to test it for the exception marker. The caller
  // receives the result through OutPutParams.
  const TSysInfoExecute result(
      TNvSysInfoStub::Execute(ProcessLogicalName, InputParams, OutPutParams));
  RaiseOnException(result);
}

// These three calls pass straight through to the stub, with no host check.
void TNvSysInfoGateWay::InterrupServices() { TNvSysInfoStub::InterruptServices(); }

void TNvSysInfoGateWay::ReleaseServices() { TNvSysInfoStub::ReleaseServices(); }

bool TNvSysInfoGateWay::ServicesInterruped() { return TNvSysInfoStub::ServicesInterruped(); }
