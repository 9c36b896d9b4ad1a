/*
 * Checks the platform crypto wrappers against known answers: random bytes, HMAC-SHA256,
 * HKDF-SHA256 in one step and in two, and AES-128-GCM seal and open. Each call returns a status
 * whose ok() the tests assert, and writes its result through an output pointer. A sealed message
 * is the ciphertext followed by the 16-byte tag, which is why the tests join the two hex strings.
 * Failing calls must leave the output empty, even when it held data before.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Bytes;

Bytes Hex(const std::string& digits) {
  Bytes bytes;
  // Two digits make one byte, and the i + 1 bound drops a trailing odd digit.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Takes the characters as raw bytes, with no terminator.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(Crypto, RandomBytesAreFreshEachCall) {
  Bytes first(16), second(16);
  ASSERT_TRUE(platform::RandomBytes(first).ok());
  ASSERT_TRUE(platform::RandomBytes(second).ok());
  // Two equal 16-byte draws, or a draw of all zeros, would almost never come from a working
  // generator.
  EXPECT_NE(first, second);
  EXPECT_NE(first, Bytes(16, 0));
}

// RFC 4231 test case 2, and the extract step of RFC 5869 test case 1.
TEST(Crypto, HmacSha256KnownAnswers) {
  struct Case {
    Bytes key, data;
    std::string mac;
  } cases[] = {
      {Text("Jefe"), Text("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {Hex("000102030405060708090a0b0c"), Bytes(22, 0x0b),
       "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5"},
  };
  for (const Case& c : cases) {
    Bytes mac;
    ASSERT_TRUE(platform::HmacSha256(c.key, c.data, &mac).ok());
    EXPECT_EQ(mac, Hex(c.mac));
  }
}

// RFC 5869 test case 1.
TEST(Crypto, HkdfSha256Rfc5869Case1) {
  // The inputs are in the order key material, salt, info, then length.
  Bytes okm;
  ASSERT_TRUE(platform::HkdfSha256(Bytes(22, 0x0b), Hex("000102030405060708090a0b0c"),
                                   Hex("f0f1f2f3f4f5f6f7f8f9"), 42, &okm)
                  .ok());
  EXPECT_EQ(okm, Hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208"
                     "d5b887185865"));
  // The same in two steps, through the PRK the RFC gives.
  Bytes prk;
  ASSERT_TRUE(
      platform::HkdfSha256Extract(Bytes(22, 0x0b), Hex("000102030405060708090a0b0c"), &prk).ok());
  EXPECT_EQ(prk, Hex("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5"));
  Bytes expanded;
  ASSERT_TRUE(platform::HkdfSha256Expand(prk, Hex("f0f1f2f3f4f5f6f7f8f9"), 42, &expanded).ok());
  EXPECT_EQ(expanded, okm);
  // 255 * 32 is the most HKDF-SHA256 can produce, 255 blocks of a 32-byte hash, so one byte more
  // must fail and empty okm, which held 42 bytes before this call.
  EXPECT_FALSE(platform::HkdfSha256(Bytes(16, 1), {}, {}, 255 * 32 + 1, &okm).ok());
  EXPECT_TRUE(okm.empty());
}

// The AES-128 test cases 1 to 4 (96-bit IV) of "The Galois/Counter Mode of
// Operation" by McGrew and Viega, as submitted to NIST.
struct GcmCase {
  const char* name;
  std::string key, nonce, aad, plaintext, ciphertext, tag;
};

const std::string kKey34 = "feffe9928665731c6d6a8f9467308308";
const std::string kNonce34 = "cafebabefacedbaddecaf888";
const std::string kPlain34 =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6"
    "b525b16aedf5aa0de657ba637b39";
const std::string kCipher34 =
    "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5aac84"
    "aa051ba30b396a0aac973d58e091";

const GcmCase kGcmCases[] = {
    {"empty", std::string(32, '0'), std::string(24, '0'), "", "", "",
     "58e2fccefa7e3061367f1d57a4e7455a"},
    {"one block", std::string(32, '0'), std::string(24, '0'), "", std::string(32, '0'),
     "0388dace60b6a392f328c2b971b2fe78", "ab6e47d42cec13bdf53a67b21257bddf"},
    {"four blocks", kKey34, kNonce34, "", kPlain34 + "1aafd255", kCipher34 + "473f5985",
     "4d5c2af327cd64a62cf35abd2ba6fab4"},
    {"partial block with aad", kKey34, kNonce34, "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     kPlain34, kCipher34, "5bc94fbc3221a5db94fae95ae7121a47"},
};

TEST(Crypto, Aes128GcmKnownAnswers) {
  for (const GcmCase& c : kGcmCases) {
    SCOPED_TRACE(c.name);
    Bytes sealed;
    ASSERT_TRUE(
        platform::Aes128GcmSeal(Hex(c.key), Hex(c.nonce), Hex(c.aad), Hex(c.plaintext), &sealed)
            .ok());
    // The sealed output must equal the ciphertext and tag placed end to end.
    EXPECT_EQ(sealed, Hex(c.ciphertext + c.tag));
    Bytes opened;
    ASSERT_TRUE(
        platform::Aes128GcmOpen(Hex(c.key), Hex(c.nonce), Hex(c.aad), sealed, &opened).ok());
    EXPECT_EQ(opened, Hex(c.plaintext));
  }
}

// Any changed bit of the ciphertext, tag, additional data or nonce fails the
// open, and nothing of the message is handed out.
TEST(Crypto, Aes128GcmOpenRefusesAlteredInput) {
  // kGcmCases[3] is the only case with additional data, so every input can be altered.
  const GcmCase& c = kGcmCases[3];
  const Bytes key = Hex(c.key), nonce = Hex(c.nonce), aad = Hex(c.aad);
  const Bytes sealed = Hex(c.ciphertext + c.tag);
  struct Change {
    const char* what;
    Bytes key, nonce, aad, sealed;
  };
  auto flip = [](Bytes bytes, size_t at) {
    bytes[at] ^= 0x01;
    return bytes;
  };
  // Dropping the last byte leaves the tag one byte short.
  Bytes truncated(sealed.begin(), sealed.end() - 1);
  const Change changes[] = {
      {"ciphertext", key, nonce, aad, flip(sealed, 0)},
      {"tag", key, nonce, aad, flip(sealed, sealed.size() - 1)},
      {"aad", key, nonce, flip(aad, 3), sealed},
      {"nonce", key, flip(nonce, 11), aad, sealed},
      {"key", flip(key, 15), nonce, aad, sealed},
      {"truncated", key, nonce, aad, truncated},
      {"shorter than a tag", key, nonce, aad, Bytes(15, 0)},
  };
  for (const Change& change : changes) {
    // opened starts non-empty so the test can see that a failed open clears it.
    Bytes opened = {1, 2, 3};
    EXPECT_FALSE(
        platform::Aes128GcmOpen(change.key, change.nonce, change.aad, change.sealed, &opened).ok())
        << change.what;
    EXPECT_TRUE(opened.empty()) << change.what;
  }
}

TEST(Crypto, Aes128GcmRefusesWrongSizes) {
  Bytes out;
  // A 32-byte key and nonces of 16 and 8 bytes are each refused, even for the open, whose 20
  // sealed bytes could hold a tag.
  EXPECT_FALSE(platform::Aes128GcmSeal(Bytes(32, 0), Bytes(12, 0), {}, Bytes(4, 0), &out).ok());
  EXPECT_FALSE(platform::Aes128GcmSeal(Bytes(16, 0), Bytes(16, 0), {}, Bytes(4, 0), &out).ok());
  EXPECT_FALSE(platform::Aes128GcmOpen(Bytes(16, 0), Bytes(8, 0), {}, Bytes(20, 0), &out).ok());
}

}  // namespace
