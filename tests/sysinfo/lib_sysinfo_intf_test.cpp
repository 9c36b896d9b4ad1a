/*
 * Tests the client side of the SysInfo library: the ServiceList container, what the library
 * registers at start, and the proxies for the two service interfaces. RecordingService stands in
 * for the remote end. Its channel logs each request and answers with canned outputs or a failure,
 * so the tests can check request names and typed inputs and how results come back. Each proxy
 * shares an rpc::Message with the test, which checks that the message is reset after every call,
 * whether the call succeeds or fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/exception.h"
#include "rpc/rpc_registry.h"
#include "sysinfo/client/Lib_SysInfo_Intf.h"
#include "sysinfo/client/uNvSysConstants.h"
#include "test_support.h"

namespace {

// ServiceList -------------------------------------------------------------

// A list of `count` services named s0, s1, ... added one by one.
void Fill(ServiceList& list, int count) {
  // Each Add returns a new empty element whose name is set in place, so the array grows by the Add
  // steps and not to the exact count.
  for (int i = 0; i < count; ++i) list.Add()->Name = "s" + std::to_string(i);
}

TEST(ServiceList, AddGrowsTheArrayByItsSteps) {
  struct Case {
    int length_before;  // reached by filling the list exactly
    size_t length_after;
  };
  // Below 9 by 4, from 9 to 64 by 16, above 64 by a quarter.
  const Case cases[] = {{0, 4}, {4, 8}, {8, 12}, {12, 28}, {64, 80}, {80, 100}, {100, 125}};
  for (const Case& c : cases) {
    ServiceList list;
    // Resize sets the array length exactly, so the following Add must grow it from a full array.
    list.Resize(c.length_before);
    ASSERT_EQ(list.InnerArray().size(), static_cast<size_t>(c.length_before));
    list.Add();
    EXPECT_EQ(list.InnerArray().size(), c.length_after) << "from " << c.length_before;
    EXPECT_EQ(list.Count(), c.length_before + 1);
  }
}

TEST(ServiceList, AddKeepsTheGivenObjectAndReturnsItsIndex) {
  ServiceList list;
  Fill(list, 2);
  auto service = std::make_unique<Service>("x", true);
  Service* raw = service.get();
  EXPECT_EQ(list.Add(std::move(service)), 2);
  EXPECT_EQ(list.GetItems(2), raw);
  EXPECT_EQ(list[2]->Name, "x");
}

TEST(ServiceList, Resize) {
  struct Case {
    int count;
    int resize_to;
    size_t length_after;
  };
  // Shrinking and growing both leave the array exactly as long as the new count, unlike Add.
  const Case cases[] = {{5, 2, 2}, {2, 5, 5}, {3, 0, 0}};
  for (const Case& c : cases) {
    ServiceList list;
    Fill(list, c.count);
    list.Resize(c.resize_to);
    EXPECT_EQ(list.Count(), c.resize_to);
    EXPECT_EQ(list.InnerArray().size(), c.length_after);
    for (int i = 0; i < c.resize_to; ++i) {
      ASSERT_NE(list.GetItems(i), nullptr);
      // Kept elements keep their values; new positions are empty services.
      EXPECT_EQ(list.GetItems(i)->Name, i < c.count ? "s" + std::to_string(i) : "");
    }
  }
}

TEST(ServiceList, ResizeToTheCurrentCountChangesNothing) {
  ServiceList list;
  Fill(list, 5);  // array length 8 after the growth steps
  Service* third = list.GetItems(2);
  list.Resize(5);
  // Fill(5) grows the array 0 to 4 to 8; a Resize to the same count neither trims the spare slot
  // nor replaces the elements.
  EXPECT_EQ(list.InnerArray().size(), 8u);
  EXPECT_EQ(list.GetItems(2), third);
}

TEST(ServiceList, DeleteMovesTheLaterElementsDownAndShortensTheArray) {
  ServiceList list;
  Fill(list, 4);  // length 4
  list.Delete(1);
  ASSERT_EQ(list.Count(), 3);
  // Delete trims the array to the count; it does not keep a spare slot.
  EXPECT_EQ(list.InnerArray().size(), 3u);
  EXPECT_EQ(list[0]->Name, "s0");
  EXPECT_EQ(list[1]->Name, "s2");
  EXPECT_EQ(list[2]->Name, "s3");
}

TEST(ServiceList, IndexMessages) {
  struct Case {
    const char* what;
    std::function<void(ServiceList&)> action;
    std::string message;
  };
  // Accessors and setters report "Array index out of bounds (n)." with a full stop, while Delete
  // reports "Invalid index n". The bound is Count, not the array length: index 3 fails although
  // the array has 4 slots.
  const Case cases[] = {
      {"GetItems at Count", [](ServiceList& l) { l.GetItems(3); },
       "Array index out of bounds (3)."},
      {"GetItems at -1", [](ServiceList& l) { l.GetItems(-1); }, "Array index out of bounds (-1)."},
      {"Items at Count", [](ServiceList& l) { l.Items(3); }, "Array index out of bounds (3)."},
      {"GetItemRef at Count", [](ServiceList& l) { l.GetItemRef(3); },
       "Array index out of bounds (3)."},
      {"SetItems at Count", [](ServiceList& l) { l.SetItems(3, std::make_unique<Service>()); },
       "Array index out of bounds (3)."},
      {"SetItemRef at -2", [](ServiceList& l) { l.SetItemRef(-2, std::make_unique<Service>()); },
       "Array index out of bounds (-2)."},
      {"Delete at Count", [](ServiceList& l) { l.Delete(3); }, "Invalid index 3"},
      {"Delete at -1", [](ServiceList& l) { l.Delete(-1); }, "Invalid index -1"},
  };
  for (const Case& c : cases) {
    ServiceList list;
    // Three elements leave an array of length 4, which every case checks is unchanged.
    Fill(list, 3);
    EXPECT_EQ(MessageOf([&] { c.action(list); }), c.message) << c.what;
    // A rejected index changes nothing.
    ASSERT_EQ(list.Count(), 3) << c.what;
    EXPECT_EQ(list.InnerArray().size(), 4u) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i]->Name, "s" + std::to_string(i)) << c.what;
  }
}

TEST(ServiceList, SetItemsReplacesButKeepsTheElementAlreadyInPlace) {
  ServiceList list;
  Fill(list, 2);
  list.SetItems(0, std::make_unique<Service>("new", true));
  EXPECT_EQ(list[0]->Name, "new");
  // The element in place given again: nothing is freed (the sanitizer
  // build would see a use after free or a double free).
  Service* second = list.GetItemRef(1);
  // The unique_ptr wraps the pointer the list already holds, so the list is given ownership of its
  // own element again.
  list.SetItemRef(1, std::unique_ptr<Service>(second));
  EXPECT_EQ(list.GetItemRef(1), second);
  EXPECT_EQ(list[1]->Name, "s1");
}

TEST(ServiceList, AssignCopiesEveryElement) {
  ServiceList source;
  source.Add(std::make_unique<Service>("a", true));
  source.Add(std::make_unique<Service>("b", false));
  // Add takes a null pointer as it is, so the source really holds an empty slot.
  source.Add(nullptr);  // an empty source element leaves an empty service
  ServiceList target;
  // The seven earlier elements are all dropped; the target ends with the source's count.
  Fill(target, 7);
  target.Assign(source);
  ASSERT_EQ(target.Count(), 3);
  EXPECT_EQ(target[0]->Name, "a");
  EXPECT_TRUE(target[0]->Start);
  EXPECT_EQ(target[1]->Name, "b");
  EXPECT_FALSE(target[1]->Start);
  ASSERT_NE(target[2], nullptr);
  EXPECT_EQ(target[2]->Name, "");
  EXPECT_NE(target[0], source[0]);  // copies, not shared elements
}

TEST(ServiceList, TravelsAsTheServiceListValue) {
  ServiceList list;
  list.Add(std::make_unique<Service>("Svr_SysInfo", true));
  list.Add(std::make_unique<Service>("Otro", false));
  rpc::Value value;
  list.WriteComplex(value);
  // The whole list travels as one services value of (name, start) pairs, in list order.
  EXPECT_EQ(value, rpc::Value::Services({{"Svr_SysInfo", true}, {"Otro", false}}));
  ServiceList back;
  // The five elements already present are replaced, not appended to.
  Fill(back, 5);
  back.ReadComplex(value);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[1]->Name, "Otro");
  EXPECT_TRUE(back[0]->Start);
}

TEST(ServiceList, ItemTypeClassAndSize) {
  EXPECT_STREQ(ServiceList::GetItemType(), "Service");
  EXPECT_NE(ServiceList::GetItemClass(), nullptr);
  // The test pins the values the list reports about its items.
  EXPECT_EQ(ServiceList::GetItemSize(), 4);
}

// Registration ------------------------------------------------------------

TEST(LibSysInfoRegistration, TypesThenProxiesAtStart) {
  // The journal lists registrations in order, each prefixed with "+". The test relies on
  // registration having run before any test starts.
  std::vector<std::string> journal = rpc::Registry::Journal();
  ASSERT_GE(journal.size(), 4u);
  // The two complex types come first, then the two identifier strings.
  EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 4),
            (std::vector<std::string>{"+Service", "+ServiceList",
                                      "+{200045DD-E7A2-4149-BD60-78C39AA5992B}",
                                      "+{75EE89AB-8585-4E2C-89D1-14D862E8BAA6}"}));
  EXPECT_TRUE(rpc::Registry::HasComplexType("Service"));
  EXPECT_TRUE(rpc::Registry::HasComplexType("ServiceList"));
}

// Proxies -----------------------------------------------------------------

// A service that records every request it is sent and answers with the
// outputs it is given, or fails with `failure` when that is set.
struct RecordingService {
  // Every request, in the order it was sent.
  std::vector<rpc::Request> requests;
  // Sent back with every answer, even a failing one, so the failure tests can show that the
  // outputs are then ignored.
  std::vector<rpc::Parameter> outputs;
  // An empty failure means success; any other text is returned as the error message.
  std::string failure;

  std::shared_ptr<rpc::Channel> Channel() {
    // The lambda captures this, so the service must outlive every channel and proxy made from it.
    return std::make_shared<rpc::LocalChannel>([this](const rpc::Request& request) {
      requests.push_back(request);
      rpc::Response response;
      if (!failure.empty()) {
        response.failed = true;
        response.error_class = "Exception";
        response.error_message = failure;
      }
      response.outputs = outputs;
      return response;
    });
  }
};

// Builds a named parameter for expected inputs and canned outputs.
rpc::Parameter P(const std::string& name, rpc::Value value) { return {name, std::move(value)}; }

TEST(Proxies, FactoriesFromTheRegistryServeTheirInterface) {
  RecordingService service;
  service.outputs = {P("Result", rpc::Value::Boolean(true))};
  auto message = std::make_shared<rpc::Message>();
  auto svr = std::static_pointer_cast<ISvr_SysInfo>(
      rpc::Registry::FindProxy(IID_Svr_SysInfo)(message, service.Channel()));
  auto adm = std::static_pointer_cast<ISvc_SysAdmin>(
      rpc::Registry::FindProxy(IID_Svc_SysAdmin)(message, service.Channel()));
  // The single "Result" true answers both boolean calls.
  EXPECT_TRUE(svr->SetPlatformClient("A=1<S>\r\n"));
  EXPECT_TRUE(adm->ServicesInterrupted());
  ASSERT_EQ(service.requests.size(), 2u);
  EXPECT_EQ(service.requests[0].interface_name, "Svr_SysInfo");
  EXPECT_EQ(service.requests[1].interface_name, "Svc_SysAdmin");
  // An unknown identifier gives an empty factory, which tests false.
  EXPECT_FALSE(rpc::Registry::FindProxy("{00000000-0000-0000-0000-000000000000}"));
}

TEST(Proxies, SvrSysInfoSendsTheNamesAndTypesOfTheContract) {
  struct Case {
    const char* operation;
    std::function<void(ISvr_SysInfo&)> call;
    std::vector<rpc::Parameter> inputs;
    // The canned result matches the operation's return type: text for getters, a boolean for
    // setters.
    rpc::Value result;
  };
  // A sample record text; the backslashes are C++ escapes for single backslashes in the value.
  const std::string text = "ConfigDir=C:\\Datos\\<S>\r\n";
  // Enumerations travel as plain integers, for example etsBoth as 2 and cdoExportOptions as 4, and
  // text as ANSI values, in the contract's parameter order.
  const Case cases[] = {
      {"GetServers",
       [](ISvr_SysInfo& s) { s.GetServers(etsBoth); },
       {P("TypeSystem", rpc::Value::Integer(2))},
       rpc::Value::Ansi(text)},
      {"GetClients",
       [](ISvr_SysInfo& s) { s.GetClients(etsSorvik); },
       {P("TypeSystem", rpc::Value::Integer(1))},
       rpc::Value::Ansi(text)},
      {"GetServer",
       [](ISvr_SysInfo& s) { s.GetServer("123", sdoDictionaryConnection); },
       {P("HLNumber", rpc::Value::Ansi("123")), P("DataOption", rpc::Value::Integer(2))},
       rpc::Value::Ansi(text)},
      {"GetClient",
       [](ISvr_SysInfo& s) { s.GetClient("123", "pepe", cdoExportOptions); },
       {P("HLNumber", rpc::Value::Ansi("123")), P("UserName", rpc::Value::Ansi("pepe")),
        P("DataOption", rpc::Value::Integer(4))},
       rpc::Value::Ansi(text)},
      {"SetClient",
       [](ISvr_SysInfo& s) { s.SetClient("1", "u", "A=1<N>\r\n"); },
       {P("HLNumber", rpc::Value::Ansi("1")), P("UserName", rpc::Value::Ansi("u")),
        P("SysInfo", rpc::Value::Ansi("A=1<N>\r\n"))},
       rpc::Value::Boolean(true)},
      {"SetServer",
       [](ISvr_SysInfo& s) { s.SetServer("1", "u", "A=1<N>\r\n"); },
       {P("HLNumber", rpc::Value::Ansi("1")), P("UserName", rpc::Value::Ansi("u")),
        P("SysInfo", rpc::Value::Ansi("A=1<N>\r\n"))},
       rpc::Value::Boolean(true)},
      {"SetClientCurrentUser",
       [](ISvr_SysInfo& s) { s.SetClientCurrentUser("1", "u", "A=1<N>\r\n"); },
       {P("HLNumber", rpc::Value::Ansi("1")), P("UserName", rpc::Value::Ansi("u")),
        P("SysInfo", rpc::Value::Ansi("A=1<N>\r\n"))},
       rpc::Value::Boolean(true)},
      {"GetPlatformServer",
       [](ISvr_SysInfo& s) { s.GetPlatformServer(); },
       {},
       rpc::Value::Ansi(text)},
      {"SetPlatformServer",
       [](ISvr_SysInfo& s) { s.SetPlatformServer("B=x<S>\r\n"); },
       {P("SysInfo", rpc::Value::Ansi("B=x<S>\r\n"))},
       rpc::Value::Boolean(true)},
      {"GetPlatformClient",
       [](ISvr_SysInfo& s) { s.GetPlatformClient(); },
       {},
       rpc::Value::Ansi(text)},
      {"SetPlatformClient",
       [](ISvr_SysInfo& s) { s.SetPlatformClient("B=x<S>\r\n"); },
       {P("SysInfo", rpc::Value::Ansi("B=x<S>\r\n"))},
       rpc::Value::Boolean(true)},
  };
  for (const Case& c : cases) {
    RecordingService service;
    service.outputs = {P("Result", c.result)};
    auto message = std::make_shared<rpc::Message>();
    // A new service and message for each case keeps the request count at one.
    auto proxy = CoSvr_SysInfo::Create(message, service.Channel());
    c.call(*proxy);
    ASSERT_EQ(service.requests.size(), 1u) << c.operation;
    const rpc::Request& request = service.requests[0];
    EXPECT_EQ(request.library, "Lib_SysInfo") << c.operation;
    EXPECT_EQ(request.interface_name, "Svr_SysInfo") << c.operation;
    EXPECT_EQ(request.operation, c.operation);
    EXPECT_EQ(request.inputs, c.inputs) << c.operation;
    // The message is ready for the next call.
    EXPECT_EQ(message->GetRequest(), rpc::Request()) << c.operation;
    EXPECT_EQ(message->GetResponse(), rpc::Response()) << c.operation;
  }
}

TEST(Proxies, ResultsComeBackAsTheServiceSentThem) {
  RecordingService service;
  auto message = std::make_shared<rpc::Message>();
  auto proxy = CoSvr_SysInfo::Create(message, service.Channel());
  // Text is passed through unchanged, including its byte above 0x7F.
  service.outputs = {P("Result", rpc::Value::Ansi("Tipo=\xE1<S>\r\n"))};
  EXPECT_EQ(proxy->GetServer("7", sdoBasic), "Tipo=\xE1<S>\r\n");
  service.outputs = {P("Result", rpc::Value::Boolean(false))};
  // A false boolean comes back as false, not as a failure.
  EXPECT_FALSE(proxy->SetServer("7", "u", "A=<S>\r\n"));
}

TEST(Proxies, ExecuteReadsResultBeforeOutPutParams) {
  RecordingService service;
  // Outputs in the reverse order: the proxy reads each by name.
  service.outputs = {P("OutPutParams", rpc::Value::Wide("salida")),
                     P("Result", rpc::Value::Wide("resultado"))};
  // Unlike the ANSI inputs of the other operations, Execute sends and reads wide values.
  auto proxy = CoSvr_SysInfo::Create(std::make_shared<rpc::Message>(), service.Channel());
  std::string out = "stale";
  // Result and OutPutParams are both found by name, whatever their order in the answer.
  EXPECT_EQ(proxy->Execute("Eco", "entrada", out), "resultado");
  EXPECT_EQ(out, "salida");
  ASSERT_EQ(service.requests.size(), 1u);
  EXPECT_EQ(service.requests[0].inputs,
            (std::vector<rpc::Parameter>{P("ProcessLogicalName", rpc::Value::Wide("Eco")),
                                         P("InputParams", rpc::Value::Wide("entrada"))}));

  // Without "Result" the call fails before OutPutParams is read, so it stays
  // cleared even though the answer holds it.
  service.outputs = {P("OutPutParams", rpc::Value::Wide("salida"))};
  out = "stale";
  EXPECT_THROW(proxy->Execute("Eco", "x", out), Exception);
  // The output is cleared before the call is sent, so the stale text never survives a failure.
  EXPECT_EQ(out, "");
}

TEST(Proxies, AFailingCallPassesTheErrorAndResetsTheMessage) {
  RecordingService service;
  // The text is passed on unchanged as the exception message.
  service.failure = "No existe el servidor con llave 123.";
  // These outputs are present but must not be read once the answer is marked failed.
  service.outputs = {P("OutPutParams", rpc::Value::Wide("salida")),
                     P("Result", rpc::Value::Wide("r"))};
  auto message = std::make_shared<rpc::Message>();
  auto proxy = CoSvr_SysInfo::Create(message, service.Channel());
  std::string out = "stale";
  EXPECT_EQ(MessageOf([&] { proxy->Execute("Eco", "x", out); }),
            "No existe el servidor con llave 123.");
  EXPECT_EQ(out, "");
  EXPECT_EQ(message->GetRequest(), rpc::Request());
  // After a failure the message is left unfinalized, ready for another call.
  EXPECT_FALSE(message->Finalized());
  // The second call on the same proxy and message fails the same way, which shows the reset left
  // the message usable.
  EXPECT_EQ(MessageOf([&] { proxy->GetServer("123", sdoBasic); }),
            "No existe el servidor con llave 123.");
  EXPECT_EQ(message->GetRequest(), rpc::Request());
}

TEST(Proxies, SvcSysAdminSendsNoParameters) {
  struct Case {
    const char* operation;
    std::function<void(ISvc_SysAdmin&)> call;
  };
  const Case cases[] = {
      {"GetServices",
       [](ISvc_SysAdmin& s) {
         ServiceList list;
         s.GetServices(list);
       }},
      {"InterruptServices", [](ISvc_SysAdmin& s) { s.InterruptServices(); }},
      {"ReleaseServices", [](ISvc_SysAdmin& s) { s.ReleaseServices(); }},
      {"ServicesInterrupted", [](ISvc_SysAdmin& s) { s.ServicesInterrupted(); }},
  };
  for (const Case& c : cases) {
    RecordingService service;
    // Both outputs are supplied so that any operation finds whatever it reads.
    service.outputs = {P("Result", rpc::Value::Boolean(true)),
                       P("aServiceList", rpc::Value::Services({}))};
    auto message = std::make_shared<rpc::Message>();
    auto proxy = CoSvc_SysAdmin::Create(message, service.Channel());
    c.call(*proxy);
    ASSERT_EQ(service.requests.size(), 1u) << c.operation;
    EXPECT_EQ(service.requests[0].library, "Lib_SysInfo");
    EXPECT_EQ(service.requests[0].interface_name, "Svc_SysAdmin");
    EXPECT_EQ(service.requests[0].operation, c.operation);
    EXPECT_TRUE(service.requests[0].inputs.empty()) << c.operation;
    EXPECT_EQ(message->GetRequest(), rpc::Request()) << c.operation;
  }
}

TEST(Proxies, InterruptAndReleaseReadNothingBack) {
  // An answer without any value would fail a read.
  RecordingService service;
  auto proxy = CoSvc_SysAdmin::Create(std::make_shared<rpc::Message>(), service.Channel());
  EXPECT_NO_THROW(proxy->InterruptServices());
  EXPECT_NO_THROW(proxy->ReleaseServices());
  // ServicesInterrupted reads "Result", and the empty answer makes that read throw.
  EXPECT_THROW(proxy->ServicesInterrupted(), Exception);
}

TEST(Proxies, GetServicesFillsTheClearedList) {
  RecordingService service;
  service.outputs = {P("Result", rpc::Value::Boolean(true)),
                     P("aServiceList", rpc::Value::Services({{"Svr_SysInfo", true}}))};
  auto proxy = CoSvc_SysAdmin::Create(std::make_shared<rpc::Message>(), service.Channel());
  ServiceList list;
  // Three stale elements that a successful call must replace.
  Fill(list, 3);
  EXPECT_TRUE(proxy->GetServices(list));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->Name, "Svr_SysInfo");

  // A failing call leaves the pure output cleared.
  service.failure = "Servicios interrumpidos.";
  // The list now holds three elements: the one received plus two more.
  Fill(list, 2);
  EXPECT_THROW(proxy->GetServices(list), Exception);
  // The list is cleared before the call, so a failure leaves it empty rather than unchanged.
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
