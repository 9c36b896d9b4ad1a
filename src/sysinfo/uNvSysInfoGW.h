#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sysinfo/client/uNvSysConstants.h"
#include "sysinfo/client/uNvSysInfoText.h"
#include "sysinfo/uNvSysInfoList.h"

// Fetches one group of entries of an installation: sets aSysInfo to the
// record text of group DataOption (1 service locations, 2 dictionary
// connection, 3 client-user configuration, 4 export options).
using TOnDemandData =
    std::function<void(const std::string& HLNumber, int DataOption, std::string& aSysInfo)>;

// Typed access to the Name=Value entries of a record. The entries belong to
// the record that was built from text; sub-records share them by reference.
class TSysInfo {
 public:
  virtual ~TSysInfo() = default;
  TSysInfo(const TSysInfo&) = delete;
  TSysInfo& operator=(const TSysInfo&) = delete;

  // The value with every "<S>" removed; empty when absent.
  std::string ReadString(const std::string& aProperty) const;
  // Raise Exception when the value does not convert.
  int32_t ReadInteger(const std::string& aProperty, int32_t aDefault) const;
  bool ReadBool(const std::string& aProperty, bool aDefault) const;
  std::string ReadBinary(const std::string& aProperty, const std::string& aDefault) const;

  // Store the value with its type tag and add the line to the pending changes.
  bool WriteString(const std::string& aProperty, const std::string& aValue);
  bool WriteInteger(const std::string& aProperty, int32_t aValue);
  bool WriteBool(const std::string& aProperty, bool aValue);
  bool WriteBinary(const std::string& aProperty, const std::string& aValue);

  // The value exactly as stored, type tag included; empty when absent.
  std::string ReadRaw(const std::string& key) const;
  bool HasException() const;
  std::string GetExceptionMessage() const;
  // The current text with each line of the new text set over it.
  static std::string MergeSysInfo(const std::string& current, const std::string& newText);

  // One Name=Value line with CR LF per typed write, until the gateway sends
  // and clears them.
  const std::string& ModifiedValues() const { return FModifiedValues; }
  void SetModifiedValues(const std::string& value) { FModifiedValues = value; }

  const TSysInfoList& SysInfoR() const { return FSysInfoR; }

 protected:
  explicit TSysInfo(TSysInfoList& aSysInfo) : FSysInfoR(aSysInfo) {}

  // Sets the key as given (an empty value removes it); no pending change.
  bool WriteRaw(const std::string& key, const std::string& value);

  TSysInfoList& FSysInfoR;
  std::string FModifiedValues;

 private:
  bool WriteTyped(const std::string& aProperty, const std::string& stored);
};

// The entry list of a record built from text. A base of its own so that the
// list exists before TSysInfo refers to it and outlives every sub-record.
class TSysInfoOwner {
 protected:
  explicit TSysInfoOwner(const std::string& SysInfoR) : FOwnedSysInfoR(SysInfoR) {}
  TSysInfoList FOwnedSysInfoR;
};

// Where the services of an installation run; read-only, values as stored.
class TSysServiceLocation : public TSysInfo {
 public:
  explicit TSysServiceLocation(TSysInfoList& aSysInfo) : TSysInfo(aSysInfo) {}

  std::string Centralization() const { return ReadRaw("{987626C7-DB72-4A25-B483-69D86612A54B}"); }
  std::string CopySecurity() const { return ReadRaw("{2D9E4400-F190-4EB1-997B-0E11D01AFDC9}"); }
  std::string Depuration() const { return ReadRaw("{1D594C32-B124-41AB-8762-CD355257D3CF}"); }
  std::string ControlRemoteAccess() const {
    return ReadRaw("{A7CB4649-072D-43E1-A16C-1B1C1D52FEF4}");
  }
  std::string AccessBoardControl() const {
    return ReadRaw("{21C81521-EF92-4A79-94B3-9B0905DC6C9D}");
  }
  std::string BoardControl() const { return ReadRaw("{FF060F58-535B-4876-9655-FA5598CF857B}"); }
  std::string LiveWeb() const { return ReadRaw("{D4691A76-0C63-4E1F-95E4-EA15F2665091}"); }
  std::string Monitoring() const { return ReadRaw("{2F4ABA46-AF9D-4CFE-8F6B-AE86E5DDB747}"); }
};

// A record of one installation, able to fetch further groups of entries
// from the service the first time they are needed.
class TSysInfoSrv : private TSysInfoOwner, public TSysInfo {
 public:
  // Loaded (group 1) on first use and kept for the life of the record.
  TSysServiceLocation& SysServiceLocation();

  // aSysInfo is emptied, then filled by the callback when there is one.
  void DoOnDemandData(const std::string& HLNumber, int DataOption, std::string& aSysInfo) const;

  const TOnDemandData& OnDemandData() const { return FOnDemandData; }
  void SetOnDemandData(TOnDemandData value) { FOnDemandData = std::move(value); }

 protected:
  explicit TSysInfoSrv(const std::string& SysInfoR);

  // Fetches a group and merges it into the entries in place, so sub-records
  // made earlier see it too. Without a callback nothing happens.
  void LoadOnDemand(const std::string& HLNumber, int DataOption);
  // "DictionaryCnxnStr", fetched (group 2) while it reads empty.
  std::string FetchDictionaryCnxnStr(const std::string& HLNumber);

  std::unique_ptr<TSysServiceLocation> FSysServiceLocation;
  TOnDemandData FOnDemandData;
  std::string FHLNumber;
};

// An installation as the server side sees it.
class TSysServer : public TSysInfoSrv {
 public:
  TSysServer(const std::string& SysInfoR, TServerDataOption DataOption);

  std::string Category() const { return ReadString("Category"); }
  std::string CommonDir() const { return ReadString("DirComunes"); }
  bool CompUserInteract() const { return ReadSN("COMP_USUARIOINTERACTIVO"); }
  bool CompUseRol() const { return ReadSN("COMP_USARROLES"); }
  std::string ConfigDir() const { return ReadString("ConfigDir"); }
  std::string ConnectionStream() const { return ReadBinary("ConnectionStream", ""); }
  std::string CountryCode() const { return ReadString("CountryCustomization"); }
  std::string Description() const { return ReadString("Description"); }
  std::string DictionaryCnxnStr() { return FetchDictionaryCnxnStr(HLNumber()); }
  std::string DictionaryDomainID() const { return ReadString("DictionaryDomainId"); }
  std::string DictionaryName() const { return ReadString("DictionaryName"); }
  std::string DictionaryServer() const { return ReadString("DictionaryServer"); }
  std::string DictionaryTypeDB() const { return ReadString("DictionaryTypeDB"); }
  std::string DictionaryUserName() const { return ReadString("DictionaryUserName"); }
  std::string HLMachine() const { return ReadString("HLMachine"); }
  std::string HLNumber() const { return ReadString("HlNumber"); }
  std::string HLType() const { return ReadString("HLTYPE"); }
  std::string HLServer() const { return ReadString("HLServer"); }
  std::string HotFixNumber() const { return ReadString("HotFixNumber"); }
  bool MonoUser() const { return ReadSN("MonoUsuario"); }
  std::string Platform() const { return ReadString("PlataformaServer"); }
  int32_t Port() const { return ReadInteger("Port", 0); }
  std::string ServerVersion() const { return ReadString("ServerVersion"); }
  std::string SystemDir() const { return ReadString("ServerSystemDir"); }
  std::string SystemType() const { return ReadString("TipoSistema"); }
  bool IsTelvar() const { return Platform() == "TELVAR"; }
  std::string ShareSystemFolder() const { return ReadString("NombreShareCarpetaSistema"); }
  std::string ShareClientIntallerFolder() const {
    return ReadString("NombreShareCarpetaInstaladorCliente");
  }
  std::string ShareUpdateFolder() const { return ReadString("NombreShareCarpetaUpdate"); }

 protected:
  // True for exactly "S" or "True"; anything else, absence included, False.
  bool ReadSN(const std::string& key) const;

  TServerDataOption FDataOption;
};

// A server record whose properties can be written; the writes collect in the
// pending changes for the gateway's SetServer.
class TSysServerW : public TSysServer {
 public:
  using TSysServer::TSysServer;

  void SetCategory(const std::string& value) { WriteString("Category", value); }
  void SetCommonDir(const std::string& value) { WriteString("DirComunes", value); }
  void SetCompUserInteract(bool value) { WriteSN("COMP_USUARIOINTERACTIVO", value); }
  void SetCompUseRol(bool value) { WriteSN("COMP_USARROLES", value); }
  void SetConfigDir(const std::string& value) { WriteString("ConfigDir", value); }
  void SetConnectionStream(const std::string& value) { WriteBinary("ConnectionStream", value); }
  void SetCountryCode(const std::string& value) { WriteString("CountryCode", value); }
  void SetDescription(const std::string& value) { WriteString("Description", value); }
  void SetDictionaryCnxnStr(const std::string& value) { WriteString("DictionaryCnxnStr", value); }
  void SetDictionaryDomainID(const std::string& value) { WriteString("DictionaryDomainId", value); }
  void SetDictionaryName(const std::string& value) { WriteString("DictionaryName", value); }
  void SetDictionaryServer(const std::string& value) { WriteString("DictionaryServer", value); }
  void SetDictionaryTypeDB(const std::string& value) { WriteString("DictionaryTypeDB", value); }
  void SetDictionaryUserName(const std::string& value) { WriteString("DictionaryUserName", value); }
  void SetHLMachine(const std::string& value) { WriteString("HLMachine", value); }
  void SetHLType(const std::string& value) { WriteString("HLTYPE", value); }
  void SetHotFixNumber(const std::string& value) { WriteString("HotFixNumber", value); }
  void SetMonoUser(bool value) { WriteSN("MonoUsuario", value); }
  void SetPlatform(const std::string& value) { WriteString("PlataformaServer", value); }
  void SetPort(int32_t value) { WriteInteger("Port", value); }
  void SetServerVersion(const std::string& value) { WriteString("ServerVersion", value); }
  void SetSystemDir(const std::string& value) { WriteString("ServerSystemDir", value); }
  void SetSystemType(const std::string& value) { WriteString("SystemType", value); }

 private:
  void WriteSN(const std::string& key, bool value) { WriteString(key, value ? "S" : "N"); }
};

// The server records of one system kind, one line each, as the service sent
// them.
class TSysServers {
 public:
  explicit TSysServers(const std::string& SysInfo) : FServers(SysInfo) {}

  const TSysInfoList& Servers() const { return FServers; }
  // True when any line mentions "SysInfoException", also inside a value.
  bool ThereIsException() const;
  // The value of the "SysInfoException" entry; empty when there is none.
  std::string GetExceptionMessage() const { return FServers.Value(SysInfoExceptionKey); }

 private:
  TSysInfoList FServers;
};

// The server platform settings.
class TSysPlatformServer : private TSysInfoOwner, public TSysInfo {
 public:
  explicit TSysPlatformServer(const std::string& SysInfoR)
      : TSysInfoOwner(SysInfoR), TSysInfo(FOwnedSysInfoR) {}

  int32_t SocketPort() const { return ReadInteger("SocketPort", 0); }
  void SetSocketPort(int32_t value) { WriteInteger("SocketPort", value); }
  int32_t SvcConAccRemPort() const { return ReadInteger("SvcConAccRemPort", 0); }
  void SetSvcConAccRemPort(int32_t value) { WriteInteger("SvcConAccRemPort", value); }
  std::string CommonFiles() const { return ReadString("CommonFiles"); }
  std::string CommonFilesVelmo() const { return ReadString("CommonFilesVelmo"); }
  std::string CommonFilesVelmoServer() const { return ReadString("CommonFilesVelmoServer"); }
  void SetCommonFilesVelmoServer(const std::string& value) {
    WriteString("CommonFilesVelmoServer", value);
  }
  std::string CommonFilesVelmoShared() const { return ReadString("CommonFilesVelmoShared"); }
  void SetCommonFilesVelmoShared(const std::string& value) {
    WriteString("CommonFilesVelmoShared", value);
  }
};

// Connection settings of the data, lookup and report components; shares the
// client record's entries and keeps its own pending changes.
class TConnectionInfo : public TSysInfo {
 public:
  explicit TConnectionInfo(TSysInfoList& aSysInfo) : TSysInfo(aSysInfo) {}

  std::string DataCompList() const { return ReadString("DataCompList"); }
  std::string DataCompName() const { return ReadString("DataCompName"); }
  void SetDataCompName(const std::string& value) { WriteString("DataCompName", value); }
  int32_t DataConnType() const { return ReadInteger("DataConnType", 0); }
  void SetDataConnType(int32_t value) { WriteInteger("DataConnType", value); }
  int32_t DataPort() const { return ReadInteger("DataPort", 0); }
  void SetDataPort(int32_t value) { WriteInteger("DataPort", value); }
  int32_t DataTimeOut() const { return ReadInteger("DataTimeout", 0); }
  void SetDataTimeOut(int32_t value) { WriteInteger("DataTimeout", value); }
  std::string LookUpCompList() const { return ReadString("LookUpCompList"); }
  void SetLookUpCompList(const std::string& value) { WriteString("LookUpCompList", value); }
  std::string LookUpCompName() const { return ReadString("LookUpCompName"); }
  void SetLookUpCompName(const std::string& value) { WriteString("LookUpCompName", value); }
  int32_t LookUpConnType() const { return ReadInteger("LookUpConnType", 0); }
  void SetLookUpConnType(int32_t value) { WriteInteger("LookUpConnType", value); }
  int32_t LookUpPort() const { return ReadInteger("LookupPort", 0); }
  void SetLookUpPort(int32_t value) { WriteInteger("LookupPort", value); }
  int32_t LookUpTimeOut() const { return ReadInteger("LookUpTimeout", 0); }
  void SetLookUpTimeOut(int32_t value) { WriteInteger("LookUpTimeout", value); }
  std::string ReportCompList() const { return ReadString("ReportCompList"); }
  void SetReportCompList(const std::string& value) { WriteString("ReportCompList", value); }
  std::string ReportCompName() const { return ReadString("ReportCompName"); }
  void SetReportCompName(const std::string& value) { WriteString("ReportCompName", value); }
  int32_t ReportConnType() const { return ReadInteger("ReportConnType", 0); }
  void SetReportConnType(int32_t value) { WriteInteger("ReportConnType", value); }
  int32_t ReportPort() const { return ReadInteger("ReportPort", 0); }
  void SetReportPort(int32_t value) { WriteInteger("ReportPort", value); }
  int32_t ReportTimeOut() const { return ReadInteger("ReportTimeout", 0); }
  void SetReportTimeOut(int32_t value) { WriteInteger("ReportTimeout", value); }
  std::string ServerGUID() const { return ReadString("ServerGUID"); }
  void SetServerGUID(const std::string& value) { WriteString("ServerGUID", value); }
  std::string ServerName() const { return ReadString("ServerName"); }
  void SetServerName(const std::string& value) { WriteString("ServerName", value); }
  bool UniqueConnection() const { return ReadBool("UniqueConnection", true); }
  void SetUniqueConnection(bool value) { WriteBool("UniqueConnection", value); }
};

// The configuration of the current client user; shares the client record's
// entries and keeps its own pending changes.
class TCUConfig : public TSysInfo {
 public:
  explicit TCUConfig(TSysInfoList& aSysInfo) : TSysInfo(aSysInfo) {}

  std::string Company() const { return ReadString("UltimoAccesoEmpresa"); }
  void SetCompany(const std::string& value) { WriteString("UltimoAccesoEmpresa", value); }
  std::string DefaultDestination() const { return ReadString("DefaultDestination"); }
  void SetDefaultDestination(const std::string& value) { WriteString("DefaultDestination", value); }
  std::string Domain() const { return ReadString("UltimoAccesoDominio"); }
  void SetDomain(const std::string& value) { WriteString("UltimoAccesoDominio", value); }
  bool NetUser() const { return ReadBool("UsaLogueoRed", false); }
  void SetNetUser(bool value) { WriteBool("UsaLogueoRed", value); }
  bool ShowCopyRight() const { return ReadBool("ShowCopyRight", true); }
  void SetShowCopyRight(bool value) { WriteBool("ShowCopyRight", value); }
  bool ShowMenuImage() const { return ReadBool("ShowMenuImage", true); }
  void SetShowMenuImage(bool value) { WriteBool("ShowMenuImage", value); }
  bool UpdateAutomatic() const { return ReadBool("UpdateAutomatico", true); }
  void SetUpdateAutomatic(bool value) { WriteBool("UpdateAutomatico", value); }
  std::string User() const { return ReadString("UltimoAccesoUsuario"); }
  void SetUser(const std::string& value) { WriteString("UltimoAccesoUsuario", value); }
};

// One export option: the entry FKey of the client record, whose value is a
// comma text of COM_Classname=..., Name=... and Description=... items.
class TSysExpOption : public TSysInfo {
 public:
  // aPendingChanges: those of the option list the option belongs to, which
  // the gateway sends; the option never outlives that list.
  TSysExpOption(TSysInfoList& aSysInfo, std::string aKey, std::string& aPendingChanges)
      : TSysInfo(aSysInfo), FKey(std::move(aKey)), FPendingChanges(aPendingChanges) {}

  // The COM_Classname item of the entry; empty when there is none.
  std::string COM_Classname() const;
  // Sets the COM_Classname item (added in front when missing) and keeps the
  // other items; the new entry goes to the option list's pending changes.
  void SetCOM_Classname(const std::string& value);
  const std::string& Key() const { return FKey; }

 private:
  std::string FKey;
  std::string& FPendingChanges;
};

// The export options of a client record: the entries whose line mentions
// ExpOption when the list is made.
class TSysExpOptions : public TSysInfo {
 public:
  explicit TSysExpOptions(TSysInfoList& aSysInfo);

  // Adds an option for the class unless one with that class (ASCII letters
  // compared without case) exists.
  void Add(const std::string& COM_ClassName);
  // Raises "List index out of bounds (%d)" outside 0 to Count - 1.
  TSysExpOption& GetSysExpOption(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(FOptionsList.size()); }

 private:
  std::vector<std::unique_ptr<TSysExpOption>> FOptionsList;
};

// An installation as a client workstation sees it.
class TSysClient : public TSysInfoSrv {
 public:
  TSysClient(const std::string& SysInfoR, TClientDataOption DataOption);

  std::string AdmGral() const { return ReadString("AdminApp"); }
  bool AdminExist() const { return ReadBool("AdminExist", false); }
  std::string Category() const { return ReadString("Categoria"); }
  bool CompressedComm() const { return ReadBool("CompressedComm", false); }
  std::string CountryCode() const { return ReadString("CountryCustomization"); }
  std::string CommonDir() const { return ReadString("DirComunes"); }
  std::string Description() const { return ReadString("Description"); }
  int32_t Events() const { return ReadInteger("AuditEvents", 0); }
  std::string HLMachine() const { return ReadString("HLMachine"); }
  std::string HLNumber() const { return ReadString("HLNumber"); }
  bool Launch() const { return ReadBool("StartUpLaunch", false); }
  std::string Platform() const { return ReadString("PlataformaCliente"); }
  // Loaded (group 4) on first use.
  TSysExpOptions& SysExpOptions();
  // Its keys come with the record's basic text: nothing is fetched.
  TConnectionInfo& ConnectionInfo();
  // Loaded (group 3) on first use.
  TCUConfig& CUConfig();
  std::string ConfigDir() const { return ReadString("ConfigDir"); }
  std::string SystemDir() const { return ReadString("SystemDir"); }
  std::string SystemType() const { return ReadString("TipoSistema"); }
  std::string SystemVersion() const { return ReadString("SystemVersion"); }
  bool SorvikIniFromFile() const { return ReadBool("SorvikIniFromFile", false); }
  std::string WorkingDir() const { return ReadString("WorkingDir"); }
  std::string DictionaryCnxnStr() { return FetchDictionaryCnxnStr(HLNumber()); }
  int32_t UpdateExpress() const { return ReadInteger("UpdateExpress", 0); }

 protected:
  TClientDataOption FDataOption;
  std::unique_ptr<TSysExpOptions> FSysExpOptions;
  std::unique_ptr<TConnectionInfo> FConnectionInfo;
  std::unique_ptr<TCUConfig> FCUConfig;
};

// A client record whose properties can be written; the writes collect in
// the pending changes for the gateway's SetClient.
class TSysClientW : public TSysClient {
 public:
  using TSysClient::TSysClient;

  void SetAdmGral(const std::string& value) { WriteString("AdminApp", value); }
  void SetAdminExist(bool value) { WriteBool("AdminExist", value); }
  void SetCategory(const std::string& value) { WriteString("Categoria", value); }
  void SetCompressedComm(bool value) { WriteBool("CompressedComm", value); }
  void SetCountryCode(const std::string& value) { WriteString("CountryCode", value); }
  void SetCommonDir(const std::string& value) { WriteString("DirComunes", value); }
  void SetDescription(const std::string& value) { WriteString("Description", value); }
  void SetEvents(int32_t value) { WriteInteger("AuditEvents", value); }
  void SetLaunch(bool value) { WriteBool("StartUpLaunch", value); }
  void SetPlatform(const std::string& value) { WriteString("Plataforma", value); }
  void SetConfigDir(const std::string& value) { WriteString("ConfigDir", value); }
  void SetSystemDir(const std::string& value) { WriteString("SystemDir", value); }
  void SetSystemType(const std::string& value) { WriteString("SystemType", value); }
  void SetSystemVersion(const std::string& value) { WriteString("SystemVersion", value); }
  void SetSorvikIniFromFile(bool value) { WriteBool("SorvikIniFromFile", value); }
  void SetWorkingDir(const std::string& value) { WriteString("WorkingDir", value); }
  void SetUpdateExpress(int32_t value) { WriteInteger("UpdateExpress", value); }
};

// The client records of one system kind, one line each, as the service sent
// them.
class TSysClients {
 public:
  explicit TSysClients(const std::string& SysInfo) : FClients(SysInfo) {}

  const TSysInfoList& Clients() const { return FClients; }
  // True when any line mentions "SysInfoException", also inside a value.
  bool ThereIsException() const;
  // The value of the "SysInfoException" entry; empty when there is none.
  std::string GetExceptionMessage() const { return FClients.Value(SysInfoExceptionKey); }

 private:
  TSysInfoList FClients;
};

// The client platform settings.
class TSysPlatformClient : private TSysInfoOwner, public TSysInfo {
 public:
  explicit TSysPlatformClient(const std::string& SysInfoR)
      : TSysInfoOwner(SysInfoR), TSysInfo(FOwnedSysInfoR) {}

  std::string CommonFiles() const { return ReadString("CommonFiles"); }
  std::string CommonFilesVelmo() const { return ReadString("CommonFilesVelmo"); }
  std::string CommonFilesVelmoClient() const { return ReadString("CommonFilesVelmoClient"); }
  void SetCommonFilesVelmoClient(const std::string& value) {
    WriteString("CommonFilesVelmoClient", value);
  }
  // The service spells this key so.
  std::string CommonFilesVelmoShared() const { return ReadString("CommonFilesVelmuShared"); }
  void SetCommonFilesVelmoShared(const std::string& value) {
    WriteString("CommonFilesVelmuShared", value);
  }
};

// The result of a remote execution; values exactly as stored, tags included.
class TSysInfoExecute : private TSysInfoOwner, public TSysInfo {
 public:
  explicit TSysInfoExecute(const std::string& SysInfoR)
      : TSysInfoOwner(SysInfoR), TSysInfo(FOwnedSysInfoR) {}

  std::string ProcessLogicalName() const { return ReadRaw("ProcessLogicalName"); }
  std::string InputParam() const { return ReadRaw("InputParams"); }
  std::string OutputParam() const { return ReadRaw("OutPutParams"); }
  std::string Result() const { return ReadRaw("Result"); }
};

// The gateway's system kinds, in ordinal order. A fixed underlying type,
// so that any other ordinal is a value too (it maps to etsBoth).
enum TTypeSystem : int32_t { tsTelvar = 0, tsSorvik = 1, tsBoth = 2 };

// The one entry to system information: each read calls the service stub,
// builds the typed record and raises Exception when the text carries the
// failure marker; the writes send a record's pending changes and clear
// them. Stateless: an instance behaves as the class.
class TNvSysInfoGateWay {
 public:
  // Process-wide records, owned by the gateway until the next call of the
  // same operation; refused inside a COM+ host process.
  static TSysServer* GetServer(const std::string& HLNumber);
  static TSysServers* GetServers(TTypeSystem TypeSystem);
  static TSysClient* GetClient(const std::string& HLNumber);
  static TSysClients* GetClients(TTypeSystem TypeSystem);
  static TSysPlatformServer* GetPlatformServer();
  static TSysPlatformClient* GetPlatformClient();

  // New records that belong to the caller.
  static std::unique_ptr<TSysServer> GetServerNewInstance(const std::string& HLNumber);
  static std::unique_ptr<TSysServers> GetServersNewInstance(TTypeSystem TypeSystem);
  static std::unique_ptr<TSysClient> GetClientNewInstance(const std::string& HLNumber);
  static std::unique_ptr<TSysClients> GetClientsNewInstance(TTypeSystem TypeSystem);
  static std::unique_ptr<TSysPlatformServer> GetPlatformServerNewInstance();
  static std::unique_ptr<TSysPlatformClient> GetPlatformClientNewInstance();

  static bool SetServer(TSysServerW& aSysServer);
  static bool SetClient(TSysClientW& aSysClient);
  static bool SetClientCurrentUser(TSysClientW& aSysClient);
  static bool SetPlatformServer(TSysPlatformServer& aSysPlatformServer);
  static bool SetPlatformClient(TSysPlatformClient& aSysPlatformClient);
  // OutPutParams keeps what the service gave also when this raises.
  static void Execute(const std::string& ProcessLogicalName, const std::string& InputParams,
                      std::string& OutPutParams);
  static void InterrupServices();
  static void ReleaseServices();
  static bool ServicesInterruped();

  static TEnumTypeSystem ToEnumTypeSystem(TTypeSystem TypeSystem);
  // Raises the COM+ message when the program is dllhost.exe.
  static void CheckNotInComPlus();
  static void ServerOnDemandData(const std::string& HLNumber, int DataOption,
                                 std::string& aSysInfo);
  static void ClientOnDemandData(const std::string& HLNumber, int DataOption,
                                 std::string& aSysInfo);

  // What the gateway needs of the world; tests put their own in place.
  struct TEnvironment {
    // The running program's file name, without its folder.
    std::function<std::string()> ProgramFileName;
    // An audit line of the managed log.
    std::function<void(const std::string& aMessage)> Audit;
  };
  static TEnvironment DefaultEnvironment();
  // Returns the environment it replaces.
  static TEnvironment UseEnvironment(TEnvironment aEnvironment);
};
