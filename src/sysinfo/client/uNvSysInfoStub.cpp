// This file holds TNvSysInfoStub and its two caches.
#include "sysinfo/client/uNvSysInfoStub.h"

#include <charconv>
#include <chrono>
#include <thread>
#include <utility>

#include "base/exception.h"
#include "base/text.h"
#include "env/IniFile.h"
#include "env/uNvPaths.h"
#include "env/user/uNvWinUser.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/service_state.h"
#include "platform/text_encoding.h"
#include "rpc/rpc_tcp.h"
#include "sysinfo/client/Lib_SysInfo_Intf.h"
#include "sysinfo/client/uNvSysInfoText.h"

namespace {

// The platform service whose state CheckServiceState queries before every remote call.
constexpr const char* kServiceName = "NvSysInfoService";
// The Services.Ini section and key that hold the retry pause, in seconds.
constexpr const char* kSleepSection = "SysInfoService";
constexpr const char* kSleepKey = "ReattemptsSleep";
// Separates the encoded record from its storage time inside one cache line.
constexpr const char* kLastRead = "LastRead=";
// One minute expressed in days (1/1440). Cache entries older than this are dropped on lookup.
constexpr double kFreshDays = 1.0 / 1440.0;
constexpr int kAttempts = 4;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counting years from March puts the leap day at the end of the year. Example: 1970-01-01 gives
  // y=1969, era=4, yoe=369, doy=306, doe=135080, so the result is 584388+135080-719468 = 0.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Returns days since 1899-12-30 plus the fraction of the current day. For example, 1970-01-01 at
// 12:00 gives 25569.5.
double LocalNowDays() {
  const platform::DateTime t = platform::LocalNow();
  constexpr int64_t kUnixEpochDays = 25569;  // 1899-12-30 to 1970-01-01
  const double seconds = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
  return static_cast<double>(DaysFromCivil(t.year, t.month, t.day) + kUnixEpochDays) +
         seconds / 86400.0;
}

// A function-local static, built on first use. The caches, the state check and every connection
// read the clock, wait, service query and channel factory from here.
TNvSysInfoStub::TEnvironment& Environment() {
  static TNvSysInfoStub::TEnvironment environment = TNvSysInfoStub::DefaultEnvironment();
  return environment;
}

// An unsorted list of key=value lines, keys compared without regard to case.
class TCache {
 public:
  const std::vector<std::string>& Lines() const { return FLines; }
  void Clear() { FLines.clear(); }

  // Matches the first line whose text before its first '=' equals the key, ignoring case. Lines
  // without '=' are skipped. The outputs are written only on a hit.
  bool Find(const std::string& aKey, std::string* aValue, size_t* aIndex) const {
    for (size_t i = 0; i < FLines.size(); ++i) {
      const size_t eq = FLines[i].find('=');
      if (eq != std::string::npos && base::EqualNoCase(FLines[i].substr(0, eq), aKey)) {
        *aValue = FLines[i].substr(eq + 1);
        *aIndex = i;
        return true;
      }
    }
    return false;
  }
  // Removes only the first matching line.
  void Remove(const std::string& aKey) {
    std::string value;
    size_t index = 0;
    if (Find(aKey, &value, &index)) FLines.erase(FLines.begin() + static_cast<ptrdiff_t>(index));
  }

  // The cached record as UTF-8, or empty for a miss; a stale entry goes.
  std::string Lookup(const std::string& aKey) {
    std::string value;
    size_t index = 0;
    if (!Find(aKey, &value, &index)) return "";
    double stored = 0;
    std::string encoded = value;
    // The text before the marker is the encoded record; the text after it is the storage time in
    // days. A line without the marker, or with an unparseable time, gets a stored time of 0. With
    // the default clock, that makes it tens of thousands of days old and therefore stale.
    const size_t at = value.find(kLastRead);
    if (at != std::string::npos) {
      encoded = value.substr(0, at);
      const std::string number = value.substr(at + std::char_traits<char>::length(kLastRead), 100);
      const auto parsed = std::from_chars(number.data(), number.data() + number.size(), stored);
      // The number must consume every character taken; anything left over counts as unparseable.
      if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) stored = 0;
    }
    // A stale entry is erased here, and the call is answered as a miss.
    if (Environment().Now() - stored > kFreshDays) {
      FLines.erase(FLines.begin() + static_cast<ptrdiff_t>(index));
      return "";
    }
    // Reverses Store: decodes with HexToStr, then converts from ANSI to UTF-8. A cached empty
    // record comes back empty and is indistinguishable from a miss.
    return platform::AnsiToUtf8(HexToStr(encoded));
  }

  void Store(const std::string& aKey, const std::string& aRecord) {
    // Removing first keeps at most one line per key when all writes come through Store.
    Remove(aKey);
    // Error-marker text is never cached, so a failed read is retried on the next call.
    if (aRecord.find(SysInfoExceptionKey) != std::string::npos) return;
    char number[64];
    // std::to_chars writes the shortest text that from_chars reads back to the same double.
    const auto written = std::to_chars(number, number + sizeof number, Environment().Now());
    FLines.push_back(aKey + "=" + StrToHex(platform::Utf8ToAnsi(aRecord)) + kLastRead +
                     std::string(number, written.ptr));
  }

 private:
  std::vector<std::string> FLines;
};

// Process-wide caches: client records keyed by HLNumber, and platform records keyed by "Server" or
// "Client".
TCache gClientCache;
TCache gPlatformCache;

// A running service maps to the empty string, which CheckServiceState reads as no error. Every
// other state maps to the word inserted into its error message.
std::string StateName(int aState) {
  switch (aState) {
    case platform::kServiceStopped:
      return "detenido";
    case platform::kServiceStartPending:
      return "pendiente de inicio";
    case platform::kServiceStopPending:
      return "pendiente de detenerse";
    case platform::kServiceRunning:
      return "";
    case platform::kServiceContinuePending:
      return "pendiente de continuar";
    case platform::kServicePausePending:
      return "pendiente de pausado";
    case platform::kServicePaused:
      return "pausado";
    default:
      return "desconocido";
  }
}

// A failed query throws at once. A stopped service is queried up to four times, with a wait after
// each stopped answer, so 2000 ms gives at most 8 s of waiting. The pause is read only once the
// first stopped answer arrives. If the service is still stopped after the fourth query, or is in
// any other non-running state, this throws.
void CheckServiceState() {
  int64_t sleep = 0;
  int state = platform::kServiceUnknown;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    state = platform::kServiceUnknown;
    if (!Environment().ServiceState("", kServiceName, &state).ok()) {
      throw Exception(
          "No fue posible evaluar el estado del Servicio de Información del Sistema. \r\n"
          "Es necesario instalar y activar el servicio para que esta aplicación funcione "
          "\r\nadecuadamente.");
    }
    if (state != platform::kServiceStopped) break;
    if (sleep == 0) sleep = TNvSysInfoStub::GetReattemptsSleep();
    Environment().Wait(sleep);
  }
  const std::string name = StateName(state);
  if (!name.empty()) {
    throw Exception("El Servicio de Información del Sistema se encuentra en estado " + name +
                    ". \r\nEs necesario activar el servicio para que esta aplicación funcione "
                    "adecuadamente.");
  }
}

// The message and channel of one call, made before the state check.
struct TConnection {
  std::shared_ptr<rpc::Message> Message;
  std::shared_ptr<rpc::Channel> Channel;
};

// Each call gets a fresh message and channel. Settings are loaded and the channel is built before
// the state check; if the check throws, both are discarded.
TConnection PrepareConnection() {
  TConnection connection;
  const rpc::ChannelSettings settings = rpc::LoadChannelSettings();
  connection.Message = std::make_shared<rpc::Message>();
  connection.Channel = Environment().Channel(settings);
  CheckServiceState();
  return connection;
}

std::shared_ptr<ISvr_SysInfo> SysInfo(const TConnection& aConnection) {
  return CoSvr_SysInfo::Create(aConnection.Message, aConnection.Channel);
}

std::shared_ptr<ISvc_SysAdmin> SysAdmin(const TConnection& aConnection) {
  return CoSvc_SysAdmin::Create(aConnection.Message, aConnection.Channel);
}

std::string Ansi(const std::string& aText) { return platform::Utf8ToAnsi(aText); }

// The short name of the current user, converted to ANSI for the AnsiString parameters.
std::string UserName() { return Ansi(TNvWinUser::CurrentUserName_Short()); }

// A read of Svr_SysInfo: its 8-bit answer as UTF-8, or the marker.
template <class Call>
std::string Read(Call&& aCall) {
  // Any Exception from loading settings, the state check or the call becomes the marker text.
  // Exceptions of other types pass through to the caller.
  try {
    const TConnection connection = PrepareConnection();
    return platform::AnsiToUtf8(aCall(*SysInfo(connection)));
  } catch (const Exception& e) {
    return TNvSysInfoStub::MakeExceptionText(e.Message());
  }
}

// A write of Svr_SysInfo: its answer, or false.
template <class Call>
bool Write(Call&& aCall) {
  // Any Exception becomes false, so callers cannot tell a failed call from a server that answered
  // false.
  try {
    const TConnection connection = PrepareConnection();
    return aCall(*SysInfo(connection));
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

// Real local time, thread sleep, the platform's service query and a TCP channel.
TNvSysInfoStub::TEnvironment TNvSysInfoStub::DefaultEnvironment() {
  TEnvironment environment;
  environment.Now = LocalNowDays;
  environment.Wait = [](int64_t aMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds));
  };
  environment.ServiceState = platform::GetServiceState;
  environment.Channel = [](const rpc::ChannelSettings& aSettings) {
    return std::make_shared<rpc::TcpChannel>(aSettings);
  };
  return environment;
}

TNvSysInfoStub::TEnvironment TNvSysInfoStub::UseEnvironment(TEnvironment aEnvironment) {
  // Returns the environment it replaces, so the caller can put it back later.
  return std::exchange(Environment(), std::move(aEnvironment));
}

const std::vector<std::string>& TNvSysInfoStub::ClientCache() { return gClientCache.Lines(); }
const std::vector<std::string>& TNvSysInfoStub::PlatformCache() { return gPlatformCache.Lines(); }

void TNvSysInfoStub::ClearCaches() {
  gClientCache.Clear();
  gPlatformCache.Clear();
}

// Drops each CRLF pair so the message fits on one line; a lone CR or LF is kept. For example, "a.
// \r\nb" becomes the key, "=", then "a. b".
std::string TNvSysInfoStub::MakeExceptionText(const std::string& aMessage) {
  std::string text;
  text.reserve(aMessage.size());
  for (size_t i = 0; i < aMessage.size(); ++i) {
    if (aMessage[i] == '\r' && i + 1 < aMessage.size() && aMessage[i + 1] == '\n') {
      ++i;
      continue;
    }
    text += aMessage[i];
  }
  return std::string(SysInfoExceptionKey) + "=" + text;
}

int64_t TNvSysInfoStub::GetReattemptsSleep() {
  const std::string folder = TNvPaths::ApplicationData_Velmo("");
  const std::string path = folder + "Services.Ini";
  // Without an application-data folder or the ini file, the pause is 2000 ms and nothing is
  // written.
  if (folder.empty() || !platform::FileExists(path)) return 2000;
  IniFile ini = IniFile::Load(path);
  int32_t seconds = -1;
  if (!base::ParseInt32(ini.ReadString(kSleepSection, kSleepKey, ""), &seconds)) seconds = -1;
  // A missing or unparseable value, or -1, is replaced in the file by "2" and saved. Any other
  // value is used as-is; 0 makes CheckServiceState read the file again on each stopped answer.
  if (seconds == -1) {
    ini.WriteString(kSleepSection, kSleepKey, "2");
    ini.Save(path);
    seconds = 2;
  }
  return static_cast<int64_t>(seconds) * 1000;
}

// Server records are never cached; every call goes to the service.
std::string TNvSysInfoStub::GetServer(const std::string& HLNumber, TServerDataOption DataOption) {
  return Read([&](ISvr_SysInfo& aProxy) {
    return aProxy.GetServer(Ansi(HLNumber), static_cast<int32_t>(DataOption));
  });
}

std::string TNvSysInfoStub::GetClient(const std::string& HLNumber, TClientDataOption DataOption) {
  // Only the basic client record is cached. The other options always call the service.
  if (DataOption == cdoBasic) {
    std::string cached = gClientCache.Lookup(HLNumber);
    if (!cached.empty()) return cached;
  }
  std::string result = Read([&](ISvr_SysInfo& aProxy) {
    return aProxy.GetClient(Ansi(HLNumber), UserName(), static_cast<int32_t>(DataOption));
  });
  // The result is stored even when it is the marker. Store skips that case, and an empty record
  // reads back as a miss.
  if (DataOption == cdoBasic) gClientCache.Store(HLNumber, result);
  return result;
}

std::string TNvSysInfoStub::GetServers(TEnumTypeSystem TypeSystem) {
  return Read(
      [&](ISvr_SysInfo& aProxy) { return aProxy.GetServers(static_cast<int32_t>(TypeSystem)); });
}

std::string TNvSysInfoStub::GetClients(TEnumTypeSystem TypeSystem) {
  return Read(
      [&](ISvr_SysInfo& aProxy) { return aProxy.GetClients(static_cast<int32_t>(TypeSystem)); });
}

bool TNvSysInfoStub::SetClient(const std::string& HLNumber, const std::string& SysInfo) {
  const bool result = Write([&](ISvr_SysInfo& aProxy) {
    return aProxy.SetClient(Ansi(HLNumber), UserName(), Ansi(SysInfo));
  });
  // The cached basic record is dropped only after a successful write. SetClientCurrentUser and
  // SetServer leave the cache alone.
  if (result) gClientCache.Remove(HLNumber);
  return result;
}

bool TNvSysInfoStub::SetClientCurrentUser(const std::string& HLNumber, const std::string& SysInfo) {
  return Write([&](ISvr_SysInfo& aProxy) {
    return aProxy.SetClientCurrentUser(Ansi(HLNumber), UserName(), Ansi(SysInfo));
  });
}

bool TNvSysInfoStub::SetServer(const std::string& HLNumber, const std::string& SysInfo) {
  return Write([&](ISvr_SysInfo& aProxy) {
    return aProxy.SetServer(Ansi(HLNumber), UserName(), Ansi(SysInfo));
  });
}

// Does not use Read, because there are two outputs and the UTF-8 text passes through without any
// ANSI conversion.
std::string TNvSysInfoStub::Execute(const std::string& ProcessLogicalName,
                                    const std::string& InputParams, std::string& OutPutParams) {
  OutPutParams.clear();
  try {
    const TConnection connection = PrepareConnection();
    std::string output;
    // The answer goes into a local first, so OutPutParams changes only after the call succeeds.
    std::string result = SysInfo(connection)->Execute(ProcessLogicalName, InputParams, output);
    OutPutParams = std::move(output);
    return result;
  } catch (const Exception& e) {
    OutPutParams.clear();
    return MakeExceptionText(e.Message());
  }
}

std::string TNvSysInfoStub::GetPlatformServer() {
  // Read has already converted the answer to UTF-8, and the cache stores it in that form.
  std::string cached = gPlatformCache.Lookup("Server");
  if (!cached.empty()) return cached;
  std::string result = Read([](ISvr_SysInfo& aProxy) { return aProxy.GetPlatformServer(); });
  gPlatformCache.Store("Server", result);
  return result;
}

bool TNvSysInfoStub::SetPlatformServer(const std::string& SysInfo) {
  const bool result =
      Write([&](ISvr_SysInfo& aProxy) { return aProxy.SetPlatformServer(Ansi(SysInfo)); });
  // The cached record is invalidated only when the server confirms the write.
  if (result) gPlatformCache.Remove("Server");
  return result;
}

std::string TNvSysInfoStub::GetPlatformClient() {
  std::string cached = gPlatformCache.Lookup("Client");
  if (!cached.empty()) return cached;
  // Same flow as GetPlatformServer, under the key "Client".
  std::string result = Read([](ISvr_SysInfo& aProxy) { return aProxy.GetPlatformClient(); });
  gPlatformCache.Store("Client", result);
  return result;
}

bool TNvSysInfoStub::SetPlatformClient(const std::string& SysInfo) {
  const bool result =
      Write([&](ISvr_SysInfo& aProxy) { return aProxy.SetPlatformClient(Ansi(SysInfo)); });
  if (result) gPlatformCache.Remove("Client");
  return result;
}

// Failures are swallowed here, including a stopped service.
void TNvSysInfoStub::InterruptServices() {
  try {
    const TConnection connection = PrepareConnection();
    SysAdmin(connection)->InterruptServices();
  } catch (const Exception&) {
    // The failure is dropped: the caller has no result to carry it.
  }
}

void TNvSysInfoStub::ReleaseServices() {
  try {
    const TConnection connection = PrepareConnection();
    SysAdmin(connection)->ReleaseServices();
  } catch (const Exception&) {
    // The failure is dropped: the caller has no result to carry it.
  }
}

// Returns false both when the services are not interrupted and when the call fails.
bool TNvSysInfoStub::ServicesInterruped() {
  try {
    const TConnection connection = PrepareConnection();
    return SysAdmin(connection)->ServicesInterrupted();
  } catch (const Exception&) {
    return false;
  }
}
