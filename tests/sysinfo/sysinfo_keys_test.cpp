// The record keys are the contract with the service: for every property the
// key it reads, the key it writes, the type tag of the entry and what it gives
// when the entry is absent.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sysinfo/client/uNvSysConstants.h"
#include "sysinfo/uNvSysInfoGW.h"

namespace {

// How a property reads and writes its entry.
enum Kind {
  kText,     // ReadString / WriteString
  kInteger,  // ReadInteger / WriteInteger
  kBoolean,  // ReadBool / WriteBool
  kSN,       // a Boolean kept as the text S or N
  kBinary,   // ReadBinary / WriteBinary
  kRaw,      // the value exactly as stored
};

// The tag at the end of the entry's value.
std::string TagOf(Kind kind) {
  // Chooses the tag expected after the value. Plain text and S/N flags both get "<S>", since an
  // S/N flag is stored as text. Integers get "<N>", true Booleans "<B>" and binary data "<Y>".
  switch (kind) {
    case kText:
    case kSN:
      return "<S>";
    case kInteger:
      return "<N>";
    case kBoolean:
      return "<B>";
    case kBinary:
      return "<Y>";
    case kRaw:
      // A raw entry gets no tag here because Untagged already puts "<S>" inside its text; adding
      // another would leave the stored value ending in two tags.
      break;
  }
  // Reached for kRaw through the break above, or for a value outside the enum; either way Stored
  // appends nothing.
  return "";
}

// Holds one value of every shape. Each row uses only the field that matches its Kind, so the other
// two fields are ignored.
struct Sample {
  // Used by text, S/N-free text, raw and binary rows; binary rows always get "abc".
  std::string text;
  // Kept as int32_t so Show picks the integer overload rather than the Boolean one.
  int32_t integer;
  bool boolean;
};

// The Show overloads turn every getter's result into text, so one string comparison serves all
// kinds. A Boolean shows as "True" or "False", the same text the absent defaults and the Boolean
// entries use.
std::string Show(const std::string& value) { return value; }
// Decimal text, so a sample of 1003 is compared as "1003".
std::string Show(int32_t value) { return std::to_string(value); }
std::string Show(bool value) { return value ? "True" : "False"; }

// One row of a table: a property of record type R, the pair of keys it is checked against, and how
// to call its getter and setter.
template <class R>
struct KeyCase {
  // Names the row in failure messages and in SCOPED_TRACE, and seeds the sample text: the property
  // Port gets "vPort".
  const char* property;
  const char* read;     // the key the property reads
  const char* written;  // the key its write sets; nullptr when read-only
  // Chooses the tag, the untagged text and the expected read-back for this row.
  Kind kind;
  const char* absent;  // what it gives without its entry
  // Calls the property on a record and turns the result into text with Show, so rows of different
  // result types fit in one vector.
  std::function<std::string(R&)> get;
  std::function<void(R&, const Sample&)> set;  // nullptr when read-only
};

template <class R>
struct RecordKeys {
  // Builds a record of type R from raw text: an empty string gives a record with no entries, and
  // one "key=value<tag>\r\n" line is used for the read checks.
  std::function<std::unique_ptr<R>(const std::string&)> make;
  // The object whose pending changes a write adds to.
  std::function<TSysInfo&(R&)> pending;
  // Order matters because SampleFor derives the integer sample from the row index.
  std::vector<KeyCase<R>> keys;
};

// A value no other row of the table gives and that differs from the default.
template <class R>
Sample SampleFor(const KeyCase<R>& key, size_t row) {
  // Binary rows always use "abc" because Untagged hard-codes its hex form "616263" and ignores the
  // sample.
  if (key.kind == kBinary) return {"abc", 0, false};
  // The text is "v" plus the property name, unique while no table repeats a property. The integer
  // is 1000 plus the row, so row 3 gets 1003. The Boolean is true when the default is "False" and
  // false otherwise, so UniqueConnection, whose default is "True", is tested with false.
  return {std::string("v") + key.property, static_cast<int32_t>(1000 + row),
          std::string(key.absent) == "False"};
}

// The text before the tag.
std::string Untagged(Kind kind, const Sample& sample) {
  // Builds the part of the stored value that precedes the tag, in the form the reader expects for
  // each kind.
  switch (kind) {
    case kText:
      return sample.text;
    case kInteger:
      return Show(sample.integer);
    case kBoolean:
      return Show(sample.boolean);
    case kSN:
      // A true sample stores "S", a false one "N".
      return sample.boolean ? "S" : "N";
    case kBinary:
      return "616263";  // abc, two upper-case digits a byte
    case kRaw:
      return sample.text + "<S>";  // a tag the read must keep
  }
  // Only reached for a value outside the enum.
  return "";
}

// Joins the untagged text and the tag. Row 2 of an integer table stores "1002<N>" and a true S/N
// flag stores "S<S>". A binary row stores "616263<Y>", and a raw row with text "vResult" stores
// "vResult<S>".
std::string Stored(Kind kind, const Sample& sample) { return Untagged(kind, sample) + TagOf(kind); }

// What the property gives over its entry.
std::string Expected(Kind kind, const Sample& sample) {
  // A binary getter is expected to give the decoded bytes, "abc", not the hex text its entry
  // holds.
  if (kind == kBinary) return sample.text;
  // An S/N flag reads back as a Boolean, so a stored "S" is expected as "True".
  if (kind == kSN) return Show(sample.boolean);
  // Text and integers read back exactly their untagged text. A raw row also expects the "<S>", as
  // in "vResult<S>", since it returns the value as stored.
  return Untagged(kind, sample);
}

// Checks one table in three stages. First, every property on an empty record gives its absent
// value. Next, each row's read key alone changes only that property. Last, each writable setter on
// a fresh empty record yields exactly one entry under the written key. EXPECT_EQ rather than
// ASSERT_EQ lets one run report every mismatching row.
template <class R>
void CheckKeys(const RecordKeys<R>& table) {
  // A single record with no entries serves every absent-value check below; its getters are only
  // read.
  auto empty = table.make("");
  // Runs before any row's stage, so a wrong default is reported once per property, not once per
  // row.
  for (const auto& key : table.keys)
    EXPECT_EQ(key.get(*empty), key.absent) << key.property << " without its entry";

  // Indexes rather than using range-for because SampleFor needs the row number.
  for (size_t row = 0; row < table.keys.size(); ++row) {
    const auto& key = table.keys[row];
    // Adds the property name to every failure in this iteration, including failures from the write
    // stage.
    SCOPED_TRACE(key.property);
    // Computed once so the read stage and the write stage compare the same value.
    const Sample sample = SampleFor(key, row);

    // The entry as the service would send it; row 0 of the server platform table gives
    // "SocketPort=1000<N>".
    const std::string line = std::string(key.read) + "=" + Stored(key.kind, sample);
    // Each entry line ends in CRLF, the same terminator the write stage expects in the record's
    // text.
    auto record = table.make(line + "\r\n");
    EXPECT_EQ(key.get(*record), Expected(key.kind, sample)) << line;
    // Every other property must stay at its default on this one-entry record. Two properties
    // reading the same key, or one reading a neighbour's key, fail here.
    for (const auto& other : table.keys) {
      // Rows are compared by address, which is unique within the vector, not by name.
      if (&other == &key) continue;
      EXPECT_EQ(other.get(*record), other.absent) << other.property << " reads " << line;
    }

    // Read-only rows, with a null written key, stop after the read stage; their set is null and is
    // never called.
    if (!key.written) continue;
    // A fresh empty record, so the setter's entry is the only one its text and pending changes can
    // hold.
    auto written = table.make("");
    key.set(*written, sample);
    // Built from the written key, which can differ from the read key. The client's Platform reads
    // "PlataformaCliente" but must write "Plataforma=vPlatform<S>\r\n".
    const std::string entry = std::string(key.written) + "=" + Stored(key.kind, sample) + "\r\n";
    // After one write, the record's whole text must be that single entry, so a setter may add
    // nothing else. For connection and client-user rows, this also shows their writes land in the
    // client's own text.
    EXPECT_EQ(written->SysInfoR().Text(), entry);
    // For most tables this is the record itself; for connection and client-user configuration it
    // is the sub-object their lambda returns.
    TSysInfo& pending = table.pending(*written);
    EXPECT_EQ(pending.ModifiedValues(), entry);
    // When pending changes live in a sub-object, the outer record must report none of its own, so
    // each write is listed once. The cast to TSysInfo* lets the two addresses be compared.
    if (&pending != static_cast<TSysInfo*>(written.get())) {
      EXPECT_EQ(written->ModifiedValues(), "");
    }
    // A property that writes another key goes on reading its own.
    EXPECT_EQ(key.get(*written), std::string(key.read) == key.written ? Expected(key.kind, sample)
                                                                      : std::string(key.absent));
  }
}

// The server record; IsTelvar has no key of its own.
RecordKeys<TSysServerW> ServerKeys() {
  // The record is built with sdoBasic and is its own pending object. CountryCode and SystemType
  // read CountryCustomization and TipoSistema but write CountryCode and SystemType. HLNumber,
  // HLServer and the three share-folder names are read-only. Booleans here are S/N flags, so
  // CompUserInteract set true must store "S<S>".
  return {[](const std::string& text) { return std::make_unique<TSysServerW>(text, sdoBasic); },
          [](auto& r) -> TSysInfo& { return r; },
          {
              {"Category", "Category", "Category", kText, "",
               [](auto& r) { return Show(r.Category()); },
               [](auto& r, const Sample& s) { r.SetCategory(s.text); }},
              {"CommonDir", "DirComunes", "DirComunes", kText, "",
               [](auto& r) { return Show(r.CommonDir()); },
               [](auto& r, const Sample& s) { r.SetCommonDir(s.text); }},
              {"CompUserInteract", "COMP_USUARIOINTERACTIVO", "COMP_USUARIOINTERACTIVO", kSN,
               "False", [](auto& r) { return Show(r.CompUserInteract()); },
               [](auto& r, const Sample& s) { r.SetCompUserInteract(s.boolean); }},
              {"CompUseRol", "COMP_USARROLES", "COMP_USARROLES", kSN, "False",
               [](auto& r) { return Show(r.CompUseRol()); },
               [](auto& r, const Sample& s) { r.SetCompUseRol(s.boolean); }},
              {"ConfigDir", "ConfigDir", "ConfigDir", kText, "",
               [](auto& r) { return Show(r.ConfigDir()); },
               [](auto& r, const Sample& s) { r.SetConfigDir(s.text); }},
              {"ConnectionStream", "ConnectionStream", "ConnectionStream", kBinary, "",
               [](auto& r) { return Show(r.ConnectionStream()); },
               [](auto& r, const Sample& s) { r.SetConnectionStream(s.text); }},
              {"CountryCode", "CountryCustomization", "CountryCode", kText, "",
               [](auto& r) { return Show(r.CountryCode()); },
               [](auto& r, const Sample& s) { r.SetCountryCode(s.text); }},
              {"Description", "Description", "Description", kText, "",
               [](auto& r) { return Show(r.Description()); },
               [](auto& r, const Sample& s) { r.SetDescription(s.text); }},
              {"DictionaryCnxnStr", "DictionaryCnxnStr", "DictionaryCnxnStr", kText, "",
               [](auto& r) { return Show(r.DictionaryCnxnStr()); },
               [](auto& r, const Sample& s) { r.SetDictionaryCnxnStr(s.text); }},
              {"DictionaryDomainID", "DictionaryDomainId", "DictionaryDomainId", kText, "",
               [](auto& r) { return Show(r.DictionaryDomainID()); },
               [](auto& r, const Sample& s) { r.SetDictionaryDomainID(s.text); }},
              {"DictionaryName", "DictionaryName", "DictionaryName", kText, "",
               [](auto& r) { return Show(r.DictionaryName()); },
               [](auto& r, const Sample& s) { r.SetDictionaryName(s.text); }},
              {"DictionaryServer", "DictionaryServer", "DictionaryServer", kText, "",
               [](auto& r) { return Show(r.DictionaryServer()); },
               [](auto& r, const Sample& s) { r.SetDictionaryServer(s.text); }},
              {"DictionaryTypeDB", "DictionaryTypeDB", "DictionaryTypeDB", kText, "",
               [](auto& r) { return Show(r.DictionaryTypeDB()); },
               [](auto& r, const Sample& s) { r.SetDictionaryTypeDB(s.text); }},
              {"DictionaryUserName", "DictionaryUserName", "DictionaryUserName", kText, "",
               [](auto& r) { return Show(r.DictionaryUserName()); },
               [](auto& r, const Sample& s) { r.SetDictionaryUserName(s.text); }},
              {"HLMachine", "HLMachine", "HLMachine", kText, "",
               [](auto& r) { return Show(r.HLMachine()); },
               [](auto& r, const Sample& s) { r.SetHLMachine(s.text); }},
              {"HLNumber", "HlNumber", nullptr, kText, "",
               [](auto& r) { return Show(r.HLNumber()); }, nullptr},
              {"HLType", "HLTYPE", "HLTYPE", kText, "", [](auto& r) { return Show(r.HLType()); },
               [](auto& r, const Sample& s) { r.SetHLType(s.text); }},
              {"HLServer", "HLServer", nullptr, kText, "",
               [](auto& r) { return Show(r.HLServer()); }, nullptr},
              {"HotFixNumber", "HotFixNumber", "HotFixNumber", kText, "",
               [](auto& r) { return Show(r.HotFixNumber()); },
               [](auto& r, const Sample& s) { r.SetHotFixNumber(s.text); }},
              {"MonoUser", "MonoUsuario", "MonoUsuario", kSN, "False",
               [](auto& r) { return Show(r.MonoUser()); },
               [](auto& r, const Sample& s) { r.SetMonoUser(s.boolean); }},
              {"Platform", "PlataformaServer", "PlataformaServer", kText, "",
               [](auto& r) { return Show(r.Platform()); },
               [](auto& r, const Sample& s) { r.SetPlatform(s.text); }},
              {"Port", "Port", "Port", kInteger, "0", [](auto& r) { return Show(r.Port()); },
               [](auto& r, const Sample& s) { r.SetPort(s.integer); }},
              {"ServerVersion", "ServerVersion", "ServerVersion", kText, "",
               [](auto& r) { return Show(r.ServerVersion()); },
               [](auto& r, const Sample& s) { r.SetServerVersion(s.text); }},
              {"SystemDir", "ServerSystemDir", "ServerSystemDir", kText, "",
               [](auto& r) { return Show(r.SystemDir()); },
               [](auto& r, const Sample& s) { r.SetSystemDir(s.text); }},
              {"SystemType", "TipoSistema", "SystemType", kText, "",
               [](auto& r) { return Show(r.SystemType()); },
               [](auto& r, const Sample& s) { r.SetSystemType(s.text); }},
              {"ShareSystemFolder", "NombreShareCarpetaSistema", nullptr, kText, "",
               [](auto& r) { return Show(r.ShareSystemFolder()); }, nullptr},
              {"ShareClientIntallerFolder", "NombreShareCarpetaInstaladorCliente", nullptr, kText,
               "", [](auto& r) { return Show(r.ShareClientIntallerFolder()); }, nullptr},
              {"ShareUpdateFolder", "NombreShareCarpetaUpdate", nullptr, kText, "",
               [](auto& r) { return Show(r.ShareUpdateFolder()); }, nullptr},
          }};
}

// The service locations of a record without a callback: its own entries.
RecordKeys<TSysServerW> ServiceLocationKeys() {
  // Every row is raw and read-only, so only the read stage runs. An entry stored as "vLiveWeb<S>"
  // must come back from SysServiceLocation().LiveWeb() unchanged, tag included. The other seven
  // locations must stay empty, and the braced keys are matched exactly as written.
  return {[](const std::string& text) { return std::make_unique<TSysServerW>(text, sdoBasic); },
          [](auto& r) -> TSysInfo& { return r; },
          {
              {"Centralization", "{987626C7-DB72-4A25-B483-69D86612A54B}", nullptr, kRaw, "",
               [](auto& r) { return Show(r.SysServiceLocation().Centralization()); }, nullptr},
              {"CopySecurity", "{2D9E4400-F190-4EB1-997B-0E11D01AFDC9}", nullptr, kRaw, "",
               [](auto& r) { return Show(r.SysServiceLocation().CopySecurity()); }, nullptr},
              {"Depuration", "{1D594C32-B124-41AB-8762-CD355257D3CF}", nullptr, kRaw, "",
               [](auto& r) { return Show(r.SysServiceLocation().Depuration()); }, nullptr},
              {"ControlRemoteAccess", "{A7CB4649-072D-43E1-A16C-1B1C1D52FEF4}", nullptr, kRaw, "",
               [](auto& r) { return Show(r.SysServiceLocation().ControlRemoteAccess()); }, nullptr},
              {"AccessBoardControl", "{21C81521-EF92-4A79-94B3-9B0905DC6C9D}", nullptr, kRaw, "",
               [](auto& r) { return Show(r.SysServiceLocation().AccessBoardControl()); }, nullptr},
              {"BoardControl", "{FF060F58-535B-4876-9655-FA5598CF857B}", nullptr, kRaw, "",
               [](auto& r) { return Show(r.SysServiceLocation().BoardControl()); }, nullptr},
              {"LiveWeb", "{D4691A76-0C63-4E1F-95E4-EA15F2665091}", nullptr, kRaw, "",
               [](auto& r) { return Show(r.SysServiceLocation().LiveWeb()); }, nullptr},
              {"Monitoring", "{2F4ABA46-AF9D-4CFE-8F6B-AE86E5DDB747}", nullptr, kRaw, "",
               [](auto& r) { return Show(r.SysServiceLocation().Monitoring()); }, nullptr},
          }};
}

// The server platform settings.
RecordKeys<TSysPlatformServer> PlatformServerKeys() {
  // Built from text alone, with pending changes on the record itself. Both ports are integers with
  // default "0". CommonFiles and CommonFilesVelmo are read-only, while the server and shared
  // folders are writable.
  return {[](const std::string& text) { return std::make_unique<TSysPlatformServer>(text); },
          [](auto& r) -> TSysInfo& { return r; },
          {
              {"SocketPort", "SocketPort", "SocketPort", kInteger, "0",
               [](auto& r) { return Show(r.SocketPort()); },
               [](auto& r, const Sample& s) { r.SetSocketPort(s.integer); }},
              {"SvcConAccRemPort", "SvcConAccRemPort", "SvcConAccRemPort", kInteger, "0",
               [](auto& r) { return Show(r.SvcConAccRemPort()); },
               [](auto& r, const Sample& s) { r.SetSvcConAccRemPort(s.integer); }},
              {"CommonFiles", "CommonFiles", nullptr, kText, "",
               [](auto& r) { return Show(r.CommonFiles()); }, nullptr},
              {"CommonFilesVelmo", "CommonFilesVelmo", nullptr, kText, "",
               [](auto& r) { return Show(r.CommonFilesVelmo()); }, nullptr},
              {"CommonFilesVelmoServer", "CommonFilesVelmoServer", "CommonFilesVelmoServer", kText,
               "", [](auto& r) { return Show(r.CommonFilesVelmoServer()); },
               [](auto& r, const Sample& s) { r.SetCommonFilesVelmoServer(s.text); }},
              {"CommonFilesVelmoShared", "CommonFilesVelmoShared", "CommonFilesVelmoShared", kText,
               "", [](auto& r) { return Show(r.CommonFilesVelmoShared()); },
               [](auto& r, const Sample& s) { r.SetCommonFilesVelmoShared(s.text); }},
          }};
}

// The client record; its sub-records have tables of their own.
RecordKeys<TSysClientW> ClientKeys() {
  // Unlike the server, the client keeps Booleans as "<B>" entries and reads Category under
  // "Categoria". CountryCode, Platform and SystemType write under other keys than they read.
  // HLMachine, HLNumber and DictionaryCnxnStr are read-only.
  return {
      [](const std::string& text) { return std::make_unique<TSysClientW>(text, cdoBasic); },
      [](auto& r) -> TSysInfo& { return r; },
      {
          {"AdmGral", "AdminApp", "AdminApp", kText, "", [](auto& r) { return Show(r.AdmGral()); },
           [](auto& r, const Sample& s) { r.SetAdmGral(s.text); }},
          {"AdminExist", "AdminExist", "AdminExist", kBoolean, "False",
           [](auto& r) { return Show(r.AdminExist()); },
           [](auto& r, const Sample& s) { r.SetAdminExist(s.boolean); }},
          {"Category", "Categoria", "Categoria", kText, "",
           [](auto& r) { return Show(r.Category()); },
           [](auto& r, const Sample& s) { r.SetCategory(s.text); }},
          {"CompressedComm", "CompressedComm", "CompressedComm", kBoolean, "False",
           [](auto& r) { return Show(r.CompressedComm()); },
           [](auto& r, const Sample& s) { r.SetCompressedComm(s.boolean); }},
          {"CountryCode", "CountryCustomization", "CountryCode", kText, "",
           [](auto& r) { return Show(r.CountryCode()); },
           [](auto& r, const Sample& s) { r.SetCountryCode(s.text); }},
          {"CommonDir", "DirComunes", "DirComunes", kText, "",
           [](auto& r) { return Show(r.CommonDir()); },
           [](auto& r, const Sample& s) { r.SetCommonDir(s.text); }},
          {"Description", "Description", "Description", kText, "",
           [](auto& r) { return Show(r.Description()); },
           [](auto& r, const Sample& s) { r.SetDescription(s.text); }},
          {"Events", "AuditEvents", "AuditEvents", kInteger, "0",
           [](auto& r) { return Show(r.Events()); },
           [](auto& r, const Sample& s) { r.SetEvents(s.integer); }},
          {"HLMachine", "HLMachine", nullptr, kText, "",
           [](auto& r) { return Show(r.HLMachine()); }, nullptr},
          {"HLNumber", "HLNumber", nullptr, kText, "", [](auto& r) { return Show(r.HLNumber()); },
           nullptr},
          {"Launch", "StartUpLaunch", "StartUpLaunch", kBoolean, "False",
           [](auto& r) { return Show(r.Launch()); },
           [](auto& r, const Sample& s) { r.SetLaunch(s.boolean); }},
          {"Platform", "PlataformaCliente", "Plataforma", kText, "",
           [](auto& r) { return Show(r.Platform()); },
           [](auto& r, const Sample& s) { r.SetPlatform(s.text); }},
          {"ConfigDir", "ConfigDir", "ConfigDir", kText, "",
           [](auto& r) { return Show(r.ConfigDir()); },
           [](auto& r, const Sample& s) { r.SetConfigDir(s.text); }},
          {"SystemDir", "SystemDir", "SystemDir", kText, "",
           [](auto& r) { return Show(r.SystemDir()); },
           [](auto& r, const Sample& s) { r.SetSystemDir(s.text); }},
          {"SystemType", "TipoSistema", "SystemType", kText, "",
           [](auto& r) { return Show(r.SystemType()); },
           [](auto& r, const Sample& s) { r.SetSystemType(s.text); }},
          {"SystemVersion", "SystemVersion", "SystemVersion", kText, "",
           [](auto& r) { return Show(r.SystemVersion()); },
           [](auto& r, const Sample& s) { r.SetSystemVersion(s.text); }},
          {"SorvikIniFromFile", "SorvikIniFromFile", "SorvikIniFromFile", kBoolean, "False",
           [](auto& r) { return Show(r.SorvikIniFromFile()); },
           [](auto& r, const Sample& s) { r.SetSorvikIniFromFile(s.boolean); }},
          {"WorkingDir", "WorkingDir", "WorkingDir", kText, "",
           [](auto& r) { return Show(r.WorkingDir()); },
           [](auto& r, const Sample& s) { r.SetWorkingDir(s.text); }},
          {"DictionaryCnxnStr", "DictionaryCnxnStr", nullptr, kText, "",
           [](auto& r) { return Show(r.DictionaryCnxnStr()); }, nullptr},
          {"UpdateExpress", "UpdateExpress", "UpdateExpress", kInteger, "0",
           [](auto& r) { return Show(r.UpdateExpress()); },
           [](auto& r, const Sample& s) { r.SetUpdateExpress(s.integer); }},
      }};
}

// The connection settings share the client's entries and keep their own pending changes.
RecordKeys<TSysClientW> ConnectionKeys() {
  // The record is a full client, but getters, setters and the pending lambda all go through
  // ConnectionInfo(). The write stage therefore checks that the entry appears in the client's text
  // and is pending only on ConnectionInfo(). UniqueConnection defaults to "True", so it is tested
  // with false and stores "False<B>".
  return {[](const std::string& text) { return std::make_unique<TSysClientW>(text, cdoBasic); },
          [](auto& r) -> TSysInfo& { return r.ConnectionInfo(); },
          {
              {"DataCompList", "DataCompList", nullptr, kText, "",
               [](auto& r) { return Show(r.ConnectionInfo().DataCompList()); }, nullptr},
              {"DataCompName", "DataCompName", "DataCompName", kText, "",
               [](auto& r) { return Show(r.ConnectionInfo().DataCompName()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetDataCompName(s.text); }},
              {"DataConnType", "DataConnType", "DataConnType", kInteger, "0",
               [](auto& r) { return Show(r.ConnectionInfo().DataConnType()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetDataConnType(s.integer); }},
              {"DataPort", "DataPort", "DataPort", kInteger, "0",
               [](auto& r) { return Show(r.ConnectionInfo().DataPort()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetDataPort(s.integer); }},
              {"DataTimeOut", "DataTimeout", "DataTimeout", kInteger, "0",
               [](auto& r) { return Show(r.ConnectionInfo().DataTimeOut()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetDataTimeOut(s.integer); }},
              {"LookUpCompList", "LookUpCompList", "LookUpCompList", kText, "",
               [](auto& r) { return Show(r.ConnectionInfo().LookUpCompList()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetLookUpCompList(s.text); }},
              {"LookUpCompName", "LookUpCompName", "LookUpCompName", kText, "",
               [](auto& r) { return Show(r.ConnectionInfo().LookUpCompName()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetLookUpCompName(s.text); }},
              {"LookUpConnType", "LookUpConnType", "LookUpConnType", kInteger, "0",
               [](auto& r) { return Show(r.ConnectionInfo().LookUpConnType()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetLookUpConnType(s.integer); }},
              {"LookUpPort", "LookupPort", "LookupPort", kInteger, "0",
               [](auto& r) { return Show(r.ConnectionInfo().LookUpPort()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetLookUpPort(s.integer); }},
              {"LookUpTimeOut", "LookUpTimeout", "LookUpTimeout", kInteger, "0",
               [](auto& r) { return Show(r.ConnectionInfo().LookUpTimeOut()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetLookUpTimeOut(s.integer); }},
              {"ReportCompList", "ReportCompList", "ReportCompList", kText, "",
               [](auto& r) { return Show(r.ConnectionInfo().ReportCompList()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetReportCompList(s.text); }},
              {"ReportCompName", "ReportCompName", "ReportCompName", kText, "",
               [](auto& r) { return Show(r.ConnectionInfo().ReportCompName()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetReportCompName(s.text); }},
              {"ReportConnType", "ReportConnType", "ReportConnType", kInteger, "0",
               [](auto& r) { return Show(r.ConnectionInfo().ReportConnType()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetReportConnType(s.integer); }},
              {"ReportPort", "ReportPort", "ReportPort", kInteger, "0",
               [](auto& r) { return Show(r.ConnectionInfo().ReportPort()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetReportPort(s.integer); }},
              {"ReportTimeOut", "ReportTimeout", "ReportTimeout", kInteger, "0",
               [](auto& r) { return Show(r.ConnectionInfo().ReportTimeOut()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetReportTimeOut(s.integer); }},
              {"ServerGUID", "ServerGUID", "ServerGUID", kText, "",
               [](auto& r) { return Show(r.ConnectionInfo().ServerGUID()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetServerGUID(s.text); }},
              {"ServerName", "ServerName", "ServerName", kText, "",
               [](auto& r) { return Show(r.ConnectionInfo().ServerName()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetServerName(s.text); }},
              {"UniqueConnection", "UniqueConnection", "UniqueConnection", kBoolean, "True",
               [](auto& r) { return Show(r.ConnectionInfo().UniqueConnection()); },
               [](auto& r, const Sample& s) { r.ConnectionInfo().SetUniqueConnection(s.boolean); }},
          }};
}

// The client-user configuration, likewise.
RecordKeys<TSysClientW> CUConfigKeys() {
  // Follows the connection table's arrangement, through CUConfig(). ShowCopyRight, ShowMenuImage
  // and UpdateAutomatic default to "True" and are tested with false, while NetUser defaults to
  // "False" and is tested with true. Every row here writes under the key it reads.
  return {[](const std::string& text) { return std::make_unique<TSysClientW>(text, cdoBasic); },
          [](auto& r) -> TSysInfo& { return r.CUConfig(); },
          {
              {"Company", "UltimoAccesoEmpresa", "UltimoAccesoEmpresa", kText, "",
               [](auto& r) { return Show(r.CUConfig().Company()); },
               [](auto& r, const Sample& s) { r.CUConfig().SetCompany(s.text); }},
              {"DefaultDestination", "DefaultDestination", "DefaultDestination", kText, "",
               [](auto& r) { return Show(r.CUConfig().DefaultDestination()); },
               [](auto& r, const Sample& s) { r.CUConfig().SetDefaultDestination(s.text); }},
              {"Domain", "UltimoAccesoDominio", "UltimoAccesoDominio", kText, "",
               [](auto& r) { return Show(r.CUConfig().Domain()); },
               [](auto& r, const Sample& s) { r.CUConfig().SetDomain(s.text); }},
              {"NetUser", "UsaLogueoRed", "UsaLogueoRed", kBoolean, "False",
               [](auto& r) { return Show(r.CUConfig().NetUser()); },
               [](auto& r, const Sample& s) { r.CUConfig().SetNetUser(s.boolean); }},
              {"ShowCopyRight", "ShowCopyRight", "ShowCopyRight", kBoolean, "True",
               [](auto& r) { return Show(r.CUConfig().ShowCopyRight()); },
               [](auto& r, const Sample& s) { r.CUConfig().SetShowCopyRight(s.boolean); }},
              {"ShowMenuImage", "ShowMenuImage", "ShowMenuImage", kBoolean, "True",
               [](auto& r) { return Show(r.CUConfig().ShowMenuImage()); },
               [](auto& r, const Sample& s) { r.CUConfig().SetShowMenuImage(s.boolean); }},
              {"UpdateAutomatic", "UpdateAutomatico", "UpdateAutomatico", kBoolean, "True",
               [](auto& r) { return Show(r.CUConfig().UpdateAutomatic()); },
               [](auto& r, const Sample& s) { r.CUConfig().SetUpdateAutomatic(s.boolean); }},
              {"User", "UltimoAccesoUsuario", "UltimoAccesoUsuario", kText, "",
               [](auto& r) { return Show(r.CUConfig().User()); },
               [](auto& r, const Sample& s) { r.CUConfig().SetUser(s.text); }},
          }};
}

// The client platform settings.
RecordKeys<TSysPlatformClient> PlatformClientKeys() {
  // Mirrors the server platform, with a client folder in place of the server one.
  // CommonFilesVelmoShared reads and writes the key CommonFilesVelmuShared, spelled unlike the
  // property and unlike the server platform's key; the table pins that exact spelling.
  return {[](const std::string& text) { return std::make_unique<TSysPlatformClient>(text); },
          [](auto& r) -> TSysInfo& { return r; },
          {
              {"CommonFiles", "CommonFiles", nullptr, kText, "",
               [](auto& r) { return Show(r.CommonFiles()); }, nullptr},
              {"CommonFilesVelmo", "CommonFilesVelmo", nullptr, kText, "",
               [](auto& r) { return Show(r.CommonFilesVelmo()); }, nullptr},
              {"CommonFilesVelmoClient", "CommonFilesVelmoClient", "CommonFilesVelmoClient", kText,
               "", [](auto& r) { return Show(r.CommonFilesVelmoClient()); },
               [](auto& r, const Sample& s) { r.SetCommonFilesVelmoClient(s.text); }},
              {"CommonFilesVelmoShared", "CommonFilesVelmuShared", "CommonFilesVelmuShared", kText,
               "", [](auto& r) { return Show(r.CommonFilesVelmoShared()); },
               [](auto& r, const Sample& s) { r.SetCommonFilesVelmoShared(s.text); }},
          }};
}

// The result of a remote execution.
RecordKeys<TSysInfoExecute> ExecuteKeys() {
  // All four rows are raw and read-only, so each value comes back with its stored tag. InputParam
  // and OutputParam read the keys InputParams and OutPutParams, whose exact spelling the table
  // holds to.
  return {[](const std::string& text) { return std::make_unique<TSysInfoExecute>(text); },
          [](auto& r) -> TSysInfo& { return r; },
          {
              {"ProcessLogicalName", "ProcessLogicalName", nullptr, kRaw, "",
               [](auto& r) { return Show(r.ProcessLogicalName()); }, nullptr},
              {"InputParam", "InputParams", nullptr, kRaw, "",
               [](auto& r) { return Show(r.InputParam()); }, nullptr},
              {"OutputParam", "OutPutParams", nullptr, kRaw, "",
               [](auto& r) { return Show(r.OutputParam()); }, nullptr},
              {"Result", "Result", nullptr, kRaw, "", [](auto& r) { return Show(r.Result()); },
               nullptr},
          }};
}

// One test per table. A failing row does not stop the other rows of its table, and the traced
// property name shows which row failed.
TEST(RecordKeys, Server) { CheckKeys(ServerKeys()); }
TEST(RecordKeys, ServiceLocation) { CheckKeys(ServiceLocationKeys()); }
TEST(RecordKeys, PlatformServer) { CheckKeys(PlatformServerKeys()); }
TEST(RecordKeys, Client) { CheckKeys(ClientKeys()); }
TEST(RecordKeys, Connection) { CheckKeys(ConnectionKeys()); }
TEST(RecordKeys, CUConfig) { CheckKeys(CUConfigKeys()); }
TEST(RecordKeys, PlatformClient) { CheckKeys(PlatformClientKeys()); }
TEST(RecordKeys, Execute) { CheckKeys(ExecuteKeys()); }

}  // namespace
