// The encrypted transport end to end on loopback: a real Server and
// TcpChannel, and hand-made peers that break the protocol on purpose.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/exception.h"
#include "rpc/rpc_body.h"
#include "rpc/rpc_protocol.h"
#include "rpc/rpc_stream.h"
#include "rpc/rpc_tcp.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Answers with its inputs; "Fail" and "Crash" raise.
rpc::Response Echo(const rpc::Request& request) {
  // The Exception text must cross the wire unchanged, including CR LF and the non-ASCII letters;
  // HandlerFailuresArriveAsException compares it exactly.
  if (request.operation == "Fail") throw Exception("Fallo del servicio: año\r\nsegunda línea");
  // A failure that is not an Exception; the caller receives rpc::kInternalErrorMessage in place of
  // this text.
  if (request.operation == "Crash") throw std::runtime_error("detalle interno");
  rpc::Response response;
  if (request.operation == "Huge") {
    // Past the test server's 64 KiB frame cap.
    response.outputs.push_back({"Result", rpc::Value::Ansi(std::string(70 * 1024, 'x'))});
    return response;
  }
  // Echoing the inputs as outputs lets a test compare what came back with what it sent.
  response.outputs = request.inputs;
  return response;
}

// Port 0 lets the system pick a free port, which tests read back through Server::Port. The 400 ms
// read timeout makes stalled peers end quickly, and the 64 KiB cap keeps oversize cases small.
rpc::ChannelSettings ServerSettings() {
  rpc::ChannelSettings settings;
  settings.port = 0;
  settings.read_timeout = 400ms;
  settings.write_timeout = 2s;
  settings.max_frame_size = 64 * 1024;
  return settings;
}

// Shares the server's key and frame cap so both ends agree. The client waits 10 s for answers, so
// a slow server is not taken for a broken one.
rpc::ChannelSettings ClientSettings(const rpc::Server& server) {
  rpc::ChannelSettings settings = ServerSettings();
  settings.port = server.Port();
  settings.read_timeout = 10s;
  return settings;
}

// Builds, finalizes and dispatches one request, in that order. Dispatch raises on failure, and the
// returned message holds the response for Read and GetResponse.
rpc::Message Call(rpc::Channel& channel, const std::string& operation,
                  std::vector<rpc::Parameter> inputs = {}) {
  rpc::Message message;
  message.InitializeRequest(channel, "Lib_SysInfo", "Svr_SysInfo", operation);
  for (rpc::Parameter& input : inputs) message.Write(input.name, std::move(input.value));
  message.Finalize();
  channel.Dispatch(message);
  return message;
}

// Waits until `condition` holds; false after 20 s.
bool Eventually(const std::function<bool()>& condition) {
  // Polls every 5 ms. The check after the loop gives one last try when the deadline passes during
  // a sleep.
  for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(5ms)) {
    if (condition()) return true;
  }
  return condition();
}

asio::ip::tcp::endpoint Loopback(uint16_t port) {
  return asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port);
}

// What a peer sends until it closes the connection (or 10 s pass).
Bytes ReadToEnd(rpc::Stream& stream) {
  // Reads one byte at a time, so no length is needed. It stops at end of stream or after a 10 s
  // wait, and an empty result means the peer sent nothing.
  Bytes bytes;
  uint8_t byte = 0;
  while (stream.ReadExactly(std::span(&byte, 1), 10s)) bytes.push_back(byte);
  return bytes;
}

// A client that speaks the protocol by hand, so that a test can break it.
struct RawClient {
  // Connected by Handshake; the cases read the server's replies from it directly.
  rpc::Stream stream;
  // Filled by Handshake; Frame seals with its client_to_server key.
  rpc::SessionKeys keys;
  Bytes sent;

  // Records every byte written, so a captured exchange can be resent exactly.
  bool Send(std::span<const uint8_t> bytes) {
    sent.insert(sent.end(), bytes.begin(), bytes.end());
    return stream.WriteAll(bytes, 2s);
  }
  // Connects and sends `hello`; derives the keys from `key` and the
  // server's answer.
  void Handshake(uint16_t port, const rpc::ChannelKey& key, std::span<const uint8_t> hello) {
    // An ASSERT here returns only from this helper. The calling case then goes on with whatever
    // state was reached.
    ASSERT_TRUE(stream.Connect(Loopback(port), 2s));
    ASSERT_TRUE(Send(hello));
    std::array<uint8_t, rpc::kHelloSize> answer{};
    ASSERT_TRUE(stream.ReadExactly(answer, 2s));
    auto server_nonce = rpc::DecodeHello(answer);
    ASSERT_TRUE(server_nonce);
    // The client nonce is decoded from the hello actually sent. A resent recorded hello therefore
    // yields keys that match it, not a fresh nonce.
    keys = rpc::DeriveSessionKeys(key, *rpc::DecodeHello(hello), *server_nonce);
  }
  void Handshake(uint16_t port, const rpc::ChannelKey& key) {
    Handshake(port, key, rpc::EncodeHello(rpc::RandomNonce()));
  }
  Bytes Frame(std::span<const uint8_t> body, uint64_t counter = 0) {
    // Counter 0 is the first frame in the client-to-server direction. The 1 GiB cap keeps sealing
    // from refusing anything a test builds, which leaves size checks to the server.
    return *rpc::SealFrame(keys.client_to_server, counter, body, 1u << 30);
  }
};

// A well-formed request; the broken cases alter its frame or its key rather than its content.
Bytes GoodBody() {
  return rpc::EncodeRequestBody(
      {"Lib_SysInfo", "Svr_SysInfo", "GetServer", {{"HLNumber", rpc::Value::Ansi("12345")}}});
}

class RpcTransport : public ::testing::Test {
 protected:
  // Each TEST_F builds a fresh server with the echo handler, so the connection counters start at
  // zero in every test.
  rpc::Server server_{ServerSettings(), Echo};
};

TEST_F(RpcTransport, EveryValueTypeMakesTheRoundTrip) {
  std::string all_bytes;
  // Puts every byte value from 0 to 255 in one AnsiString, so the value must travel as raw bytes
  // with no text conversion.
  for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
  // Covers empty values, the 32-bit integer extremes, a WideString with two-, three- and four-byte
  // UTF-8 characters, and a service list whose second name is one non-ASCII byte.
  const std::vector<rpc::Parameter> inputs = {
      {"HLNumber", rpc::Value::Ansi("12345")},
      {"Bytes", rpc::Value::Ansi(all_bytes)},
      {"EmptyAnsi", rpc::Value::Ansi("")},
      {"ProcessLogicalName", rpc::Value::Wide("Año \xe2\x82\xac \xf0\x9f\x98\x80")},
      {"EmptyWide", rpc::Value::Wide("")},
      {"Zero", rpc::Value::Integer(0)},
      {"Min", rpc::Value::Integer(std::numeric_limits<int32_t>::min())},
      {"Max", rpc::Value::Integer(std::numeric_limits<int32_t>::max())},
      {"True", rpc::Value::Boolean(true)},
      {"False", rpc::Value::Boolean(false)},
      {"aServiceList", rpc::Value::Services({{"NvSysInfoService", true}, {"\xe9", false}})},
      {"NoServices", rpc::Value::Services({})},
  };
  rpc::TcpChannel channel(ClientSettings(server_));
  rpc::Message message = Call(channel, "Echo", inputs);
  // Compares the whole output list, so the order, names, types and values must all survive.
  EXPECT_EQ(message.GetResponse().outputs, inputs);
  EXPECT_EQ(message.Read("Max", rpc::Type::kInteger).integer, std::numeric_limits<int32_t>::max());
  // A call with no parameters answers with none.
  EXPECT_TRUE(Call(channel, "GetPlatformServer").GetResponse().outputs.empty());
}

TEST_F(RpcTransport, HandlerFailuresArriveAsException) {
  // Three calls on this one channel must later count as three served connections.
  rpc::TcpChannel channel(ClientSettings(server_));
  try {
    Call(channel, "Fail");
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Fallo del servicio: año\r\nsegunda línea");
  }
  // Any other failure of the handler is told without its text.
  try {
    Call(channel, "Crash");
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), rpc::kInternalErrorMessage);
  }
  // An answer too large for a frame is replaced by an error that says so.
  try {
    Call(channel, "Huge");
    FAIL() << "no exception";
  } catch (const Exception& error) {
    // This text comes from the server itself, because the handler returned normally with an answer
    // too large to send.
    EXPECT_EQ(error.Message(), "La respuesta excede el tamaño máximo de una trama.");
  }
  // All were answered: the service itself did not fail.
  EXPECT_TRUE(Eventually([&] { return server_.ServedConnections() == 3; }));
  EXPECT_EQ(server_.RefusedConnections(), 0u);
}

// Every broken exchange ends the connection with nothing after the server's
// hello, counts as refused, and leaves the server serving.
TEST_F(RpcTransport, ProtocolFaultsAreRefusedAlike) {
  // The key and cap come from ServerSettings, the same values the server under test was built
  // with.
  const uint16_t port = server_.Port();
  const rpc::ChannelKey key = ServerSettings().key;
  const uint32_t cap = ServerSettings().max_frame_size;
  struct Case {
    const char* name;
    // Breaks the exchange; returns what the server sent after its hello
    // (or at all, when the client sends no hello).
    std::function<Bytes()> run;
  };
  rpc::ChannelKey wrong_key = key;
  // One changed bit in the last key byte; the server must refuse the resulting frame.
  wrong_key[15] ^= 1;
  // A whole exchange recorded from a client the server answered.
  RawClient recorded;
  recorded.Handshake(port, key);
  ASSERT_TRUE(recorded.Send(recorded.Frame(GoodBody())));
  // Confirms the recorded exchange was answered, so a refusal in the replay case comes from the
  // replay and not from a bad recording.
  ASSERT_FALSE(ReadToEnd(recorded.stream).empty());

  const Case cases[] = {
      {"wrong key",
       [&] {
         RawClient c;
         c.Handshake(port, wrong_key);
         c.Send(c.Frame(GoodBody()));
         return ReadToEnd(c.stream);
       }},
      {"flipped bit in the frame",
       [&] {
         RawClient c;
         c.Handshake(port, key);
         Bytes frame = c.Frame(GoodBody());
         // Byte 12 lies past the 4-byte length header, inside the sealed body, so opening must
         // fail.
         frame[12] ^= 0x04;
         c.Send(frame);
         return ReadToEnd(c.stream);
       }},
      {"truncated frame",
       [&] {
         RawClient c;
         c.Handshake(port, key);
         Bytes frame = c.Frame(GoodBody());
         // ShutdownSend tells the server no more bytes are coming. It then meets end of stream
         // with the frame incomplete, instead of waiting out its read timeout.
         frame.resize(frame.size() - 5);
         c.Send(frame);
         c.stream.ShutdownSend();
         return ReadToEnd(c.stream);
       }},
      {"length over the cap",
       [&] {
         RawClient c;
         c.Handshake(port, key);
         // The length is a 4-byte big-endian header. One past the cap must be refused from the
         // header alone, before any body arrives.
         const uint32_t length = cap + 1;
         c.Send(Bytes{static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                      static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
         return ReadToEnd(c.stream);
       }},
      {"length shorter than a tag",
       [&] {
         RawClient c;
         c.Handshake(port, key);
         // A length of 15 is below the 16 that DecodeFrameLength accepts at the least.
         c.Send(Bytes{0, 0, 0, 15});
         return ReadToEnd(c.stream);
       }},
      {"replayed exchange",
       [&] {
         RawClient c;
         const Bytes hello(recorded.sent.begin(), recorded.sent.begin() + rpc::kHelloSize);
         c.Handshake(port, key, hello);
         c.Send(std::span(recorded.sent).subspan(rpc::kHelloSize));
         return ReadToEnd(c.stream);
       }},
      {"frame sealed as the second of its direction",
       [&] {
         RawClient c;
         c.Handshake(port, key);
         // Sealed with counter 1 while the server expects 0 for its first frame, as if a later
         // frame came first.
         c.Send(c.Frame(GoodBody(), 1));
         return ReadToEnd(c.stream);
       }},
      {"malformed body",
       [&] {
         RawClient c;
         c.Handshake(port, key);
         // The frame opens, but its body is not a valid request body.
         c.Send(c.Frame(Bytes{0xc1}));
         return ReadToEnd(c.stream);
       }},
      {"WideString that is no UTF-8",
       [&] {
         RawClient c;
         c.Handshake(port, key);
         // A surrogate, which UTF-8 never encodes.
         c.Send(c.Frame(rpc::EncodeRequestBody(
             {"Lib_SysInfo",
              "Svr_SysInfo",
              "Execute",
              {{"ProcessLogicalName", rpc::Value::Wide("Eco\xed\xa0\x80")}}})));
         return ReadToEnd(c.stream);
       }},
      {"garbage instead of a handshake",
       [&] {
         rpc::Stream s;
         EXPECT_TRUE(s.Connect(Loopback(port), 2s));
         // Plain HTTP text; these bytes are no valid hello, so the server must close the
         // connection without answering.
         const std::string text = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
         EXPECT_TRUE(
             s.WriteAll(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 2s));
         return ReadToEnd(s);
       }},
      {"client that leaves before its hello",
       [&] {
         rpc::Stream s;
         EXPECT_TRUE(s.Connect(Loopback(port), 2s));
         // Nothing is read, so run reports an empty Bytes, yet the refusal count below must still
         // rise.
         s.Close();
         return Bytes();
       }},
      {"client that stalls before its hello",
       [&] {
         rpc::Stream s;
         EXPECT_TRUE(s.Connect(Loopback(port), 2s));
         // Sends nothing. The server's 400 ms read timeout ends the connection, and ReadToEnd
         // comes back empty.
         return ReadToEnd(s);
       }},
      {"client that stalls inside its frame",
       [&] {
         RawClient c;
         c.Handshake(port, key);
         Bytes frame = c.Frame(GoodBody());
         // Ten bytes cover the length header and part of the sealed body; the read timeout then
         // ends the connection.
         c.Send(std::span(frame).first(10));
         return ReadToEnd(c.stream);
       }},
  };
  // Opened once. After each broken case, an echo through it shows the server still answers normal
  // calls.
  rpc::TcpChannel good(ClientSettings(server_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared with the count taken before the case, so each case must add exactly one refusal.
    const uint64_t refused = server_.RefusedConnections();
    EXPECT_TRUE(c.run().empty());
    EXPECT_TRUE(Eventually([&] { return server_.RefusedConnections() == refused + 1; }));
    EXPECT_EQ(
        Call(good, "Echo", {{"n", rpc::Value::Integer(7)}}).Read("n", rpc::Type::kInteger).integer,
        7);
  }
}

TEST_F(RpcTransport, WrongKeyFailsWithTheGenericMessage) {
  rpc::ChannelSettings settings = ClientSettings(server_);
  // A wrong top bit in the first key byte. The caller learns only kChannelFailure, not what
  // failed.
  settings.key[0] ^= 0x80;
  rpc::TcpChannel channel(settings);
  try {
    Call(channel, "Echo");
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), rpc::kChannelFailure);
  }
}

TEST_F(RpcTransport, SeveralClientsAtOnce) {
  // Each thread owns its channel. The values i * 100 + n differ across all 30 calls, so an answer
  // given to the wrong client fails the match.
  constexpr int kClients = 6, kCalls = 5;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      rpc::TcpChannel channel(ClientSettings(server_));
      for (int n = 0; n < kCalls; ++n) {
        rpc::Message message = Call(channel, "Echo", {{"n", rpc::Value::Integer(i * 100 + n)}});
        if (message.Read("n", rpc::Type::kInteger).integer == i * 100 + n) ++answered;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(answered, kClients * kCalls);
}

TEST(RpcServer, ConnectionsPastTheCapAreClosed) {
  rpc::ChannelSettings settings = ServerSettings();
  // A 60 s read timeout keeps the server from dropping the silent holder during the test.
  settings.read_timeout = 60s;
  // The last argument, 1, is the connection cap this test exercises.
  rpc::Server server(settings, Echo, 1);
  rpc::TcpChannel channel(ClientSettings(server));
  {
    rpc::Stream holder;
    ASSERT_TRUE(holder.Connect(Loopback(server.Port()), 2s));
    // The holder's connection is the one allowed.
    EXPECT_THROW(Call(channel, "Echo"), Exception);
    EXPECT_EQ(server.RefusedConnections(), 1u);
  }
  // Once the holder is gone, its place is free again.
  EXPECT_TRUE(Eventually([&] {
    try {
      Call(channel, "Echo");
      return true;
    } catch (const Exception&) {
      return false;
    }
  }));
}

TEST(RpcServer, StopEndsStalledConnectionsWithoutWaitingForTheirTimeOut) {
  rpc::ChannelSettings settings = ServerSettings();
  // With a 600 s read timeout, only Stop can end the stalled read within the test.
  settings.read_timeout = 600s;
  rpc::Server server(settings, Echo);
  rpc::Stream stalled;
  ASSERT_TRUE(stalled.Connect(Loopback(server.Port()), 2s));
  // Waits until the server holds the connection, so Stop finds it open.
  ASSERT_TRUE(Eventually([&] { return server.OpenConnections() == 1; }));
  // Stop runs on another thread while this one waits on the stalled stream. The join below waits
  // for Stop to return.
  std::thread stopper([&] { server.Stop(); });
  // The server closes the stalled connection: the read ends long before
  // the read time-out (which would hang this test).
  EXPECT_TRUE(ReadToEnd(stalled).empty());
  stopper.join();
  rpc::TcpChannel channel(ClientSettings(server));
  // After Stop, nothing listens on the port, so the call must fail.
  EXPECT_THROW(Call(channel, "Echo"), Exception);
}

// The server closes each connection first, so the connections it served
// wait on its port for a while after it stopped; a service restarted at
// once (by systemd after a failure, by an administrator) must still listen.
TEST(RpcServer, ARestartedServerListensOnThePortItServedOn) {
  rpc::ChannelSettings settings = ServerSettings();
  uint16_t port = 0;
  {
    // Three calls leave three closed connections on this port before the server is destroyed at
    // the end of the block.
    rpc::Server first(settings, Echo);
    port = first.Port();
    rpc::TcpChannel channel(ClientSettings(first));
    for (int i = 0; i < 3; ++i) Call(channel, "Echo");
  }
  // The same port again, so the new server must bind where the first one just served.
  settings.port = port;
  rpc::Server again(settings, Echo);
  EXPECT_EQ(again.Port(), port);
  rpc::TcpChannel channel(ClientSettings(again));
  EXPECT_NO_THROW(Call(channel, "Echo"));
  // Yet a port that a server listens on is no other server's.
  EXPECT_THROW(rpc::Server(settings, Echo), Exception);
}

// The message is kConnectFailure, not the kChannelFailure given when a connection exists but the
// exchange fails.
TEST(RpcChannel, NoServiceGivesTheConnectFailure) {
  uint16_t port = 0;
  {
    // A port that was free a moment ago and has no listener now.
    rpc::Server probe(ServerSettings(), Echo);
    port = probe.Port();
  }
  // ServerSettings supplies the shared key; only the port changes, to the one with no listener.
  rpc::ChannelSettings settings = ServerSettings();
  settings.port = port;
  rpc::TcpChannel channel(settings);
  try {
    Call(channel, "Echo");
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), rpc::kConnectFailure);
  }
}

// A service that misbehaves never hangs the caller and always gives the
// generic failure.
TEST(RpcChannel, BrokenServicesFailWithTheGenericMessage) {
  const rpc::ChannelKey key = ServerSettings().key;
  using Behaviour = std::function<void(rpc::Stream&)>;
  // The fake service's half of the handshake. It reads the client's hello, answers with a fresh
  // nonce, and derives the same session keys the client derives.
  auto handshake = [key](rpc::Stream& s, rpc::SessionKeys* keys) {
    std::array<uint8_t, rpc::kHelloSize> hello{};
    ASSERT_TRUE(s.ReadExactly(hello, 5s));
    const rpc::Nonce nonce = rpc::RandomNonce();
    ASSERT_TRUE(s.WriteAll(rpc::EncodeHello(nonce), 5s));
    *keys = rpc::DeriveSessionKeys(key, *rpc::DecodeHello(hello), nonce);
  };
  // Reads the 4-byte length, then exactly that many more bytes, and returns the whole frame with
  // its header.
  auto read_frame = [](rpc::Stream& s) {
    Bytes frame(4);
    EXPECT_TRUE(s.ReadExactly(frame, 5s));
    // The 1 GiB cap only keeps DecodeFrameLength from refusing what the real client sent.
    frame.resize(4 + *rpc::DecodeFrameLength(frame, 1u << 30));
    EXPECT_TRUE(s.ReadExactly(std::span(frame).subspan(4), 5s));
    return frame;
  };
  rpc::Response ok;
  ok.outputs.push_back({"Result", rpc::Value::Boolean(true)});
  struct Case {
    const char* name;
    Behaviour behave;
  } cases[] = {
      {"never answers the hello", [](rpc::Stream& s) { ReadToEnd(s); }},
      {"garbage hello",
       [](rpc::Stream& s) {
         // Zero bytes in place of a hello; the client must refuse them.
         Bytes zeros(rpc::kHelloSize, 0);
         s.WriteAll(zeros, 5s);
         ReadToEnd(s);
       }},
      {"closes after its hello",
       [&](rpc::Stream& s) {
         rpc::SessionKeys keys;
         // Returns after the handshake, so the stream is destroyed and the connection closes
         // before any answer.
         handshake(s, &keys);
       }},
      {"never answers the request",
       [&](rpc::Stream& s) {
         rpc::SessionKeys keys;
         handshake(s, &keys);
         ReadToEnd(s);
       }},
      {"flipped bit in the answer",
       [&](rpc::Stream& s) {
         rpc::SessionKeys keys;
         handshake(s, &keys);
         read_frame(s);
         Bytes answer =
             *rpc::SealFrame(keys.server_to_client, 0, rpc::EncodeResponseBody(ok), 1u << 30);
         // The last byte belongs to the tag, so the client cannot open the answer.
         answer.back() ^= 1;
         s.WriteAll(answer, 5s);
       }},
      {"reflects the request",
       [&](rpc::Stream& s) {
         rpc::SessionKeys keys;
         handshake(s, &keys);
         // Sends the client's own frame back. It was sealed with the client-to-server key, so the
         // client must refuse it as an answer.
         s.WriteAll(read_frame(s), 5s);
       }},
      {"answer over the cap",
       [&](rpc::Stream& s) {
         rpc::SessionKeys keys;
         handshake(s, &keys);
         read_frame(s);
         // A length of 0xffffffff, far past the client's 64 KiB cap.
         s.WriteAll(Bytes{0xff, 0xff, 0xff, 0xff}, 5s);
       }},
      {"malformed answer",
       [&](rpc::Stream& s) {
         rpc::SessionKeys keys;
         handshake(s, &keys);
         read_frame(s);
         // Correctly sealed, but the body is not a valid response body.
         s.WriteAll(*rpc::SealFrame(keys.server_to_client, 0, Bytes{0x90}, 1u << 30), 5s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh io_context and acceptor per case, on a port the system picks, so no case sees
    // another's connection.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, Loopback(0));
    std::thread service([&] {
      // The service thread accepts one connection on a Stream with its own io_context, then runs
      // the case's behaviour on it.
      rpc::Stream stream(std::make_unique<asio::io_context>(1));
      acceptor.accept(stream.Socket());
      stream.Accepted();
      c.behave(stream);
    });
    rpc::ChannelSettings settings = ServerSettings();
    settings.port = acceptor.local_endpoint().port();
    // A 300 ms read timeout makes the cases that never answer fail quickly instead of hanging.
    settings.read_timeout = 300ms;
    rpc::TcpChannel channel(settings);
    try {
      Call(channel, "GetServer");
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), rpc::kChannelFailure);
    }
    // Joined before the iteration ends, so the service thread is done before its acceptor and
    // io_context are destroyed.
    service.join();
  }
}

}  // namespace
