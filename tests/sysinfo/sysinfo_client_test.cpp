/*
 * Tests the SysInfo record views over "key=value<tag>" text, whose tag gives the type: <S>, <N> or
 * <B>. They check how properties map to differently spelled keys, their defaults, conversion
 * errors and how written values are collected as pending changes. Sub-records share the one record
 * but keep their own pending changes. Some groups of values are fetched on demand through a
 * callback from FakeService, once per sub-record and keyed by the record's HLNumber. Failure
 * markers, parsing of the comma text in export options and the integer-to-option conversions are
 * also covered.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/exception.h"
#include "sysinfo/client/uNvSysConstants.h"
#include "sysinfo/uNvSysInfoGW.h"
#include "test_support.h"

namespace {

using Calls = std::vector<std::pair<std::string, int>>;

TEST(SysClient, ReadsTheBasicKeys) {
  TSysClient client(
      "HLNumber=42<S>\r\nAdminApp=adm<S>\r\nCategoria=C1<S>\r\nAuditEvents=3<N>\r\n"
      "PlataformaCliente=TELVAR<S>\r\nCountryCustomization=UY<S>\r\nStartUpLaunch=True<B>\r\n"
      "UpdateExpress=-1<N>\r\nWorkingDir=W<S>\r\n",
      cdoBasic);
  // Several properties read keys of another name: AdmGral reads AdminApp, Category reads
  // Categoria, Events reads AuditEvents, Platform reads PlataformaCliente and Launch reads
  // StartUpLaunch.
  EXPECT_EQ(client.HLNumber(), "42");
  EXPECT_EQ(client.AdmGral(), "adm");
  EXPECT_EQ(client.Category(), "C1");
  EXPECT_EQ(client.Events(), 3);
  EXPECT_EQ(client.Platform(), "TELVAR");
  EXPECT_EQ(client.CountryCode(), "UY");
  EXPECT_TRUE(client.Launch());
  EXPECT_EQ(client.UpdateExpress(), -1);
  EXPECT_EQ(client.WorkingDir(), "W");
}

TEST(SysClient, BooleanDefaults) {
  // Empty text and no callback, so every property falls back to its default with no fetch.
  TSysClient client("", cdoBasic);
  EXPECT_FALSE(client.AdminExist());
  EXPECT_FALSE(client.CompressedComm());
  EXPECT_FALSE(client.Launch());
  EXPECT_FALSE(client.SorvikIniFromFile());
  // Four properties default to true when their key is missing; the rest default to false.
  EXPECT_TRUE(client.ConnectionInfo().UniqueConnection());
  EXPECT_TRUE(client.CUConfig().ShowCopyRight());
  EXPECT_TRUE(client.CUConfig().ShowMenuImage());
  EXPECT_TRUE(client.CUConfig().UpdateAutomatic());
  EXPECT_FALSE(client.CUConfig().NetUser());
}

TEST(SysClient, ConversionErrorsOfProperties) {
  TSysClient client("AuditEvents=x<N>\r\nAdminExist=si<B>\r\nLOOKUPPORT=1433<N>\r\n", cdoBasic);
  // A bad value raises only when the property is read, not when the record is built.
  EXPECT_EQ(MessageOf([&] { client.Events(); }), "'x' is not a valid integer value");
  EXPECT_EQ(MessageOf([&] { client.AdminExist(); }), "'si' is not a valid boolean value");
  // Key lookup ignores case: LOOKUPPORT in the text answers LookUpPort.
  EXPECT_EQ(client.ConnectionInfo().LookUpPort(), 1433);
}

TEST(SysClientW, WritesGoToTheWrittenKeys) {
  TSysClientW client("PlataformaCliente=SORVIK<S>\r\n", cdoBasic);
  client.SetPlatform("TELVAR");
  client.SetEvents(2);
  client.SetAdminExist(true);
  // SetPlatform writes "Plataforma" while Platform reads "PlataformaCliente", so the read value is
  // unchanged.
  EXPECT_EQ(client.Platform(), "SORVIK");
  EXPECT_EQ(client.ReadRaw("Plataforma"), "TELVAR<S>");
  EXPECT_EQ(client.Events(), 2);
  EXPECT_TRUE(client.AdminExist());
  // Pending changes keep the order of the writes, each line tagged by its type.
  EXPECT_EQ(client.ModifiedValues(),
            "Plataforma=TELVAR<S>\r\nAuditEvents=2<N>\r\nAdminExist=True<B>\r\n");
}

TEST(SysClient, SubRecordWritesCollectInTheirOwnPendingChanges) {
  TSysClientW client("HLNumber=1\r\n", cdoBasic);
  client.ConnectionInfo().SetLookUpPort(1433);
  client.ConnectionInfo().SetUniqueConnection(false);
  client.CUConfig().SetUser("ana");
  // The client's own list stays empty: writes through a sub-record go to that sub-record's pending
  // changes.
  EXPECT_EQ(client.ModifiedValues(), "");
  EXPECT_EQ(client.ConnectionInfo().ModifiedValues(),
            "LookupPort=1433<N>\r\nUniqueConnection=False<B>\r\n");
  EXPECT_EQ(client.CUConfig().ModifiedValues(), "UltimoAccesoUsuario=ana<S>\r\n");
  // All three write the one list of the record.
  EXPECT_EQ(client.ReadRaw("lookupport"), "1433<N>");
  EXPECT_EQ(client.ReadString("UltimoAccesoUsuario"), "ana");
  EXPECT_FALSE(client.ConnectionInfo().UniqueConnection());
}

TEST(SysClient, OnDemandGroupsAreFetchedOncePerSubRecord) {
  FakeService service;
  // Groups are keyed by the number passed to the callback: 3 serves CUConfig, 4 export options and
  // 1 service location.
  service.groups[3] = "UltimoAccesoUsuario=ana<S>\r\nShowCopyRight=False<B>\r\n";
  service.groups[4] = "ExpOption0=COM_Classname=Exp.Excel<S>\r\n";
  service.groups[1] = "{D4691A76-0C63-4E1F-95E4-EA15F2665091}=web\r\n";
  TSysClient client("HLNumber=42<S>\r\n", cdoBasic);
  client.SetOnDemandData(service.Callback());
  EXPECT_EQ(client.CUConfig().User(), "ana");
  EXPECT_FALSE(client.CUConfig().ShowCopyRight());
  EXPECT_EQ(client.SysExpOptions().Count(), 1);
  // The second Count triggers no second fetch.
  EXPECT_EQ(client.SysExpOptions().Count(), 1);
  EXPECT_EQ(client.SysServiceLocation().LiveWeb(), "web");
  client.ConnectionInfo();
  // ConnectionInfo adds no call, so it is served without a fetch of its own.
  EXPECT_EQ(service.calls, (Calls{{"42", 3}, {"42", 4}, {"42", 1}}));
}

TEST(SysClient, AMergeAfterASubRecordExistsIsSeenByIt) {
  FakeService service;
  service.groups[3] = "DataPort=1500<N>\r\nServerName=old<S>\r\n";
  TSysClient client("HLNumber=9\r\nServerName=srv<S>\r\n", cdoBasic);
  client.SetOnDemandData(service.Callback());
  TConnectionInfo& connection = client.ConnectionInfo();
  // Built before any fetch, the sub-record sees only the record's own text at first.
  EXPECT_EQ(connection.DataPort(), 0);
  client.CUConfig();
  // The CUConfig fetch is merged into the shared record, and a merged key overrides the one
  // already there: ServerName becomes "old".
  EXPECT_EQ(connection.DataPort(), 1500);
  EXPECT_EQ(connection.ServerName(), "old");
  EXPECT_EQ(&connection.SysInfoR(), &client.SysInfoR());
}

TEST(SysClient, FailureMarkerFromAFetchLeavesDefaultsAndMarksTheRecord) {
  FakeService service;
  // The marker needs no line end or tag.
  service.groups[3] = "SysInfoException=Servicio detenido";
  service.groups[4] = "SysInfoException=Servicio detenido";
  TSysClient client("HLNumber=1\r\n", cdoBasic);
  client.SetOnDemandData(service.Callback());
  // The marker is only seen once a fetch brings it in.
  EXPECT_FALSE(client.HasException());
  EXPECT_TRUE(client.CUConfig().ShowCopyRight());
  EXPECT_EQ(client.CUConfig().User(), "");
  EXPECT_TRUE(client.HasException());
  EXPECT_EQ(client.GetExceptionMessage(), "Servicio detenido");
  // The failing export options fetch leaves an empty list, and the message stays the same.
  EXPECT_EQ(client.SysExpOptions().Count(), 0);
  EXPECT_EQ(client.GetExceptionMessage(), "Servicio detenido");
}

TEST(SysClient, DictionaryConnectionUsesTheClientsNumber) {
  FakeService service;
  // Everything after the first "=" is the value, so the connection string keeps its own "=" while
  // the tag is removed.
  service.groups[2] = "DictionaryCnxnStr=Provider=SQLOLEDB<S>";
  TSysClient client("HLNumber=31<S>", cdoBasic);
  client.SetOnDemandData(service.Callback());
  EXPECT_EQ(client.DictionaryCnxnStr(), "Provider=SQLOLEDB");
  EXPECT_EQ(client.DictionaryCnxnStr(), "Provider=SQLOLEDB");
  // The group is fetched once; the second read uses the merged value.
  EXPECT_EQ(service.calls, (Calls{{"31", 2}}));
}

// Of these four lines, HLNumber is not an option, while Notas is one though its key is not
// numbered.
const char* const kOptionsText =
    "HLNumber=1\r\n"
    "ExpOption0=COM_Classname=Exp.Excel,Name=Excel<S>\r\n"
    "ExpOption1=\"COM_Classname=Exp.Pdf\",\"Name=Archivo PDF\"<S>\r\n"
    "Notas=ver expoption\r\n";

TEST(SysExpOptions, BuiltFromTheRecordsOwnText) {
  TSysClient client(kOptionsText, cdoBasic);
  TSysExpOptions& options = client.SysExpOptions();
  ASSERT_EQ(options.Count(), 3);
  // Options follow the order of the text, each keeping its own key.
  EXPECT_EQ(options.GetSysExpOption(0).Key(), "ExpOption0");
  EXPECT_EQ(options.GetSysExpOption(0).COM_Classname(), "Exp.Excel");
  EXPECT_EQ(options.GetSysExpOption(1).COM_Classname(), "Exp.Pdf");
  EXPECT_EQ(options.GetSysExpOption(2).Key(), "Notas");
  EXPECT_EQ(options.GetSysExpOption(2).COM_Classname(), "");
}

TEST(SysExpOptions, IndexOutOfBoundsRaises) {
  TSysClient client(kOptionsText, cdoBasic);
  TSysExpOptions& options = client.SysExpOptions();
  // The message differs from ServiceList's: "List index" and no full stop.
  EXPECT_EQ(MessageOf([&] { options.GetSysExpOption(3); }), "List index out of bounds (3)");
  EXPECT_EQ(MessageOf([&] { options.GetSysExpOption(-1); }), "List index out of bounds (-1)");
}

TEST(SysExpOptions, AddOfAKnownClassDoesNothing) {
  TSysClient client(kOptionsText, cdoBasic);
  TSysExpOptions& options = client.SysExpOptions();
  std::string before = client.SysInfoR().Text();
  // "exp.excel" matches "Exp.Excel", so nothing is added and no text changes.
  options.Add("exp.excel");
  EXPECT_EQ(options.Count(), 3);
  EXPECT_EQ(options.ModifiedValues(), "");
  EXPECT_EQ(client.SysInfoR().Text(), before);
}

// Class names compare with their ASCII letters upper-cased only, so accented
// letters of another case make another class.
TEST(SysExpOptions, ClassNamesFoldAsciiLettersOnly) {
  TSysClient client("ExpOption0=COM_Classname=Exp.Éxito<S>\r\n", cdoBasic);
  TSysExpOptions& options = client.SysExpOptions();
  options.Add("EXP.ÉXITO");
  EXPECT_EQ(options.Count(), 1);
  // É is not folded, so only the exact spelling matches the existing class.
  options.Add("exp.éxito");
  EXPECT_EQ(options.Count(), 2);
}

TEST(SysExpOptions, AddCreatesTheNextNumberedEntryUntagged) {
  TSysClient client(
      "ExpOption0=COM_Classname=Exp.Excel<S>\r\nExpOption1=COM_Classname=Exp.Pdf<S>\r\n", cdoBasic);
  TSysExpOptions& options = client.SysExpOptions();
  options.Add("Exp.Txt");
  ASSERT_EQ(options.Count(), 3);
  EXPECT_EQ(options.GetSysExpOption(2).Key(), "ExpOption2");
  EXPECT_EQ(options.GetSysExpOption(2).COM_Classname(), "Exp.Txt");
  // The new entry is written untagged with a line end, and its pending line goes to the options
  // list, not to the client.
  EXPECT_EQ(client.ReadRaw("ExpOption2"), "COM_Classname=Exp.Txt\r\n");
  EXPECT_EQ(options.ModifiedValues(), "ExpOption2=COM_Classname=Exp.Txt\r\n");
  EXPECT_EQ(client.ModifiedValues(), "");
}

TEST(SysExpOptions, AddSkipsANumberAlreadyTaken) {
  // Only ExpOption1 exists: the count says ExpOption1 again.
  TSysClient client("ExpOption1=COM_Classname=Exp.Pdf<S>\r\n", cdoBasic);
  TSysExpOptions& options = client.SysExpOptions();
  // A count of 1 would give ExpOption1, which is taken, so the next free number, ExpOption2, is
  // used.
  options.Add("Exp.Txt");
  EXPECT_EQ(options.GetSysExpOption(0).COM_Classname(), "Exp.Pdf");
  EXPECT_EQ(options.GetSysExpOption(1).Key(), "ExpOption2");
  EXPECT_EQ(options.ModifiedValues(), "ExpOption2=COM_Classname=Exp.Txt\r\n");
}

TEST(SysExpOptions, AddOfAnEmptyClassKeepsThePendingLinesApart) {
  TSysClient client("", cdoBasic);
  TSysExpOptions& options = client.SysExpOptions();
  options.Add("");
  options.Add("Exp.Txt");
  EXPECT_EQ(options.Count(), 2);
  EXPECT_EQ(client.ReadRaw("ExpOption0"), "");
  // An empty class writes an empty value, yet the next pending line still starts on its own line.
  EXPECT_EQ(options.ModifiedValues(), "ExpOption0=\r\nExpOption1=COM_Classname=Exp.Txt\r\n");
}

TEST(SysExpOptions, EntriesMergedLaterDoNotBecomeOptions) {
  FakeService service;
  service.groups[3] = "ExpOption5=COM_Classname=Late<S>\r\n";
  TSysClient client("ExpOption0=COM_Classname=A<S>\r\n", cdoBasic);
  // The options are built from the text present now; later merges do not add to them.
  TSysExpOptions& options = client.SysExpOptions();  // no callback: own text
  client.SetOnDemandData(service.Callback());
  client.CUConfig();
  EXPECT_EQ(options.Count(), 1);
  // The merged entry is still readable through the record.
  EXPECT_EQ(client.ReadString("ExpOption5"), "COM_Classname=Late");
}

TEST(SysExpOption, SetClassKeepsTheOtherItemsAndGoesToTheListsPendingChanges) {
  TSysClient client(kOptionsText, cdoBasic);
  TSysExpOptions& options = client.SysExpOptions();
  options.GetSysExpOption(1).SetCOM_Classname("Exp.Pdf2");
  EXPECT_EQ(options.GetSysExpOption(1).COM_Classname(), "Exp.Pdf2");
  // Only the class item is replaced: the other items are kept and joined by commas, the one with a
  // blank stays quoted, and the tag is kept.
  EXPECT_EQ(client.ReadRaw("ExpOption1"), "COM_Classname=Exp.Pdf2,\"Name=Archivo PDF\"<S>");
  options.GetSysExpOption(2).SetCOM_Classname("Exp.Notas");
  // The blank in "ver expoption" split it into two items, and the class item is put first.
  EXPECT_EQ(client.ReadRaw("Notas"), "COM_Classname=Exp.Notas,ver,expoption<S>");
  EXPECT_EQ(options.ModifiedValues(),
            "ExpOption1=COM_Classname=Exp.Pdf2,\"Name=Archivo PDF\"<S>\r\n"
            "Notas=COM_Classname=Exp.Notas,ver,expoption<S>\r\n");
  // The change is pending on the list, not on the option itself.
  EXPECT_EQ(options.GetSysExpOption(1).ModifiedValues(), "");
}

struct CommaCase {
  const char* name;
  const char* value;
  const char* com_classname;
};

class CommaTextTest : public testing::TestWithParam<CommaCase> {};

TEST_P(CommaTextTest, FindsTheClassItem) {
  const auto& c = GetParam();
  // Each case is the whole value of one option line.
  TSysClient client(std::string("ExpOption0=") + c.value, cdoBasic);
  EXPECT_EQ(client.SysExpOptions().GetSysExpOption(0).COM_Classname(), c.com_classname);
}

INSTANTIATE_TEST_SUITE_P(
    Items, CommaTextTest,
    testing::Values(CommaCase{"Plain", "COM_Classname=A,Name=B", "A"},
                    CommaCase{"AnyCase", "Name=B,com_classname=A", "A"},
                    CommaCase{"FirstWins", "COM_Classname=A,COM_Classname=B", "A"},
                    CommaCase{"LeadingBlanks", "  \t COM_Classname=A", "A"},
                    CommaCase{"BlankEndsUnquoted", "COM_Classname=Exp Excel", "Exp"},
                    CommaCase{"QuotedKeepsBlanks", "\"COM_Classname=Exp Excel\",Name=X",
                              "Exp Excel"},
                    CommaCase{"DoubledQuote", "\"COM_Classname=a\"\"b\"", "a\"b"},
                    CommaCase{"UnterminatedQuote", "\"COM_Classname=open", "open"},
                    CommaCase{"BlanksAroundComma", "Name=B , COM_Classname=A", "A"},
                    CommaCase{"EmptyItems", ",,COM_Classname=A,", "A"},
                    CommaCase{"TagRemovedFirst", "COM_Classname=A<S>", "A"},
                    CommaCase{"TrailingLineEnd", "COM_Classname=A\r\n", "A"},
                    CommaCase{"NoClass", "Name=B", ""}, CommaCase{"Empty", "expoption", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SysClients, FailureMarkerTests) {
  // A marker key with a value marks the list and gives that value as the message.
  TSysClients failed("SysInfoException=Sin acceso\r\n");
  EXPECT_TRUE(failed.ThereIsException());
  EXPECT_EQ(failed.GetExceptionMessage(), "Sin acceso");
  // The marker word as a value still marks the list, but there is no message.
  TSysClients mention("Cli1=SysInfoException");
  EXPECT_TRUE(mention.ThereIsException());
  EXPECT_EQ(mention.GetExceptionMessage(), "");
  TSysClients fine("Cli1=a\r\nCli2=b");
  EXPECT_FALSE(fine.ThereIsException());
  // Without a marker, every line counts as one client.
  EXPECT_EQ(fine.Clients().Count(), 2u);
}

TEST(SysPlatformClient, SharedFolderKeyIsSpelledAsTheServiceDoes) {
  TSysPlatformClient platform("CommonFilesVelmuShared=X<S>\r\nCommonFilesVelmoShared=Y<S>\r\n");
  // The getter reads CommonFilesVelmuShared, so the Y under the other spelling is ignored.
  EXPECT_EQ(platform.CommonFilesVelmoShared(), "X");
  platform.SetCommonFilesVelmoShared("Z");
  platform.SetCommonFilesVelmoClient("C");
  EXPECT_EQ(platform.CommonFilesVelmoClient(), "C");
  // The setter writes the same spelling the getter reads.
  EXPECT_EQ(platform.ModifiedValues(),
            "CommonFilesVelmuShared=Z<S>\r\nCommonFilesVelmoClient=C<S>\r\n");
}

TEST(SysInfoExecute, ValuesAsStored) {
  TSysInfoExecute execute(
      "ProcessLogicalName=Backup<S>\r\nInputParams=a=1\r\nOutPutParams=\r\nResult=OK<S>\r\n");
  // These values keep their tags, unlike the typed properties of the other records.
  EXPECT_EQ(execute.Result(), "OK<S>");
  EXPECT_EQ(execute.ProcessLogicalName(), "Backup<S>");
  EXPECT_EQ(execute.InputParam(), "a=1");
  EXPECT_EQ(execute.OutputParam(), "");
  EXPECT_FALSE(execute.HasException());
  TSysInfoExecute failed("SysInfoException=Proceso desconocido");
  EXPECT_TRUE(failed.HasException());
}

TEST(SysConstants, IntegerToDataOption) {
  const std::pair<int, TClientDataOption> client_cases[] = {
      {0, cdoBasic},    {1, cdoServicesLocation}, {2, cdoDictionaryConnection},
      {3, cdoCUConfig}, {4, cdoExportOptions},    {5, cdoBasic},
      {-1, cdoBasic},   {INT32_MIN, cdoBasic}};
  for (const auto& [value, option] : client_cases)
    EXPECT_EQ(IntToClientDataOption(value), option) << value;
  // Server options stop at 2, so 3 already maps to sdoBasic.
  const std::pair<int, TServerDataOption> server_cases[] = {{0, sdoBasic},
                                                            {1, sdoServicesLocation},
                                                            {2, sdoDictionaryConnection},
                                                            {3, sdoBasic},
                                                            {-1, sdoBasic}};
  for (const auto& [value, option] : server_cases)
    EXPECT_EQ(IntToServerDataOption(value), option) << value;
  EXPECT_EQ(static_cast<int>(etsTelvar), 0);
  EXPECT_EQ(static_cast<int>(etsSorvik), 1);
  // These are the integers the proxies send for TypeSystem.
  EXPECT_EQ(static_cast<int>(etsBoth), 2);
}

}  // namespace
