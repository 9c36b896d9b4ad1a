// Random bytes, HMAC-SHA256 and AES-128-GCM from OpenSSL libcrypto.
#include "platform/crypto.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>
#include <string>

namespace platform {
namespace {

// OpenSSL reports through its own error queue, not errno.
Status OpenSslError(const std::string& what) {
  // Takes the oldest queued error and drops the rest, so a later failure reports its own error,
  // not a leftover.
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  char text[256] = "";
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  // The top bit is masked so the code stays a non-negative int; -1 means the queue was empty.
  return Status::Error(code != 0 ? static_cast<int>(code & 0x7fffffff) : -1,
                       Status::Category::kOther, what + ": " + text);
}

// Frees the context on every return path of Seal and Open.
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

struct MacContextFree {
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

// An HMAC-SHA256 context per thread, its algorithm fetched once: OpenSSL 3's
// one-shot HMAC() fetches the MAC and the digest on every call, which costs
// several times the hashing of a short message.
EVP_MAC_CTX* HmacContext() {
  // The lambda runs once per thread. A failed fetch or digest setting leaves the pointer null,
  // which HmacSha256 reports as an error.
  thread_local std::unique_ptr<EVP_MAC_CTX, MacContextFree> context = [] {
    std::unique_ptr<EVP_MAC_CTX, MacContextFree> made;
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    if (mac == nullptr) return made;
    made.reset(EVP_MAC_CTX_new(mac));
    EVP_MAC_free(mac);  // the context holds its own reference
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_END};
    if (made && EVP_MAC_CTX_set_params(made.get(), params) != 1) made.reset();
    return made;
  }();
  return context.get();
}

// Fetched once: EVP_aes_128_gcm() makes OpenSSL 3 look the algorithm up by
// name again at every initialisation.
const EVP_CIPHER* Aes128Gcm() {
  // A function-local static, initialised once even with several threads; Seal and Open check it
  // for null.
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-GCM", nullptr);
  return cipher;
}

bool SizesFit(ByteView key, ByteView nonce) {
  return key.size() == kAes128KeySize && nonce.size() == kGcmNonceSize;
}

Status BadSizes() {
  return Status::Error(-1, Status::Category::kOther, "AES-GCM: wrong key or nonce size");
}

}  // namespace

Status RandomBytes(std::span<uint8_t> out) {
  // An empty buffer succeeds without calling RAND_bytes.
  if (out.empty()) return Status();
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) return OpenSslError("RAND_bytes");
  return Status();
}

Status HmacSha256(ByteView key, ByteView data, Bytes* mac) {
  // EVP_MAC_final writes into this buffer and is told its capacity, so the size is set first. On
  // failure it is cleared, so no partial MAC reaches the caller.
  mac->assign(kSha256Size, 0);
  size_t size = 0;
  // A null key pointer means "keep the last key" to OpenSSL; an empty key
  // is a valid HMAC key.
  static const uint8_t kNoKey = 0;
  EVP_MAC_CTX* context = HmacContext();
  if (context == nullptr ||
      EVP_MAC_init(context, key.empty() ? &kNoKey : key.data(), key.size(), nullptr) != 1 ||
      EVP_MAC_update(context, data.data(), data.size()) != 1 ||
      EVP_MAC_final(context, mac->data(), &size, mac->size()) != 1 || size != kSha256Size) {
    mac->clear();
    return OpenSslError("HMAC");
  }
  return Status();
}

Status Aes128GcmSeal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext,
                     Bytes* sealed) {
  sealed->clear();
  if (!SizesFit(key, nonce)) return BadSizes();
  CipherContext context(EVP_CIPHER_CTX_new());
  // Ciphertext, then tag: a 5-byte plaintext gives 21 bytes, with the tag at bytes 5 to 20.
  Bytes out(plaintext.size() + kGcmTagSize);
  int written = 0;
  int final_written = 0;
  // The nonce length is set between the two inits because the key and nonce go in only after it.
  // The AAD is fed with a null output buffer, and GCM adds no bytes at the final step.
  if (!context || Aes128Gcm() == nullptr ||
      EVP_EncryptInit_ex(context.get(), Aes128Gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
      (!aad.empty() && EVP_EncryptUpdate(context.get(), nullptr, &written, aad.data(),
                                         static_cast<int>(aad.size())) != 1) ||
      EVP_EncryptUpdate(context.get(), out.data(), &written, plaintext.data(),
                        static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out.data() + written, &final_written) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize,
                          out.data() + plaintext.size()) != 1) {
    return OpenSslError("AES-GCM seal");
  }
  *sealed = std::move(out);
  return Status();
}

Status Aes128GcmOpen(ByteView key, ByteView nonce, ByteView aad, ByteView sealed,
                     Bytes* plaintext) {
  plaintext->clear();
  if (!SizesFit(key, nonce)) return BadSizes();
  if (sealed.size() < kGcmTagSize) {
    return Status::Error(-1, Status::Category::kOther, "AES-GCM: shorter than the tag");
  }
  // A 21-byte input gives 5 bytes of ciphertext and takes the last 16 as the tag; exactly 16 bytes
  // gives an empty plaintext.
  const size_t size = sealed.size() - kGcmTagSize;
  Bytes tag(sealed.begin() + static_cast<std::ptrdiff_t>(size), sealed.end());
  CipherContext context(EVP_CIPHER_CTX_new());
  Bytes out(size);
  int written = 0;
  int final_written = 0;
  // The expected tag must be set before EVP_DecryptFinal_ex, which compares it.
  if (!context || Aes128Gcm() == nullptr ||
      EVP_DecryptInit_ex(context.get(), Aes128Gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
      (!aad.empty() && EVP_DecryptUpdate(context.get(), nullptr, &written, aad.data(),
                                         static_cast<int>(aad.size())) != 1) ||
      EVP_DecryptUpdate(context.get(), out.data(), &written, sealed.data(),
                        static_cast<int>(size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag.data()) != 1) {
    return OpenSslError("AES-GCM open");
  }
  // The tag is checked here; until it passes, `out` is never handed out.
  if (EVP_DecryptFinal_ex(context.get(), out.data() + written, &final_written) != 1) {
    // The mismatch is reported with its own message, so the queued OpenSSL error is dropped.
    ERR_clear_error();
    return Status::Error(-1, Status::Category::kOther, "AES-GCM open: tag mismatch");
  }
  *plaintext = std::move(out);
  return Status();
}

}  // namespace platform
