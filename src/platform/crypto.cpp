// HKDF-SHA256 over the backend's HMAC-SHA256, as RFC 5869 section 2 gives it.
#include "platform/crypto.h"

#include <algorithm>

namespace platform {

Status HkdfSha256Extract(ByteView ikm, ByteView salt, Bytes* prk) {
  // PRK = HMAC-Hash(salt, IKM); no salt means HashLen zeros.
  const Bytes zeros(kSha256Size, 0);
  return HmacSha256(salt.empty() ? ByteView(zeros) : salt, ikm, prk);
}

Status HkdfSha256Expand(ByteView prk, ByteView info, size_t length, Bytes* okm) {
  okm->clear();
  if (length > 255 * kSha256Size) {
    return Status::Error(-1, Status::Category::kOther, "HKDF: output too long");
  }
  // T(i) = HMAC-Hash(PRK, T(i-1) | info | i); OKM = the first L octets.
  Bytes block;
  Bytes input;
  for (unsigned i = 1; okm->size() < length; ++i) {
    input.assign(block.begin(), block.end());
    input.insert(input.end(), info.begin(), info.end());
    input.push_back(static_cast<uint8_t>(i));
    Status status = HmacSha256(prk, input, &block);
    if (!status.ok()) {
      okm->clear();
      return status;
    }
    size_t take = std::min(block.size(), length - okm->size());
    okm->insert(okm->end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(take));
  }
  return Status();
}

Status HkdfSha256(ByteView ikm, ByteView salt, ByteView info, size_t length, Bytes* okm) {
  okm->clear();
  if (length > 255 * kSha256Size) {
    return Status::Error(-1, Status::Category::kOther, "HKDF: output too long");
  }
  Bytes prk;
  Status status = HkdfSha256Extract(ikm, salt, &prk);
  if (!status.ok()) return status;
  return HkdfSha256Expand(prk, info, length, okm);
}

}  // namespace platform
