#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/status.h"

// Random bytes, HMAC-SHA256, HKDF-SHA256 and AES-128-GCM for the encrypted
// channel. The primitives come from the system's crypto library, never from
// code of our own: Windows CNG (bcrypt), OpenSSL libcrypto on POSIX.
namespace platform {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline constexpr size_t kSha256Size = 32;
inline constexpr size_t kAes128KeySize = 16;
inline constexpr size_t kGcmNonceSize = 12;
inline constexpr size_t kGcmTagSize = 16;

// Fills `out` from the system's cryptographic random source.
// Windows: BCryptGenRandom with the system-preferred generator.
// POSIX: OpenSSL RAND_bytes.
Status RandomBytes(std::span<uint8_t> out);

// HMAC-SHA256 of `data` under `key`, 32 bytes into `mac`.
// Windows: a SHA-256 provider opened with BCRYPT_ALG_HANDLE_HMAC_FLAG.
// POSIX: OpenSSL EVP_MAC "HMAC" with SHA256, one context per thread.
Status HmacSha256(ByteView key, ByteView data, Bytes* mac);

// HKDF-SHA256 (RFC 5869): extract with `salt` and `ikm`, then expand with
// `info` to `length` bytes (at most 255 * 32). Built on HmacSha256 on both
// platforms.
Status HkdfSha256(ByteView ikm, ByteView salt, ByteView info, size_t length, Bytes* okm);
// The two steps of HkdfSha256, for a caller that expands several keys from
// one extract: the 32-byte pseudorandom key, then `length` bytes from it.
Status HkdfSha256Extract(ByteView ikm, ByteView salt, Bytes* prk);
Status HkdfSha256Expand(ByteView prk, ByteView info, size_t length, Bytes* okm);

// AES-128-GCM with a 96-bit nonce: `sealed` receives the ciphertext, as long
// as `plaintext`, followed by the 16-byte tag. `aad` is authenticated, not
// encrypted.
// Windows: BCryptEncrypt on an AES key in BCRYPT_CHAIN_MODE_GCM.
// POSIX: OpenSSL EVP_aes_128_gcm.
Status Aes128GcmSeal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext, Bytes* sealed);

// The reverse of Aes128GcmSeal. Fails, leaving `plaintext` empty, when the
// tag does not match: no byte of an unauthenticated message is handed out.
Status Aes128GcmOpen(ByteView key, ByteView nonce, ByteView aad, ByteView sealed, Bytes* plaintext);

}  // namespace platform
