#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"
#include "rpc/rpc_message.h"
#include "rpc/rpc_settings.h"
#include "sysinfo/client/uNvSysConstants.h"

// This file declares TNvSysInfoStub, the client of the system information
// service: service-state check, one channel per call, 8-bit conversions and
// the two short-lived caches.

// Text is UTF-8 on this side; reads answer the failure marker and writes
// false instead of raising Exception.
class TNvSysInfoStub {
 public:
  TNvSysInfoStub() = delete;

  static std::string GetServer(const std::string& HLNumber, TServerDataOption DataOption);
  static std::string GetClient(const std::string& HLNumber, TClientDataOption DataOption);
  static std::string GetServers(TEnumTypeSystem TypeSystem);
  static std::string GetClients(TEnumTypeSystem TypeSystem);
  static bool SetClient(const std::string& HLNumber, const std::string& SysInfo);
  static bool SetClientCurrentUser(const std::string& HLNumber, const std::string& SysInfo);
  static bool SetServer(const std::string& HLNumber, const std::string& SysInfo);
  static std::string Execute(const std::string& ProcessLogicalName, const std::string& InputParams,
                             std::string& OutPutParams);
  static std::string GetPlatformServer();
  static bool SetPlatformServer(const std::string& SysInfo);
  static std::string GetPlatformClient();
  static bool SetPlatformClient(const std::string& SysInfo);
  static void InterruptServices();
  static void ReleaseServices();
  static bool ServicesInterruped();

  // "SysInfoException=" and the message without its CR LF pairs.
  static std::string MakeExceptionText(const std::string& aMessage);
  // The wait between two checks of a stopped service, in milliseconds,
  // from "Services.Ini" (added as 2 seconds when the key is unusable).
  static int64_t GetReattemptsSleep();

  // What the stub needs of the world; tests put their own in place.
  struct TEnvironment {
    // The local date and time as days since 1899-12-30, with fractions.
    std::function<double()> Now;
    std::function<void(int64_t aMilliseconds)> Wait;
    // As platform::GetServiceState.
    std::function<platform::Status(const std::string& aMachine, const std::string& aService,
                                   int* aState)>
        ServiceState;
    std::function<std::shared_ptr<rpc::Channel>(const rpc::ChannelSettings& aSettings)> Channel;
  };
  static TEnvironment DefaultEnvironment();
  // Takes effect for the next calls; returns the environment it replaces.
  static TEnvironment UseEnvironment(TEnvironment aEnvironment);

  // The cache lines (key=hex of the 8-bit recordLastRead=days), for tests.
  static const std::vector<std::string>& ClientCache();
  static const std::vector<std::string>& PlatformCache();
  // Empties both caches, as at process start.
  static void ClearCaches();
};
