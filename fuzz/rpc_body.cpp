// Fuzz target of the channel's decoders: the request and response bodies
// and the frame opener, fed the same bytes. A body that decodes must encode
// and decode back to the same value (the round trip is the reference model).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "rpc/rpc_body.h"
#include "rpc/rpc_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (auto request = rpc::DecodeRequestBody(bytes)) {
    if (rpc::DecodeRequestBody(rpc::EncodeRequestBody(*request)) != request) std::abort();
  }
  if (auto response = rpc::DecodeResponseBody(bytes)) {
    if (rpc::DecodeResponseBody(rpc::EncodeResponseBody(*response)) != response) std::abort();
  }
  // The key of the protocol document's worked example (client to server).
  static constexpr uint8_t kKey[16] = {0xb3, 0xcc, 0x42, 0x2d, 0x38, 0x8c, 0x5b, 0xd9,
                                       0xfb, 0xb8, 0x4b, 0x21, 0xce, 0x7f, 0x87, 0xe5};
  // A named result: GCC 12 at -O2 takes the destruction of an unnamed one
  // for a read of uninitialised memory.
  if (auto body = rpc::OpenFrame(kKey, 0, bytes, 1u << 20)) {
    const auto request = rpc::DecodeRequestBody(*body);
    if (request && request->operation.size() > size) std::abort();
  }
  return 0;
}
