// TSysClient and TSysClients: the client records and their on-demand sub-records.
#include "sysinfo/uNvSysInfoGW.h"

#include <memory>
#include <string>

#include "sysinfo/uNvSysInfoGW_internal.h"

TSysClient::TSysClient(const std::string& SysInfoR, TClientDataOption DataOption)
    : TSysInfoSrv(SysInfoR), FDataOption(DataOption) {
  // FHLNumber is set once, from the record text handed to the constructor.
  FHLNumber = HLNumber();
}

TSysExpOptions& TSysClient::SysExpOptions() {
  // The sub-record is built on the first call only. Later calls return the same object, so the
  // load with option 4 runs at most once per client.
  if (!FSysExpOptions) {
    LoadOnDemand(HLNumber(), 4);
    FSysExpOptions = std::make_unique<TSysExpOptions>(FSysInfoR);
  }
  return *FSysExpOptions;
}

TConnectionInfo& TSysClient::ConnectionInfo() {
  // Nothing is loaded on demand for the connection info. It is built from FSysInfoR as it stands
  // at the first call.
  if (!FConnectionInfo) FConnectionInfo = std::make_unique<TConnectionInfo>(FSysInfoR);
  return *FConnectionInfo;
}

TCUConfig& TSysClient::CUConfig() {
  if (!FCUConfig) {
    // The on-demand load comes before construction, so the new TCUConfig reads the lines that
    // LoadOnDemand produced.
    LoadOnDemand(HLNumber(), 3);
    FCUConfig = std::make_unique<TCUConfig>(FSysInfoR);
  }
  return *FCUConfig;
}

// A single line that mentions the marker anywhere, including inside a value, marks the whole list
// as failed.
bool TSysClients::ThereIsException() const { return sysinfo_internal::MentionsException(FClients); }
