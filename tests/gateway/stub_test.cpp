/*
 * Checks TNvSysInfoStub, which turns each record request into an RPC call and returns the answer
 * text, or a SysInfoException= marker when anything fails. Before each call the stub asks the
 * fixture's environment for the service state. Running lets the call through, stopped is rechecked
 * after waits whose length comes from Services.Ini, and any other or unreadable state fails at
 * once. Client basic data and platform records are cached for sixty seconds against the fixture
 * clock, and successful writes drop the matching entries. The last test swaps the in-process
 * channel for the real encrypted TCP transport.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/exception.h"
#include "env/IniFile.h"
#include "gateway_fixture.h"
#include "platform/files.h"
#include "rpc/rpc_tcp.h"
#include "sysinfo/client/uNvSysInfoStub.h"
#include "temp_dir.h"

namespace {

using gateway_testing::Answer;
using gateway_testing::Fail;
using gateway_testing::StubFixture;

const char* const kStateMessage =
    "SysInfoException=El Servicio de Información del Sistema se encuentra en estado %s. Es "
    "necesario activar el servicio para que esta aplicación funcione adecuadamente.";
const char* const kUnreadableMarker =
    "SysInfoException=No fue posible evaluar el estado del Servicio de Información del Sistema. "
    "Es necesario instalar y activar el servicio para que esta aplicación funcione "
    "adecuadamente.";

// Replaces the %s with a state name, so "detenido" gives the stopped-service marker.
std::string StateMarker(const std::string& name) {
  std::string text = kStateMessage;
  return text.replace(text.find("%s"), 2, name);
}

// The fixture clock counts days, so one second is 1/86400 of a unit; adding 61 * kSecond moves
// past the sixty-second cache window.
constexpr double kSecond = 1.0 / 86400.0;

using Stub = StubFixture;

// Only a \r directly followed by \n is dropped, as a pair. A lone \r, a lone \n and \n\r all stay,
// and in \r\r\n the first \r survives. An empty message still gets the prefix.
TEST(StubText, MakeExceptionTextRemovesOnlyCrLfPairs) {
  struct Case {
    std::string message, expected;
  };
  const std::vector<Case> cases = {
      {"uno\r\ndos", "SysInfoException=unodos"},
      {"uno. \r\ndos. \r\ntres", "SysInfoException=uno. dos. tres"},
      {"uno\rdos", "SysInfoException=uno\rdos"},
      {"uno\ndos", "SysInfoException=uno\ndos"},
      {"uno\n\rdos", "SysInfoException=uno\n\rdos"},
      {"uno\r\r\ndos", "SysInfoException=uno\rdos"},
      {"", "SysInfoException="},
  };
  for (const Case& c : cases) EXPECT_EQ(TNvSysInfoStub::MakeExceptionText(c.message), c.expected);
}

TEST_F(Stub, StoppedThroughoutChecksFourTimesAndWaitsTwoSecondsWithoutServicesIni) {
  // State 1 is stopped. With states {1} every check answers stopped, so the stub checks four times
  // and waits the default 2000 ms after each, then gives up without calling the service. Each
  // check names an empty machine and NvSysInfoService, and the missing Services.Ini is not
  // created.
  states = {1};
  EXPECT_EQ(TNvSysInfoStub::GetServer("123", sdoBasic), StateMarker("detenido"));
  EXPECT_EQ(checks, std::vector<std::string>(4, "|NvSysInfoService"));
  EXPECT_EQ(waits, std::vector<int64_t>(4, 2000));
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(platform::FileExists(ServicesIni()));
}

// Only the stopped state is retried: every other non-running state fails after one check with no
// wait and no request.
TEST_F(Stub, OtherStatesFailAtOnceWithTheirNames) {
  struct Case {
    int state;
    std::string name;
  };
  const std::vector<Case> cases = {
      {0, "desconocido"},
      {2, "pendiente de inicio"},
      {3, "pendiente de detenerse"},
      {5, "pendiente de continuar"},
      {6, "pendiente de pausado"},
      {7, "pausado"},
  };
  for (const Case& c : cases) {
    checks.clear();
    states = {c.state};
    EXPECT_EQ(TNvSysInfoStub::GetServer("123", sdoBasic), StateMarker(c.name)) << c.state;
    EXPECT_EQ(checks.size(), 1u) << c.state;
  }
  EXPECT_TRUE(waits.empty());
  EXPECT_TRUE(requests.empty());
}

TEST_F(Stub, StoppedServiceThatStartsLetsTheCallGoAhead) {
  // Stopped, stopped, then running: after two waits the third check passes and the real record
  // comes back.
  states = {1, 1, 4};
  const std::string text = TNvSysInfoStub::GetServer("123", sdoBasic);
  EXPECT_EQ(text, "HlNumber=123<S>\r\nConfigDir=C:\\Velmo\\<S>\r\n");
  EXPECT_EQ(checks.size(), 3u);
  EXPECT_EQ(waits, (std::vector<int64_t>{2000, 2000}));
}

TEST_F(Stub, StoppedForFourChecksFailsEvenWhenAFifthWouldRun) {
  // Four stopped checks use up the attempts; no fifth check is made, so the queued running state
  // is never reached.
  states = {1, 1, 1, 1, 4};
  EXPECT_EQ(TNvSysInfoStub::GetPlatformServer(), StateMarker("detenido"));
  EXPECT_EQ(checks.size(), 4u);
}

TEST_F(Stub, UnreadableStateGivesTheFirstMessage) {
  states = {std::nullopt};
  // An unreadable state fails at once with the install-and-activate message and no wait.
  EXPECT_EQ(TNvSysInfoStub::GetClients(etsBoth), kUnreadableMarker);
  EXPECT_TRUE(waits.empty());
}

// ReattemptsSleep is in seconds, so 3 gives waits of 3000 ms, and the section and key match in any
// letter case. A missing, non-numeric or negative value falls back to 2 seconds. The value used is
// written back, so every case ends with the key present.
TEST_F(Stub, ReattemptsSleepFromServicesIni) {
  struct Case {
    std::string file;     // empty: no file
    int64_t wait;         // each wait
    std::string written;  // the key's value afterwards
  };
  const std::vector<Case> cases = {
      {"[Otra]\r\nX=1\r\n", 2000, "2"},
      {"[SysInfoService]\r\nReattemptsSleep=3\r\n", 3000, "3"},
      {"[sysinfoservice]\r\nreattemptssleep=1\r\n", 1000, "1"},
      {"[SysInfoService]\r\nReattemptsSleep=tres\r\n", 2000, "2"},
      {"[SysInfoService]\r\nReattemptsSleep=-1\r\n", 2000, "2"},
      {"[SysInfoService]\r\nPort=9097\r\n", 2000, "2"},
  };
  for (const Case& c : cases) {
    testing_support::WriteFile(ServicesIni(), c.file);
    waits.clear();
    states = {1};
    EXPECT_EQ(TNvSysInfoStub::GetServer("123", sdoBasic), StateMarker("detenido")) << c.file;
    EXPECT_EQ(waits, std::vector<int64_t>(4, c.wait)) << c.file;
    const IniFile ini = IniFile::Load(ServicesIni());
    EXPECT_EQ(ini.ReadString("SysInfoService", "ReattemptsSleep", ""), c.written) << c.file;
  }
}

// Writes and the interrupted query turn every failure into false: an unreadable state, a
// non-running state (2), or a failed service answer. In the last pass each call reached the
// service exactly once.
TEST_F(Stub, FailuresBecomeFalseForWrites) {
  struct Case {
    const char* name;
    std::function<bool()> call;
  };
  const std::vector<Case> cases = {
      {"SetClient", [] { return TNvSysInfoStub::SetClient("123", "A=1<S>\r\n"); }},
      {"SetClientCurrentUser",
       [] { return TNvSysInfoStub::SetClientCurrentUser("123", "A=1<S>\r\n"); }},
      {"SetServer", [] { return TNvSysInfoStub::SetServer("123", "A=1<S>\r\n"); }},
      {"SetPlatformServer", [] { return TNvSysInfoStub::SetPlatformServer("A=1<S>\r\n"); }},
      {"SetPlatformClient", [] { return TNvSysInfoStub::SetPlatformClient("A=1<S>\r\n"); }},
      {"ServicesInterruped", [] { return TNvSysInfoStub::ServicesInterruped(); }},
  };
  for (const std::optional<int>& state : {std::optional<int>(), std::optional<int>(2)}) {
    states = {state};
    for (const Case& c : cases) EXPECT_FALSE(c.call()) << c.name;
  }
  states = {};
  handler = Fail("No existe el servidor con llave 123.");
  for (const Case& c : cases) EXPECT_FALSE(c.call()) << c.name;
  EXPECT_EQ(requests.size(), cases.size());
  // Nothing to give back: the failure is dropped.
  TNvSysInfoStub::InterruptServices();
  TNvSysInfoStub::ReleaseServices();
}

TEST_F(Stub, ServiceFailureBecomesTheMarkerOfItsMessage) {
  // A failed service answer becomes the marker with its message, with the CR LF pairs dropped as
  // MakeExceptionText does.
  handler = Fail("Error de uno.\r\nError de dos.");
  EXPECT_EQ(TNvSysInfoStub::GetServer("123", sdoBasic),
            "SysInfoException=Error de uno.Error de dos.");
  EXPECT_EQ(TNvSysInfoStub::GetClient("123", cdoBasic),
            "SysInfoException=Error de uno.Error de dos.");
}

TEST_F(Stub, OtherExceptionsPassThrough) {
  // Only service failures become markers; any other C++ exception from the handler escapes reads,
  // writes and void operations alike.
  handler = [](const rpc::Request&) -> rpc::Response { throw std::logic_error("otro"); };
  EXPECT_THROW(TNvSysInfoStub::GetServer("123", sdoBasic), std::logic_error);
  EXPECT_THROW(TNvSysInfoStub::SetServer("123", ""), std::logic_error);
  EXPECT_THROW(TNvSysInfoStub::InterruptServices(), std::logic_error);
}

TEST_F(Stub, InputsTravelAsTheInterfaceWantsThem) {
  // Text inputs travel as Ansi values, as the single-byte forms expected show, and the Ansi answer
  // comes back in the test's own encoding. The user name sent is the part after the domain
  // backslash. Record calls go to Svr_SysInfo, while the admin query goes to Svc_SysAdmin;
  // etsSorvik travels as integer 1.
  handler = Answer(rpc::Value::Ansi("Nombre=Jos\xE9<S>\r\n"));
  EXPECT_EQ(TNvSysInfoStub::GetClient("ñ1", cdoCUConfig), "Nombre=José<S>\r\n");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].interface_name, "Svr_SysInfo");
  EXPECT_EQ(requests[0].operation, "GetClient");
  EXPECT_EQ(requests[0].inputs, (std::vector<rpc::Parameter>{
                                    {"HLNumber", rpc::Value::Ansi("\xF1"
                                                                  "1")},
                                    {"UserName", rpc::Value::Ansi("pepe")},
                                    {"DataOption", rpc::Value::Integer(3)},
                                }));
  handler = Answer(rpc::Value::Boolean(true));
  EXPECT_TRUE(TNvSysInfoStub::SetServer("7", "Descripción=a<S>\r\n"));
  EXPECT_EQ(requests[1].inputs, (std::vector<rpc::Parameter>{
                                    {"HLNumber", rpc::Value::Ansi("7")},
                                    {"UserName", rpc::Value::Ansi("pepe")},
                                    {"SysInfo", rpc::Value::Ansi("Descripci\xF3n=a<S>\r\n")},
                                }));
  handler = Answer(rpc::Value::Ansi(""));
  TNvSysInfoStub::GetServers(etsSorvik);
  EXPECT_EQ(requests[2].inputs,
            (std::vector<rpc::Parameter>{{"TypeSystem", rpc::Value::Integer(1)}}));
  handler = Answer(rpc::Value::Boolean(true));
  EXPECT_TRUE(TNvSysInfoStub::ServicesInterruped());
  EXPECT_EQ(requests[3].interface_name, "Svc_SysAdmin");
  EXPECT_EQ(requests[3].operation, "ServicesInterrupted");
}

TEST_F(Stub, ExecuteKeepsWideTextAndClearsTheOutputOnFailure) {
  std::string output = "previo";
  // Execute returns the answer and also stores it in output, keeping non-ASCII text intact. On a
  // service failure or an unreadable state, it returns the marker and empties output.
  EXPECT_EQ(TNvSysInfoStub::Execute("Eco", "año=1", output), "año=1");
  EXPECT_EQ(output, "año=1");
  output = "previo";
  EXPECT_EQ(TNvSysInfoStub::Execute("Nada", "x", output),
            "SysInfoException=No existe el proceso Nada.");
  EXPECT_EQ(output, "");
  output = "previo";
  states = {std::nullopt};
  EXPECT_EQ(TNvSysInfoStub::Execute("Eco", "x", output), kUnreadableMarker);
  EXPECT_EQ(output, "");
}

// Each cached read: how many calls reach the service for two reads `gap`
// seconds apart.
TEST_F(Stub, CachedReadsWithinSixtySeconds) {
  struct Case {
    const char* name;
    std::function<std::string()> read;
    double gap;
    size_t calls;
  };
  // Client basic data and both platform records are served from cache within sixty seconds (a gap
  // of 59 makes one call) and fetched again after that (a gap of 61 makes two). Client
  // configuration and server reads are never cached, so even a one-second gap makes two calls.
  const std::vector<Case> cases = {
      {"client basic", [] { return TNvSysInfoStub::GetClient("123", cdoBasic); }, 59, 1},
      {"client basic", [] { return TNvSysInfoStub::GetClient("123", cdoBasic); }, 61, 2},
      {"client configuration", [] { return TNvSysInfoStub::GetClient("123", cdoCUConfig); }, 1, 2},
      {"platform server", [] { return TNvSysInfoStub::GetPlatformServer(); }, 59, 1},
      {"platform server", [] { return TNvSysInfoStub::GetPlatformServer(); }, 61, 2},
      {"platform client", [] { return TNvSysInfoStub::GetPlatformClient(); }, 59, 1},
      {"platform client", [] { return TNvSysInfoStub::GetPlatformClient(); }, 61, 2},
      {"server", [] { return TNvSysInfoStub::GetServer("123", sdoBasic); }, 1, 2},
  };
  for (const Case& c : cases) {
    // Each case starts with empty caches and an empty request log; the clock is not reset, since
    // only the gap matters.
    TNvSysInfoStub::ClearCaches();
    requests.clear();
    const std::string first = c.read();
    EXPECT_FALSE(first.empty()) << c.name;
    // The gap is in seconds, and now is in days; for example, 59 gaps add 59/86400 of a day.
    now += c.gap * kSecond;
    EXPECT_EQ(c.read(), first) << c.name << " " << c.gap;
    EXPECT_EQ(requests.size(), c.calls) << c.name << " " << c.gap;
  }
}

TEST_F(Stub, CacheEntryIsOneLineOfKeyHexAndTime) {
  // A client entry is one line: the key, "=", the answer's bytes in hex, then LastRead= and the
  // clock value. The platform client entry uses the key Client.
  handler = Answer(rpc::Value::Ansi("A=\xE9\r\n"));
  TNvSysInfoStub::GetClient("123", cdoBasic);
  TNvSysInfoStub::GetPlatformClient();
  ASSERT_EQ(TNvSysInfoStub::ClientCache().size(), 1u);
  const std::string line = TNvSysInfoStub::ClientCache()[0];
  EXPECT_EQ(line.substr(0, line.find("LastRead=")), "123=413DE90D0A");
  // The time is compared within one second because it is stored as text and parsed back.
  EXPECT_NEAR(std::stod(line.substr(line.find("LastRead=") + 9)), now, kSecond);
  ASSERT_EQ(TNvSysInfoStub::PlatformCache().size(), 1u);
  EXPECT_EQ(TNvSysInfoStub::PlatformCache()[0].rfind("Client=413DE90D0ALastRead=", 0), 0u);
  // A stale entry met by a read goes, and the fresh answer takes its place.
  now += 61 * kSecond;
  handler = Answer(rpc::Value::Ansi("B=1"));
  EXPECT_EQ(TNvSysInfoStub::GetClient("123", cdoBasic), "B=1");
  ASSERT_EQ(TNvSysInfoStub::ClientCache().size(), 1u);
  EXPECT_EQ(TNvSysInfoStub::ClientCache()[0].rfind("123=423D31LastRead=", 0), 0u);
}

// Failed reads store nothing, and neither does an answer that contains the marker word. An empty
// answer counts as a miss, so both empty reads reach the service: two failures, one marker answer
// and two empty reads make 5 requests.
TEST_F(Stub, FailedReadsStoreNothingAndEmptyRecordsAreMisses) {
  handler = Fail("caído");
  EXPECT_EQ(TNvSysInfoStub::GetClient("123", cdoBasic), "SysInfoException=caído");
  EXPECT_EQ(TNvSysInfoStub::GetPlatformServer(), "SysInfoException=caído");
  EXPECT_TRUE(TNvSysInfoStub::ClientCache().empty());
  EXPECT_TRUE(TNvSysInfoStub::PlatformCache().empty());
  handler = Answer(rpc::Value::Ansi("X=SysInfoException"));
  TNvSysInfoStub::GetClient("123", cdoBasic);
  EXPECT_TRUE(TNvSysInfoStub::ClientCache().empty());
  handler = Answer(rpc::Value::Ansi(""));
  TNvSysInfoStub::GetClient("123", cdoBasic);
  TNvSysInfoStub::GetClient("123", cdoBasic);
  EXPECT_EQ(requests.size(), 5u);
}

// Each case reads to fill the cache, writes, then reads again; calls counts the first read plus a
// second read that reached the service. SetClient and the platform writes drop their entries.
// SetClientCurrentUser and SetServer leave the entries in place, and SetPlatformClient drops only
// the Client entry.
TEST_F(Stub, SuccessfulWritesRemoveTheirEntries) {
  struct Case {
    const char* name;
    std::function<std::string()> read;
    std::function<bool()> write;
    size_t calls;  // reads that reach the service: 2 when the write removed the entry
  };
  const std::vector<Case> cases = {
      {"SetClient", [] { return TNvSysInfoStub::GetClient("123", cdoBasic); },
       [] { return TNvSysInfoStub::SetClient("123", "AuditEvents=4<N>\r\n"); }, 2},
      {"SetClientCurrentUser", [] { return TNvSysInfoStub::GetClient("123", cdoBasic); },
       [] { return TNvSysInfoStub::SetClientCurrentUser("123", "Theme=Rojo<S>\r\n"); }, 1},
      {"SetServer", [] { return TNvSysInfoStub::GetPlatformServer(); },
       [] { return TNvSysInfoStub::SetServer("123", "Port=1<N>\r\n"); }, 1},
      {"SetPlatformServer", [] { return TNvSysInfoStub::GetPlatformServer(); },
       [] { return TNvSysInfoStub::SetPlatformServer("X=1<S>\r\n"); }, 2},
      {"SetPlatformClient", [] { return TNvSysInfoStub::GetPlatformClient(); },
       [] { return TNvSysInfoStub::SetPlatformClient("X=1<S>\r\n"); }, 2},
      {"SetPlatformClient keeps Server", [] { return TNvSysInfoStub::GetPlatformServer(); },
       [] { return TNvSysInfoStub::SetPlatformClient("X=1<S>\r\n"); }, 1},
  };
  for (const Case& c : cases) {
    TNvSysInfoStub::ClearCaches();
    c.read();
    EXPECT_TRUE(c.write()) << c.name;
    requests.clear();
    c.read();
    // requests was cleared after the write, so the one for the first read is added back.
    EXPECT_EQ(requests.size() + 1, c.calls) << c.name;
  }
  // A write answered false removes nothing.
  TNvSysInfoStub::ClearCaches();
  TNvSysInfoStub::GetClient("123", cdoBasic);
  handler = Answer(rpc::Value::Boolean(false));
  EXPECT_FALSE(TNvSysInfoStub::SetClient("123", ""));
  EXPECT_EQ(TNvSysInfoStub::ClientCache().size(), 1u);
}

TEST_F(Stub, ServicesInterrupedIsFalseWhenUnreachable) {
  // UseEnvironment returns the environment it replaces, so installing an empty one captures the
  // fixture's; it is then replaced at once by a copy whose channel always fails to connect.
  TNvSysInfoStub::TEnvironment environment = TNvSysInfoStub::UseEnvironment({});
  TNvSysInfoStub::TEnvironment unreachable = environment;
  unreachable.Channel = [](const rpc::ChannelSettings&) -> std::shared_ptr<rpc::Channel> {
    return std::make_shared<rpc::LocalChannel>(
        [](const rpc::Request&) -> rpc::Response { throw Exception(rpc::kConnectFailure); });
  };
  TNvSysInfoStub::UseEnvironment(unreachable);
  // When the service cannot be reached, the interrupted query answers false, while a read returns
  // the marker with the connect-failure text.
  EXPECT_FALSE(TNvSysInfoStub::ServicesInterruped());
  EXPECT_EQ(TNvSysInfoStub::GetServer("123", sdoBasic),
            std::string("SysInfoException=") + rpc::kConnectFailure);
  TNvSysInfoStub::UseEnvironment(environment);
}

// The real transport: the port and the channel key come from Services.Ini.
TEST_F(Stub, EndToEndThroughTheEncryptedTransport) {
  rpc::ChannelSettings settings;
  // Port 0 lets the server pick a free port, which is read back and written to Services.Ini with
  // the same channel key so the stub's default channel can reach it.
  settings.port = 0;
  settings.key = *rpc::ParseChannelKey("00112233445566778899AABBCCDDEEFF");
  rpc::Server server(settings, service_.Handler());
  testing_support::WriteFile(ServicesIni(),
                             "[SysInfoService]\r\nPort=" + std::to_string(server.Port()) +
                                 "\r\nChannelKey=00112233445566778899AABBCCDDEEFF\r\n");
  TNvSysInfoStub::TEnvironment environment = TNvSysInfoStub::UseEnvironment({});
  TNvSysInfoStub::TEnvironment real = environment;
  // Only the channel comes from the default environment; the fixture's clock, waits and state
  // answers stay in use.
  real.Channel = TNvSysInfoStub::DefaultEnvironment().Channel;
  TNvSysInfoStub::UseEnvironment(real);
  EXPECT_EQ(TNvSysInfoStub::GetServer("123", sdoBasic),
            "HlNumber=123<S>\r\nConfigDir=C:\\Velmo\\<S>\r\n");
  EXPECT_TRUE(TNvSysInfoStub::SetPlatformClient("Nuevo=1<S>\r\n"));
  EXPECT_FALSE(TNvSysInfoStub::ServicesInterruped());
  // The fixture's channel is restored before the server stops.
  TNvSysInfoStub::UseEnvironment(environment);
  server.Stop();
}

}  // namespace
