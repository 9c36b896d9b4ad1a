// The hello, the key derivation and the sealed frames of the channel.
#include "rpc/rpc_protocol.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/exception.h"
#include "platform/crypto.h"

namespace rpc {
namespace {

// Builds the per-frame nonce: the loop writes the counter's lowest byte to index 11 and its
// highest to index 4, leaving indices 0 to 3 zero; for counter 1 only the last byte is 1.
std::array<uint8_t, platform::kGcmNonceSize> FrameNonce(uint64_t counter) {
  // Four zero bytes, then the counter big-endian: each key is used by one
  // direction only, so the counter alone keeps the nonces unique.
  std::array<uint8_t, platform::kGcmNonceSize> nonce{};
  for (int i = 0; i < 8; ++i) nonce[11 - i] = static_cast<uint8_t>(counter >> (8 * i));
  return nonce;
}

// Big-endian length, most significant byte first: a length of 272 gives the bytes 0, 0, 1, 16.
std::array<uint8_t, kFrameHeaderSize> FrameHeader(uint32_t length) {
  return {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
          static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
}

// Turns a failing platform status into an Exception with its message; used only where the failure
// is the library's own, never for a check on received bytes.
void Check(const platform::Status& status) {
  if (!status.ok()) throw Exception("Error criptográfico: " + status.message());
}

// Asks HKDF-Expand for 16 bytes under the given info label, the key size SealFrame and OpenFrame
// take, and copies them into a fixed array.
std::array<uint8_t, 16> Expand(const platform::Bytes& prk, const char* info) {
  const std::string label(info);
  platform::Bytes okm;
  Check(platform::HkdfSha256Expand(
      prk, std::span(reinterpret_cast<const uint8_t*>(label.data()), label.size()), 16, &okm));
  std::array<uint8_t, 16> out{};
  std::copy(okm.begin(), okm.end(), out.begin());
  return out;
}

}  // namespace

Nonce RandomNonce() {
  Nonce nonce{};
  Check(platform::RandomBytes(nonce));
  return nonce;
}

// Layout: bytes 0 to 3 the magic, byte 4 the version, bytes 5 to 20 the nonce, 21 bytes in all.
std::array<uint8_t, kHelloSize> EncodeHello(const Nonce& nonce) {
  std::array<uint8_t, kHelloSize> hello{};
  std::copy(kHelloMagic.begin(), kHelloMagic.end(), hello.begin());
  hello[4] = kProtocolVersion;
  std::copy(nonce.begin(), nonce.end(), hello.begin() + 5);
  return hello;
}

std::optional<Nonce> DecodeHello(std::span<const uint8_t> hello) {
  // A hello of any other size, magic or version gives nothing rather than raising.
  if (hello.size() != kHelloSize ||
      !std::equal(kHelloMagic.begin(), kHelloMagic.end(), hello.begin()) ||
      hello[4] != kProtocolVersion) {
    return std::nullopt;
  }
  Nonce nonce{};
  std::copy(hello.begin() + 5, hello.end(), nonce.begin());
  return nonce;
}

SessionKeys DeriveSessionKeys(const ChannelKey& key, const Nonce& client_nonce,
                              const Nonce& server_nonce) {
  // The 32-byte salt is the client nonce followed by the server nonce; both sides must keep this
  // order, since swapped nonces derive other keys.
  std::vector<uint8_t> salt(client_nonce.begin(), client_nonce.end());
  salt.insert(salt.end(), server_nonce.begin(), server_nonce.end());
  // One extract, two expands: the same keys as two whole HKDF runs.
  platform::Bytes prk;
  Check(platform::HkdfSha256Extract(key, salt, &prk));
  SessionKeys keys;
  keys.client_to_server = Expand(prk, kClientToServerInfo);
  keys.server_to_client = Expand(prk, kServerToClientInfo);
  return keys;
}

std::optional<uint32_t> DecodeFrameLength(std::span<const uint8_t> header,
                                          uint32_t max_frame_size) {
  if (header.size() != kFrameHeaderSize) return std::nullopt;
  uint32_t length = (uint32_t{header[0]} << 24) | (uint32_t{header[1]} << 16) |
                    (uint32_t{header[2]} << 8) | uint32_t{header[3]};
  // The announced length counts ciphertext and tag but not the header, so anything under 16 cannot
  // hold a tag; a header announcing exactly 16 is an empty body.
  if (length < kFrameTagSize || length > max_frame_size) return std::nullopt;
  return length;
}

std::optional<std::vector<uint8_t>> SealFrame(std::span<const uint8_t, 16> key, uint64_t counter,
                                              std::span<const uint8_t> body,
                                              uint32_t max_frame_size) {
  // The cap is tested by subtracting from it, so the body size plus the tag is never computed
  // where it could overflow: with a cap of 1024, a body of 1009 leaves 15 and gives nothing, a
  // body of 1008 seals to exactly 1024.
  if (body.size() > max_frame_size || max_frame_size - body.size() < kFrameTagSize) {
    return std::nullopt;
  }
  // The header announces body plus tag and is sealed as the additional data.
  const auto header = FrameHeader(static_cast<uint32_t>(body.size() + kFrameTagSize));
  platform::Bytes sealed;
  Check(platform::Aes128GcmSeal(key, FrameNonce(counter), header, body, &sealed));
  std::vector<uint8_t> frame(header.begin(), header.end());
  frame.insert(frame.end(), sealed.begin(), sealed.end());
  return frame;
}

std::optional<std::vector<uint8_t>> OpenFrame(std::span<const uint8_t, 16> key, uint64_t counter,
                                              std::span<const uint8_t> frame,
                                              uint32_t max_frame_size) {
  if (frame.size() < kFrameHeaderSize) return std::nullopt;
  std::span<const uint8_t> header = frame.first(kFrameHeaderSize);
  std::optional<uint32_t> length = DecodeFrameLength(header, max_frame_size);
  // The announced length must equal exactly the bytes after the header; a frame with bytes missing
  // or left over is refused before any decryption.
  if (!length || *length != frame.size() - kFrameHeaderSize) return std::nullopt;
  // The open's status is tested here instead of passed to Check, so a bad tag gives nothing
  // instead of raising.
  platform::Bytes body;
  // The header is the additional data: a changed length fails the tag too.
  if (!platform::Aes128GcmOpen(key, FrameNonce(counter), header, frame.subspan(kFrameHeaderSize),
                               &body)
           .ok()) {
    return std::nullopt;
  }
  return body;
}

}  // namespace rpc
