/*
 * Tests the system-information service end to end. Each test builds a fresh data folder of
 * CRLF-terminated records and starts a TNvSysInfoService over it. It then calls the service
 * through the real Svr_SysInfo and Svc_SysAdmin proxies over an in-process channel, or through
 * Dispatch directly. Reads must answer the stored bytes, failures must carry the service's Spanish
 * message, and writes must merge pending changes into the record on disk. Interrupting the
 * services makes record operations fail until they are released, and concurrent writers in threads
 * and in child processes of this same program must lose no key.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/exception.h"
#include "child_process.h"
#include "service/NvSysInfoService.h"
#include "sysinfo/client/Lib_SysInfo_Intf.h"
#include "sysinfo/client/uNvSysConstants.h"
#include "sysinfo/uNvSysInfoGW.h"
#include "temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The message of the Exception that `action` raises.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  // A call that raises nothing yields this placeholder instead of an empty string, so an expected
  // message that is missing shows up in the failed comparison.
  return "<no exception>";
}

// A data folder laid out as docs/service.md tells: server 123, client 123
// with the user pepe, both platform records and the lists.
class DataFolder {
 public:
  // Every record ends its lines with CRLF and tags values with <S> or <N>; the read tests expect
  // these exact bytes back. No DictionaryConnection file exists for client 123/pepe, which is what
  // lets a read of that group come back empty.
  DataFolder() {
    Put("Servers/123/Basic.txt", "HLNumber=123<S>\r\nConfigDir=C:\\Velmo\\<S>\r\n");
    Put("Servers/123/ServicesLocation.txt", "SysInfoHost=127.0.0.1\r\n");
    Put("Servers/123/DictionaryConnection.txt", "DictionaryCnxnStr=Provider=SQLOLEDB<S>\r\n");
    Put("Clients/123/pepe/Basic.txt", "HLNumber=123<S>\r\nAuditEvents=3<N>\r\n");
    Put("Clients/123/pepe/CUConfig.txt", "Theme=Azul<S>\r\n");
    Put("Clients/123/pepe/ExportOptions.txt", "ExpOpt=1<N>\r\n");
    Put("Platform/Server.txt", "PlataformaServidor=TELVAR<S>\r\n");
    Put("Platform/Client.txt", "PlataformaCliente=SORVIK<S>\r\n");
    Put("Lists/Servers.Telvar.txt", "123=Servidor uno\r\n");
    Put("Lists/Servers.Sorvik.txt", "456=Servidor dos\r\n");
    Put("Lists/Clients.Telvar.txt", "123=Cliente uno\r\n");
    // An empty list file, so a kind with no entries can be listed and joined with the other kind.
    Put("Lists/Clients.Sorvik.txt", "");
  }
  std::string path() const { return dir_.path(); }
  std::string File(const std::string& name) const { return dir_.File(Native(name)); }
  void Put(const std::string& name, const std::string& text) {
    std::string path = File(name);
    // Names hold subfolders such as Clients/123/pepe, which must exist before the file can be
    // written.
    std::filesystem::create_directories(testing_support::FsPath(path).parent_path());
    WriteFile(path, text);
  }

 private:
  // Turns '/' into the platform separator, so on Windows "Servers/123/Basic.txt" becomes
  // "Servers\123\Basic.txt".
  static std::string Native(std::string name) {
    for (char& c : name) {
      if (c == '/') c = std::filesystem::path::preferred_separator == '\\' ? '\\' : '/';
    }
    return name;
  }
  TempDir dir_;
};

// A client of `service` through the real proxies over an in-process channel.
struct Client {
  // Both proxies share one LocalChannel over the service's Handler, while each proxy gets a
  // Message of its own.
  explicit Client(TNvSysInfoService& service)
      : channel(std::make_shared<rpc::LocalChannel>(service.Handler())),
        svr(CoSvr_SysInfo::Create(std::make_shared<rpc::Message>(), channel)),
        adm(CoSvc_SysAdmin::Create(std::make_shared<rpc::Message>(), channel)) {}
  std::shared_ptr<rpc::Channel> channel;
  std::shared_ptr<ISvr_SysInfo> svr;
  std::shared_ptr<ISvc_SysAdmin> adm;
};

// Each case is a lambda, so a failing read is reported by its name through c.what. With etsBoth,
// the Telvar list comes first and then the Sorvik list, so server 123 precedes 456, and the empty
// Sorvik clients file adds nothing after "123=Cliente uno".
TEST(SysInfoService, ReadsAnswerTheStoredRecordsAndGroups) {
  DataFolder data;
  TNvSysInfoService service(data.path());
  Client client(service);
  struct Case {
    const char* what;
    std::function<std::string()> read;
    std::string expected;
  };
  const Case cases[] = {
      {"server basic", [&] { return client.svr->GetServer("123", sdoBasic); },
       "HLNumber=123<S>\r\nConfigDir=C:\\Velmo\\<S>\r\n"},
      {"server locations", [&] { return client.svr->GetServer("123", sdoServicesLocation); },
       "SysInfoHost=127.0.0.1\r\n"},
      {"server dictionary", [&] { return client.svr->GetServer("123", sdoDictionaryConnection); },
       "DictionaryCnxnStr=Provider=SQLOLEDB<S>\r\n"},
      {"client basic", [&] { return client.svr->GetClient("123", "pepe", cdoBasic); },
       "HLNumber=123<S>\r\nAuditEvents=3<N>\r\n"},
      {"client user configuration",
       [&] { return client.svr->GetClient("123", "pepe", cdoCUConfig); }, "Theme=Azul<S>\r\n"},
      {"client export options",
       [&] { return client.svr->GetClient("123", "pepe", cdoExportOptions); }, "ExpOpt=1<N>\r\n"},
      {"a group not stored is empty",
       [&] { return client.svr->GetClient("123", "pepe", cdoDictionaryConnection); }, ""},
      {"platform server", [&] { return client.svr->GetPlatformServer(); },
       "PlataformaServidor=TELVAR<S>\r\n"},
      {"platform client", [&] { return client.svr->GetPlatformClient(); },
       "PlataformaCliente=SORVIK<S>\r\n"},
      {"servers of one kind", [&] { return client.svr->GetServers(etsSorvik); },
       "456=Servidor dos\r\n"},
      {"servers of both kinds", [&] { return client.svr->GetServers(etsBoth); },
       "123=Servidor uno\r\n456=Servidor dos\r\n"},
      {"clients of both kinds", [&] { return client.svr->GetClients(etsBoth); },
       "123=Cliente uno\r\n"},
      {"clients of an empty kind", [&] { return client.svr->GetClients(etsSorvik); }, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(), c.expected) << c.what;
}

// The Telvar list lacks its final CRLF, yet both kinds still come out on separate lines. The
// second Put happens after the service was built, so the last expectation holds only if the list
// is read at call time: an empty Telvar list adds no blank line before 456.
TEST(SysInfoService, BothKindsKeepTheListsOnSeparateLines) {
  DataFolder data;
  data.Put("Lists/Servers.Telvar.txt", "123=Servidor uno");
  TNvSysInfoService service(data.path());
  Client client(service);
  EXPECT_EQ(client.svr->GetServers(etsBoth), "123=Servidor uno\r\n456=Servidor dos\r\n");
  data.Put("Lists/Servers.Telvar.txt", "");
  EXPECT_EQ(client.svr->GetServers(etsBoth), "456=Servidor dos\r\n");
}

// A key of ".." or "1/../123" is answered as an unknown server and not resolved as a path. The
// ".." case ends in three dots because the message appends a period to the key. Option numbers 3
// for servers and 5 for clients, and system kind 3, are rejected by value.
TEST(SysInfoService, FailuresAnswerAnErrorWithTheServicesMessage) {
  DataFolder data;
  TNvSysInfoService service(data.path());
  Client client(service);
  std::string out;
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  const Case cases[] = {
      {[&] { client.svr->GetServer("999", sdoBasic); }, "No existe el servidor con llave 999."},
      {[&] { client.svr->SetServer("999", "pepe", "A=1<N>\r\n"); },
       "No existe el servidor con llave 999."},
      {[&] { client.svr->GetServer("..", sdoBasic); }, "No existe el servidor con llave ..."},
      {[&] { client.svr->GetServer("1/../123", sdoBasic); },
       "No existe el servidor con llave 1/../123."},
      {[&] { client.svr->GetClient("999", "pepe", cdoBasic); },
       "No existe el cliente con llave 999."},
      {[&] { client.svr->SetClient("999", "pepe", "A=1<N>\r\n"); },
       "No existe el cliente con llave 999."},
      {[&] { client.svr->GetClient("123", "juan", cdoBasic); },
       "No existe el usuario juan del cliente con llave 123."},
      {[&] { client.svr->GetServer("123", 3); }, "Opción de datos del servidor desconocida 3."},
      {[&] { client.svr->GetClient("123", "pepe", 5); },
       "Opción de datos del cliente desconocida 5."},
      {[&] { client.svr->GetServers(3); }, "Tipo de sistema desconocido 3."},
      {[&] { client.svr->Execute("Borrar", "x", out); }, "No existe el proceso Borrar."},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf(c.call), c.message);
}

// Dispatch is called directly to send requests the proxies cannot build: an operation the
// interface lacks, and a GetServer with only HLNumber. The error names library, interface and
// operation joined by dots.
TEST(SysInfoService, UnknownOperationsAndMissingParametersAreErrors) {
  DataFolder data;
  TNvSysInfoService service(data.path());
  rpc::Request request{"Lib_SysInfo", "Svr_SysInfo", "Borrar", {}};
  rpc::Response response = service.Dispatch(request);
  EXPECT_TRUE(response.failed);
  EXPECT_EQ(response.error_message, "Operación desconocida Lib_SysInfo.Svr_SysInfo.Borrar.");
  request.operation = "GetServer";
  request.inputs = {{"HLNumber", rpc::Value::Ansi("123")}};
  response = service.Dispatch(request);
  EXPECT_TRUE(response.failed);
  EXPECT_EQ(response.error_message, "Falta el parámetro DataOption en Svr_SysInfo.GetServer.");
}

// The result and the output parameter both return the input, non-ASCII bytes included.
TEST(SysInfoService, EcoReturnsItsInputTwice) {
  DataFolder data;
  TNvSysInfoService service(data.path());
  Client client(service);
  std::string out;
  EXPECT_EQ(client.svr->Execute("Eco", "añade=1", out), "añade=1");
  EXPECT_EQ(out, "añade=1");
}

// One folder serves all cases, each case touching a different file. For the server case, stored
// "HLNumber=123<S>\r\nConfigDir=...\r\n" plus the changes leaves
// "ConfigDir=...\r\nPort=9097<N>\r\nNuevo=...\r\n". For CUConfig, kept is "" because Theme was its
// only entry.
TEST(SysInfoService, WritesMergePendingChangesAndPersist) {
  DataFolder data;
  using Write = std::function<bool(ISvr_SysInfo&, const std::string&)>;
  using Read = std::function<std::string(ISvr_SysInfo&)>;
  struct Case {
    const char* what;
    Write write;
    Read read;
    std::string file;
    std::string removed_key;  // the record's first key
    std::string kept;         // the rest of the record
  };
  const Case cases[] = {
      {"server",
       [](ISvr_SysInfo& s, const std::string& t) { return s.SetServer("123", "pepe", t); },
       [](ISvr_SysInfo& s) { return s.GetServer("123", sdoBasic); }, "Servers/123/Basic.txt",
       "HLNumber", "ConfigDir=C:\\Velmo\\<S>\r\n"},
      {"client",
       [](ISvr_SysInfo& s, const std::string& t) { return s.SetClient("123", "pepe", t); },
       [](ISvr_SysInfo& s) { return s.GetClient("123", "pepe", cdoBasic); },
       "Clients/123/pepe/Basic.txt", "HLNumber", "AuditEvents=3<N>\r\n"},
      {"client current user",
       [](ISvr_SysInfo& s, const std::string& t) {
         return s.SetClientCurrentUser("123", "pepe", t);
       },
       [](ISvr_SysInfo& s) { return s.GetClient("123", "pepe", cdoCUConfig); },
       "Clients/123/pepe/CUConfig.txt", "Theme", ""},
      {"platform server",
       [](ISvr_SysInfo& s, const std::string& t) { return s.SetPlatformServer(t); },
       [](ISvr_SysInfo& s) { return s.GetPlatformServer(); }, "Platform/Server.txt",
       "PlataformaServidor", ""},
      {"platform client",
       [](ISvr_SysInfo& s, const std::string& t) { return s.SetPlatformClient(t); },
       [](ISvr_SysInfo& s) { return s.GetPlatformClient(); }, "Platform/Client.txt",
       "PlataformaCliente", ""},
  };
  for (const Case& c : cases) {
    {
      // The inner block ends this service object before the file is read, so the check sees what
      // reached the disk and not state held in the object.
      TNvSysInfoService service(data.path());
      Client client(service);
      // A key written twice, a new key, and an empty value that removes the
      // record's first entry.
      ASSERT_TRUE(c.write(
          *client.svr, "Port=1<N>\r\nPort=9097<N>\r\nNuevo=\xE1<S>\r\n" + c.removed_key + "=\r\n"))
          << c.what;
    }
    // The later write of Port replaces the first in place; new keys go last.
    const std::string expected = c.kept + "Port=9097<N>\r\nNuevo=\xE1<S>\r\n";
    // Checks the raw file bytes, before any service reads them back.
    EXPECT_EQ(ReadFile(data.File(c.file)), expected) << c.what;
    // A new service object over the same folder reads the merged record.
    TNvSysInfoService again(data.path());
    Client client(again);
    EXPECT_EQ(c.read(*client.svr), expected) << c.what;
  }
}

// Records are stored and sent as Windows-1252 bytes, and their names are
// letters of that code page: the merge must compare them as such, not as
// UTF-8.
TEST(SysInfoService, WritesCompareNamesAsAnsiLettersWithoutRegardToCase) {
  struct Case {
    const char* what;
    const char* stored;
    const char* changes;
    const char* merged;
  };
  const Case cases[] = {
      {"capital and small O acute are one name", "Descripci\xF3n=x\r\nOtro=1\r\n",
       "DESCRIPCI\xD3N=y\r\n", "DESCRIPCI\xD3N=y\r\nOtro=1\r\n"},
      {"capital S caron removes small s caron",
       "\x9A"
       "al=1\r\nOtro=1\r\n",
       "\x8A"
       "AL=\r\n",
       "Otro=1\r\n"},
      {"capital and small Y diaeresis are one name", "\xFF=1\r\n", "\x9F=2\r\n", "\x9F=2\r\n"},
      // C3 89 and C3 A9 are A tilde with a per-mille sign and A tilde with a
      // copyright sign: two names, though as UTF-8 they would be capital and
      // small E acute, one name.
      {"bytes that would be UTF-8 are no other letters", "\xC3\x89=1\r\n", "\xC3\xA9=2\r\n",
       "\xC3\x89=1\r\n\xC3\xA9=2\r\n"},
  };
  // Each case gets its own folder, so its stored text replaces server 123's Basic record. A
  // replaced entry keeps its position but takes the spelling of the change: the first case yields
  // DESCRIPCI\xD3N=y before Otro=1. A name that matches nothing is appended, as in the last case.
  for (const Case& c : cases) {
    DataFolder data;
    data.Put("Servers/123/Basic.txt", c.stored);
    TNvSysInfoService service(data.path());
    Client client(service);
    ASSERT_TRUE(client.svr->SetServer("123", "pepe", c.changes)) << c.what;
    EXPECT_EQ(ReadFile(data.File("Servers/123/Basic.txt")), c.merged) << c.what;
  }
}

// User ana has no record under client 123 yet; the write creates it, and the read answers exactly
// the written entry.
TEST(SysInfoService, AWriteForANewUserOfAKnownClientCreatesItsRecord) {
  DataFolder data;
  TNvSysInfoService service(data.path());
  Client client(service);
  ASSERT_TRUE(client.svr->SetClient("123", "ana", "AuditEvents=1<N>\r\n"));
  EXPECT_EQ(client.svr->GetClient("123", "ana", cdoBasic), "AuditEvents=1<N>\r\n");
}

// After InterruptServices, every Svr_SysInfo operation fails with one message, reads and Eco
// included, while Svc_SysAdmin still answers. GetServices then reports the first service,
// Svr_SysInfo, as not started. The record file must be unchanged by the refused writes, and
// ReleaseServices restores normal answers.
TEST(SysInfoService, WhileInterruptedTheRecordOperationsFail) {
  DataFolder data;
  TNvSysInfoService service(data.path());
  Client client(service);
  const std::string kInterrupted = "Los servicios de información del sistema están interrumpidos.";
  EXPECT_FALSE(client.adm->ServicesInterrupted());
  client.adm->InterruptServices();
  EXPECT_TRUE(client.adm->ServicesInterrupted());
  std::string out;
  const std::function<void()> calls[] = {
      [&] { client.svr->GetServers(etsBoth); },
      [&] { client.svr->GetClients(etsBoth); },
      [&] { client.svr->GetServer("123", sdoBasic); },
      [&] { client.svr->GetClient("123", "pepe", cdoBasic); },
      [&] { client.svr->SetClient("123", "pepe", "A=1<N>\r\n"); },
      [&] { client.svr->SetServer("123", "pepe", "A=1<N>\r\n"); },
      [&] { client.svr->SetClientCurrentUser("123", "pepe", "A=1<N>\r\n"); },
      [&] { client.svr->Execute("Eco", "x", out); },
      [&] { client.svr->GetPlatformServer(); },
      [&] { client.svr->SetPlatformServer("A=1<N>\r\n"); },
      [&] { client.svr->GetPlatformClient(); },
      [&] { client.svr->SetPlatformClient("A=1<N>\r\n"); },
  };
  for (const auto& call : calls) EXPECT_EQ(MessageOf(call), kInterrupted);
  ServiceList services;
  EXPECT_TRUE(client.adm->GetServices(services));
  ASSERT_EQ(services.Count(), 2);
  EXPECT_FALSE(services[0]->Start);
  EXPECT_EQ(ReadFile(data.File("Servers/123/Basic.txt")),
            "HLNumber=123<S>\r\nConfigDir=C:\\Velmo\\<S>\r\n");

  client.adm->ReleaseServices();
  EXPECT_FALSE(client.adm->ServicesInterrupted());
  EXPECT_EQ(client.svr->GetServer("123", sdoBasic),
            "HLNumber=123<S>\r\nConfigDir=C:\\Velmo\\<S>\r\n");
}

// Three writers loop until their first failure. The main thread waits for 20 successful writes,
// another failure or a 20-second deadline, then interrupts. The snapshot taken right after
// InterruptServices returns must equal the file once every writer has ended: a write under way
// must finish before the call returns, and none may complete after it.
TEST(SysInfoService, NoWriteEndsAfterInterruptServicesReturned) {
  DataFolder data;
  TNvSysInfoService service(data.path());
  const std::string kInterrupted = "Los servicios de información del sistema están interrumpidos.";
  std::atomic<int> written{0};
  std::atomic<int> other_failures{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t) {
    writers.emplace_back([&, t] {
      Client client(service);
      for (int i = 0;; ++i) {
        try {
          client.svr->SetServer("123", "pepe",
                                "W" + std::to_string(t) + "=" + std::to_string(i) + "<N>\r\n");
          // Counts across all three threads; the main loop waits on this total.
          ++written;
        } catch (const Exception& e) {
          if (e.Message() != kInterrupted) {
            ADD_FAILURE() << e.Message();
            ++other_failures;
          }
          // Any Exception ends the thread, so every writer stops once the services are interrupted
          // and join cannot hang.
          return;
        }
      }
    });
  }
  // The deadline lets the test go on to interrupt even if writes never succeed, instead of
  // spinning forever.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (written < 20 && other_failures == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  Client admin(service);
  admin.adm->InterruptServices();
  // Whatever was under way has ended: the record no longer changes.
  const std::string at_interrupt = ReadFile(data.File("Servers/123/Basic.txt"));
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(ReadFile(data.File("Servers/123/Basic.txt")), at_interrupt);
  EXPECT_EQ(other_failures, 0);
}

// Svr_SysInfo comes first and Svc_SysAdmin second, and both report started while nothing is
// interrupted.
TEST(SysInfoService, GetServicesListsBothParts) {
  DataFolder data;
  TNvSysInfoService service(data.path());
  Client client(service);
  ServiceList services;
  EXPECT_TRUE(client.adm->GetServices(services));
  ASSERT_EQ(services.Count(), 2);
  EXPECT_EQ(services[0]->Name, "Svr_SysInfo");
  EXPECT_TRUE(services[0]->Start);
  EXPECT_EQ(services[1]->Name, "Svc_SysAdmin");
  EXPECT_TRUE(services[1]->Start);
}

// Writes `count` keys named <prefix>0, <prefix>1, ... into server 123, one
// remote write each, through a service object of its own.
bool WriteKeys(const std::string& folder, const std::string& prefix, int count) {
  // Each call builds its own service object, so concurrent callers share only the data folder. It
  // returns false at the first write the service refuses; exceptions reach the caller.
  TNvSysInfoService service(folder);
  Client client(service);
  for (int i = 0; i < count; ++i) {
    if (!client.svr->SetServer("123", "pepe",
                               prefix + std::to_string(i) + "=" + std::to_string(i) + "<N>\r\n")) {
      return false;
    }
  }
  return true;
}

// Arguments are folder, prefix and key count. Exit code 0 means every write succeeded, 1 a refused
// write, and 2 an Exception, whose text goes to stderr.
int WriteKeysJob(const std::vector<std::string>& args) {
  try {
    return WriteKeys(args.at(0), args.at(1), std::stoi(args.at(2))) ? 0 : 1;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}

// Runs at static initialization. In a child run whose job variable names write-keys, RunIfChild
// runs WriteKeysJob and exits with its code before any test starts; otherwise it returns 0 and the
// tests run.
[[maybe_unused]] const int kChildJobs = testing_support::RunIfChild({{"write-keys", WriteKeysJob}});

// A missing key reads as the default -1 and fails against i; for example, key HiloB7 must read 7.
void ExpectEveryKey(const std::string& record, const std::vector<std::string>& prefixes,
                    int count) {
  TSysServer server(record, sdoBasic);
  for (const std::string& prefix : prefixes) {
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(server.ReadInteger(prefix + std::to_string(i), -1), i) << prefix << i;
    }
  }
}

// Three threads, each with its own service object, write 40 distinct keys each into the same
// record. All 120 keys must survive, so a read-merge-write that overlapped another writer and
// dropped its keys would fail here.
TEST(SysInfoService, ConcurrentWritersOfOneRecordLoseNothing) {
  DataFolder data;
  constexpr int kKeys = 40;
  const std::vector<std::string> prefixes = {"HiloA", "HiloB", "HiloC"};
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (const std::string& prefix : prefixes) {
    threads.emplace_back([&, prefix] {
      try {
        if (!WriteKeys(data.path(), prefix, kKeys)) ++failed;
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message();
        ++failed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed, 0);
  ExpectEveryKey(ReadFile(data.File("Servers/123/Basic.txt")), prefixes, kKeys);
}

// Two child runs of this program and this process each write 30 keys into one record, so merges
// must be serialized across processes and not only across threads. Wait returns each child's exit
// code, which WriteKeysJob sets to 0 only when all its writes succeeded.
TEST(SysInfoService, WritersInSeveralProcessesLoseNothing) {
  DataFolder data;
  constexpr int kKeys = 30;
  const std::vector<std::string> prefixes = {"ProcA", "ProcB", "Main"};
  ChildProcess a("write-keys", {data.path(), "ProcA", std::to_string(kKeys)});
  ChildProcess b("write-keys", {data.path(), "ProcB", std::to_string(kKeys)});
  EXPECT_TRUE(WriteKeys(data.path(), "Main", kKeys));
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  ExpectEveryKey(ReadFile(data.File("Servers/123/Basic.txt")), prefixes, kKeys);
}

}  // namespace
