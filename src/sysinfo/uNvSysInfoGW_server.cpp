// TSysServer and TSysServers: the server records.
#include "sysinfo/uNvSysInfoGW.h"

#include <string>

#include "sysinfo/uNvSysInfoGW_internal.h"

TSysServer::TSysServer(const std::string& SysInfoR, TServerDataOption DataOption)
    : TSysInfoSrv(SysInfoR), FDataOption(DataOption) {
  FHLNumber = HLNumber();
}

bool TSysServer::ReadSN(const std::string& key) const {
  std::string value = ReadString(key);
  return value == "S" || value == "True";
}

bool TSysServers::ThereIsException() const { return sysinfo_internal::MentionsException(FServers); }
