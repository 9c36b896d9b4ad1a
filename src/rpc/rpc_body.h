#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "rpc/rpc_message.h"

// The body of a frame: a request or a response as MessagePack, in the
// schema docs/protocol.md gives. Decoding takes bytes from outside: it never
// raises, and gives nothing for anything off the schema.
namespace rpc {

// Maps and arrays nested deeper than this are refused before they are read,
// so hostile input cannot exhaust the stack.
inline constexpr int kMaxBodyDepth = 8;

std::vector<uint8_t> EncodeRequestBody(const Request& request);
std::optional<Request> DecodeRequestBody(std::span<const uint8_t> body);

std::vector<uint8_t> EncodeResponseBody(const Response& response);
std::optional<Response> DecodeResponseBody(std::span<const uint8_t> body);

}  // namespace rpc
