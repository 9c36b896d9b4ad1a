// TNvSysInfoService::Dispatch: a request of either interface to the call of
// its operation, the operation's answer back under the contract's names.
#include <functional>
#include <map>
#include <utility>

#include "base/exception.h"
#include "service/NvSysInfoService.h"

namespace {

// The first parameter matching both name and type wins. A parameter with the right name but
// another type counts as missing.
const rpc::Value& Input(const rpc::Request& request, const std::string& name, rpc::Type type) {
  for (const rpc::Parameter& input : request.inputs) {
    if (input.name == name && input.value.type == type) return input.value;
  }
  throw Exception("Falta el parámetro " + name + " en " + request.interface_name + "." +
                  request.operation + ".");
}

// The typed readers differ only in the type they demand; a request sending an integer as text is
// refused here.
std::string Ansi(const rpc::Request& r, const char* name) {
  return Input(r, name, rpc::Type::kAnsiString).text;
}
std::string Wide(const rpc::Request& r, const char* name) {
  return Input(r, name, rpc::Type::kWideString).text;
}
int32_t Integer(const rpc::Request& r, const char* name) {
  return Input(r, name, rpc::Type::kInteger).integer;
}

using Outputs = std::vector<rpc::Parameter>;
using Operation = std::function<Outputs(TNvSysInfoService&, const rpc::Request&)>;

// The single output that most operations have, named "Result".
Outputs Result(rpc::Value value) { return {rpc::Parameter{"Result", std::move(value)}}; }

const std::map<std::string, Operation>& SvrSysInfo() {
  // A function-local static is built on first use, and the language makes that first build safe
  // from several threads. The keys are the operation names as they arrive in requests.
  static const std::map<std::string, Operation> operations = {
      {"GetServers",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         return Result(rpc::Value::Ansi(s.GetServers(Integer(r, "TypeSystem"))));
       }},
      {"GetClients",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         return Result(rpc::Value::Ansi(s.GetClients(Integer(r, "TypeSystem"))));
       }},
      {"GetServer",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         // The language leaves the order of argument evaluation unspecified, so when several
         // parameters are missing, which one the message names is not fixed.
         return Result(
             rpc::Value::Ansi(s.GetServer(Ansi(r, "HLNumber"), Integer(r, "DataOption"))));
       }},
      {"GetClient",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         return Result(rpc::Value::Ansi(
             s.GetClient(Ansi(r, "HLNumber"), Ansi(r, "UserName"), Integer(r, "DataOption"))));
       }},
      {"SetClient",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         return Result(rpc::Value::Boolean(
             s.SetClient(Ansi(r, "HLNumber"), Ansi(r, "UserName"), Ansi(r, "SysInfo"))));
       }},
      {"SetServer",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         // UserName is still demanded, so a request without it fails even though the service
         // ignores it.
         return Result(rpc::Value::Boolean(
             s.SetServer(Ansi(r, "HLNumber"), Ansi(r, "UserName"), Ansi(r, "SysInfo"))));
       }},
      {"SetClientCurrentUser",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         return Result(rpc::Value::Boolean(
             s.SetClientCurrentUser(Ansi(r, "HLNumber"), Ansi(r, "UserName"), Ansi(r, "SysInfo"))));
       }},
      {"Execute",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         std::string output;
         // Execute takes wide strings and answers with two wide outputs, the result and the output
         // parameters.
         std::string result =
             s.Execute(Wide(r, "ProcessLogicalName"), Wide(r, "InputParams"), output);
         return Outputs{{"Result", rpc::Value::Wide(result)},
                        {"OutPutParams", rpc::Value::Wide(output)}};
       }},
      {"GetPlatformServer",
       [](TNvSysInfoService& s, const rpc::Request&) {
         return Result(rpc::Value::Ansi(s.GetPlatformServer()));
       }},
      {"SetPlatformServer",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         return Result(rpc::Value::Boolean(s.SetPlatformServer(Ansi(r, "SysInfo"))));
       }},
      {"GetPlatformClient",
       [](TNvSysInfoService& s, const rpc::Request&) {
         return Result(rpc::Value::Ansi(s.GetPlatformClient()));
       }},
      {"SetPlatformClient",
       [](TNvSysInfoService& s, const rpc::Request& r) {
         return Result(rpc::Value::Boolean(s.SetPlatformClient(Ansi(r, "SysInfo"))));
       }},
  };
  return operations;
}

const std::map<std::string, Operation>& SvcSysAdmin() {
  static const std::map<std::string, Operation> operations = {
      {"GetServices",
       [](TNvSysInfoService& s, const rpc::Request&) {
         ServiceList list;
         bool result = s.GetServices(list);
         rpc::Value services;
         // The list becomes a value of kind ServiceList, sent under the parameter name
         // "aServiceList".
         list.WriteComplex(services);
         return Outputs{{"Result", rpc::Value::Boolean(result)},
                        {"aServiceList", std::move(services)}};
       }},
      {"InterruptServices",
       [](TNvSysInfoService& s, const rpc::Request&) {
         // Blocks the dispatching thread until every record operation under way has ended.
         s.InterruptServices();
         return Outputs();
       }},
      {"ReleaseServices",
       [](TNvSysInfoService& s, const rpc::Request&) {
         s.ReleaseServices();
         return Outputs();
       }},
      {"ServicesInterrupted",
       [](TNvSysInfoService& s, const rpc::Request&) {
         return Result(rpc::Value::Boolean(s.ServicesInterrupted()));
       }},
  };
  return operations;
}

// The library must match; the interface name then picks the table. Any other library, interface or
// operation ends in the same exception.
const Operation& Find(const rpc::Request& request) {
  if (request.library == LibraryName) {
    const std::map<std::string, Operation>* operations = nullptr;
    if (request.interface_name == "Svr_SysInfo") operations = &SvrSysInfo();
    if (request.interface_name == "Svc_SysAdmin") operations = &SvcSysAdmin();
    if (operations != nullptr) {
      auto found = operations->find(request.operation);
      if (found != operations->end()) return found->second;
    }
  }
  throw Exception("Operación desconocida " + request.library + "." + request.interface_name + "." +
                  request.operation + ".");
}

}  // namespace

// Only Exception is turned into a failed response, whose outputs stay empty. Any other exception
// leaves Dispatch for its caller.
rpc::Response TNvSysInfoService::Dispatch(const rpc::Request& aRequest) {
  rpc::Response response;
  try {
    response.outputs = Find(aRequest)(*this, aRequest);
  } catch (const Exception& e) {
    response.failed = true;
    // The same class name as rpc::kExceptionClass, which a server sends for an Exception.
    response.error_class = "Exception";
    response.error_message = e.Message();
  }
  return response;
}

rpc::Handler TNvSysInfoService::Handler() {
  // Captures this: the service must outlive every use of the handler.
  return [this](const rpc::Request& aRequest) { return Dispatch(aRequest); };
}
