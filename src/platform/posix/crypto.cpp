// Random bytes, HMAC-SHA256 and AES-128-GCM from OpenSSL libcrypto.
#include "platform/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>
#include <string>

namespace platform {
namespace {

// OpenSSL reports through its own error queue, not errno.
Status OpenSslError(const std::string& what) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  char text[256] = "";
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  return Status::Error(code != 0 ? static_cast<int>(code & 0x7fffffff) : -1,
                       Status::Category::kOther, what + ": " + text);
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

bool SizesFit(ByteView key, ByteView nonce) {
  return key.size() == kAes128KeySize && nonce.size() == kGcmNonceSize;
}

Status BadSizes() {
  return Status::Error(-1, Status::Category::kOther, "AES-GCM: wrong key or nonce size");
}

}  // namespace

Status RandomBytes(std::span<uint8_t> out) {
  if (out.empty()) return Status();
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) return OpenSslError("RAND_bytes");
  return Status();
}

Status HmacSha256(ByteView key, ByteView data, Bytes* mac) {
  mac->assign(kSha256Size, 0);
  unsigned int size = 0;
  // A null key pointer means "no key" to OpenSSL; an empty key is valid HMAC.
  static const uint8_t kNoKey = 0;
  if (HMAC(EVP_sha256(), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()),
           data.data(), data.size(), mac->data(), &size) == nullptr ||
      size != kSha256Size) {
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
  Bytes out(plaintext.size() + kGcmTagSize);
  int written = 0;
  int final_written = 0;
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) != 1 ||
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
  const size_t size = sealed.size() - kGcmTagSize;
  Bytes tag(sealed.begin() + static_cast<std::ptrdiff_t>(size), sealed.end());
  CipherContext context(EVP_CIPHER_CTX_new());
  Bytes out(size);
  int written = 0;
  int final_written = 0;
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) != 1 ||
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
    ERR_clear_error();
    return Status::Error(-1, Status::Category::kOther, "AES-GCM open: tag mismatch");
  }
  *plaintext = std::move(out);
  return Status();
}

}  // namespace platform
