// The proxies TSvr_SysInfo_Proxy and TSvc_SysAdmin_Proxy: one remote call
// per operation over the proxy's message and channel.
#include <utility>

#include "sysinfo/client/Lib_SysInfo_Intf.h"

namespace {

// Resets the message when a call ends, however it ends, so the next call
// starts from nothing.
class ResetOnExit {
 public:
  // The guard keeps only a reference, so the message it is given must outlive it.
  explicit ResetOnExit(rpc::Message& message) : FMessage(message) {}
  // This runs on a normal return and when any step throws, so a failed dispatch or read never
  // leaves a half-built request in the proxy's shared message.
  ~ResetOnExit() { FMessage.Reset(); }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  rpc::Message& FMessage;
};

// Writes the inputs in the order given, finalises and dispatches; `read`
// then takes the answer. Errors of any step pass on unchanged.
template <typename Write, typename Read>
auto Call(rpc::Message& message, rpc::Channel& channel, const std::string& interface_name,
          const char* operation, Write write, Read read) {
  // The guard is declared first, so it is destroyed last: `read` has already copied its answer out
  // of the message before Reset clears it.
  ResetOnExit reset(message);
  // The request is addressed by library, interface and operation name. It must be initialised
  // before any input is written.
  message.InitializeRequest(channel, LibraryName, interface_name, operation);
  // Inputs must be written before Finalize. The answer can only be read after Dispatch has filled
  // the message.
  write(message);
  message.Finalize();
  channel.Dispatch(message);
  return read(message);
}

// Used as the `write` step for operations that take no parameters.
void NoInputs(rpc::Message&) {}

// The 8-bit text is returned exactly as it arrived; converting it is the caller's job.
std::string ReadAnsiResult(rpc::Message& message) {
  return message.Read("Result", rpc::Type::kAnsiString).text;
}

// Reads the boolean "Result" that every Set operation and ServicesInterrupted answer with.
bool ReadBooleanResult(rpc::Message& message) {
  return message.Read("Result", rpc::Type::kBoolean).boolean;
}

}  // namespace

// The single integer input is the system-kind ordinal, passed through without any check.
std::string TSvr_SysInfo_Proxy::GetServers(int32_t TypeSystem) {
  return Call(
      Message(), TransportChannel(), GetInterfaceName(), "GetServers",
      [&](rpc::Message& m) { m.Write("TypeSystem", rpc::Value::Integer(TypeSystem)); },
      ReadAnsiResult);
}

std::string TSvr_SysInfo_Proxy::GetClients(int32_t TypeSystem) {
  return Call(
      Message(), TransportChannel(), GetInterfaceName(), "GetClients",
      [&](rpc::Message& m) { m.Write("TypeSystem", rpc::Value::Integer(TypeSystem)); },
      ReadAnsiResult);
}

// Inputs are written by name in the interface's parameter order. HLNumber travels as AnsiString
// and DataOption as an integer ordinal.
std::string TSvr_SysInfo_Proxy::GetServer(const std::string& HLNumber, int32_t DataOption) {
  return Call(
      Message(), TransportChannel(), GetInterfaceName(), "GetServer",
      [&](rpc::Message& m) {
        m.Write("HLNumber", rpc::Value::Ansi(HLNumber));
        m.Write("DataOption", rpc::Value::Integer(DataOption));
      },
      ReadAnsiResult);
}

// Same as GetServer, with UserName added between HLNumber and DataOption.
std::string TSvr_SysInfo_Proxy::GetClient(const std::string& HLNumber, const std::string& UserName,
                                          int32_t DataOption) {
  return Call(
      Message(), TransportChannel(), GetInterfaceName(), "GetClient",
      [&](rpc::Message& m) {
        m.Write("HLNumber", rpc::Value::Ansi(HLNumber));
        m.Write("UserName", rpc::Value::Ansi(UserName));
        m.Write("DataOption", rpc::Value::Integer(DataOption));
      },
      ReadAnsiResult);
}

namespace {

// The three record writes share their inputs.
auto RecordWrite(const std::string& HLNumber, const std::string& UserName,
                 const std::string& SysInfo) {
  // The lambda captures the three strings by reference. This holds only because each caller passes
  // it straight into Call, while its own parameters are still alive.
  return [&](rpc::Message& m) {
    m.Write("HLNumber", rpc::Value::Ansi(HLNumber));
    m.Write("UserName", rpc::Value::Ansi(UserName));
    m.Write("SysInfo", rpc::Value::Ansi(SysInfo));
  };
}

}  // namespace

bool TSvr_SysInfo_Proxy::SetClient(const std::string& HLNumber, const std::string& UserName,
                                   const std::string& SysInfo) {
  // The SetClient, SetServer and SetClientCurrentUser operations differ only in the operation name
  // they send.
  return Call(Message(), TransportChannel(), GetInterfaceName(), "SetClient",
              RecordWrite(HLNumber, UserName, SysInfo), ReadBooleanResult);
}

bool TSvr_SysInfo_Proxy::SetServer(const std::string& HLNumber, const std::string& UserName,
                                   const std::string& SysInfo) {
  return Call(Message(), TransportChannel(), GetInterfaceName(), "SetServer",
              RecordWrite(HLNumber, UserName, SysInfo), ReadBooleanResult);
}

bool TSvr_SysInfo_Proxy::SetClientCurrentUser(const std::string& HLNumber,
                                              const std::string& UserName,
                                              const std::string& SysInfo) {
  return Call(Message(), TransportChannel(), GetInterfaceName(), "SetClientCurrentUser",
              RecordWrite(HLNumber, UserName, SysInfo), ReadBooleanResult);
}

std::string TSvr_SysInfo_Proxy::Execute(const std::string& ProcessLogicalName,
                                        const std::string& InputParams, std::string& OutPutParams) {
  // Cleared before the call, so if any step throws, the caller sees an empty output rather than
  // its old text.
  OutPutParams.clear();
  return Call(
      Message(), TransportChannel(), GetInterfaceName(), "Execute",
      [&](rpc::Message& m) {
        // Execute is the only Svr_SysInfo operation whose parameters travel as WideString (UTF-8)
        // instead of AnsiString.
        m.Write("ProcessLogicalName", rpc::Value::Wide(ProcessLogicalName));
        m.Write("InputParams", rpc::Value::Wide(InputParams));
      },
      [&](rpc::Message& m) {
        // "Result" is read before "OutPutParams". If the second read throws, OutPutParams keeps
        // the empty value it was given at the start.
        std::string result = m.Read("Result", rpc::Type::kWideString).text;
        OutPutParams = m.Read("OutPutParams", rpc::Type::kWideString).text;
        return result;
      });
}

// Reads the platform server record; the call takes no inputs.
std::string TSvr_SysInfo_Proxy::GetPlatformServer() {
  return Call(Message(), TransportChannel(), GetInterfaceName(), "GetPlatformServer", NoInputs,
              ReadAnsiResult);
}

// Sends one AnsiString record and returns the server's boolean answer.
bool TSvr_SysInfo_Proxy::SetPlatformServer(const std::string& SysInfo) {
  return Call(
      Message(), TransportChannel(), GetInterfaceName(), "SetPlatformServer",
      [&](rpc::Message& m) { m.Write("SysInfo", rpc::Value::Ansi(SysInfo)); }, ReadBooleanResult);
}

std::string TSvr_SysInfo_Proxy::GetPlatformClient() {
  return Call(Message(), TransportChannel(), GetInterfaceName(), "GetPlatformClient", NoInputs,
              ReadAnsiResult);
}

bool TSvr_SysInfo_Proxy::SetPlatformClient(const std::string& SysInfo) {
  return Call(
      Message(), TransportChannel(), GetInterfaceName(), "SetPlatformClient",
      [&](rpc::Message& m) { m.Write("SysInfo", rpc::Value::Ansi(SysInfo)); }, ReadBooleanResult);
}

// The list is cleared first, so a failed call leaves it empty instead of holding the previous
// services.
bool TSvc_SysAdmin_Proxy::GetServices(ServiceList& aServiceList) {
  aServiceList.Clear();
  return Call(Message(), TransportChannel(), GetInterfaceName(), "GetServices", NoInputs,
              [&](rpc::Message& m) {
                // The boolean "Result" is read before the list. ReadComplex then fills the cleared
                // list from the "aServiceList" value.
                bool result = ReadBooleanResult(m);
                aServiceList.ReadComplex(m.Read("aServiceList", rpc::Type::kServiceList));
                return result;
              });
}

// The empty `read` step keeps Call's shape for an operation with no answer. Errors from dispatch
// still propagate to the caller.
void TSvc_SysAdmin_Proxy::InterruptServices() {
  Call(Message(), TransportChannel(), GetInterfaceName(), "InterruptServices", NoInputs,
       [](rpc::Message&) {});
}

// Same shape as InterruptServices: no inputs and no answer, but failures still throw.
void TSvc_SysAdmin_Proxy::ReleaseServices() {
  Call(Message(), TransportChannel(), GetInterfaceName(), "ReleaseServices", NoInputs,
       [](rpc::Message&) {});
}

// No inputs; the answer is the boolean "Result".
bool TSvc_SysAdmin_Proxy::ServicesInterrupted() {
  return Call(Message(), TransportChannel(), GetInterfaceName(), "ServicesInterrupted", NoInputs,
              ReadBooleanResult);
}
