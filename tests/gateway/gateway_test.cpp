/*
 * Drives TNvSysInfoGateWay's static reads and writes through the stub fixture, whose in-process
 * handler plays the reference service and records every request. The GateWay fixture adds a
 * gateway environment that reports a changeable program name and collects audit lines, and
 * restores the previous environment on destruction. Tests swap `handler` to script answers, then
 * check the records built from the answered text, the operations and inputs sent, the Exception
 * messages raised for service markers, the refusal under a COM+ host, and which pending changes
 * each write sends and clears.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "gateway_fixture.h"
#include "sysinfo/uNvSysInfoGW.h"

namespace {

using gateway_testing::Answer;
using gateway_testing::StubFixture;

// The exact text each shared-record read raises when the program name is the COM+ host.
const char* const kComPlusMessage =
    "No debería utilizar éste método dentro de un componente COM+, cree una nueva instancia "
    "usando SysClientNewInstance, SysServerNewInstance, SysClientsNewInstance, "
    "SysServersNewInstance.";

// The message of the Exception that `action` raises.
std::string MessageOf(const std::function<void()>& action) {
  // Returns the placeholder when nothing is thrown, so a test can expect no raise by comparing
  // against it; other exception types pass through uncaught.
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<no exception>";
}

// The stub's world, a program named upd.exe and the audit lines collected.
class GateWay : public StubFixture {
 protected:
  GateWay() {
    TNvSysInfoGateWay::TEnvironment environment;
    // Read at each call, so a test that changes `program` changes what the gateway sees on its
    // next read.
    environment.ProgramFileName = [this] { return program; };
    environment.Audit = [this](const std::string& line) { audit.push_back(line); };
    // Keeps the gateway environment that was in force so the destructor can put it back; the
    // stub's environment is restored separately by StubFixture.
    previous_ = TNvSysInfoGateWay::UseEnvironment(environment);
  }
  ~GateWay() override { TNvSysInfoGateWay::UseEnvironment(previous_); }

  // Answers the writes with `answers` in turn, recording the SysInfo sent.
  void AnswerWrites(std::deque<bool> answers) {
    // The handler owns a mutable copy of answers and answers each call with the next boolean in
    // turn, recording every SysInfo input in `sent` in call order.
    handler = [this, answers](const rpc::Request& request) mutable {
      for (const rpc::Parameter& p : request.inputs) {
        if (p.name == "SysInfo") sent.push_back(p.value.text);
      }
      rpc::Response response;
      response.outputs.push_back({"Result", rpc::Value::Boolean(answers.front())});
      answers.pop_front();
      return response;
    };
  }
  // Returns the named integer input of the request at that index, or -1 when the request has no
  // such input; at() throws for an index out of range.
  int32_t IntegerInput(size_t request, const std::string& name) const {
    for (const rpc::Parameter& p : requests.at(request).inputs) {
      if (p.name == name) return p.value.integer;
    }
    return -1;
  }

  std::string program = "upd.exe";
  std::vector<std::string> audit;
  std::vector<std::string> sent;

 private:
  TNvSysInfoGateWay::TEnvironment previous_;
};

TEST_F(GateWay, ReadsBuildRecordsFromTheReferenceService) {
  TSysServer* server = TNvSysInfoGateWay::GetServer("123");
  // The records come from the DataFolder files served by the reference service.
  EXPECT_EQ(server->ConfigDir(), "C:\\Velmo\\");
  // The callback fetches the service-location group on first use.
  EXPECT_EQ(server->SysServiceLocation().Centralization(), "equipo1");
  // The second request is the on-demand fetch made by SysServiceLocation, sent with DataOption 1.
  EXPECT_EQ(IntegerInput(1, "DataOption"), 1);

  TSysClient* client = TNvSysInfoGateWay::GetClient("123");
  EXPECT_EQ(client->Events(), 3);
  EXPECT_EQ(client->CUConfig().ReadString("Theme"), "Azul");
  EXPECT_EQ(requests.back().operation, "GetClient");
  EXPECT_EQ(IntegerInput(requests.size() - 1, "DataOption"), 3);

  EXPECT_EQ(TNvSysInfoGateWay::GetPlatformServer()->ReadString("CommonFiles"), "C:\\Comun");
  EXPECT_EQ(TNvSysInfoGateWay::GetPlatformClient()->CommonFilesVelmo(), "C:\\Velmo");
  EXPECT_EQ(TNvSysInfoGateWay::GetServers(tsSorvik)->Servers().Value("456"), "Servidor dos");
  EXPECT_EQ(TNvSysInfoGateWay::GetClients(tsTelvar)->Clients().Value("123"), "Cliente uno");

  // NewInstance variants return an owned record instead of the shared one; tsBoth merges both
  // systems' lists, one entry each here, hence the counts of 2.
  std::unique_ptr<TSysClient> own = TNvSysInfoGateWay::GetClientNewInstance("123");
  EXPECT_EQ(own->HLNumber(), "123");
  EXPECT_EQ(TNvSysInfoGateWay::GetServersNewInstance(tsBoth)->Servers().Count(), 2u);
  EXPECT_EQ(TNvSysInfoGateWay::GetClientsNewInstance(tsBoth)->Clients().Count(), 2u);
  EXPECT_EQ(TNvSysInfoGateWay::GetPlatformServerNewInstance()->ReadString("CommonFiles"),
            "C:\\Comun");
  EXPECT_EQ(TNvSysInfoGateWay::GetPlatformClientNewInstance()->CommonFilesVelmo(), "C:\\Velmo");
}

TEST_F(GateWay, AnInstanceBehavesAsTheClass) {
  TNvSysInfoGateWay gateway;
  std::unique_ptr<TSysServer> server = gateway.GetServerNewInstance("123");
  EXPECT_EQ(server->ConfigDir(), "C:\\Velmo\\");
}

TEST_F(GateWay, NewInstanceRaisesTheMarkerAndReadsAnEmptyText) {
  // An answer that begins with the SysInfoException= marker raises an Exception carrying the rest.
  // An empty answer is not a failure: it yields a record whose fields read as empty.
  handler = Answer(rpc::Value::Ansi("SysInfoException=No existe el servidor con llave 9.\r\n"));
  EXPECT_EQ(MessageOf([] { TNvSysInfoGateWay::GetServerNewInstance("9"); }),
            "No existe el servidor con llave 9.");
  handler = Answer(rpc::Value::Ansi(""));
  std::unique_ptr<TSysServer> empty = TNvSysInfoGateWay::GetServerNewInstance("9");
  EXPECT_EQ(empty->ConfigDir(), "");
  EXPECT_EQ(empty->Description(), "");
  EXPECT_EQ(empty->HLNumber(), "");
}

TEST_F(GateWay, SecondGetServerReplacesTheFirst) {
  // A later GetServer replaces the shared record, so the second description is the one returned.
  handler = Answer(rpc::Value::Ansi("Description=uno<S>\r\n"));
  EXPECT_EQ(TNvSysInfoGateWay::GetServer("1")->Description(), "uno");
  handler = Answer(rpc::Value::Ansi("Description=dos<S>\r\n"));
  EXPECT_EQ(TNvSysInfoGateWay::GetServer("2")->Description(), "dos");
  // The literal is split after the escape so that "do" is not read as more hex digits; the message
  // arrives converted to the expected accented text.
  handler =
      Answer(rpc::Value::Ansi("SysInfoException=ca\xED"
                              "do"));
  EXPECT_EQ(MessageOf([] { TNvSysInfoGateWay::GetServer("3"); }), "caído");
}

// The six shared-record reads refuse before any request when the program is dllhost.exe in any
// letter case. NewInstance reads are still allowed, and a name that only contains dllhost.exe is
// not refused.
TEST_F(GateWay, ComPlusHostRefusesTheProcessWideReads) {
  const std::vector<std::function<void()>> reads = {
      [] { TNvSysInfoGateWay::GetServer("123"); },
      [] { TNvSysInfoGateWay::GetServers(tsBoth); },
      [] { TNvSysInfoGateWay::GetClient("123"); },
      [] { TNvSysInfoGateWay::GetClients(tsBoth); },
      [] { TNvSysInfoGateWay::GetPlatformServer(); },
      [] { TNvSysInfoGateWay::GetPlatformClient(); },
  };
  for (const std::string name : {"DLLHOST.EXE", "dllhost.exe", "DllHost.Exe"}) {
    program = name;
    for (const auto& read : reads) EXPECT_EQ(MessageOf(read), kComPlusMessage) << name;
  }
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(TNvSysInfoGateWay::GetServerNewInstance("123")->ConfigDir(), "C:\\Velmo\\");
  program = "dllhost.exe.bak";
  EXPECT_NO_THROW(TNvSysInfoGateWay::GetServer("123"));
}

TEST_F(GateWay, TypeSystemTravelsAsItsRemoteOrdinal) {
  struct Case {
    TTypeSystem kind;
    int32_t sent;
  };
  const std::vector<Case> cases = {
      {tsTelvar, 0}, {tsSorvik, 1}, {tsBoth, 2}, {static_cast<TTypeSystem>(7), 2}};
  for (const Case& c : cases) {
    requests.clear();
    TNvSysInfoGateWay::GetClients(c.kind);
    TNvSysInfoGateWay::GetServersNewInstance(c.kind);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].operation, "GetClients");
    EXPECT_EQ(IntegerInput(0, "TypeSystem"), c.sent) << c.kind;
    EXPECT_EQ(IntegerInput(1, "TypeSystem"), c.sent) << c.kind;
  }
}

// A list answer raises whenever the marker word appears anywhere in it, not only at the start. In
// the second case the word sits inside a value with no "=" after it, and the raised message is
// empty.
TEST_F(GateWay, ListsRaiseWhenTheWordStandsAnywhere) {
  struct Case {
    std::string text;
    std::string message;  // "<no exception>" when it does not raise
  };
  const std::vector<Case> cases = {
      {"123=Uno\r\nSysInfoException=ca\xED"
       "do\r\n",
       "caído"},
      {"123=Ver SysInfoException\r\n", ""},
      {"123=Uno\r\n", "<no exception>"},
  };
  for (const Case& c : cases) {
    handler = Answer(rpc::Value::Ansi(c.text));
    EXPECT_EQ(MessageOf([] { TNvSysInfoGateWay::GetServers(tsBoth); }), c.message) << c.text;
    EXPECT_EQ(MessageOf([] { TNvSysInfoGateWay::GetClientsNewInstance(tsBoth); }), c.message)
        << c.text;
  }
}

// SetClient always makes three SetClient calls and returns true only when all three answer true;
// with no pending changes, each sends an empty SysInfo. Each SetClient call adds one audit line
// naming the program, so the four cases leave four lines.
TEST_F(GateWay, SetClientMakesThreeCallsWhateverTheyAnswer) {
  struct Case {
    std::deque<bool> answers;
    bool result;
  };
  const std::vector<Case> cases = {
      {{true, true, true}, true},
      {{false, true, true}, false},
      {{true, false, true}, false},
      {{true, true, false}, false},
  };
  for (const Case& c : cases) {
    requests.clear();
    sent.clear();
    TSysClientW client("HLNumber=123<S>\r\n", cdoBasic);
    AnswerWrites(c.answers);
    EXPECT_EQ(TNvSysInfoGateWay::SetClient(client), c.result);
    EXPECT_EQ(Operations(), std::vector<std::string>(3, "SetClient"));
    EXPECT_EQ(sent, std::vector<std::string>(3, ""));
  }
  EXPECT_EQ(audit, std::vector<std::string>(4, "TNvSysInfoGateWay.SetClient Invocadorupd.exe"));
}

// The three calls carry, in order, the record's own changes, its connection-info changes and its
// export-option changes. After a successful send all three are cleared, so a second SetClient
// sends three empty texts.
TEST_F(GateWay, SetClientSendsAndClearsTheThreePendingChanges) {
  TSysClientW client("HLNumber=123<S>\r\n", cdoBasic);
  client.SetDescription("Caja");
  client.ConnectionInfo().SetDataPort(1433);
  AnswerWrites({true, true, true, true, true, true});
  EXPECT_TRUE(TNvSysInfoGateWay::SetClient(client));
  EXPECT_EQ(sent,
            (std::vector<std::string>{"Description=Caja<S>\r\n", "DataPort=1433<N>\r\n", ""}));
  EXPECT_EQ(client.ModifiedValues(), "");
  EXPECT_EQ(client.ConnectionInfo().ModifiedValues(), "");
  EXPECT_EQ(client.SysExpOptions().ModifiedValues(), "");
  sent.clear();
  EXPECT_TRUE(TNvSysInfoGateWay::SetClient(client));
  EXPECT_EQ(sent, std::vector<std::string>(3, ""));
}

// With the on-demand callback set, SetClient loads the export options with a GetClient (DataOption
// 4) just before the third write.
TEST_F(GateWay, SetClientLoadsTheExportOptionsBeforeSending) {
  TSysClientW client("HLNumber=123<S>\r\n", cdoBasic);
  client.SetOnDemandData(&TNvSysInfoGateWay::ClientOnDemandData);
  requests.clear();
  EXPECT_TRUE(TNvSysInfoGateWay::SetClient(client));
  EXPECT_EQ(Operations(),
            (std::vector<std::string>{"SetClient", "SetClient", "GetClient", "SetClient"}));
  EXPECT_EQ(IntegerInput(2, "DataOption"), 4);
}

// Two SetPort calls queue two lines in order instead of one replacing the other. They travel as
// input 2 of a single request, with the key as input 0, and no audit line is written. Reading the
// server back gives the last port.
TEST_F(GateWay, SetServerSendsItsWritesInOrder) {
  TSysServerW server("HlNumber=123<S>\r\n", sdoBasic);
  server.SetPort(1);
  server.SetPort(2);
  EXPECT_TRUE(TNvSysInfoGateWay::SetServer(server));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].inputs[0].value.text, "123");
  EXPECT_EQ(requests[0].inputs[2].value.text, "Port=1<N>\r\nPort=2<N>\r\n");
  EXPECT_EQ(server.ModifiedValues(), "");
  EXPECT_TRUE(audit.empty());
  EXPECT_EQ(TNvSysInfoGateWay::GetServerNewInstance("123")->Port(), 2);
}

// The first write is answered false, yet its pending changes are cleared too; only
// SetClientCurrentUser writes an audit line.
TEST_F(GateWay, OtherWritesSendTheirPendingChangesAndClearThemWhateverTheAnswer) {
  TSysClientW client("HLNumber=123<S>\r\n", cdoBasic);
  client.CUConfig().WriteString("Theme", "Rojo");
  TSysPlatformServer platformServer("");
  platformServer.WriteString("CommonFiles", "D:\\");
  TSysPlatformClient platformClient("");
  platformClient.SetCommonFilesVelmoClient("E:\\");
  AnswerWrites({false, true, true});
  EXPECT_FALSE(TNvSysInfoGateWay::SetClientCurrentUser(client));
  EXPECT_TRUE(TNvSysInfoGateWay::SetPlatformServer(platformServer));
  EXPECT_TRUE(TNvSysInfoGateWay::SetPlatformClient(platformClient));
  EXPECT_EQ(Operations(), (std::vector<std::string>{"SetClientCurrentUser", "SetPlatformServer",
                                                    "SetPlatformClient"}));
  EXPECT_EQ(sent, (std::vector<std::string>{"Theme=Rojo<S>\r\n", "CommonFiles=D:\\<S>\r\n",
                                            "CommonFilesVelmoClient=E:\\<S>\r\n"}));
  EXPECT_EQ(client.CUConfig().ModifiedValues(), "");
  EXPECT_EQ(platformServer.ModifiedValues(), "");
  EXPECT_EQ(platformClient.ModifiedValues(), "");
  EXPECT_EQ(audit,
            std::vector<std::string>{"TNvSysInfoGateWay.SetClientCurrentUser Invocadorupd.exe"});
}

TEST_F(GateWay, ExecuteRaisesTheMarkerAndKeepsTheOutput) {
  std::string output = "previo";
  // Execute copies the answer into output. When the answer is a marker, it raises with the message
  // and leaves output empty instead of keeping "previo".
  TNvSysInfoGateWay::Execute("Eco", "uno=1", output);
  EXPECT_EQ(output, "uno=1");
  output = "previo";
  EXPECT_EQ(MessageOf([&] { TNvSysInfoGateWay::Execute("Nada", "x", output); }),
            "No existe el proceso Nada.");
  EXPECT_EQ(output, "");
}

TEST_F(GateWay, AdministrativeOperations) {
  // Each ServicesInterruped query is its own ServicesInterrupted request, so the state is asked
  // fresh around each interrupt and release.
  EXPECT_FALSE(TNvSysInfoGateWay::ServicesInterruped());
  TNvSysInfoGateWay::InterrupServices();
  EXPECT_TRUE(TNvSysInfoGateWay::ServicesInterruped());
  TNvSysInfoGateWay::ReleaseServices();
  EXPECT_FALSE(TNvSysInfoGateWay::ServicesInterruped());
  EXPECT_EQ(Operations(), (std::vector<std::string>{"ServicesInterrupted", "InterruptServices",
                                                    "ServicesInterrupted", "ReleaseServices",
                                                    "ServicesInterrupted"}));
}

}  // namespace
