// The protocol's bytes: the worked example of docs/protocol.md, the body
// encoding of every value type, and the decoders' refusals.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "rpc/rpc_body.h"
#include "rpc/rpc_protocol.h"
#include "wire_test_support.h"

namespace {

using rpc_test::AsciiHex;
using rpc_test::Hex;

// Copies any byte range, such as the std::array that EncodeHello or the session keys give, into a
// vector that EXPECT_EQ can compare with the hex vectors.
template <typename Container>
std::vector<uint8_t> ToVector(const Container& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The worked example of docs/protocol.md, typed from the document.
struct WorkedExample {
  // Every field is fixed, so the same key and nonces always give the same hellos, session keys and
  // frames. Nothing random enters these checks.
  const rpc::ChannelKey key = *rpc::ParseChannelKey("7E5B1C0A94F36D28B7C1E0F4A2D96B53");
  const std::vector<uint8_t> client_nonce = Hex("000102030405060708090a0b0c0d0e0f");
  const std::vector<uint8_t> server_nonce = Hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  // A hello is a fixed 4-byte prefix, one byte that must be 01, and the 16-byte nonce.
  // HelloAndLengthChecks refuses a change to any of the three.
  const std::vector<uint8_t> client_hello = Hex("56525043 01 000102030405060708090a0b0c0d0e0f");
  const std::vector<uint8_t> server_hello = Hex("56525043 01 f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  const std::vector<uint8_t> client_to_server = Hex("b3cc422d388c5bd9fbb84b21ce7f87e5");
  const std::vector<uint8_t> server_to_client = Hex("566e5c5c9f3d5e6ead3ddb31444eeb87");
  const std::vector<uint8_t> request_body =
      Hex("84"
          "a7 6c696272617279 ab 4c69625f537973496e666f"
          "a9 696e74657266616365 ab 5376725f537973496e666f"
          "a9 6f7065726174696f6e a9 476574536572766572"
          "a6 696e70757473 92"
          "83 a4 6e616d65 a8 484c4e756d626572 a4 74797065 aa 416e7369537472696e67"
          "   a5 76616c7565 c4 05 3132333435"
          "83 a4 6e616d65 aa 446174614f7074696f6e a4 74797065 a7 496e7465676572"
          "   a5 76616c7565 00");
  // The first 4 bytes give the length of what follows: 0xa8, or 168 bytes of sealed body and tag.
  // FrameOpensOnlyUnchanged uses 0xa7 and 0xa8 as caps on either side of it.
  const std::vector<uint8_t> request_frame = Hex(
      "000000a8"
      "16b2dfffd6d9cfd61808e268ddae3c300ce89f5bb3e06ed20c49ecf8011cf8f0dc01b1a4f0fa10d8e2707dfbed22"
      "fcc203c672c9047f13af9598e7b0003f2eb6c154f6c6b5d0c2a8dc5fd57af539812e834457a5b384ffece39444"
      "3b656bbb25278c7ab5555ebf424fa9479f86fb5eaac29f7c65fd70669610b374146fb6006079ee2c7567a91ede"
      "6269ddc208eadd12ba9b916623554e67f6d137d52528e403d3316e519aa9afb8");
  const rpc::Request request{
      "Lib_SysInfo",
      "Svr_SysInfo",
      "GetServer",
      {{"HLNumber", rpc::Value::Ansi("12345")}, {"DataOption", rpc::Value::Integer(0)}}};
  const std::vector<uint8_t> response_body =
      Hex("81 a7 6f757470757473 91"
          "83 a4 6e616d65 a6 526573756c74 a4 74797065 aa 416e7369537472696e67"
          "   a5 76616c7565 c4 13 436f6e6669674469723d433a5c56656c6d6f5c");
  // Header 0x52: 82 bytes of sealed response body and tag follow.
  const std::vector<uint8_t> response_frame = Hex(
      "00000052"
      "c123c6cfd59b2fd5a936c0e616089ebb9895be1d2af8485fdb791433f068adbbb59e64b081edc053538aaf8649"
      "4bc034d724a21f43eee5d7d2d4816804be7d82d74f269a19530a5cb23fa11f026c28a15606");
  // The failed Response built in the test encodes to this. It is checked in both directions but
  // never sealed in a frame.
  const std::vector<uint8_t> error_body =
      Hex("81 a5 6572726f72 82 a5 636c617373 a9 457863657074696f6e"
          "   a7 6d657373616765 b1 436c61766520646573636f6e6f63696461");

  // Copies into a zero-filled Nonce; every vector passed here holds the 16 bytes a hello carries.
  rpc::Nonce Nonce(const std::vector<uint8_t>& bytes) const {
    rpc::Nonce nonce{};
    std::copy(bytes.begin(), bytes.end(), nonce.begin());
    return nonce;
  }
};

TEST(RpcWire, WorkedExampleOfTheProtocolDocument) {
  const WorkedExample x;
  // Each step is checked against the typed bytes in the order a session uses them: hellos, keys,
  // sealed request, sealed response, error body.
  EXPECT_EQ(ToVector(rpc::EncodeHello(x.Nonce(x.client_nonce))), x.client_hello);
  EXPECT_EQ(ToVector(rpc::EncodeHello(x.Nonce(x.server_nonce))), x.server_hello);
  ASSERT_EQ(rpc::DecodeHello(x.server_hello), x.Nonce(x.server_nonce));

  const rpc::SessionKeys keys =
      rpc::DeriveSessionKeys(x.key, x.Nonce(x.client_nonce), x.Nonce(x.server_nonce));
  EXPECT_EQ(ToVector(keys.client_to_server), x.client_to_server);
  EXPECT_EQ(ToVector(keys.server_to_client), x.server_to_client);

  EXPECT_EQ(rpc::EncodeRequestBody(x.request), x.request_body);
  // Counter 0 and a 4 MiB cap, as for the first frame in each direction. FrameOpensOnlyUnchanged
  // shows that counter 1 does not open this frame.
  EXPECT_EQ(rpc::SealFrame(keys.client_to_server, 0, x.request_body, 4u << 20), x.request_frame);
  const auto opened = rpc::OpenFrame(keys.client_to_server, 0, x.request_frame, 4u << 20);
  ASSERT_TRUE(opened);
  EXPECT_EQ(rpc::DecodeRequestBody(*opened), x.request);

  rpc::Response response;
  response.outputs.push_back({"Result", rpc::Value::Ansi("ConfigDir=C:\\Velmo\\")});
  EXPECT_EQ(rpc::EncodeResponseBody(response), x.response_body);
  EXPECT_EQ(rpc::SealFrame(keys.server_to_client, 0, x.response_body, 4u << 20), x.response_frame);
  const auto answer = rpc::OpenFrame(keys.server_to_client, 0, x.response_frame, 4u << 20);
  ASSERT_TRUE(answer);
  EXPECT_EQ(rpc::DecodeResponseBody(*answer), response);

  rpc::Response error;
  error.failed = true;
  error.error_class = "Exception";
  error.error_message = "Clave desconocida";
  EXPECT_EQ(rpc::EncodeResponseBody(error), x.error_body);
  EXPECT_EQ(rpc::DecodeResponseBody(x.error_body), error);
}

// A frame opens only with its own direction's key, its own counter, an
// untouched header and body, and a length within the cap.
TEST(RpcWire, FrameOpensOnlyUnchanged) {
  const WorkedExample x;
  const rpc::SessionKeys keys =
      rpc::DeriveSessionKeys(x.key, x.Nonce(x.client_nonce), x.Nonce(x.server_nonce));
  // XOR with 0x80 flips the top bit of one byte in a copy, leaving the shared example unchanged.
  auto flip = [](std::vector<uint8_t> bytes, size_t at) {
    bytes[at] ^= 0x80;
    return bytes;
  };
  std::vector<uint8_t> truncated(x.request_frame.begin(), x.request_frame.end() - 1);
  std::vector<uint8_t> longer = x.request_frame;
  longer.push_back(0);
  struct Case {
    const char* name;
    std::span<const uint8_t, 16> key;
    uint64_t counter;
    std::vector<uint8_t> frame;
    uint32_t cap;
  } cases[] = {
      {"other direction's key", keys.server_to_client, 0, x.request_frame, 4u << 20},
      {"next counter (replayed in place of a later frame)", keys.client_to_server, 1,
       x.request_frame, 4u << 20},
      {"flipped ciphertext bit", keys.client_to_server, 0, flip(x.request_frame, 10), 4u << 20},
      {"flipped tag bit", keys.client_to_server, 0, flip(x.request_frame, 171), 4u << 20},
      {"flipped length bit", keys.client_to_server, 0, flip(x.request_frame, 3), 4u << 20},
      {"truncated", keys.client_to_server, 0, truncated, 4u << 20},
      {"trailing byte", keys.client_to_server, 0, longer, 4u << 20},
      {"over the cap", keys.client_to_server, 0, x.request_frame, 0xa7},
      {"header only", keys.client_to_server, 0, Hex("00000000"), 4u << 20},
  };
  for (const Case& c : cases) {
    // Each case differs from the working call after the loop in exactly one respect.
    EXPECT_FALSE(rpc::OpenFrame(c.key, c.counter, c.frame, c.cap)) << c.name;
  }
  // 0xa8 equals the frame's declared length, so a cap equal to the length is accepted while 0xa7
  // is refused: the cap is inclusive.
  EXPECT_TRUE(rpc::OpenFrame(keys.client_to_server, 0, x.request_frame, 0xa8));
  // Sealing checks the cap as well, so a body that would make an over-cap frame gives no frame at
  // all.
  EXPECT_FALSE(rpc::SealFrame(keys.client_to_server, 0, x.request_body, 0xa7));
}

TEST(RpcWire, HelloAndLengthChecks) {
  // The three hellos each change one part: the byte after the prefix, the last prefix byte, and
  // the nonce, which is one byte short.
  EXPECT_FALSE(rpc::DecodeHello(Hex("56525043 02 000102030405060708090a0b0c0d0e0f")));
  EXPECT_FALSE(rpc::DecodeHello(Hex("56525044 01 000102030405060708090a0b0c0d0e0f")));
  EXPECT_FALSE(rpc::DecodeHello(Hex("56525043 01 000102030405060708090a0b0c0d0e")));
  EXPECT_FALSE(rpc::DecodeFrameLength(Hex("0000000f"), 1024));  // shorter than a tag
  // 0x10 is 16, the least length accepted. 0x400 is 1024, equal to the cap, and passes. 0x401 is
  // one past the cap and is refused.
  EXPECT_EQ(rpc::DecodeFrameLength(Hex("00000010"), 1024), 16u);
  EXPECT_EQ(rpc::DecodeFrameLength(Hex("00000400"), 1024), 1024u);
  EXPECT_FALSE(rpc::DecodeFrameLength(Hex("00000401"), 1024));
  EXPECT_FALSE(rpc::DecodeFrameLength(Hex("ffffffff"), 1024));
}

// One input of each type in a request {"library": "L", "interface": "I",
// "operation": "O", "inputs": [{"name": "v", "type": ..., "value": ...}]}.
std::string RequestWithOneInput(const std::string& type, const std::string& value_hex) {
  // Builds hex text, not bytes. Hex must skip the spaces between pieces, as the fixed strings in
  // WorkedExample also contain them.
  return "84 a7" + AsciiHex("library") + "a1 4c a9" + AsciiHex("interface") + "a1 49 a9" +
         AsciiHex("operation") + "a1 4f a6" + AsciiHex("inputs") + "91 83 a4" + AsciiHex("name") +
         "a1 76 a4" + AsciiHex("type") + type + "a5" + AsciiHex("value") + value_hex;
}

// The first byte follows the name's length: aa for the two 10-letter names, a7 for the 7-letter
// ones, ab for the 11 letters of ServiceList.
const std::string kAnsi = "aa" + AsciiHex("AnsiString");
const std::string kWide = "aa" + AsciiHex("WideString");
const std::string kInteger = "a7" + AsciiHex("Integer");
const std::string kBoolean = "a7" + AsciiHex("Boolean");
const std::string kServiceList = "ab" + AsciiHex("ServiceList");

// Integers take the shortest form: 0 and 127 in one byte, 128 in two, -1 in one, -33 in two, and
// the 32-bit extremes in five. AnsiString values and service names travel as bytes, WideString as
// text, and 256 bytes of AnsiString need a two-byte length.
TEST(RpcWire, EveryValueTypeEncodesAsTheDocumentSays) {
  struct Case {
    rpc::Value value;
    std::string type, value_hex;
  } cases[] = {
      {rpc::Value::Ansi("\xe9t\x81"), kAnsi, "c4 03 e9 74 81"},
      {rpc::Value::Ansi(""), kAnsi, "c4 00"},
      {rpc::Value::Ansi(std::string(256, 'x')), kAnsi, "c5 0100" + AsciiHex(std::string(256, 'x'))},
      {rpc::Value::Wide("\xc3\xa9"), kWide, "a2 c3a9"},
      {rpc::Value::Wide("\xf4\x8f\xbf\xbf"), kWide, "a4 f48fbfbf"},  // U+10FFFF, the last
      {rpc::Value::Integer(0), kInteger, "00"},
      {rpc::Value::Integer(127), kInteger, "7f"},
      {rpc::Value::Integer(128), kInteger, "cc 80"},
      {rpc::Value::Integer(-1), kInteger, "ff"},
      {rpc::Value::Integer(-33), kInteger, "d0 df"},
      {rpc::Value::Integer(std::numeric_limits<int32_t>::max()), kInteger, "ce 7fffffff"},
      {rpc::Value::Integer(std::numeric_limits<int32_t>::min()), kInteger, "d2 80000000"},
      {rpc::Value::Boolean(true), kBoolean, "c3"},
      {rpc::Value::Boolean(false), kBoolean, "c2"},
      {rpc::Value::Services({}), kServiceList, "90"},
      {rpc::Value::Services({{"Svc", true}, {"", false}}), kServiceList,
       "92 82 a4" + AsciiHex("Name") + "c4 03" + AsciiHex("Svc") + "a5" + AsciiHex("Start") +
           "c3 82 a4" + AsciiHex("Name") + "c4 00 a5" + AsciiHex("Start") + "c2"},
  };
  // Both directions are checked, so decoding must rebuild exactly the Value that was encoded.
  for (const Case& c : cases) {
    const rpc::Request request{"L", "I", "O", {{"v", c.value}}};
    const std::vector<uint8_t> expected = Hex(RequestWithOneInput(c.type, c.value_hex));
    EXPECT_EQ(rpc::EncodeRequestBody(request), expected) << c.value_hex;
    EXPECT_EQ(rpc::DecodeRequestBody(expected), request) << c.value_hex;
  }
}

// Each request breaks the schema in one way and must decode to nothing rather than to a partial
// request. The last is 200000 hex digits, that is 100000 bytes of nested array headers, which must
// stop at the depth limit.
TEST(RpcWire, DecodersRefuseBodiesOffTheSchema) {
  struct Case {
    const char* name;
    std::string hex;
  } requests[] = {
      {"empty", ""},
      {"an array, not a map", "90"},
      {"no inputs", "83 a7" + AsciiHex("library") + "a1 4c a9" + AsciiHex("interface") +
                        "a1 49 a9" + AsciiHex("operation") + "a1 4f"},
      {"integer past 32 bits", RequestWithOneInput(kInteger, "ce 80000000")},
      {"integer below 32 bits", RequestWithOneInput(kInteger, "d3 ffffffff7fffffff")},
      {"float for an integer", RequestWithOneInput(kInteger, "cb 3ff0000000000000")},
      {"text for an AnsiString", RequestWithOneInput(kAnsi, "a1 41")},
      {"bytes for a WideString", RequestWithOneInput(kWide, "c4 01 41")},
      {"WideString with an overlong form", RequestWithOneInput(kWide, "a3 41 c0 81")},
      {"WideString with a surrogate", RequestWithOneInput(kWide, "a3 ed a0 80")},
      {"WideString past U+10FFFF", RequestWithOneInput(kWide, "a4 f4 90 80 80")},
      {"WideString with a truncated sequence", RequestWithOneInput(kWide, "a2 41 e2")},
      {"WideString with a stray continuation byte", RequestWithOneInput(kWide, "a1 80")},
      {"extension for an AnsiString", RequestWithOneInput(kAnsi, "d4 01 41")},
      {"number for a Boolean", RequestWithOneInput(kBoolean, "01")},
      {"service without Start",
       RequestWithOneInput(kServiceList, "91 81 a4" + AsciiHex("Name") + "c4 00")},
      {"unknown type", RequestWithOneInput("a4" + AsciiHex("Real"), "00")},
      {"truncated", RequestWithOneInput(kAnsi, "c4 05 41")},
      {"trailing byte", RequestWithOneInput(kBoolean, "c3 c3")},
      {"nested past the depth limit", std::string(2 * 100000, '9').replace(0, 2, "91")},
  };
  for (const Case& c : requests) {
    EXPECT_FALSE(rpc::DecodeRequestBody(Hex(c.hex))) << c.name;
  }
  // outputs and error are the two response forms, and each alone decodes; a body holding both or
  // neither does not.
  const std::string outputs = "a7" + AsciiHex("outputs") + "90";
  const std::string error = "a5" + AsciiHex("error") + "82 a5" + AsciiHex("class") + "a1 45 a7" +
                            AsciiHex("message") + "a1 4d";
  EXPECT_TRUE(rpc::DecodeResponseBody(Hex("81" + outputs)));
  EXPECT_TRUE(rpc::DecodeResponseBody(Hex("81" + error)));
  EXPECT_FALSE(rpc::DecodeResponseBody(Hex("82" + outputs + error))) << "both";
  EXPECT_FALSE(rpc::DecodeResponseBody(Hex("80"))) << "neither";
  // Outputs get the same UTF-8 check as request inputs: c3a9 decodes, while the overlong c0a9 is
  // refused.
  const std::string wide_output = "a7" + AsciiHex("outputs") + "91 83 a4" + AsciiHex("name") +
                                  "a6" + AsciiHex("Result") + "a4" + AsciiHex("type") + kWide +
                                  "a5" + AsciiHex("value");
  EXPECT_TRUE(rpc::DecodeResponseBody(Hex("81" + wide_output + "a2 c3a9")));
  EXPECT_FALSE(rpc::DecodeResponseBody(Hex("81" + wide_output + "a2 c0a9"))) << "overlong output";
}

}  // namespace
