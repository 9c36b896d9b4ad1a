#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "rpc/rpc_settings.h"

// The wire protocol of the encrypted channel (docs/protocol.md): the hello
// each side sends, the per-direction keys, and the sealed frames. Opening
// takes bytes from outside: it never raises, and gives nothing for anything
// that fails a check.
namespace rpc {

using Nonce = std::array<uint8_t, 16>;

// "VRPC" and the protocol version.
inline constexpr std::array<uint8_t, 4> kHelloMagic = {0x56, 0x52, 0x50, 0x43};
inline constexpr uint8_t kProtocolVersion = 1;
inline constexpr size_t kHelloSize = 4 + 1 + 16;
inline constexpr size_t kFrameHeaderSize = 4;
inline constexpr size_t kFrameTagSize = 16;

// The HKDF-SHA256 info strings of the two keys.
inline constexpr const char* kClientToServerInfo = "velmo-rpc v1 client to server";
inline constexpr const char* kServerToClientInfo = "velmo-rpc v1 server to client";

struct SessionKeys {
  std::array<uint8_t, 16> client_to_server{};
  std::array<uint8_t, 16> server_to_client{};
};

// A fresh nonce from the system's cryptographic random source; raises
// Exception when the source fails.
Nonce RandomNonce();

std::array<uint8_t, kHelloSize> EncodeHello(const Nonce& nonce);
// The nonce of a hello with the right magic and version.
std::optional<Nonce> DecodeHello(std::span<const uint8_t> hello);

// HKDF-SHA256 with the channel key as input keying material and the client
// nonce followed by the server nonce as salt. Raises Exception when the
// crypto library fails.
SessionKeys DeriveSessionKeys(const ChannelKey& key, const Nonce& client_nonce,
                              const Nonce& server_nonce);

// The sealed length a frame header announces, when it is at least a tag and
// at most `max_frame_size`.
std::optional<uint32_t> DecodeFrameLength(std::span<const uint8_t> header, uint32_t max_frame_size);

// The whole frame (header, ciphertext, tag) of `body` as the `counter`-th
// frame of its direction; nothing when it would pass `max_frame_size`.
// Raises Exception when the crypto library fails.
std::optional<std::vector<uint8_t>> SealFrame(std::span<const uint8_t, 16> key, uint64_t counter,
                                              std::span<const uint8_t> body,
                                              uint32_t max_frame_size);

// The body of a whole frame, when its header agrees with its size and the
// cap and its tag holds for `key` and `counter`.
std::optional<std::vector<uint8_t>> OpenFrame(std::span<const uint8_t, 16> key, uint64_t counter,
                                              std::span<const uint8_t> frame,
                                              uint32_t max_frame_size);

}  // namespace rpc
