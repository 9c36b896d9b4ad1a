// TNvSysInfoService: the records in their files, the administrative flag and
// the named processes.
#include "service/NvSysInfoService.h"

#include <memory>

#include "base/exception.h"
#include "env/uNvPaths.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"
#include "sysinfo/client/uNvSysConstants.h"
#include "sysinfo/uNvSysInfoGW.h"

namespace {

// A function, not a static text: the service may be used while static
// objects are still being built.
std::string Delimiter() { return std::string(1, platform::kPathDelimiter); }

// Appends the platform delimiter only when the text does not already end with it, so "data" and
// "data" plus a delimiter give the same folder. An empty folder becomes the delimiter alone.
std::string InFolder(std::string folder) {
  if (folder.empty() || folder.back() != platform::kPathDelimiter) folder += Delimiter();
  return folder;
}

// A key number or user name becomes a folder name: it must stay one name
// inside its parent on both platforms.
bool IsFolderName(const std::string& name) {
  // Empty, "." and ".." are refused because they would name the parent itself or climb out of it.
  if (name.empty() || name == "." || name == "..") return false;
  // Each byte is read as unsigned, so only control bytes below a space and the characters reserved
  // by either platform are refused; bytes from 128 up pass.
  for (unsigned char c : name) {
    if (c < ' ' || std::string("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) {
      return false;
    }
  }
  return true;
}

// Maps a server data option to the file of its group. Any other value throws, so no path is ever
// built for an unknown group. The client version below knows two more groups.
const char* ServerGroupFile(int32_t DataOption) {
  switch (DataOption) {
    case sdoBasic:
      return "Basic.txt";
    case sdoServicesLocation:
      return "ServicesLocation.txt";
    case sdoDictionaryConnection:
      return "DictionaryConnection.txt";
  }
  throw Exception("Opción de datos del servidor desconocida " + std::to_string(DataOption) + ".");
}

const char* ClientGroupFile(int32_t DataOption) {
  switch (DataOption) {
    case cdoBasic:
      return "Basic.txt";
    case cdoServicesLocation:
      return "ServicesLocation.txt";
    case cdoDictionaryConnection:
      return "DictionaryConnection.txt";
    case cdoCUConfig:
      return "CUConfig.txt";
    case cdoExportOptions:
      return "ExportOptions.txt";
  }
  throw Exception("Opción de datos del cliente desconocida " + std::to_string(DataOption) + ".");
}

// Adds a line end only to text that does not already end in one, so two lists joined by ListText
// never run onto one line. For example, "a" becomes "a\r\n" and "a\n" stays as it is. Empty text
// stays empty, so a missing first list adds no blank line.
std::string EnsureLineEnd(std::string text) {
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
  return text;
}

}  // namespace

// The folder is normalised once here, so every path below can be built by plain concatenation.
TNvSysInfoService::TNvSysInfoService(const std::string& aDataFolder)
    : FDataFolder(InFolder(aDataFolder)) {
  // The platform records are written even when none is stored yet.
  platform::Status created = platform::CreateFolders(FDataFolder + "Platform");
  if (!created.ok()) {
    throw Exception("No se pudo crear la carpeta de datos " + FDataFolder + ": " +
                    created.message());
  }
  // The one built-in process. Input "x" gives the result "x" and the output parameter "x".
  FProcesses["Eco"] = [](const std::string& aInput, std::string& aOutput) {
    aOutput = aInput;
    return aInput;
  };
}

std::string TNvSysInfoService::DefaultDataFolder() {
  std::string folder = TNvPaths::ApplicationData_Velmo("");
  // An empty application-data folder throws here instead of leaving a bare "SysInfoData" folder
  // name.
  if (folder.empty()) throw Exception("No se encontró la carpeta de datos de la aplicación.");
  return folder + "SysInfoData" + Delimiter();
}

// The flag is checked and the count raised under the same mutex that InterruptServices uses to set
// the flag. A call therefore either sees the flag and throws without being counted, or is counted
// before the interrupter starts waiting. A throwing constructor runs no destructor, so a refused
// call never lowers the count.
TNvSysInfoService::TRecordCall::TRecordCall(TNvSysInfoService& aService) : FService(aService) {
  std::lock_guard<std::mutex> admin(FService.FAdmin);
  if (FService.FInterrupted) {
    throw Exception("Los servicios de información del sistema están interrumpidos.");
  }
  ++FService.FActive;
}

TNvSysInfoService::TRecordCall::~TRecordCall() {
  std::lock_guard<std::mutex> admin(FService.FAdmin);
  // Only the last operation to end wakes the waiters; InterruptServices rechecks the count itself.
  if (--FService.FActive == 0) FService.FIdle.notify_all();
}

namespace {

// The folder's lock, held for a whole read or read-merge-write.
std::unique_ptr<platform::FileLock> LockFolder(const std::string& folder) {
  // The lock lasts as long as the returned owner, so callers keep it in a local for the whole
  // operation.
  std::unique_ptr<platform::FileLock> lock;
  platform::Status locked = platform::LockFileExclusive(folder + "SysInfo.lock", &lock);
  if (!locked.ok()) {
    throw Exception("No se pudo bloquear la carpeta de datos: " + locked.message());
  }
  return lock;
}

// The stored text of `file`, empty when the file does not exist.
std::string ReadStored(const std::string& file) {
  std::string text;
  platform::Status read = platform::ReadWholeFile(file, &text);
  // A missing file reads as empty text, so a record never written reads as "" and a merge into it
  // starts from nothing.
  if (read.IsNotFound()) return "";
  if (!read.ok()) throw Exception("No se pudo leer " + file + ": " + read.message());
  return text;
}

}  // namespace

std::string TNvSysInfoService::ReadRecord(const std::string& aFile) {
  auto lock = LockFolder(FDataFolder);
  return ReadStored(aFile);
}

// The lock is held across the read, the merge and the write, so no other service object, in this
// process or another, can write between them. The result is true whenever this returns; every
// failure is an exception.
bool TNvSysInfoService::MergeRecord(const std::string& aFile, const std::string& aChanges) {
  auto lock = LockFolder(FDataFolder);
  // The records are ANSI bytes, and the merge compares names as letters of
  // UTF-8 text: the bytes go there and back.
  std::string merged = platform::Utf8ToAnsi(TSysInfo::MergeSysInfo(
      platform::AnsiToUtf8(ReadStored(aFile)), platform::AnsiToUtf8(aChanges)));
  platform::Status written = platform::WriteWholeFile(aFile, merged);
  if (!written.ok()) throw Exception("No se pudo guardar " + aFile + ": " + written.message());
  return true;
}

// A server exists only when its Basic.txt does, so SetServer merges into an existing server and
// never creates one. The name is checked before the file system is asked, because || stops at the
// first failed check.
std::string TNvSysInfoService::ServerFile(const std::string& HLNumber, int32_t DataOption) const {
  std::string folder = FDataFolder + "Servers" + Delimiter() + HLNumber + Delimiter();
  if (!IsFolderName(HLNumber) || !platform::FileExists(folder + "Basic.txt")) {
    throw Exception("No existe el servidor con llave " + HLNumber + ".");
  }
  return folder + ServerGroupFile(DataOption);
}

// The key folder must already exist; only the user folder beneath it can be made, and only when
// aCreateUser is set. Set calls pass true, while GetClient passes false and throws for an unknown
// user.
std::string TNvSysInfoService::ClientFile(const std::string& HLNumber, const std::string& UserName,
                                          int32_t DataOption, bool aCreateUser) const {
  std::string key = FDataFolder + "Clients" + Delimiter() + HLNumber + Delimiter();
  if (!IsFolderName(HLNumber) || !platform::FileExists(key)) {
    throw Exception("No existe el cliente con llave " + HLNumber + ".");
  }
  // The option is checked before the user, so an unknown option is reported even for an unknown
  // user.
  const char* group = ClientGroupFile(DataOption);
  std::string user = key + UserName + Delimiter();
  if (!IsFolderName(UserName)) {
    throw Exception("No existe el usuario " + UserName + " del cliente con llave " + HLNumber +
                    ".");
  }
  if (!platform::FileExists(user)) {
    if (!aCreateUser) {
      throw Exception("No existe el usuario " + UserName + " del cliente con llave " + HLNumber +
                      ".");
    }
    platform::Status created = platform::CreateFolders(user);
    if (!created.ok()) throw Exception("No se pudo crear " + user + ": " + created.message());
  }
  return user + group;
}

// The file is the kind plus the system, for example "Servers.Telvar.txt". For etsBoth, both reads
// run under the one lock, so the Telvar text, with a line end ensured, and the Sorvik text come
// from one state of the folder.
std::string TNvSysInfoService::ListText(const std::string& aKind, int32_t TypeSystem) {
  std::string prefix = FDataFolder + "Lists" + Delimiter() + aKind;
  auto lock = LockFolder(FDataFolder);
  switch (TypeSystem) {
    case etsTelvar:
      return ReadStored(prefix + ".Telvar.txt");
    case etsSorvik:
      return ReadStored(prefix + ".Sorvik.txt");
    case etsBoth:
      return EnsureLineEnd(ReadStored(prefix + ".Telvar.txt")) + ReadStored(prefix + ".Sorvik.txt");
  }
  // Reached with the lock held; unwinding releases it.
  throw Exception("Tipo de sistema desconocido " + std::to_string(TypeSystem) + ".");
}

std::string TNvSysInfoService::GetServers(int32_t TypeSystem) {
  // Every record operation opens with a TRecordCall, so it is refused while the services are
  // interrupted and counted while it runs.
  TRecordCall call(*this);
  return ListText("Servers", TypeSystem);
}

std::string TNvSysInfoService::GetClients(int32_t TypeSystem) {
  TRecordCall call(*this);
  return ListText("Clients", TypeSystem);
}

std::string TNvSysInfoService::GetServer(const std::string& HLNumber, int32_t DataOption) {
  TRecordCall call(*this);
  return ReadRecord(ServerFile(HLNumber, DataOption));
}

std::string TNvSysInfoService::GetClient(const std::string& HLNumber, const std::string& UserName,
                                         int32_t DataOption) {
  TRecordCall call(*this);
  return ReadRecord(ClientFile(HLNumber, UserName, DataOption, false));
}

bool TNvSysInfoService::SetClient(const std::string& HLNumber, const std::string& UserName,
                                  const std::string& SysInfo) {
  TRecordCall call(*this);
  return MergeRecord(ClientFile(HLNumber, UserName, cdoBasic, true), SysInfo);
}

// The user name is not used: a server's Basic group is written.
bool TNvSysInfoService::SetServer(const std::string& HLNumber, const std::string&,
                                  const std::string& SysInfo) {
  TRecordCall call(*this);
  return MergeRecord(ServerFile(HLNumber, sdoBasic), SysInfo);
}

bool TNvSysInfoService::SetClientCurrentUser(const std::string& HLNumber,
                                             const std::string& UserName,
                                             const std::string& SysInfo) {
  TRecordCall call(*this);
  // Writes the CUConfig group, creating the user folder when it is missing.
  return MergeRecord(ClientFile(HLNumber, UserName, cdoCUConfig, true), SysInfo);
}

std::string TNvSysInfoService::Execute(const std::string& ProcessLogicalName,
                                       const std::string& InputParams, std::string& OutPutParams) {
  TRecordCall call(*this);
  auto process = FProcesses.find(ProcessLogicalName);
  if (process == FProcesses.end()) {
    throw Exception("No existe el proceso " + ProcessLogicalName + ".");
  }
  // Cleared first, so a process that does not touch its output leaves it empty rather than holding
  // the caller's old text.
  OutPutParams.clear();
  return process->second(InputParams, OutPutParams);
}

std::string TNvSysInfoService::GetPlatformServer() {
  TRecordCall call(*this);
  return ReadRecord(FDataFolder + "Platform" + Delimiter() + "Server.txt");
}

bool TNvSysInfoService::SetPlatformServer(const std::string& SysInfo) {
  TRecordCall call(*this);
  return MergeRecord(FDataFolder + "Platform" + Delimiter() + "Server.txt", SysInfo);
}

std::string TNvSysInfoService::GetPlatformClient() {
  TRecordCall call(*this);
  return ReadRecord(FDataFolder + "Platform" + Delimiter() + "Client.txt");
}

bool TNvSysInfoService::SetPlatformClient(const std::string& SysInfo) {
  TRecordCall call(*this);
  return MergeRecord(FDataFolder + "Platform" + Delimiter() + "Client.txt", SysInfo);
}

// Takes no TRecordCall, so it answers while the services are interrupted. Svr_SysInfo is reported
// as started only when they are not.
bool TNvSysInfoService::GetServices(ServiceList& aServiceList) {
  aServiceList.Clear();
  aServiceList.Add(std::make_unique<Service>("Svr_SysInfo", !ServicesInterrupted()));
  aServiceList.Add(std::make_unique<Service>("Svc_SysAdmin", true));
  return true;
}

// Sets the flag, then waits until no counted operation remains. The wait releases FAdmin, so
// running calls can end and lower the count, while new calls are refused. On return no record
// operation is under way.
void TNvSysInfoService::InterruptServices() {
  std::unique_lock<std::mutex> admin(FAdmin);
  FInterrupted = true;
  FIdle.wait(admin, [this] { return FActive == 0; });
}

void TNvSysInfoService::ReleaseServices() {
  std::lock_guard<std::mutex> admin(FAdmin);
  // Lowers the flag without waiting; calls that were refused are not retried.
  FInterrupted = false;
}

bool TNvSysInfoService::ServicesInterrupted() {
  std::lock_guard<std::mutex> admin(FAdmin);
  return FInterrupted;
}
