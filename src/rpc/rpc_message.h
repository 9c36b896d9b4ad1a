#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The calls of the remote interfaces as they travel, independent of the
// transport: the library, interface and operation names, and named, typed
// parameters. A proxy fills a Message; a Channel carries it to the service
// and brings the answer back into it.
namespace rpc {

// The types a parameter travels as.
enum class Type { kAnsiString, kWideString, kInteger, kBoolean, kServiceList };

// One element of a service list.
struct ServiceEntry {
  std::string name;  // 8-bit text in the ANSI code page
  bool start = false;
  bool operator==(const ServiceEntry&) const = default;
};

// One typed value. AnsiString holds 8-bit text in the ANSI code page,
// WideString UTF-8 text; the other members hold the other types.
struct Value {
  Type type = Type::kAnsiString;
  std::string text;
  int32_t integer = 0;
  bool boolean = false;
  std::vector<ServiceEntry> services;

  static Value Ansi(std::string text);
  static Value Wide(std::string text);
  static Value Integer(int32_t number);
  static Value Boolean(bool flag);
  static Value Services(std::vector<ServiceEntry> services);
  bool operator==(const Value&) const = default;
};

struct Parameter {
  std::string name;
  Value value;
  bool operator==(const Parameter&) const = default;
};

// A call: names and the inputs in the order written.
struct Request {
  std::string library;
  std::string interface_name;
  std::string operation;
  std::vector<Parameter> inputs;
  bool operator==(const Request&) const = default;
};

// The answer: "Result" and the outputs by name, or the service's failure
// (the class name and message of what it raised).
struct Response {
  std::vector<Parameter> outputs;
  bool failed = false;
  std::string error_class;
  std::string error_message;
  bool operator==(const Response&) const = default;
};

class Channel;

// One call's message, used in the order a proxy uses it: start a request,
// write the inputs, finalise, dispatch through a channel, read the answer,
// reset for the next call.
class Message {
 public:
  void InitializeRequest(Channel& channel, const std::string& library,
                         const std::string& interface_name, const std::string& operation);
  void Write(const std::string& name, Value value);
  void Finalize();
  // The answer's value `name`; raises Exception when the answer holds no
  // value of that name and type.
  Value Read(const std::string& name, Type type) const;
  // Forgets the request and the answer.
  void Reset();

  const Request& GetRequest() const { return FRequest; }
  bool Finalized() const { return FFinalized; }
  // Puts the answer in place of the request, as the channel receives it.
  void SetResponse(Response response) { FResponse = std::move(response); }
  const Response& GetResponse() const { return FResponse; }

 private:
  Request FRequest;
  Response FResponse;
  bool FFinalized = false;
};

// Carries a finalised message to the service and its answer back.
class Channel {
 public:
  virtual ~Channel() = default;
  // Raises Exception on every failure: no connection, a broken answer, or
  // the service's own failure (with the service's message).
  virtual void Dispatch(Message& message) = 0;
};

// What serves a request: the service's dispatcher.
using Handler = std::function<Response(const Request&)>;

// A channel to a handler in the same process, for tests and for a service
// that calls itself.
class LocalChannel : public Channel {
 public:
  explicit LocalChannel(Handler handler) : FHandler(std::move(handler)) {}
  void Dispatch(Message& message) override;

 private:
  Handler FHandler;
};

}  // namespace rpc
