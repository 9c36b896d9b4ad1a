/*
 * Tests for the server records. TSysServer reads installation keys through named getters and
 * fetches service-location and dictionary-connection groups on demand through a callback installed
 * with SetOnDemandData, merging each returned group into the record's list, which sub-records
 * share. TSysServerW's setters write to keys that the getters do not read and log pending lines.
 * TSysServers detects the failure marker in raw text, and TSysPlatformServer reads and writes its
 * ports and paths. FakeService stands in for the callback and records each HL number and group
 * option it is asked for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/exception.h"
#include "sysinfo/uNvSysInfoGW.h"
#include "test_support.h"

namespace {

using Calls = std::vector<std::pair<std::string, int>>;

// Getters find their keys in any case ("HLNUMBER") and remove <S>, Port parses an <N> value, and a
// getter without an entry returns "".
TEST(SysServer, ReadsTheInstallationsKeysAndNumber) {
  TSysServer server(
      "HLNUMBER=1234<S>\r\nConfigDir=C:\\Prog\\Datos\\<S>\r\nPort=9097<N>\r\n"
      "CountryCustomization=AR<S>\r\nTipoSistema=T<S>\r\nServerSystemDir=D:\\<S>\r\n",
      sdoBasic);
  EXPECT_EQ(server.HLNumber(), "1234");
  EXPECT_EQ(server.ConfigDir(), "C:\\Prog\\Datos\\");
  EXPECT_EQ(server.Port(), 9097);
  EXPECT_EQ(server.CountryCode(), "AR");
  EXPECT_EQ(server.SystemType(), "T");
  EXPECT_EQ(server.SystemDir(), "D:\\");
  EXPECT_EQ(server.Category(), "");
}

// Both empty text and a failure-marker text build a record, and missing values read as empty or
// zero.
TEST(SysServer, EmptyOrFailedTextBuildsARecord) {
  TSysServer empty("", sdoBasic);
  EXPECT_EQ(empty.ConfigDir(), "");
  EXPECT_EQ(empty.Port(), 0);
  EXPECT_FALSE(empty.HasException());
  TSysServer failed("SysInfoException=No hay servicio", sdoBasic);
  EXPECT_TRUE(failed.HasException());
  EXPECT_EQ(failed.GetExceptionMessage(), "No hay servicio");
}

TEST(SysServer, PortRaisesOnText) {
  // Port does not fall back on bad text; it raises as ReadInteger does.
  TSysServer server("Port=abc<N>", sdoBasic);
  EXPECT_THROW(server.Port(), Exception);
}

struct FlagCase {
  const char* stored;  // nullptr: no entry
  bool expected;
};

class SNFlagTest : public testing::TestWithParam<FlagCase> {};

TEST_P(SNFlagTest, OnlySOrTrueIsTrue) {
  const auto& c = GetParam();
  std::string value = c.stored ? c.stored : "";
  // The same value goes into all three keys so one case checks all three flags. A null stored
  // value gives an empty record.
  std::string text = c.stored ? "MonoUsuario=" + value + "\r\nCOMP_USARROLES=" + value +
                                    "\r\nCOMP_USUARIOINTERACTIVO=" + value
                              : "";
  TSysServer server(text, sdoBasic);
  EXPECT_EQ(server.MonoUser(), c.expected);
  EXPECT_EQ(server.CompUseRol(), c.expected);
  EXPECT_EQ(server.CompUserInteract(), c.expected);
}

// Only "S" or "True", after <S> is removed, are true. The comparison is case-sensitive, so "s" and
// "true" are false, and "1" is not read as a number.
INSTANTIATE_TEST_SUITE_P(Values, SNFlagTest,
                         testing::Values(FlagCase{"S", true}, FlagCase{"S<S>", true},
                                         FlagCase{"True", true}, FlagCase{"N", false},
                                         FlagCase{"s", false}, FlagCase{"true", false},
                                         FlagCase{"yes", false}, FlagCase{"1", false},
                                         FlagCase{nullptr, false}));

class IsTelvarTest : public testing::TestWithParam<FlagCase> {};

TEST_P(IsTelvarTest, ExactPlatformName) {
  const auto& c = GetParam();
  TSysServer server(c.stored ? std::string("PlataformaServer=") + c.stored : "", sdoBasic);
  EXPECT_EQ(server.IsTelvar(), c.expected);
}

// Only the exact text "TELVAR" counts once <S> is removed; case and a trailing space both matter.
INSTANTIATE_TEST_SUITE_P(Values, IsTelvarTest,
                         testing::Values(FlagCase{"TELVAR", true}, FlagCase{"TELVAR<S>", true},
                                         FlagCase{"Telvar", false}, FlagCase{"TELVAR ", false},
                                         FlagCase{nullptr, false}));

// The setters write CountryCode and SystemType, not CountryCustomization and TipoSistema, so those
// getters still return the old values. Boolean setters store S or N with <S>, and ConnectionStream
// is stored as hex with <Y> and read back decoded. The list keeps the last Port while the log
// keeps both.
TEST(SysServerW, WritesGoToTheWrittenKeysAndThePendingChanges) {
  TSysServerW server("CountryCustomization=ES<S>\r\nTipoSistema=S<S>\r\n", sdoBasic);
  server.SetCountryCode("AR");
  server.SetSystemType("T");
  server.SetCompUseRol(false);
  server.SetMonoUser(true);
  server.SetPort(9097);
  server.SetPort(9098);
  server.SetConnectionStream("abc");
  EXPECT_EQ(server.CountryCode(), "ES");
  EXPECT_EQ(server.SystemType(), "S");
  EXPECT_FALSE(server.CompUseRol());
  EXPECT_TRUE(server.MonoUser());
  EXPECT_EQ(server.Port(), 9098);
  EXPECT_EQ(server.ConnectionStream(), "abc");
  EXPECT_EQ(server.SysInfoR().Text(),
            "CountryCustomization=ES<S>\r\nTipoSistema=S<S>\r\nCountryCode=AR<S>\r\n"
            "SystemType=T<S>\r\nCOMP_USARROLES=N<S>\r\nMonoUsuario=S<S>\r\nPort=9098<N>\r\n"
            "ConnectionStream=616263<Y>\r\n");
  EXPECT_EQ(server.ModifiedValues(),
            "CountryCode=AR<S>\r\nSystemType=T<S>\r\nCOMP_USARROLES=N<S>\r\nMonoUsuario=S<S>\r\n"
            "Port=9097<N>\r\nPort=9098<N>\r\nConnectionStream=616263<Y>\r\n");
}

// The first SysServiceLocation call asks for group 1 with the record's HlNumber with <S> removed,
// and later calls return the same object without fetching again. Location getters return values
// raw, tag included. A lower-case key still finds the merged entry because lookup ignores case.
TEST(SysServer, ServiceLocationsAreFetchedOnceAndReadAsStored) {
  FakeService service;
  service.groups[1] =
      "{987626C7-DB72-4A25-B483-69D86612A54B}=srv1:9100<S>\r\n"
      "{FF060F58-535B-4876-9655-FA5598CF857B}=srv2\r\n";
  TSysServer server("HlNumber=77<S>\r\n", sdoBasic);
  server.SetOnDemandData(service.Callback());
  TSysServiceLocation& locations = server.SysServiceLocation();
  EXPECT_EQ(locations.Centralization(), "srv1:9100<S>");
  EXPECT_EQ(locations.BoardControl(), "srv2");
  EXPECT_EQ(locations.LiveWeb(), "");
  EXPECT_EQ(&server.SysServiceLocation(), &locations);
  EXPECT_EQ(service.calls, (Calls{{"77", 1}}));
  // The group was merged into the record itself.
  EXPECT_EQ(server.ReadRaw("{987626c7-db72-4a25-b483-69d86612a54b}"), "srv1:9100<S>");
}

TEST(SysServer, ServiceLocationsWithoutCallbackReadTheRecordsOwnEntries) {
  // Without a callback, the locations read whatever entries the record already holds.
  TSysServer server("{2F4ABA46-AF9D-4CFE-8F6B-AE86E5DDB747}=mon", sdoBasic);
  EXPECT_EQ(server.SysServiceLocation().Monitoring(), "mon");
}

TEST(SysServer, ASubRecordSeesLaterMergesIntoTheSharedList) {
  FakeService service;
  service.groups[2] = "DictionaryCnxnStr=Provider=SQLOLEDB<S>\r\n";
  TSysServer server("HlNumber=5\r\n", sdoBasic);
  // The locations object exists before the callback is set, yet it shares the server's list, so
  // the group fetched later is visible through it.
  TSysServiceLocation& locations = server.SysServiceLocation();  // no callback yet
  server.SetOnDemandData(service.Callback());
  EXPECT_EQ(server.DictionaryCnxnStr(), "Provider=SQLOLEDB");
  EXPECT_EQ(locations.ReadString("DictionaryCnxnStr"), "Provider=SQLOLEDB");
  EXPECT_EQ(&locations.SysInfoR(), &server.SysInfoR());
}

TEST(SysServer, DictionaryConnectionPresentIsNotFetched) {
  FakeService service;
  TSysServer server("DictionaryCnxnStr=Provider=X;Data Source=SRV<S>", sdoBasic);
  server.SetOnDemandData(service.Callback());
  // A non-empty stored value is returned without calling the service.
  EXPECT_EQ(server.DictionaryCnxnStr(), "Provider=X;Data Source=SRV");
  EXPECT_TRUE(service.calls.empty());
}

TEST(SysServer, DictionaryConnectionFetchedOnceAndKept) {
  FakeService service;
  service.groups[2] = "DictionaryCnxnStr=Provider=SQLOLEDB<S>";
  TSysServer server("HlNumber=1234<S>", sdoBasic);
  server.SetOnDemandData(service.Callback());
  // Group 2 is fetched once, and the second read finds the merged entry. Merging adds nothing to
  // ModifiedValues.
  EXPECT_EQ(server.DictionaryCnxnStr(), "Provider=SQLOLEDB");
  EXPECT_EQ(server.DictionaryCnxnStr(), "Provider=SQLOLEDB");
  EXPECT_EQ(service.calls, (Calls{{"1234", 2}}));
  EXPECT_EQ(server.ModifiedValues(), "");
}

TEST(SysServer, DictionaryConnectionGroupWithMoreLinesKeepsEachLineAnEntry) {
  FakeService service;
  service.groups[2] = "DictionaryCnxnStr=Provider=SQLOLEDB<S>\r\nDictionaryName=DIC<S>\r\n";
  TSysServer server("", sdoBasic);
  server.SetOnDemandData(service.Callback());
  // Each line of a multi-line group becomes its own entry, so other keys arrive with it.
  EXPECT_EQ(server.DictionaryCnxnStr(), "Provider=SQLOLEDB");
  EXPECT_EQ(server.DictionaryName(), "DIC");
}

TEST(SysServer, DictionaryConnectionReplacesAnEmptyEntry) {
  FakeService service;
  service.groups[2] = "Other=1\r\ndictionarycnxnstr=Provider=Y<S>\r\n";
  TSysServer server("A=1\r\nDictionaryCnxnStr=<S>\r\nB=2\r\n", sdoBasic);
  server.SetOnDemandData(service.Callback());
  // The empty entry is filled in place, keeping its position and the record's spelling, and the
  // group's "Other=1" does not appear in the record.
  EXPECT_EQ(server.DictionaryCnxnStr(), "Provider=Y");
  EXPECT_EQ(server.SysInfoR().Text(), "A=1\r\nDictionaryCnxnStr=Provider=Y<S>\r\nB=2\r\n");
}

TEST(SysServer, DictionaryConnectionWithoutCallbackStaysEmpty) {
  // With no callback, a read returns empty and adds no entry.
  TSysServer absent("", sdoBasic);
  EXPECT_EQ(absent.DictionaryCnxnStr(), "");
  EXPECT_EQ(absent.SysInfoR().Count(), 0u);
  TSysServer empty("DictionaryCnxnStr=<S>", sdoBasic);
  EXPECT_EQ(empty.DictionaryCnxnStr(), "");
  EXPECT_EQ(empty.SysInfoR().Count(), 0u);  // the fetched nothing removed it
}

class DictionaryFailureTest : public testing::TestWithParam<const char*> {};

// Whether the entry is absent or empty, a failing group puts the marker into the record, and the
// read returns empty rather than raising.
TEST_P(DictionaryFailureTest, FailedFetchMarksTheRecordAndReadsEmpty) {
  FakeService service;
  service.groups[2] = "SysInfoException=Servicio detenido";
  TSysServer server(GetParam(), sdoBasic);
  server.SetOnDemandData(service.Callback());
  EXPECT_EQ(server.DictionaryCnxnStr(), "");
  EXPECT_TRUE(server.HasException());
  EXPECT_EQ(server.GetExceptionMessage(), "Servicio detenido");
}

INSTANTIATE_TEST_SUITE_P(EntryAbsentOrEmpty, DictionaryFailureTest,
                         testing::Values("HlNumber=1", "DictionaryCnxnStr=<S>"));

// ThereIsException finds the marker text anywhere and only in that exact case, even inside prose
// or a value. A message is returned only when the marker is an entry's name.
TEST(SysServers, FailureMarkerTests) {
  TSysServers failed("SysInfoException=Servicio detenido");
  EXPECT_TRUE(failed.ThereIsException());
  EXPECT_EQ(failed.GetExceptionMessage(), "Servicio detenido");
  TSysServers mention("solo SysInfoException aqui");
  EXPECT_TRUE(mention.ThereIsException());
  EXPECT_EQ(mention.GetExceptionMessage(), "");
  TSysServers in_value("Srv1=ver SysInfoException\r\n");
  EXPECT_TRUE(in_value.ThereIsException());
  EXPECT_EQ(in_value.GetExceptionMessage(), "");
  TSysServers other_case("sysinfoexception=x");
  EXPECT_FALSE(other_case.ThereIsException());
  TSysServers fine("Srv1=a\r\nSrv2=b\r\n");
  EXPECT_FALSE(fine.ThereIsException());
  EXPECT_EQ(fine.Servers().Count(), 2u);
  EXPECT_EQ(fine.Servers().Text(), "Srv1=a\r\nSrv2=b\r\n");
}

TEST(SysPlatformServer, ReadsAndWrites) {
  // A missing port reads 0, and each setter logs a tagged pending line in call order.
  TSysPlatformServer platform("SocketPort=8080<N>\r\nCommonFiles=C:\\CF<S>\r\n");
  EXPECT_EQ(platform.SocketPort(), 8080);
  EXPECT_EQ(platform.SvcConAccRemPort(), 0);
  EXPECT_EQ(platform.CommonFiles(), "C:\\CF");
  platform.SetSvcConAccRemPort(7);
  platform.SetCommonFilesVelmoShared("S");
  EXPECT_EQ(platform.SvcConAccRemPort(), 7);
  EXPECT_EQ(platform.ModifiedValues(), "SvcConAccRemPort=7<N>\r\nCommonFilesVelmoShared=S<S>\r\n");
}

TEST(SysServer, OwnedThroughTheBaseClass) {
  // The gateway hands records out as the base type.
  std::unique_ptr<TSysServer> server = std::make_unique<TSysServerW>("A=1", sdoBasic);
  // Creates the sub-record before the TSysServerW is destroyed through the base-class pointer.
  server->SysServiceLocation();
  EXPECT_EQ(server->ReadRaw("A"), "1");
}

}  // namespace
