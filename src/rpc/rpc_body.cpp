// The MessagePack body codec, through nlohmann json's MessagePack support.
#include "rpc/rpc_body.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <string>

#include "base/utf8.h"

namespace rpc {
namespace {

// Keys are written in the order the protocol document shows them.
using Json = nlohmann::ordered_json;

// The order must match the Type enum, because a type's number is used as its index here.
constexpr const char* kTypeNames[] = {"AnsiString", "WideString", "Integer", "Boolean",
                                      "ServiceList"};

// Precondition: type is one of the five enum values; anything else indexes past the array.
const char* TypeName(Type type) { return kTypeNames[static_cast<int>(type)]; }

// Exact, case-sensitive match; an unknown name gives nullopt.
std::optional<Type> TypeFromName(const std::string& name) {
  for (int i = 0; i < 5; ++i) {
    if (name == kTypeNames[i]) return static_cast<Type>(i);
  }
  return std::nullopt;
}

// Carries the bytes as MessagePack bin with no text check, so non-UTF-8 ANSI text survives
// unchanged.
Json Bytes(const std::string& text) {
  return Json::binary(std::vector<uint8_t>(text.begin(), text.end()));
}

Json EncodeValue(const Value& value) {
  switch (value.type) {
    case Type::kAnsiString:
      return Bytes(value.text);
    case Type::kWideString:
      // A wide string goes out as MessagePack str, holding UTF-8.
      return Json(value.text);
    case Type::kInteger:
      return Json(value.integer);
    case Type::kBoolean:
      return Json(value.boolean);
    // Each entry becomes a map of a Name as bin and a Start as bool.
    case Type::kServiceList: {
      Json list = Json::array();
      for (const ServiceEntry& entry : value.services) {
        Json item = Json::object();
        item["Name"] = Bytes(entry.name);
        item["Start"] = entry.start;
        list.push_back(std::move(item));
      }
      return list;
    }
  }
  // Reached only for a type value outside the enum.
  return Json();
}

// Each parameter becomes a map with the keys name, type and value, in that order.
Json EncodeParameters(const std::vector<Parameter>& parameters) {
  Json list = Json::array();
  for (const Parameter& parameter : parameters) {
    Json item = Json::object();
    item["name"] = parameter.name;
    item["type"] = TypeName(parameter.value.type);
    item["value"] = EncodeValue(parameter.value);
    list.push_back(std::move(item));
  }
  return list;
}

// Builds the document like nlohmann's own DOM parser, but refuses nesting
// past kMaxBodyDepth as soon as it opens, before the reader recurses into it.
class DepthLimitedSax {
 public:
  // The DOM builder is created with exceptions off, so its errors come back as false.
  explicit DepthLimitedSax(Json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) {
    // Counts each opened map or array; a ninth nested level returns false, which stops the parse.
    return ++depth_ <= kMaxBodyDepth && dom_.start_object(size);
  }
  bool key(Json::string_t& value) { return dom_.key(value); }
  // Closing brings the depth back down, so sibling containers do not add up.
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return ++depth_ <= kMaxBodyDepth && dom_.start_array(size); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) {
    return dom_.parse_error(position, token, error);
  }

 private:
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  // Current nesting depth, from 0 up to kMaxBodyDepth.
  int depth_ = 0;
};

std::optional<Json> Parse(std::span<const uint8_t> body) {
  Json root;
  DepthLimitedSax sax(root);
  try {
    // Strict mode also rejects trailing bytes after the first complete value.
    if (!Json::sax_parse(body.begin(), body.end(), &sax, nlohmann::detail::input_format_t::msgpack,
                         true)) {
      return std::nullopt;
    }
  } catch (const std::exception&) {
    // Any exception thrown while reading counts as a malformed body.
    return std::nullopt;
  }
  return root;
}

// Returns a pointer into object, valid while object lives, or null when the key is absent.
const Json* Field(const Json& object, const char* name) {
  auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// A field that exists but is not a string counts as missing.
std::optional<std::string> TextField(const Json& object, const char* name) {
  const Json* field = Field(object, name);
  if (field == nullptr || !field->is_string()) return std::nullopt;
  return field->get<std::string>();
}

std::optional<std::string> BytesOf(const Json& value) {
  // Only plain bin is accepted; ext values, which carry a subtype, are refused.
  if (!value.is_binary() || value.get_binary().has_subtype()) return std::nullopt;
  const std::vector<uint8_t>& bytes = value.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

// Checks that the MessagePack shape fits the declared type, and refuses anything else rather than
// coercing it.
std::optional<Value> DecodeValue(Type type, const Json& json) {
  switch (type) {
    case Type::kAnsiString:
      if (std::optional<std::string> bytes = BytesOf(json)) return Value::Ansi(*bytes);
      return std::nullopt;
    case Type::kWideString:
      // The reader takes a str's bytes unchecked; broken UTF-8 would reach
      // the service and become characters its sender never wrote.
      if (!json.is_string() || !base::IsValidUtf8(json.get_ref<const Json::string_t&>())) {
        return std::nullopt;
      }
      return Value::Wide(json.get<std::string>());
    case Type::kInteger:
      // Non-negative MessagePack integers come in as unsigned, so 3000000000 is refused above
      // INT32_MAX.
      if (json.is_number_unsigned()) {
        auto number = json.get<Json::number_unsigned_t>();
        if (number > static_cast<Json::number_unsigned_t>(std::numeric_limits<int32_t>::max())) {
          return std::nullopt;
        }
        return Value::Integer(static_cast<int32_t>(number));
      }
      // Negative values are range-checked as well, so -2147483649 is refused.
      if (json.is_number_integer()) {
        auto number = json.get<Json::number_integer_t>();
        if (number < std::numeric_limits<int32_t>::min() ||
            number > std::numeric_limits<int32_t>::max()) {
          return std::nullopt;
        }
        return Value::Integer(static_cast<int32_t>(number));
      }
      return std::nullopt;
    case Type::kBoolean:
      if (!json.is_boolean()) return std::nullopt;
      return Value::Boolean(json.get<bool>());
    // Every item needs a bin Name and a bool Start; extra keys are ignored, and one bad item
    // refuses the whole list.
    case Type::kServiceList: {
      if (!json.is_array()) return std::nullopt;
      std::vector<ServiceEntry> entries;
      for (const Json& item : json) {
        if (!item.is_object()) return std::nullopt;
        const Json* name = Field(item, "Name");
        const Json* start = Field(item, "Start");
        if (name == nullptr || start == nullptr || !start->is_boolean()) return std::nullopt;
        std::optional<std::string> bytes = BytesOf(*name);
        if (!bytes) return std::nullopt;
        entries.push_back(ServiceEntry{*bytes, start->get<bool>()});
      }
      return Value::Services(std::move(entries));
    }
  }
  return std::nullopt;
}

// One bad parameter refuses the whole list; duplicate names are kept in their order.
std::optional<std::vector<Parameter>> DecodeParameters(const Json* list) {
  if (list == nullptr || !list->is_array()) return std::nullopt;
  std::vector<Parameter> parameters;
  for (const Json& item : *list) {
    if (!item.is_object()) return std::nullopt;
    std::optional<std::string> name = TextField(item, "name");
    std::optional<std::string> type_name = TextField(item, "type");
    const Json* value = Field(item, "value");
    if (!name || !type_name || value == nullptr) return std::nullopt;
    // An unknown type name makes the list undecodable.
    std::optional<Type> type = TypeFromName(*type_name);
    if (!type) return std::nullopt;
    std::optional<Value> decoded = DecodeValue(*type, *value);
    if (!decoded) return std::nullopt;
    parameters.push_back(Parameter{*name, std::move(*decoded)});
  }
  return parameters;
}

}  // namespace

// Keys go out in the order library, interface, operation, inputs.
std::vector<uint8_t> EncodeRequestBody(const Request& request) {
  Json body = Json::object();
  body["library"] = request.library;
  body["interface"] = request.interface_name;
  body["operation"] = request.operation;
  body["inputs"] = EncodeParameters(request.inputs);
  return Json::to_msgpack(body);
}

// All four fields are required; extra top-level keys are ignored.
std::optional<Request> DecodeRequestBody(std::span<const uint8_t> bytes) {
  std::optional<Json> body = Parse(bytes);
  if (!body || !body->is_object()) return std::nullopt;
  std::optional<std::string> library = TextField(*body, "library");
  std::optional<std::string> interface_name = TextField(*body, "interface");
  std::optional<std::string> operation = TextField(*body, "operation");
  std::optional<std::vector<Parameter>> inputs = DecodeParameters(Field(*body, "inputs"));
  if (!library || !interface_name || !operation || !inputs) return std::nullopt;
  return Request{*library, *interface_name, *operation, std::move(*inputs)};
}

std::vector<uint8_t> EncodeResponseBody(const Response& response) {
  Json body = Json::object();
  // A failed response carries only error with its class and message; a successful one carries only
  // outputs.
  if (response.failed) {
    Json error = Json::object();
    error["class"] = response.error_class;
    error["message"] = response.error_message;
    body["error"] = std::move(error);
  } else {
    body["outputs"] = EncodeParameters(response.outputs);
  }
  return Json::to_msgpack(body);
}

// An error map needs string class and message; an outputs list is decoded like request inputs.
std::optional<Response> DecodeResponseBody(std::span<const uint8_t> bytes) {
  std::optional<Json> body = Parse(bytes);
  if (!body || !body->is_object()) return std::nullopt;
  const Json* error = Field(*body, "error");
  const Json* outputs = Field(*body, "outputs");
  // Exactly one of the two: an answer that is both or neither is malformed.
  if ((error == nullptr) == (outputs == nullptr)) return std::nullopt;
  Response response;
  if (error != nullptr) {
    if (!error->is_object()) return std::nullopt;
    std::optional<std::string> class_name = TextField(*error, "class");
    std::optional<std::string> message = TextField(*error, "message");
    if (!class_name || !message) return std::nullopt;
    response.failed = true;
    response.error_class = *class_name;
    response.error_message = *message;
    return response;
  }
  std::optional<std::vector<Parameter>> decoded = DecodeParameters(outputs);
  if (!decoded) return std::nullopt;
  response.outputs = std::move(*decoded);
  return response;
}

}  // namespace rpc
