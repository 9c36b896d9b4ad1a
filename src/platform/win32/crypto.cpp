// Random bytes, HMAC-SHA256 and AES-128-GCM from Windows CNG (bcrypt).
#include "platform/crypto.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <limits>
#include <string>

namespace platform {
namespace {

// CNG reports an NTSTATUS, not GetLastError.
Status NtError(NTSTATUS status, const std::string& what) {
  char code[16];
  std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(status));
  // A code of 0 would make ok() true for a failure, so a zero status is reported as -1; the
  // message shows the status as 8 hex digits, e.g. 00000010.
  return Status::Error(status != 0 ? static_cast<int>(status) : -1, Status::Category::kOther,
                       what + ": NTSTATUS 0x" + code);
}

// Opened once and kept for the life of the process: opening a provider is
// the costly step of a CNG call, and the handles are safe to share between
// threads. A failed open gives a null handle, reported by each call.
BCRYPT_ALG_HANDLE OpenProvider(const wchar_t* algorithm, ULONG flags, NTSTATUS* result) {
  BCRYPT_ALG_HANDLE handle = nullptr;
  *result = BCryptOpenAlgorithmProvider(&handle, algorithm, nullptr, flags);
  // On failure the handle is null and the status stays in *result for later reports.
  return BCRYPT_SUCCESS(*result) ? handle : nullptr;
}

struct Provider {
  BCRYPT_ALG_HANDLE handle = nullptr;
  NTSTATUS status = 0;
};

const Provider& HmacProvider() {
  // Opened on the first call; a function-local static initializer runs once even when threads
  // race, and a failure is kept, not retried.
  static const Provider provider = [] {
    Provider p;
    p.handle = OpenProvider(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG, &p.status);
    return p;
  }();
  return provider;
}

const Provider& GcmProvider() {
  static const Provider provider = [] {
    Provider p;
    p.handle = OpenProvider(BCRYPT_AES_ALGORITHM, 0, &p.status);
    if (p.handle != nullptr) {
      // GCM is set on the provider itself, so every key made from it uses that mode; sizeof counts
      // the wide string's terminating NUL.
      p.status =
          BCryptSetProperty(p.handle, BCRYPT_CHAINING_MODE,
                            reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                            sizeof(BCRYPT_CHAIN_MODE_GCM), 0);
      if (!BCRYPT_SUCCESS(p.status)) {
        // A provider without GCM is closed and nulled, and the status of the failed property call
        // is kept for reports.
        BCryptCloseAlgorithmProvider(p.handle, 0);
        p.handle = nullptr;
      }
    }
    return p;
  }();
  return provider;
}

// CNG takes non-const pointers and may refuse a null one even for no bytes.
PUCHAR In(ByteView bytes) {
  // One shared byte stands in for empty input, and it is always passed with a length of 0.
  static UCHAR empty = 0;
  return bytes.empty() ? &empty : const_cast<PUCHAR>(bytes.data());
}

// CNG takes each length as a ULONG; larger sizes are refused here instead of being truncated by
// the cast.
bool FitsUlong(size_t size) { return size <= std::numeric_limits<ULONG>::max(); }

class SymmetricKey {
 public:
  ~SymmetricKey() {
    if (handle_ != nullptr) BCryptDestroyKey(handle_);
  }
  NTSTATUS Generate(BCRYPT_ALG_HANDLE provider, ByteView secret) {
    // No key object buffer is passed (null, 0), so CNG allocates it itself; the destructor frees
    // the key.
    return BCryptGenerateSymmetricKey(provider, &handle_, nullptr, 0, In(secret),
                                      static_cast<ULONG>(secret.size()), 0);
  }
  BCRYPT_KEY_HANDLE get() const { return handle_; }

 private:
  BCRYPT_KEY_HANDLE handle_ = nullptr;
};

// What sealing and opening share: the size checks and the key on the
// process-wide GCM provider.
Status GcmKey(ByteView key, ByteView nonce, size_t size, SymmetricKey* handle) {
  // size is plaintext (or sealed) plus AAD, so once that sum fits a ULONG, each part does as well.
  if (key.size() != kAes128KeySize || nonce.size() != kGcmNonceSize || !FitsUlong(size)) {
    return Status::Error(-1, Status::Category::kOther, "AES-GCM: wrong key, nonce or data size");
  }
  const Provider& provider = GcmProvider();
  if (provider.handle == nullptr) return NtError(provider.status, "AES-GCM provider");
  // A fresh key is made from the shared provider on each call and destroyed when handle goes out
  // of scope.
  NTSTATUS status = handle->Generate(provider.handle, key);
  if (!BCRYPT_SUCCESS(status)) return NtError(status, "BCryptGenerateSymmetricKey");
  return Status();
}

BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO GcmInfo(ByteView nonce, ByteView aad, PUCHAR tag) {
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = In(nonce);
  info.cbNonce = static_cast<ULONG>(nonce.size());
  // Empty AAD goes to CNG as null with length 0, not through In().
  info.pbAuthData = aad.empty() ? nullptr : In(aad);
  info.cbAuthData = static_cast<ULONG>(aad.size());
  // CNG writes the tag here when sealing and reads it from here when opening.
  info.pbTag = tag;
  info.cbTag = kGcmTagSize;
  return info;
}

}  // namespace

Status RandomBytes(std::span<uint8_t> out) {
  // Zero bytes succeed at once, without calling CNG.
  if (out.empty()) return Status();
  if (!FitsUlong(out.size())) return Status::Error(-1, Status::Category::kOther, "too many bytes");
  // A null algorithm handle with the system-preferred flag draws from the system's default
  // generator.
  NTSTATUS status = BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                    BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(status)) return NtError(status, "BCryptGenRandom");
  return Status();
}

Status HmacSha256(ByteView key, ByteView data, Bytes* mac) {
  // Emptied first, so a failure never leaves an earlier result in mac.
  mac->clear();
  const Provider& provider = HmacProvider();
  if (provider.handle == nullptr) return NtError(provider.status, "HMAC provider");
  if (!FitsUlong(key.size()) || !FitsUlong(data.size())) {
    return Status::Error(-1, Status::Category::kOther, "HMAC: input too long");
  }
  BCRYPT_HASH_HANDLE hash = nullptr;
  NTSTATUS status = BCryptCreateHash(provider.handle, &hash, nullptr, 0, In(key),
                                     static_cast<ULONG>(key.size()), 0);
  if (!BCRYPT_SUCCESS(status)) return NtError(status, "BCryptCreateHash");
  Bytes out(kSha256Size);
  status = BCryptHashData(hash, In(data), static_cast<ULONG>(data.size()), 0);
  if (BCRYPT_SUCCESS(status)) {
    status = BCryptFinishHash(hash, out.data(), static_cast<ULONG>(out.size()), 0);
  }
  // The hash object is destroyed before its status is checked, whether hashing or finishing
  // failed.
  BCryptDestroyHash(hash);
  if (!BCRYPT_SUCCESS(status)) return NtError(status, "HMAC");
  *mac = std::move(out);
  return Status();
}

Status Aes128GcmSeal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext,
                     Bytes* sealed) {
  sealed->clear();
  SymmetricKey handle;
  Status keyed = GcmKey(key, nonce, plaintext.size() + aad.size(), &handle);
  if (!keyed.ok()) return keyed;

  // The output is the ciphertext followed by the tag: 10 bytes of plaintext give 10 + kGcmTagSize
  // bytes.
  Bytes out(plaintext.size() + kGcmTagSize);
  // The tag pointer aims just past the ciphertext, so CNG fills the tail of out.
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = GcmInfo(nonce, aad, out.data() + plaintext.size());
  ULONG written = 0;
  NTSTATUS status =
      BCryptEncrypt(handle.get(), In(plaintext), static_cast<ULONG>(plaintext.size()), &info,
                    nullptr, 0, out.data(), static_cast<ULONG>(plaintext.size()), &written, 0);
  // sealed is set only after success, so any failure leaves it empty.
  if (!BCRYPT_SUCCESS(status)) return NtError(status, "BCryptEncrypt");
  *sealed = std::move(out);
  return Status();
}

Status Aes128GcmOpen(ByteView key, ByteView nonce, ByteView aad, ByteView sealed,
                     Bytes* plaintext) {
  plaintext->clear();
  // A shorter input cannot hold a tag and is refused before the key is made; exactly kGcmTagSize
  // bytes open to an empty plaintext.
  if (sealed.size() < kGcmTagSize) {
    return Status::Error(-1, Status::Category::kOther, "AES-GCM: shorter than the tag");
  }
  SymmetricKey handle;
  Status keyed = GcmKey(key, nonce, sealed.size() + aad.size(), &handle);
  if (!keyed.ok()) return keyed;

  const size_t size = sealed.size() - kGcmTagSize;
  // The tag is copied because the mode info takes a writable pointer and sealed is read-only.
  Bytes tag(sealed.begin() + static_cast<std::ptrdiff_t>(size), sealed.end());
  Bytes out(size);
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = GcmInfo(nonce, aad, tag.data());
  ULONG written = 0;
  // For an empty plaintext, out has no storage, so this local byte serves as the output buffer.
  UCHAR none = 0;
  NTSTATUS status =
      BCryptDecrypt(handle.get(), In(sealed.first(size)), static_cast<ULONG>(size), &info, nullptr,
                    0, size == 0 ? &none : out.data(), static_cast<ULONG>(size), &written, 0);
  // CNG may have written plaintext before it compared the tag; it is dropped.
  if (!BCRYPT_SUCCESS(status)) return NtError(status, "AES-GCM open: tag mismatch");
  *plaintext = std::move(out);
  return Status();
}

}  // namespace platform
