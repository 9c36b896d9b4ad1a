// The message a proxy fills and the in-process channel.
#include "rpc/rpc_message.h"

#include "base/exception.h"

namespace rpc {

// Each factory sets type and only the field that goes with it; the other fields keep their
// defaults.
Value Value::Ansi(std::string text) {
  Value value;
  value.type = Type::kAnsiString;
  value.text = std::move(text);
  return value;
}

Value Value::Wide(std::string text) {
  Value value;
  value.type = Type::kWideString;
  value.text = std::move(text);
  return value;
}

Value Value::Integer(int32_t number) {
  Value value;
  value.type = Type::kInteger;
  value.integer = number;
  return value;
}

Value Value::Boolean(bool flag) {
  Value value;
  value.type = Type::kBoolean;
  value.boolean = flag;
  return value;
}

Value Value::Services(std::vector<ServiceEntry> services) {
  Value value;
  value.type = Type::kServiceList;
  value.services = std::move(services);
  return value;
}

// Reset first, so inputs, the response and the finalized flag from an earlier call are cleared.
// The channel argument is not used.
void Message::InitializeRequest(Channel&, const std::string& library,
                                const std::string& interface_name, const std::string& operation) {
  Reset();
  FRequest.library = library;
  FRequest.interface_name = interface_name;
  FRequest.operation = operation;
}

// Appends in call order; a repeated name adds a second input.
void Message::Write(const std::string& name, Value value) {
  FRequest.inputs.push_back(Parameter{name, std::move(value)});
}

void Message::Finalize() { FFinalized = true; }

// Returns the first output matching both name and type; a name with another type does not match,
// and no match throws Exception.
Value Message::Read(const std::string& name, Type type) const {
  for (const Parameter& output : FResponse.outputs) {
    if (output.name == name && output.value.type == type) return output.value;
  }
  throw Exception("La respuesta no contiene el valor " + name + ".");
}

void Message::Reset() {
  FRequest = Request();
  FResponse = Response();
  FFinalized = false;
}

// Runs the handler in the same process. A failed response is thrown as Exception with its message,
// while the error class is not carried into the exception; otherwise the response is stored in the
// message.
void LocalChannel::Dispatch(Message& message) {
  Response response = FHandler(message.GetRequest());
  if (response.failed) throw Exception(response.error_message);
  message.SetResponse(std::move(response));
}

}  // namespace rpc
